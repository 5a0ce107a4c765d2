// WAV input (mono or stereo, integer or float samples) and 32-bit float WAV output.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "demo_signal.h"

namespace render {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Audio readAudioFile(const std::string& path);

// Reads a mono or stereo file in pieces, as float samples (interleaved).
class AudioFileReader {
public:
    explicit AudioFileReader(const std::string& path);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;
    int channels() const { return channels_; }
    double sampleRate() const { return sampleRate_; }
    int64_t frames() const { return frames_; }
    // Up to `frames` frames into `interleaved`; returns how many were read (0 at the end).
    int read(float* interleaved, int frames);

private:
    std::string path_;
    void* file_ = nullptr;
    int channels_ = 0;
    double sampleRate_ = 0;
    int64_t frames_ = 0;
};

// Writes a 32-bit float WAV into a temporary file beside `path`; commit() renames it into
// place. Destroyed without commit, it removes the temporary file: no partial output remains.
class FloatWavWriter {
public:
    FloatWavWriter(const std::string& path, double sampleRate, int channels);
    ~FloatWavWriter();
    FloatWavWriter(const FloatWavWriter&) = delete;
    FloatWavWriter& operator=(const FloatWavWriter&) = delete;
    void write(const float* interleaved, int frames);
    void commit();

private:
    std::string path_;
    std::string temporary_;
    void* file_ = nullptr;
};
// Writes to a temporary file beside `path` and renames it into place, so a failure leaves no
// partial file.
void writeFloatWav(const std::string& path, const Audio& audio);
void writeBytesAtomically(const std::string& path, const void* bytes, size_t size);
std::string readBytes(const std::string& path);

} // namespace render
