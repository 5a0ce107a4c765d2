// processBlock of a stereo instance at 48 kHz in blocks of 256 frames, auto gain off and on.
// Counters: x_realtime (seconds of audio per second on one core) and per_frame (seconds per
// stereo frame, printed with an SI prefix). "threshold -3" is the Default preset (the demo-like
// signal is mostly below it); "threshold -30" keeps every band compressing, as in the peer runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "client/float_parameter.h"
#include "framework/core/fp_guard.h"
#include "plugin/vorlane.h"
#include "plugin/vorlane_description.h"

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 256;
constexpr int kFrames = 188 * kBlock;  // about one second, in whole 256-frame blocks

void setPlain(framework::Client& client, int32_t index, double plain)
{
    client::Parameter& p = *client.parameterAt(index);
    if (auto* f = dynamic_cast<client::FloatParameter*>(&p))
        p.applyFromHost(f->valueToNormalized(plain));
    else
        p.applyFromHost(plain);
}

std::vector<std::vector<float>> music()
{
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

void BM_ProcessBlock(benchmark::State& state)
{
    const bool autoGain = state.range(0) != 0;
    const double threshold = static_cast<double>(state.range(1));
    plugin::Vorlane client;
    for (int band = 0; band < 4; ++band)
        setPlain(client, plugin::bandThreshold(band), threshold);
    setPlain(client, plugin::kAutoGain, autoGain ? 1 : 0);
    client.hostReset(kRate, kBlock, 2, 2);

    const auto in = music();
    std::vector<std::vector<float>> out(2, std::vector<float>(kFrames));
    const framework::TransportInfo transport;
    const framework::FloatingPointGuard guard;  // as the host adapters run processing
    for (auto _ : state) {
        for (int start = 0; start < kFrames; start += kBlock) {
            const float* inPtr[2] = {in[0].data() + start, in[1].data() + start};
            float* outPtr[2] = {out[0].data() + start, out[1].data() + start};
            client.hostProcess(inPtr, outPtr, kBlock, transport);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["x_realtime"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ProcessBlock)
    ->ArgNames({"auto_gain", "threshold"})
    ->Args({0, -3})
    ->Args({1, -3})
    ->Args({0, -30})
    ->Args({1, -30})
    ->Unit(benchmark::kMillisecond);

} // namespace
