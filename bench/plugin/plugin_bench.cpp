// processBlock of a stereo instance at 48 kHz in blocks of 256 frames, auto gain off and on.
// Counters: x_realtime (seconds of audio per second on one core) and per_frame (seconds per
// stereo frame, printed with an SI prefix). "threshold -3" is the Default preset (the demo-like
// signal is mostly below it); "threshold -30" keeps every band compressing, as in the peer runs.
#include <benchmark/benchmark.h>

#include "bench_setup.h"
#include "framework/core/fp_guard.h"

namespace {

void BM_ProcessBlock(benchmark::State& state) {
    using namespace bench_setup;
    plugin::Vorlane client;
    prepare(client, state.range(0) != 0, static_cast<double>(state.range(1)));
    const auto in = music();
    std::vector<std::vector<float>> out(2, std::vector<float>(kFrames));
    const framework::FloatingPointGuard guard;  // as the host adapters run processing
    for (auto _ : state) {
        processAll(client, in, out);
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

}  // namespace
