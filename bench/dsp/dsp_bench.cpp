// Cost per sample of each filter and detector, (counter per_sample, in seconds with an SI prefix).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/filter/allpass.h"
#include "dsp/filter/highpass.h"
#include "dsp/filter/lowpass.h"
#include "dsp/util/envelope.h"

namespace {

// Samples per timed iteration; the per_sample counter divides elapsed time by iterations × 4096.
constexpr int kBlock = 4096;

// Gives every run and every benchmark the same 4096 samples: a linear congruential step from the
// fixed seed 12345, whose top 24 bits scaled by 1/16777216 lie in [0, 1), shifted to [-0.5, 0.5).
std::vector<float> noise() {
    std::vector<float> v(kBlock);
    unsigned s = 12345;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        x = static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
    }
    return v;
}

template <typename P>
void run(benchmark::State& state, P& processor) {
    const std::vector<float> in = noise();
    float sink = 0;
    // Summing into sink and passing it to DoNotOptimize after each block keeps the processing
    // calls from being removed as unused.
    for (auto _ : state) {
        for (float x : in) sink += processor(x);
        benchmark::DoNotOptimize(sink);
    }
    // Seconds per sample, printed with an SI prefix (4.2n = 4.2 ns).
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each filter type runs at 48 kHz and 901 Hz, wrapped in a lambda so run can call it like the
// detectors.
template <typename F>
void BM_Filter(benchmark::State& state) {
    F f;
    f.setSampleRate(48000);
    f.setFrequency(901);
    auto step = [&](float x) { return f.processSample(x); };
    run(state, step);
}

void BM_PeakDetector(benchmark::State& state) {
    dsp::PeakDetector<float> d;
    d.setSampleRate(48000);
    // Attack 0 and release 500, the same for every run.
    d.setAttackRelease(0, 500);
    auto step = [&](float x) { return d.trackSample(x); };
    run(state, step);
}

void BM_MovingAverage(benchmark::State& state) {
    dsp::MovingAverage<float> a(50);
    auto step = [&](float x) { return a.addSample(x); };
    run(state, step);
}

BENCHMARK_TEMPLATE(BM_Filter, dsp::LinkwitzRileyLP<float>);
BENCHMARK_TEMPLATE(BM_Filter, dsp::LinkwitzRileyHP<float>);
BENCHMARK_TEMPLATE(BM_Filter, dsp::Allpass<float>);
BENCHMARK(BM_PeakDetector);
BENCHMARK(BM_MovingAverage);

}  // namespace
