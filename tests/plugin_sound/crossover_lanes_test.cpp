// The client's crossover runs both channels at once; it must give the bits of the scalar filters
// called one by one. Random parameters, crossovers (among them the parameter extremes and
// frequencies the sample rate limits), random host block sizes and signals from full scale down to
// the denormal range and silence, in every channel layout, with and without flush-to-zero: after
// every call the outputs, the meters, the compressor envelopes and the state of every crossover
// filter of both channels must equal those of a plain scalar graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "client/discrete_parameters.h"
#include "framework/core/fp_guard.h"
#include "harness.h"
#include "scalar_graph.h"

namespace {

using namespace sound_test;
using AP = ScalarGraph::AP;

uint32_t bitsOf(float v) { return std::bit_cast<uint32_t>(v); }

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 33);
    }
    double uniform() { return next() / 2147483648.0; }  // [0, 1)
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint64_t state_;
};

// A block of one kind of signal per call: noise at a random level (full scale down to the
// denormal range), silence, a lone impulse, or noise that falls silent part way.
Channels randomSignal(Random& random, int channels, int frames) {
    Channels x(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames), 0.0f));
    const int kind = random.below(6);
    const double levels[] = {1.0, 0.5, 1e-3, 1e-20, 1e-38, 1e-42, 1e-45};
    const double level = levels[random.below(7)];
    const int silentFrom = kind == 5 ? random.below(frames + 1) : frames;
    for (auto& channel : x) {
        for (int i = 0; i < frames; ++i) {
            float v = 0.0f;
            switch (kind) {
                case 0:  // silence
                    break;
                case 1:  // an impulse at the start
                    v = i == 0 ? static_cast<float>(level) : 0.0f;
                    break;
                case 2:  // smallest subnormals of either sign
                    v = (random.next() & 1u) ? std::numeric_limits<float>::denorm_min()
                                             : -std::numeric_limits<float>::denorm_min() * 3.0f;
                    break;
                default:
                    v = i < silentFrom ? static_cast<float>((random.uniform() * 2.0 - 1.0) * level) : 0.0f;
                    break;
            }
            channel[static_cast<size_t>(i)] = v;
        }
    }
    return x;
}

void randomizeParameters(plugin::Vorlane& client, Random& random, double rate) {
    for (int32_t p = 0; p < plugin::kParameterCount; ++p)
        client.parameterAt(p)->applyFromHost(random.uniform());
    for (int32_t p : {plugin::kF1, plugin::kF2, plugin::kF3}) {
        auto& f = dynamic_cast<client::FloatParameter&>(*client.parameterAt(p));
        switch (random.below(5)) {
            case 0:
                setPlain(client, p, f.minValue());
                break;
            case 1:
                setPlain(client, p, f.maxValue());
                break;
            case 2:  // just above, at or just below the limit the rate sets
            {
                const double limit = plugin::Vorlane::kCrossoverLimitOfRate * rate;
                const double offsets[] = {-1.0, 0.0, 1.0, -0.01};
                setPlain(client, p, std::clamp(limit + offsets[random.below(4)], f.minValue(), f.maxValue()));
                break;
            }
            default:
                break;  // the random value stays
        }
    }
}

struct LanesCase {
    const char* name;
    int inputs;
    int outputs;
    double rate;
    bool flushToZero;
    uint64_t seed;
    // Each call picks its own channel counts (at most those of the reset): a mono call after
    // stereo ones finds channel 1's filters in motion, and they must stay as they are.
    bool layoutPerCall = false;
};

class CrossoverLanes : public ::testing::TestWithParam<LanesCase> {};

