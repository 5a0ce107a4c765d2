// The client runs its eight band compressors four bands at a time; they must give the bits of the
// compressor objects called one sample at a time. After every run: the outputs, the envelopes,
// both detectors' envelopes, the gain reductions and their peaks, with random settings (every
// compressor its own, auto gain included) and signals from full scale to the denormal range,
// stereo and mono, with and without flush-to-zero; and with levels put right on the rounding
// boundaries of the decibel conversion.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "framework/core/fp_guard.h"
#include "plugin/compressor_gains.h"
#include "plugin/compressor_lanes.h"

namespace {

using plugin::CompressorLanes;
using plugin::VantrisCompressor;

uint32_t bitsOf(float v) { return std::bit_cast<uint32_t>(v); }

struct Settings {
    float attackMs, releaseMs, thresholdDb, ratio, makeup;
    bool autoGain;
};

// The same eight compressors twice: one set runs lane-wise, the other sample by sample.
struct TwoGraphs {
    VantrisCompressor lanes[4][2];
    VantrisCompressor plain[4][2];

    explicit TwoGraphs(float rate) {
        for (auto* set : {&lanes, &plain}) {
            for (auto& band : *set) {
                band[0].linkStereo(band[1]);
                for (auto& c : band) c.initialize(rate, 10, 100, -20, 4, 1);
            }
        }
    }

    void set(int band, int channel, const Settings& s) {
        for (auto* set : {&lanes, &plain}) {
            VantrisCompressor& c = (*set)[band][channel];
            c.setParameters(s.attackMs, s.releaseMs, s.thresholdDb, s.ratio, s.makeup);
            c.setAutoGain(s.autoGain);
        }
    }

    // One run of `frames` frames of x through both; y gets the lanes' outputs, expected the
    // plain ones.
    void run(const CompressorLanes::Frames& x, CompressorLanes::Frames& y, CompressorLanes::Frames& expected,
             int frames, int channels, plugin::gains::Kernel kernel = plugin::gains::kernel()) {
        CompressorLanes engine(kernel);
        engine.load({&lanes[0][0], &lanes[1][0], &lanes[2][0], &lanes[3][0]},
                    {&lanes[0][1], &lanes[1][1], &lanes[2][1], &lanes[3][1]});
        engine.process(x, y, frames, channels);
        engine.store(channels);
        for (int k = 0; k < frames; ++k)
            for (int c = 0; c < channels; ++c)
                for (int b = 0; b < 4; ++b) expected[k][c][b] = plain[b][c].processSample(x[k][c][b]);
    }

