// Vorlane against the scalar reading of its processing (scalar_graph.h) in random scenarios:
// channel layouts, sample rates, presets, random settings with the extremes mixed in (ratio 1 and
// 100, thresholds 0 and -36 dB), solo masks, auto gain, output gain, settings changed between
// calls, host blocks of 1 to 256 frames, in-place buffers, flush-to-zero on and off and several
// kinds of signal. After every call the meters and each compressor's gain reduction and lowest
// gain must have the reference's bits; at the end, so must every output sample. A signal with
// samples that are not finite or overflow the filters is compared up to the call that meets the
// first of them; no output sample may be non-finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "framework/core/fp_guard.h"
#include "harness.h"
#include "scalar_graph.h"

namespace {

using namespace sound_test;

constexpr int kScenarios = 400;

enum class Signal {
    Bands,      // bandSignal at a random level
    Sparse,     // quiet noise with rare loud clicks and bursts
    Tiny,       // zeros of both signs, subnormals and tiny values
    SlowLevel,  // tones whose level sweeps slowly through the usual thresholds
    NonFinite,  // a tone with rare non-finite or overflowing samples
    Count
};

constexpr float kHuge = 3e38f;  // finite, but overflows the filters

Channels makeSignal(std::mt19937& rng, Signal kind, int channels, int frames, double rate) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const float scale = std::pow(10.0f, std::uniform_real_distribution<float>(-2.5f, 0.3f)(rng));
    Channels x(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    if (kind == Signal::Bands) {
        const Channels b = bandSignal(2, frames, rate);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i) x[c][i] = b[c][i] * scale;
        return x;
    }
    for (int i = 0; i < frames; ++i) {
        const double level = std::pow(10.0, (-20.0 + 18.0 * std::sin(i * 0.0007)) / 20.0);
        for (int c = 0; c < channels; ++c) {
            float& v = x[c][i];
            switch (kind) {
                case Signal::Sparse:
                    v = 1e-3f * u(rng);
                    if (rng() % 500 == 0) v = u(rng) * scale;
                    if ((i / 300) % 7 == 3) v = 0.5f * u(rng) * scale;
                    break;
                case Signal::Tiny: {
                    const float tiny[] = {0.0f, 1e-40f * u(rng), 1e-30f * u(rng), i % 2 ? -0.0f : 0.0f};
                    v = tiny[rng() % 4];
                    break;
                }
                case Signal::SlowLevel:
                    v = static_cast<float>(level * std::sin(i * (0.01 + 0.2 * c) + (rng() % 3) * 0.001));
                    break;
                default: {
                    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(), kHuge};
                    const unsigned r = rng() % 3000;
                    v = r < 4 ? bad[r] : 0.3f * std::sin(i * 0.05f + c);
                }
            }
        }
    }
    return x;
}

// The first frame holding a sample that is not finite or overflows the filters (frames when
// none does). From the call that holds it on, the client silences and resets itself, which the
// reference does not model.
int firstBadFrame(const Channels& in) {
    int first = static_cast<int>(in[0].size());
    for (const auto& channel : in)
        for (int i = 0; i < first; ++i)
            if (!std::isfinite(channel[i]) || std::fabs(channel[i]) >= kHuge) first = i;
    return first;
}

// Every band and global setting at a random value; now and then a band at ratio 1 or 100 or at a
// threshold of 0 or -36 dB, and in a third of the cases a random solo mask.
void randomSettings(std::mt19937& rng, framework::Client& client) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int b = 0; b < plugin::kBandCount; ++b) {
        for (int32_t id : {plugin::bandThreshold(b), plugin::bandAttack(b), plugin::bandRelease(b),
                           plugin::bandRatio(b), plugin::bandGain(b)})
            client.parameterAt(id)->applyFromHost(u(rng));
        switch (rng() % 8) {
            case 0:
                setPlain(client, plugin::bandRatio(b), 1.0);
                break;
            case 1:
                setPlain(client, plugin::bandThreshold(b), 0.0);
                break;
            case 2:
                setPlain(client, plugin::bandThreshold(b), -36.0);
                break;
            case 3:
                setPlain(client, plugin::bandRatio(b), 100.0);
                break;
        }
    }
    const bool solo = rng() % 3 == 0;
    for (int b = 0; b < plugin::kBandCount; ++b) setPlain(client, plugin::bandSolo(b), solo ? rng() % 2 : 0);
    for (int32_t id : {plugin::kF1, plugin::kF2, plugin::kF3}) client.parameterAt(id)->applyFromHost(u(rng));
    setPlain(client, plugin::kAutoGain, rng() % 2);
    client.parameterAt(plugin::kOutputGain)->applyFromHost(u(rng));
}

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// What differs between the client and the reference after a call, or nothing.
std::string stateDifference(const plugin::Vorlane& client, const ScalarGraph& reference) {
    for (int b = 0; b < plugin::kBandCount; ++b) {
        if (!sameBits(client.inputMeter(b).currentEnvelope(), reference.inMeter[b].currentEnvelope()))
            return "input meter of band " + std::to_string(b);
        if (!sameBits(client.outputMeter(b).currentEnvelope(), reference.outMeter[b].currentEnvelope()))
            return "output meter of band " + std::to_string(b);
        for (int c = 0; c < 2; ++c) {
            const auto& mine = client.compressor(b, c);
            const auto& theirs = reference.comp[b][c];
            if (!sameBits(mine.gainReduction(), theirs.gainReduction()) ||
                !sameBits(mine.peakGainReduction(), theirs.peakGainReduction()))
                return "compressor of band " + std::to_string(b) + ", channel " + std::to_string(c);
        }
    }
    return {};
}

