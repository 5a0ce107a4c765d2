// Base of every sample processor: one sample in, one out, at a sample rate in Hz.
// The rate is unset (NaN) until setSampleRate; changing it clears the signal state.
#pragma once

#include <cstdint>
#include <limits>

namespace dsp {

template <typename T>
class AudioEffect {
public:
    virtual ~AudioEffect() = default;

    virtual T processSample(T x) = 0;

    // output[i] = processSample(input[i]) in order; frames <= 0 does nothing.
    virtual void processBuffer(const T* input, T* output, int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) output[i] = processSample(input[i]);
    }

    virtual void clearState() {}

    virtual void setSampleRate(T rate) {
        sampleRate_ = rate;
        clearState();
    }

    virtual T sampleRate() const { return sampleRate_; }

protected:
    T sampleRate_ = std::numeric_limits<T>::quiet_NaN();
};

}  // namespace dsp