TEST_P(CrossoverLanes, ScalarBitsAfterEveryCall) {
    const LanesCase& k = GetParam();
    Random random(k.seed);
    plugin::Vorlane client;
    client.hostReset(k.rate, 512, k.inputs, k.outputs);
    ScalarGraph scalar;
    scalar.reset(static_cast<float>(k.rate));
    randomizeParameters(client, random, k.rate);

    for (int call = 0; call < 120; ++call) {
        if (random.below(3) == 0) randomizeParameters(client, random, k.rate);
        const int sizes[] = {1, 2, 3, 63, 64, 65, 127, 255, 256, 257, 600};
        const int frames = random.below(4) == 0 ? sizes[random.below(11)] : 1 + random.below(300);
        int inputs = k.inputs, outputs = k.outputs;
        if (k.layoutPerCall) {
            inputs = 1 + random.below(k.inputs);
            outputs = 1 + random.below(k.outputs);
        }
        const Channels in = randomSignal(random, inputs, frames);
        Channels expected(static_cast<size_t>(outputs), std::vector<float>(static_cast<size_t>(frames)));
        Channels actual(static_cast<size_t>(outputs),
                        std::vector<float>(static_cast<size_t>(frames), std::nanf("")));
        std::vector<const float*> inPtr;
        std::vector<float*> outPtr;
        for (auto& c : in) inPtr.push_back(c.data());
        for (auto& c : actual) outPtr.push_back(c.data());
        {
            std::unique_ptr<framework::FloatingPointGuard> guard;
            if (k.flushToZero) guard = std::make_unique<framework::FloatingPointGuard>();
            for (int start = 0; start < frames; start += plugin::kVorlaneMaxFramesPerCall)
                scalar.slice(client, in, expected, start,
                             std::min(plugin::kVorlaneMaxFramesPerCall, frames - start));
            client.hostProcess(inPtr, outPtr, frames, framework::TransportInfo{});
        }

        const std::string where = "call " + std::to_string(call) + " of " + std::to_string(frames) +
                                  " frames, " + std::to_string(inputs) + "-" + std::to_string(outputs);
        for (size_t c = 0; c < expected.size(); ++c)
            for (size_t i = 0; i < expected[c].size(); ++i)
                ASSERT_EQ(bitsOf(actual[c][i]), bitsOf(expected[c][i]))
                    << where << ", channel " << c << " frame " << i << ": " << actual[c][i] << " vs "
                    << expected[c][i];
        for (int b = 0; b < 4; ++b) {
            ASSERT_EQ(bitsOf(client.inputMeter(b).currentEnvelope()),
                      bitsOf(scalar.inMeter[b].currentEnvelope()))
                << where << ", input meter " << b;
            ASSERT_EQ(bitsOf(client.outputMeter(b).currentEnvelope()),
                      bitsOf(scalar.outMeter[b].currentEnvelope()))
                << where << ", output meter " << b;
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(bitsOf(client.compressor(b, c).envelope()), bitsOf(scalar.comp[b][c].envelope()))
                    << where << ", compressor " << b << " channel " << c;
        }
        for (int c = 0; c < 2; ++c) {
            for (int w = 0; w < 6; ++w) {
                const dsp::BiQuad<float>& a = client.biquadOf(w, c);
                const dsp::BiQuad<float>& e = scalar.biquad(w, c);
                const float got[] = {a.x1(), a.x2(), a.y1(), a.y2(), a.b0(), a.a1(), a.a2()};
                const float want[] = {e.x1(), e.x2(), e.y1(), e.y2(), e.b0(), e.a1(), e.a2()};
                for (int v = 0; v < 7; ++v)
                    ASSERT_EQ(bitsOf(got[v]), bitsOf(want[v]))
                        << where << ", biquad " << w << " channel " << c << " value " << v;
            }
            for (int w = 0; w < 3; ++w) {
                const AP& a = client.allpassOf(w, c);
                const AP& e = scalar.allpass(w, c);
                ASSERT_EQ(bitsOf(a.w1()), bitsOf(e.w1())) << where << ", allpass " << w << " channel " << c;
                ASSERT_EQ(bitsOf(a.w2()), bitsOf(e.w2())) << where << ", allpass " << w << " channel " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CrossoverLanes,
    ::testing::Values(LanesCase{"Stereo48k", 2, 2, 48000, false, 1},
                      LanesCase{"Stereo48kFlushToZero", 2, 2, 48000, true, 2},
                      LanesCase{"Stereo22050", 2, 2, 22050, false, 3},
                      LanesCase{"Stereo40000FlushToZero", 2, 2, 40000, true, 4},
                      LanesCase{"Stereo96k", 2, 2, 96000, false, 5},
                      LanesCase{"Mono44k", 1, 1, 44100, false, 6},
                      LanesCase{"Mono32kFlushToZero", 1, 1, 32000, true, 7},
                      LanesCase{"MonoToStereo48k", 1, 2, 48000, false, 8},
                      LanesCase{"MonoToStereo22050FlushToZero", 1, 2, 22050, true, 9},
                      LanesCase{"StereoToMono44k", 2, 1, 44100, false, 10},
                      LanesCase{"StereoToMono40000FlushToZero", 2, 1, 40000, true, 11},
                      LanesCase{"LayoutPerCall48k", 2, 2, 48000, false, 12, true},
                      LanesCase{"LayoutPerCall22050FlushToZero", 2, 2, 22050, true, 13, true}),
    [](const ::testing::TestParamInfo<LanesCase>& row) { return std::string(row.param.name); });

}  // namespace
