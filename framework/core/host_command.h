#pragma once
// What a client tells its host: the bracket of a user's edit and new automation values.
// The host adapter installs one on the client when it creates it.

#include <cstdint>

namespace framework {

class IHostCommand {
public:
    virtual ~IHostCommand() = default;
    virtual void notifyEditStart(int32_t parameterIndex) = 0;
    // The normalised value (0 to 1) in single precision.
    virtual void notifyAutomation(int32_t parameterIndex, float normalizedValue) = 0;
    virtual void notifyEditEnd(int32_t parameterIndex) = 0;
};

}  // namespace framework