// Runs scenario `seed` and returns the first difference from the reference, or nothing.
std::string scenarioDifference(int seed) {
    std::mt19937 rng(1234u + static_cast<unsigned>(seed));
    const double rates[] = {44100, 48000, 96000, 22050};
    const int layouts[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    const double rate = rates[rng() % 4];
    const int inputs = layouts[seed % 4][0];
    const int outputs = layouts[seed % 4][1];
    const auto kind = static_cast<Signal>(rng() % static_cast<unsigned>(Signal::Count));
    const bool flushToZero = rng() % 2 == 0;
    const bool inPlace = inputs == outputs && rng() % 2 == 0;
    const int frames = 3000 + static_cast<int>(rng() % 3000);
    std::string scenario = std::to_string(inputs) + " in, " + std::to_string(outputs) + " out, " +
                           std::to_string(static_cast<int>(rate)) + " Hz, signal " +
                           std::to_string(static_cast<int>(kind)) + (flushToZero ? ", flush to zero" : "") +
                           (inPlace ? ", in place" : "") + ": ";

    auto client = std::make_unique<plugin::Vorlane>();
    client->hostReset(rate, 512, inputs, outputs);
    client->presetBank().switchToPreset(static_cast<int>(rng() % 4));
    if (rng() % 4 != 0) randomSettings(rng, *client);
    ScalarGraph reference;
    reference.reset(static_cast<float>(rate));

    const Channels in = makeSignal(rng, kind, inputs, frames, rate);
    const int badFrame = firstBadFrame(in);
    Channels expected(static_cast<size_t>(outputs), std::vector<float>(static_cast<size_t>(frames)));
    Channels actual = expected;
    int compared = 0;  // frames before the first call that meets a bad sample
    for (int start = 0; start < frames;) {
        int block = 1 + static_cast<int>(rng() % (rng() % 2 ? 256 : 70));
        if (rng() % 10 == 0) block = 64;
        block = std::min(block, frames - start);
        if (rng() % 25 == 0) randomSettings(rng, *client);
        std::vector<const float*> inPtr;
        std::vector<float*> outPtr;
        if (inPlace) {
            for (int c = 0; c < inputs; ++c)
                std::copy_n(in[c].begin() + start, block, actual[c].begin() + start);
            for (auto& c : actual) inPtr.push_back(c.data() + start);
        } else {
            for (auto& c : in) inPtr.push_back(c.data() + start);
        }
        for (auto& c : actual) outPtr.push_back(c.data() + start);
        {
            std::optional<framework::FloatingPointGuard> guard;
            if (flushToZero) guard.emplace();
            reference.slice(*client, in, expected, start, block);
            client->hostProcess(inPtr, outPtr, block, framework::TransportInfo{});
        }
        start += block;
        if (start <= badFrame) {
            compared = start;
            const std::string state = stateDifference(*client, reference);
            if (!state.empty()) return scenario + state + " after frame " + std::to_string(start);
        }
    }
    for (size_t c = 0; c < actual.size(); ++c)
        for (int i = 0; i < frames; ++i) {
            if (!std::isfinite(actual[c][i]))
                return scenario + "channel " + std::to_string(c) + " frame " + std::to_string(i) + " is " +
                       std::to_string(actual[c][i]);
            if (i < compared && !sameBits(actual[c][i], expected[c][i]))
                return scenario + "channel " + std::to_string(c) + " frame " + std::to_string(i) + ": " +
                       std::to_string(actual[c][i]) + " instead of " + std::to_string(expected[c][i]);
        }
    return {};
}

TEST(VorlaneRandomScenarios, SameBitsAsTheReferenceAfterEveryCall) {
    for (int seed = 0; seed < kScenarios; ++seed)
        EXPECT_EQ(scenarioDifference(seed), "") << "scenario " << seed;
}

}  // namespace
