// WAV input (mono or stereo, integer or float samples), 32-bit float WAV output, and the raw
// state chunk file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace render {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a mono or stereo file in pieces, as float samples (interleaved). The file is only
// ever opened for reading.
class AudioFileReader {
public:
    explicit AudioFileReader(const std::string& path);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;
    int channels() const { return channels_; }
    double sampleRate() const { return sampleRate_; }
    // The frames the file holds.
    int64_t frames() const { return frames_; }
    // The frames its header gives: more than frames() when the data chunk is cut short.
    int64_t framesInHeader() const { return framesInHeader_; }
    int64_t framesRead() const { return framesRead_; }
    // Up to `frames` frames into `interleaved`; returns how many were read (0 at the end).
    // A read error throws RenderError, which says how many frames were read before it.
    int read(float* interleaved, int frames);

private:
    std::string path_;
    void* file_ = nullptr;
    int channels_ = 0;
    double sampleRate_ = 0;
    int64_t frames_ = 0;
    int64_t framesInHeader_ = 0;
    int64_t framesRead_ = 0;
};

// Writes a 32-bit float WAV into an open, seekable file descriptor (which stays open);
// `name` is for messages. finish() completes the header.
class FloatWavWriter {
public:
    FloatWavWriter(int descriptor, const std::string& name, double sampleRate, int channels);
    ~FloatWavWriter();
    FloatWavWriter(const FloatWavWriter&) = delete;
    FloatWavWriter& operator=(const FloatWavWriter&) = delete;
    void write(const float* interleaved, int frames);
    void finish();

private:
    std::string name_;
    void* file_ = nullptr;
};

// The largest state file read: far more than any chunk the plug-in writes (140 bytes).
constexpr size_t kLargestStateFile = 65536;

// The whole of a state chunk file; a larger file than kLargestStateFile is refused before it
// is read further.
std::string readStateFile(const std::string& path);

}  // namespace render
