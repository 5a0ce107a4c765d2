// The gain computer of many compressor lanes at once: for every lane i with an envelope sum s of
// a linked pair, level = float(20 log10(double(s) * 0.5)), over = (threshold - level) * slope,
// g = over < 0 ? over : 0 and gain = g == 0 ? 1 : float(10^(double(g) / 20)), the decibel
// conversions bit for bit those of the exact functions (exact_math.h). Lanes marked in `skip`
// get the gain 1 without any evaluation.
//
// Two versions give the same bits: SSE2 (four lanes at a time, the baseline of every build)
// and, in the x86-64 builds, AVX2 (eight lanes, the doubles four at a time), chosen once by what
// the processor offers.
#pragma once

namespace plugin::gains {

// Arrays of `count` lanes, readable (not necessarily meaningful) up to the next multiple of 8;
// skip holds all-ones or zero bits per lane. threshold and slope are read at i % period when
// period is not 0 (one pattern for every run of `period` lanes), otherwise at i.
struct Lanes {
    const float* sums;
    const float* skip;
    const float* threshold;
    const float* slope;
    int period;
    float* gains;
    int count;
};

using Kernel = void (*)(const Lanes& lanes);

void narrowKernel(const Lanes& lanes);
// Null where the processor has no AVX2, and in 32-bit builds.
Kernel wideKernel();
// The kernel processing uses: the wide one where it exists (asked of the processor at the first
// call, which takes no lock and allocates nothing).
Kernel kernel();

}  // namespace plugin::gains