    // Every state a compressor keeps, for both sets.
    void expectSameStates(const std::string& where) const {
        for (int b = 0; b < 4; ++b) {
            for (int c = 0; c < 2; ++c) {
                const VantrisCompressor& l = lanes[b][c];
                const VantrisCompressor& p = plain[b][c];
                const float got[] = {l.envelope(), l.inputDetector().currentEnvelope(),
                                     l.outputDetector().currentEnvelope(), l.gainReduction(),
                                     l.peakGainReduction()};
                const float want[] = {p.envelope(), p.inputDetector().currentEnvelope(),
                                      p.outputDetector().currentEnvelope(), p.gainReduction(),
                                      p.peakGainReduction()};
                const char* names[] = {"envelope", "input detector", "output detector", "gain reduction",
                                       "peak gain reduction"};
                for (int v = 0; v < 5; ++v)
                    ASSERT_EQ(bitsOf(got[v]), bitsOf(want[v]))
                        << where << ", band " << b << " channel " << c << ": " << names[v] << " " << got[v]
                        << " vs " << want[v];
            }
        }
    }
};

void expectSameOutputs(const CompressorLanes::Frames& y, const CompressorLanes::Frames& expected, int frames,
                       int channels, const std::string& where) {
    for (int k = 0; k < frames; ++k)
        for (int c = 0; c < channels; ++c)
            for (int b = 0; b < 4; ++b)
                ASSERT_EQ(bitsOf(y[k][c][b]), bitsOf(expected[k][c][b]))
                    << where << ", frame " << k << " channel " << c << " band " << b << ": " << y[k][c][b]
                    << " vs " << expected[k][c][b];
}

struct LanesCase {
    const char* name;
    int channels;
    bool flushToZero;
    float rate;
    unsigned seed;
    bool sse2Kernel = false;  // the kernel of processors without AVX2, wherever the test runs
};

class CompressorLanesAgainstPlain : public ::testing::TestWithParam<LanesCase> {};

TEST_P(CompressorLanesAgainstPlain, SameBitsAfterEveryRun) {
    const LanesCase& k = GetParam();
    std::optional<framework::FloatingPointGuard> guard;
    if (k.flushToZero) guard.emplace();
    std::mt19937 rng(k.seed);
    std::uniform_real_distribution<float> unit(0, 1);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TwoGraphs graphs(k.rate);
    auto randomize = [&] {
        const float ratios[] = {1.0f, 1.0001f, 2.0f, 4.0f, 100.0f};
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 2; ++c)
                graphs.set(b, c,
                           {below(8) == 0 ? 0.0f : std::exp(unit(rng) * 7.6f), std::exp(unit(rng) * 7.6f),
                            -60 + 66 * unit(rng), below(2) == 0 ? ratios[below(5)] : 1 + 99 * unit(rng),
                            1 + 3 * unit(rng), below(2) == 0});
    };
    randomize();

    alignas(16) CompressorLanes::Frames x, y, expected;
    for (int run = 0; run < 400; ++run) {
        if (below(4) == 0) randomize();
        const int frames = below(3) == 0 ? (below(2) == 0 ? 1 : CompressorLanes::kMaxFrames)
                                         : 1 + below(CompressorLanes::kMaxFrames);
        // One kind of signal per run: noise at a level from full scale to the denormal range
        // (quiet and loud runs move the levels across the thresholds), silence, or an impulse.
        const double levels[] = {2.0, 1.0, 0.3, 0.05, 1e-3, 1e-20, 1e-38, 1e-42, 1e-45};
        const double level = levels[below(9)];
        const int kind = below(8);
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c)
                for (int b = 0; b < 4; ++b)
                    x[f][c][b] = kind == 0   ? 0.0f
                                 : kind == 1 ? (f == 0 ? static_cast<float>(level) : 0.0f)
                                             : static_cast<float>((2 * unit(rng) - 1) * level);
        const std::string where = "run " + std::to_string(run) + " of " + std::to_string(frames) + " frames";
        graphs.run(x, y, expected, frames, k.channels,
                   k.sse2Kernel ? plugin::gains::narrowKernel : plugin::gains::kernel());
        expectSameOutputs(y, expected, frames, k.channels, where);
        graphs.expectSameStates(where);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CompressorLanesAgainstPlain,
                         ::testing::Values(LanesCase{"Stereo48k", 2, false, 48000, 1},
                                           LanesCase{"Stereo48kFlushToZero", 2, true, 48000, 2},
                                           LanesCase{"Stereo22050", 2, false, 22050, 3},
                                           LanesCase{"Mono44k", 1, false, 44100, 4},
                                           LanesCase{"Mono96kFlushToZero", 1, true, 96000, 5},
                                           LanesCase{"Stereo44kSse2", 2, false, 44100, 6, true},
                                           LanesCase{"Mono48kFlushToZeroSse2", 1, true, 48000, 7, true}),
                         [](const ::testing::TestParamInfo<LanesCase>& row) {
                             return std::string(row.param.name);
                         });

