// What both processBlock benchmarks run: a stereo instance at 48 kHz in blocks of 256 frames with
// a given threshold in every band and auto gain off or on, fed a music-like signal.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "client/float_parameter.h"
#include "plugin/vorlane.h"
#include "plugin/vorlane_description.h"
#include "tests/common/plain_value.h"

namespace bench_setup {

constexpr double kRate = 48000;
constexpr int kBlock = 256;
constexpr int kFrames = 188 * kBlock;  // about one second, in whole 256-frame blocks

using testing_support::setPlain;

inline std::vector<std::vector<float>> music() {
    std::vector<std::vector<float>> x(2, std::vector<float>(kFrames));
    uint32_t seed = 5;
    for (int n = 0; n < kFrames; ++n) {
        const double t = n / kRate;
        const double beat = std::fmod(t, 0.5);
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
        for (int c = 0; c < 2; ++c) {
            const double v = 0.5 * std::exp(-beat * 8) * std::sin(2 * std::numbers::pi * 55 * t) +
                             0.15 * std::sin(2 * std::numbers::pi * (440 + 3 * c) * t) +
                             0.1 * std::sin(2 * std::numbers::pi * 2600 * t) +
                             0.2 * std::exp(-std::fmod(t, 0.25) * 40) * noise;
            x[static_cast<size_t>(c)][static_cast<size_t>(n)] = static_cast<float>(v);
        }
    }
    return x;
}

// A client set up for one case and reset for the rate and block size.
inline void prepare(plugin::Vorlane& client, bool autoGain, double thresholdDb) {
    for (int band = 0; band < 4; ++band) setPlain(client, plugin::bandThreshold(band), thresholdDb);
    setPlain(client, plugin::kAutoGain, autoGain ? 1 : 0);
    client.hostReset(kRate, kBlock, 2, 2);
}

// A client on the "Soft Master" factory preset, reset as prepare does.
inline void prepareSoftMaster(plugin::Vorlane& client) {
    client::PresetBank& bank = client.presetBank();
    for (int32_t i = 0; i < bank.presetCount(); ++i)
        if (bank.presetAt(i).name == "Soft Master") bank.switchToPreset(i);
    client.hostReset(kRate, kBlock, 2, 2);
}

// One pass over the signal, block by block.
inline void processAll(plugin::Vorlane& client, const std::vector<std::vector<float>>& in,
                       std::vector<std::vector<float>>& out) {
    const framework::TransportInfo transport;
    for (int start = 0; start < kFrames; start += kBlock) {
        const float* inPtr[2] = {in[0].data() + start, in[1].data() + start};
        float* outPtr[2] = {out[0].data() + start, out[1].data() + start};
        client.hostProcess(inPtr, outPtr, kBlock, transport);
    }
}

}  // namespace bench_setup
