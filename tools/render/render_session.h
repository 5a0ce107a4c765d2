// One offline render through the Vorlane client, driven the way a host drives it: state and
// parameter changes first, then a deferred reset at the file's rate and host blocks of a chosen
// size through the client base, each under the floating-point guard the host adapters use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "audio_file.h"
#include "demo_signal.h"
#include "plugin/vorlane.h"

namespace render {

// The output as it reaches the file: the peak of its finite samples, and how many samples are
// not finite (NaN or infinite), which a peak would hide or show only as "inf".
struct OutputLevel {
    float peak = 0;
    int64_t nonFiniteSamples = 0;
    void add(const float* samples, size_t count);
};

struct RenderSummary {
    std::array<double, 4> peakGainReductionDb{};  // per band, low to high; 0 when never reduced
    double outputPeakDb = 0;                      // -inf for silence
    int64_t nonFiniteSamples = 0;
};

// The summary's lines: each band's peak gain reduction, the output peak and, when there are
// any, the count of non-finite output samples.
std::string summaryText(const RenderSummary& summary);

class RenderSession {
public:
    RenderSession();
    ~RenderSession();

    plugin::Vorlane& client() { return *client_; }

    // Restores a raw state chunk; a bad chunk throws RenderError with the chunk's own message.
    void loadState(std::string_view bytes);
    std::string saveState() const;
    // A factory preset by exact name (or, failing that, by name ignoring case) or by number.
    void choosePreset(std::string_view nameOrNumber);
    // "NAME=VALUE": the parameter by name, the value by the parameter's own text parsing.
    void setParameter(std::string_view assignment);

    // A stream of `channels` channels at `sampleRate`, in host blocks of `block` frames: the
    // host's reset, applied at the next processing call.
    void start(double sampleRate, int channels, int block);
    // The next `frames` frames of the stream, in host blocks counted from the stream's start
    // (so pieces whose lengths are multiples of the block size give the same host blocks).
    void processFrames(const float* const* in, float* const* out, int frames);

    // The whole signal at once (start, then processFrames); mono stays mono.
    Audio process(const Audio& input, int block);
    // Per-band peak gain reduction so far, with the given output's level.
    RenderSummary summary(const OutputLevel& output) const;
    RenderSummary summary(const Audio& output) const;

private:
    std::unique_ptr<plugin::Vorlane> client_;
    int channels_ = 0;
    int block_ = 512;
    int64_t position_ = 0;
};

}  // namespace render
