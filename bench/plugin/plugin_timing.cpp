// The processBlock cases of plugin_bench without Google Benchmark, so that every preset builds it
// (the Windows builds run it under Wine): nanoseconds of the thread's CPU time per stereo frame
// (other programs on the same core do not count), median of REPETITIONS measurements (default
// 15) of PASSES passes over about one second of audio (default 4; more where the thread clock
// is coarse, as under Wine, where it counts in steps of 10 ms), and the speed as a multiple of
// real time. The last row runs the "Soft Master" preset (most bands below their thresholds most
// of the time).
//
// Usage: plugin_timing [REPETITIONS [PASSES]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

#include "bench_setup.h"
#include "framework/core/fp_guard.h"

namespace {

double threadSeconds() {
#if defined(_WIN32)
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = (static_cast<unsigned long long>(user.dwHighDateTime) << 32) | user.dwLowDateTime;
    return static_cast<double>(ticks) * 1e-7;  // 100 ns units
#else
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bench_setup;
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const auto in = music();
    std::vector<std::vector<float>> out(2, std::vector<float>(kFrames));
    struct Case {
        bool autoGain;
        double threshold;
        bool softMaster = false;  // the factory preset instead of the two settings
    };
    const Case cases[] = {{false, -3}, {true, -3}, {false, -30}, {true, -30}, {false, 0, true}};
    std::printf("%-10s %-10s %16s %14s\n", "auto gain", "threshold", "ns per frame", "x real time");
    for (const Case& c : cases) {
        plugin::Vorlane client;
        if (c.softMaster)
            prepareSoftMaster(client);
        else
            prepare(client, c.autoGain, c.threshold);
        const framework::FloatingPointGuard guard;  // as the host adapters run processing
        processAll(client, in, out);                // warm-up
        std::vector<double> seconds;
        for (int r = 0; r < repetitions; ++r) {
            const double start = threadSeconds();
            for (int pass = 0; pass < passes; ++pass) processAll(client, in, out);
            seconds.push_back((threadSeconds() - start) / passes);
        }
        std::sort(seconds.begin(), seconds.end());
        const double median = seconds[seconds.size() / 2];
        if (c.softMaster)
            std::printf("%-21s %16.1f %14.0f\n", "Soft Master", median / kFrames * 1e9,
                        kFrames / kRate / median);
        else
            std::printf("%-10s %-10.0f %16.1f %14.0f\n", c.autoGain ? "on" : "off", c.threshold,
                        median / kFrames * 1e9, kFrames / kRate / median);
    }
    return 0;
}