// Levels whose decibel value lies within the guard band of a float rounding boundary, where the
// lanes must hand over to the plain expression: with attack and release 0 ms the envelope is the
// input's magnitude, so both channels fed the same value v for two frames give the linked level
// of v itself in both channels.
TEST(CompressorLanesAtBoundaries, LevelsOnRoundingBoundariesGiveThePlainBits) {
    std::vector<float> nearBoundaries;
    for (uint32_t bits = std::bit_cast<uint32_t>(0.03f); nearBoundaries.size() < 64; ++bits) {
        const float v = std::bit_cast<float>(bits);
        float out;
        if (!plugin::exact::detail::roundsSafely(plugin::exact::detail::decibelsEstimate(v), out))
            nearBoundaries.push_back(v);
    }
    TwoGraphs graphs(48000);
    for (int b = 0; b < 4; ++b)
        for (int c = 0; c < 2; ++c) graphs.set(b, c, {0, 0, -40, 4, 1, false});
    alignas(16) CompressorLanes::Frames x, y, expected;
    for (size_t i = 0; i + 4 <= nearBoundaries.size(); i += 4) {
        for (int f = 0; f < 8; ++f)
            for (int c = 0; c < 2; ++c)
                for (int b = 0; b < 4; ++b)
                    x[f][c][b] = (b % 2 == 0 ? 1.0f : -1.0f) *
                                 nearBoundaries[i + static_cast<size_t>((b + f / 2) % 4)];
        graphs.run(x, y, expected, 8, 2);
        const std::string where = "values from " + std::to_string(i);
        expectSameOutputs(y, expected, 8, 2, where);
        graphs.expectSameStates(where);
    }
}

// Runs in which a single loud sample meets lanes that all lie below their thresholds: only the
// few lanes it lifts above compress, their gains computed apart, and the groups of quiet lanes
// (a channel's four bands in one frame) are passed over. The loud sample in every band and
// channel, at both ends of the run and inside it, one and two channels; the peak gain reductions
// carry over from run to run.
TEST(CompressorLanesSparse, OneLoudSampleAmongQuietLanesGivesThePlainBits) {
    constexpr int kFrames = CompressorLanes::kMaxFrames;
    alignas(16) CompressorLanes::Frames x, y, expected;
    for (int channels : {2, 1}) {
        TwoGraphs graphs(48000);
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 2; ++c) graphs.set(b, c, {0, 0, -20, 4, 1, false});
        for (int frame : {0, 1, kFrames / 2, kFrames - 1}) {
            for (int c = 0; c < channels; ++c) {
                for (int b = 0; b < 4; ++b) {
                    for (int f = 0; f < kFrames; ++f)
                        for (int j = 0; j < 2; ++j)
                            for (int band = 0; band < 4; ++band)
                                x[f][j][band] = (f + band) % 2 == 0 ? 1e-3f : -1e-3f;
                    x[frame][c][b] = 0.9f;
                    graphs.run(x, y, expected, kFrames, channels);
                    const std::string where = std::to_string(channels) +
                                              " channel(s), loud sample in frame " + std::to_string(frame) +
                                              " channel " + std::to_string(c) + " band " + std::to_string(b);
                    ASSERT_GT(graphs.plain[b][c].peakGainReduction(), 0.0f) << where;
                    expectSameOutputs(y, expected, kFrames, channels, where);
                    graphs.expectSameStates(where);
                }
            }
        }
    }
}

