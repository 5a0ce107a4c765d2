// Input samples that break a signal graph (not finite, or so large that they overflow the
// filters) and the check that a host, through whichever way in, gets finite output back and,
// from the host block after the bad sample on, the sound of a freshly reset instance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "harness.h"

namespace sound_test {

struct BadSample {
    const char* name;
    float value;
};

inline constexpr BadSample kBadSamples[] = {{"NaN", std::numeric_limits<float>::quiet_NaN()},
                                            {"+inf", std::numeric_limits<float>::infinity()},
                                            {"-inf", -std::numeric_limits<float>::infinity()},
                                            {"3e38", 3e38f}};

struct Layout {
    int inputs, outputs;
};

// The first index k in [0, count) with a[aFrom + k] != b[bFrom + k], or -1.
inline int firstDifference(const std::vector<float>& a, int aFrom, const std::vector<float>& b, int bFrom,
                           int count) {
    for (int k = 0; k < count; ++k)
        if (!(a[static_cast<size_t>(aFrom + k)] == b[static_cast<size_t>(bFrom + k)])) return k;
    return -1;
}

// The first frame of any channel that is not finite, or -1.
inline int firstNonFinite(const Channels& out) {
    for (const auto& channel : out)
        for (size_t i = 0; i < channel.size(); ++i)
            if (!std::isfinite(channel[i])) return static_cast<int>(i);
    return -1;
}

// Feeds in[.][from...] (one or two channels) to `process(inputs, outputs, frames)` in host blocks
// of `block` frames, through channel pointer arrays as host interfaces pass them, and returns
// numOutputs channels (at most two). Outputs start as not-a-number so that unwritten samples show.
template <typename Process>
Channels feedInHostBlocks(const Channels& in, int from, int numOutputs, int block, Process process) {
    Channels input(in.size());
    for (size_t c = 0; c < in.size(); ++c) input[c].assign(in[c].begin() + from, in[c].end());
    const int frames = static_cast<int>(input[0].size());
    Channels out(static_cast<size_t>(numOutputs),
                 std::vector<float>(static_cast<size_t>(frames), std::nanf("")));
    for (int start = 0; start < frames; start += block) {
        float* inPtr[2] = {};
        float* outPtr[2] = {};
        for (size_t c = 0; c < input.size(); ++c) inPtr[c] = input[c].data() + start;
        for (size_t c = 0; c < out.size(); ++c) outPtr[c] = out[c].data() + start;
        process(inPtr, outPtr, std::min(block, frames - start));
    }
    return out;
}

// `run(in, layout, from)` makes a new instance with `layout`, feeds it in[.][from...] in host
// blocks of `block` frames and returns its layout.outputs channels. Every bad sample goes into
// each channel of mono and stereo, at the start and inside of a host block. Host blocks of at
// most 256 frames are processed whole, so recovery starts with the next host block.
template <typename Run>
void expectRecoveryFromTheNextHostBlock(Run run, int block) {
    ASSERT_LE(block, 256);
    const int frames = 6 * block;
    const struct {
        Layout layout;
        int channel;
    } wheres[] = {{{1, 1}, 0}, {{2, 2}, 0}, {{2, 2}, 1}};
    for (const auto& where : wheres) {
        const Channels clean = bandSignal(where.layout.inputs, frames);
        for (const BadSample& bad : kBadSamples) {
            for (int position : {3 * block, 3 * block + block / 2}) {
                SCOPED_TRACE(std::string(bad.name) + " in channel " + std::to_string(where.channel) + " of " +
                             std::to_string(where.layout.inputs) + " at frame " + std::to_string(position) +
                             ", host blocks of " + std::to_string(block));
                Channels in = clean;
                in[static_cast<size_t>(where.channel)][static_cast<size_t>(position)] = bad.value;
                const Channels out = run(in, where.layout, 0);
                ASSERT_EQ(firstNonFinite(out), -1);
                const int next = (position / block + 1) * block;
                const Channels fresh = run(in, where.layout, next);
                for (size_t c = 0; c < out.size(); ++c)
                    EXPECT_EQ(firstDifference(out[c], next, fresh[c], 0, frames - next), -1)
                        << "output " << c;
            }
        }
    }
}

}  // namespace sound_test
