// Input samples that are not finite, or so large that they overflow the filters: no sample that
// is not finite leaves the client and none reaches the editor's levels; the processing call that
// would pass one on is silent, and from the next call on the client sounds as a freshly reset
// one fed the same input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bad_samples.h"

namespace {

using namespace sound_test;

constexpr int kSlice = 256;  // the client's frames per processing call
constexpr int kFrames = 2048;

// Frames [first, end) of one processing call.
struct Call {
    int first, end;
};

// The processing call that holds `frame` when the host's blocks are `block` frames long.
Call callHolding(int frame, int block) {
    const int hostStart = frame / block * block;
    const int first = hostStart + (frame - hostStart) / kSlice * kSlice;
    return {first, std::min({first + kSlice, hostStart + block, kFrames})};
}

// A client at 48 kHz compressing hard with auto gain on (its detectors carry the longest
// memory), with an editor that receives the levels.
std::unique_ptr<VorlaneWithLevelEditor> makeWatched(Layout layout) {
    auto client = std::make_unique<VorlaneWithLevelEditor>();
    client->hostReset(48000, 512, layout.inputs, layout.outputs);
    compressHard(*client);
    setPlain(*client, plugin::kAutoGain, 1);
    client->editor();
    return client;
}

bool levelsFinite(const plugin::BandLevels& levels) {
    for (float v : levels.level)
        if (!std::isfinite(v)) return false;
    return true;
}

// Like run(), in host blocks of `block` frames from frame `from` on; counts the calls after
// which the editor held a level that is not finite.
Channels runWatching(VorlaneWithLevelEditor& client, const Channels& in, int numOutputs, int block, int from,
                     int& badLevelCalls) {
    badLevelCalls = 0;
    return feedInHostBlocks(in, from, numOutputs, block, [&](float** inputs, float** outputs, int frames) {
        const float* const ins[2] = {inputs[0], inputs[1]};
        client.hostProcess(std::span<const float* const>(ins, in.size()),
                           std::span<float* const>(outputs, static_cast<size_t>(numOutputs)), frames, {});
        const LevelEditor& editor = *client.levelEditor();
        if (!levelsFinite(editor.input) || !levelsFinite(editor.output)) ++badLevelCalls;
    });
}

bool silentIn(const Channels& out, Call call) {
    for (const auto& channel : out)
        for (int i = call.first; i < call.end; ++i)
            if (channel[static_cast<size_t>(i)] != 0.0f) return false;
    return true;
}

TEST(VorlaneNonFinite, BadSampleSilencesOneCallAndTheNextSoundAsAFreshClient) {
    struct Where {
        Layout layout;
        int channel;
    };
    // 2 in, 1 out: the second input is never processed.
    const Where wheres[] = {{{1, 1}, 0}, {{2, 2}, 0}, {{2, 2}, 1}, {{1, 2}, 0}, {{2, 1}, 1}};
    // At the start, inside and at the end of a call, for each host block size.
    const int positions[] = {1000, 1023, 1099, 1255};
    const int blocks[] = {100, 256, 1000};

    for (const Where& where : wheres) {
        const Layout layout = where.layout;
        const int n = std::min({layout.inputs, layout.outputs, 2});
        const Channels clean = bandSignal(layout.inputs, kFrames);
        for (int block : blocks) {
            int unused = 0;
            const Channels cleanOut =
                runWatching(*makeWatched(layout), clean, layout.outputs, block, 0, unused);
            for (const BadSample& bad : kBadSamples) {
                for (int position : positions) {
                    SCOPED_TRACE(std::string(bad.name) + " in channel " + std::to_string(where.channel) +
                                 " of " + std::to_string(layout.inputs) + " in, " +
                                 std::to_string(layout.outputs) + " out, at frame " +
                                 std::to_string(position) + ", host blocks of " + std::to_string(block));
                    Channels in = clean;
                    in[static_cast<size_t>(where.channel)][static_cast<size_t>(position)] = bad.value;
                    auto client = makeWatched(layout);
                    int badLevels = 0;
                    const Channels out = runWatching(*client, in, layout.outputs, block, 0, badLevels);
                    EXPECT_EQ(badLevels, 0);
                    ASSERT_EQ(firstNonFinite(out), -1);

                    if (where.channel >= n) {
                        for (size_t c = 0; c < out.size(); ++c)
                            EXPECT_EQ(firstDifference(out[c], 0, cleanOut[c], 0, kFrames), -1);
                        continue;
                    }
                    const Call hit = callHolding(position, block);
                    // A huge finite sample that is the last of its call may leave that call
                    // finite and overflow the filters' memory in the next one.
                    Call silent = hit;
                    if (std::isfinite(bad.value) && position == hit.end - 1 && !silentIn(out, hit))
                        silent = callHolding(hit.end, block);

                    int unusedFresh = 0;
                    const Channels fresh =
                        runWatching(*makeWatched(layout), in, layout.outputs, block, silent.end, unusedFresh);
                    for (size_t c = 0; c < out.size(); ++c) {
                        SCOPED_TRACE("output " + std::to_string(c));
                        EXPECT_EQ(firstDifference(out[c], 0, cleanOut[c], 0, hit.first), -1);
                        for (int i = silent.first; i < silent.end; ++i)
                            ASSERT_EQ(out[c][static_cast<size_t>(i)], 0.0f) << "frame " << i;
                        EXPECT_EQ(firstDifference(out[c], silent.end, fresh[c], 0, kFrames - silent.end), -1);
                    }
                }
            }
        }
    }
}

// With only the low band soloed and auto gain off, a huge sample overflows the high-pass
// filters while the output, made of the low band alone, stays finite: the graph is reset all
// the same, so the editor sees no level that is not finite and the next call sounds as a fresh
// client.
TEST(VorlaneNonFinite, StateThatBreaksBehindFiniteOutputIsResetToo) {
    const Layout stereo{2, 2};
    Channels in = bandSignal(2, kFrames);
    const int position = 1000;
    in[0][position] = 3e38f;
    auto soloLow = [&] {
        auto client = makeWatched(stereo);
        setPlain(*client, plugin::kAutoGain, 0);
        setPlain(*client, plugin::bandSolo(0), 1);
        return client;
    };
    auto client = soloLow();
    int badLevels = 0;
    const Channels out = runWatching(*client, in, 2, kSlice, 0, badLevels);
    EXPECT_EQ(badLevels, 0);
    ASSERT_EQ(firstNonFinite(out), -1);

    const Call hit = callHolding(position, kSlice);
    bool heard = false;
    for (int i = hit.first; i < hit.end; ++i) heard = heard || out[0][static_cast<size_t>(i)] != 0.0f;
    EXPECT_TRUE(heard) << "the call's finite output was silenced";

    int unused = 0;
    const Channels fresh = runWatching(*soloLow(), in, 2, kSlice, hit.end, unused);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_EQ(firstDifference(out[c], hit.end, fresh[c], 0, kFrames - hit.end), -1) << "output " << c;
}

}  // namespace
