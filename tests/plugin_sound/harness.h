// Drives a Vorlane client the way a host does (deferred reset, host blocks of any size through
// the client base) and provides test signals, plain-value parameter setting and a test editor
// that receives the band levels.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "client/float_parameter.h"
#include "framework/core/graphics.h"
#include "plugin/band_levels.h"
#include "plugin/vorlane.h"
#include "plugin/vorlane_description.h"
#include "tests/common/plain_value.h"

namespace sound_test {

using Channels = std::vector<std::vector<float>>;

using testing_support::setPlain;

// Ratio 1 and 0 dB make-up in every band: the compressors pass their band unchanged.
inline void makeTransparent(framework::Client& client) {
    for (int band = 0; band < plugin::kBandCount; ++band) {
        setPlain(client, plugin::bandRatio(band), 1.0);
        setPlain(client, plugin::bandGain(band), 0.0);
    }
}

// A signal for every band: a decaying low thump, a bass tone, mid tones and bright noise bursts,
// each channel slightly different; peaks near 0 dBFS so the default thresholds compress.
inline Channels bandSignal(int channels, int frames, double rate = 48000) {
    Channels x(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    uint32_t seed = 99;
    for (int n = 0; n < frames; ++n) {
        const double t = n / rate;
        const double beat = std::fmod(t, 0.25);
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5);
        for (int c = 0; c < channels; ++c) {
            const double pan = 1.0 - 0.3 * c;
            const double v = 0.6 * std::exp(-beat * 30) * std::sin(2 * std::numbers::pi * 60 * t) +
                             0.25 * pan * std::sin(2 * std::numbers::pi * 110 * t) +
                             0.15 * std::sin(2 * std::numbers::pi * (1200 + 200 * c) * t) +
                             0.3 * std::exp(-beat * 80) * noise * pan;
            x[static_cast<size_t>(c)][static_cast<size_t>(n)] = static_cast<float>(v);
        }
    }
    return x;
}

// Runs in through the client in host blocks of `block` frames and returns numOutputs channels.
// Outputs start as not-a-number so that unwritten samples show.
inline Channels run(framework::Client& client, const Channels& in, int numOutputs, int block) {
    const int frames = static_cast<int>(in[0].size());
    Channels out(static_cast<size_t>(numOutputs),
                 std::vector<float>(static_cast<size_t>(frames), std::nanf("")));
    std::vector<const float*> inPtr(in.size());
    std::vector<float*> outPtr(out.size());
    framework::TransportInfo transport;
    for (int start = 0; start < frames; start += block) {
        const int count = std::min(block, frames - start);
        for (size_t c = 0; c < in.size(); ++c) inPtr[c] = in[c].data() + start;
        for (size_t c = 0; c < out.size(); ++c) outPtr[c] = out[c].data() + start;
        transport.timeInSamples = start;
        client.hostProcess(inPtr, outPtr, count, transport);
    }
    return out;
}

// Thresholds low enough that every band of bandSignal is compressed most of the time.
inline void compressHard(framework::Client& client, double thresholdDb = -24) {
    for (int band = 0; band < plugin::kBandCount; ++band)
        setPlain(client, plugin::bandThreshold(band), thresholdDb);
}

// A client reset the way hosts do it, at `rate`, compressing hard.
inline std::unique_ptr<plugin::Vorlane> makeClient(double rate = 48000, int inputs = 2, int outputs = 2) {
    auto client = std::make_unique<plugin::Vorlane>();
    client->hostReset(rate, 512, inputs, outputs);
    compressHard(*client);
    return client;
}

// An editor that is nothing but a level receiver, counting what arrives.
class LevelEditor final : public framework::IGraphics, public plugin::IBandLevelSink {
public:
    bool openWindow(void*) override { return true; }
    void closeWindow() override {}
    void windowSize(int& width, int& height) override {
        width = 800;
        height = 450;
    }
    void setInputLevels(const plugin::BandLevels& levels) override {
        input = levels;
        inputCalls.fetch_add(1);
    }
    void setOutputLevels(const plugin::BandLevels& levels) override {
        output = levels;
        outputCalls.fetch_add(1);
    }

    plugin::BandLevels input, output;
    std::atomic<int> inputCalls{0}, outputCalls{0};
};

// A Vorlane whose editor is a LevelEditor.
class VorlaneWithLevelEditor final : public plugin::Vorlane {
public:
    framework::IGraphics* createEditor() override { return new LevelEditor; }
    LevelEditor* levelEditor() { return static_cast<LevelEditor*>(existingEditor()); }
};

}  // namespace sound_test