// The gain computer's two kernels (SSE2, and AVX2 where the processor has it) against the plain
// expressions and against each other: random sums, thresholds and slopes, skipped lanes, sums
// whose level and gains whose factor lie on a rounding boundary, with and without flush-to-zero.
TEST(CompressorGainKernels, BothKernelsGiveThePlainBits) {
    using namespace plugin::exact::detail;
    auto plainGain = [](float s, float threshold, float slope) {
        const float level = static_cast<float>(20.0 * std::log10(static_cast<double>(s) * 0.5));
        const float over = (threshold - level) * slope;
        const float g = over < 0 ? over : 0.0f;
        return g == 0 ? 1.0f : static_cast<float>(std::pow(10.0, static_cast<double>(g) / 20.0));
    };
    std::vector<float> levelBoundaries, gainBoundaries;  // sums, and gains in dB
    for (uint32_t bits = std::bit_cast<uint32_t>(0.1f); levelBoundaries.size() < 200; ++bits) {
        float out;
        const float v = std::bit_cast<float>(bits);
        if (!roundsSafely(decibelsEstimate(static_cast<double>(v) * 0.5), out)) levelBoundaries.push_back(v);
    }
    for (uint32_t bits = std::bit_cast<uint32_t>(-6.0f); gainBoundaries.size() < 200; ++bits) {
        float out;
        const float g = std::bit_cast<float>(bits);
        if (!roundsSafely(factorEstimate(g), out)) gainBoundaries.push_back(g);
    }

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    const int count = 4000;  // a multiple of 8 and of 4, as the kernels read
    std::vector<float> sums(count), skip(count), threshold(count), slope(count);
    const float all = std::bit_cast<float>(~0u);
    for (int i = 0; i < count; ++i) {
        const int kind = static_cast<int>(rng() % 8);
        skip[static_cast<size_t>(i)] = rng() % 4 == 0 ? all : 0.0f;
        threshold[static_cast<size_t>(i)] = -60 + 66 * unit(rng);
        slope[static_cast<size_t>(i)] = static_cast<float>(1.0 - 1.0 / (1 + 99 * unit(rng)));
        float& s = sums[static_cast<size_t>(i)];
        s = std::pow(10.0f, -8 + 9.2f * unit(rng));
        if (kind == 0) {
            s = levelBoundaries[rng() % levelBoundaries.size()];
        } else if (kind == 1) {  // level exactly 0 dB, so g is the threshold itself
            s = 2.0f;
            slope[static_cast<size_t>(i)] = 1.0f;
            threshold[static_cast<size_t>(i)] = gainBoundaries[rng() % gainBoundaries.size()];
        } else if (kind == 2) {
            const float odd[] = {0.0f,          std::numeric_limits<float>::denorm_min(),
                                 1e-40f,        std::numeric_limits<float>::infinity(),
                                 std::nanf(""), 3e38f};
            s = odd[rng() % 6];
        }
    }
    const plugin::gains::Kernel kernels[] = {plugin::gains::narrowKernel, plugin::gains::wideKernel()};
    for (bool flushToZero : {false, true}) {
        std::optional<framework::FloatingPointGuard> guard;
        if (flushToZero) guard.emplace();
        for (int k = 0; k < 2; ++k) {
            if (kernels[k] == nullptr) {
                std::printf("no AVX2 on this processor: only the SSE2 kernel is tested\n");
                continue;
            }
            std::vector<float> gains(count, std::nanf(""));
            kernels[k]({sums.data(), skip.data(), threshold.data(), slope.data(), 0, gains.data(), count});
            for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
                const float want = skip[i] == 0.0f ? plainGain(sums[i], threshold[i], slope[i]) : 1.0f;
                ASSERT_EQ(bitsOf(gains[i]), bitsOf(want))
                    << (k == 0 ? "SSE2" : "AVX2") << " kernel, lane " << i << ": sum " << sums[i]
                    << ", threshold " << threshold[i] << ", slope " << slope[i]
                    << (flushToZero ? ", flush to zero" : "");
            }
            // One pattern of eight thresholds and slopes for all lanes.
            kernels[k]({sums.data(), skip.data(), threshold.data(), slope.data(), 8, gains.data(), count});
            for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
                const float want =
                    skip[i] == 0.0f ? plainGain(sums[i], threshold[i % 8], slope[i % 8]) : 1.0f;
                ASSERT_EQ(bitsOf(gains[i]), bitsOf(want))
                    << (k == 0 ? "SSE2" : "AVX2") << " kernel, pattern, lane " << i;
            }
        }
    }
}

}  // namespace
