// WAV input (mono or stereo, integer or float samples) and 32-bit float WAV output.
#pragma once

#include <stdexcept>
#include <string>

#include "demo_signal.h"

namespace render {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Audio readAudioFile(const std::string& path);
// Writes to a temporary file beside `path` and renames it into place, so a failure leaves no
// partial file.
void writeFloatWav(const std::string& path, const Audio& audio);
void writeBytesAtomically(const std::string& path, const void* bytes, size_t size);
std::string readBytes(const std::string& path);

} // namespace render
