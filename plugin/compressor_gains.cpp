/*
 * Computes compressor gains for many lanes at once, with a four-lane SSE kernel built on the
 * exact::lanes functions and, in GCC x86-64 builds, an eight-lane AVX2 kernel. The AVX2 kernel
 * evaluates its logarithms and exponentials in doubles, four at a time. Each double estimate is
 * turned into two floats through two bracketing factors, and a lane whose two floats differ, or
 * whose input lies outside the fast domain, is recomputed by the scalar exact function. kernel()
 * chooses the AVX2 kernel when the processor reports AVX2, keeps the choice in an atomic and
 * otherwise uses narrowKernel.
 */
#include "plugin/compressor_gains.h"

#include <immintrin.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "plugin/exact_math.h"
#include "plugin/lanes.h"

namespace plugin::gains {

namespace {

// With period 8 and i = 12 this reads at values + 4, so a four-lane load covers entries 4 to 7;
// with period 0 it reads at values + i.
inline const float* patternAt(const float* values, int period, int i) {
    return values + (period != 0 ? i % period : i);
}

}  // namespace

// Steps four lanes at a time, so it reads up to the next multiple of 4 past count. A group whose
// four skip masks are all set (movemask 15) stores 1 without evaluating the logarithm.
void narrowKernel(const Lanes& l) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    for (int i = 0; i < l.count; i += 4) {
        const __m128 skip = _mm_loadu_ps(l.skip + i);
        __m128 gain = one;
        if (_mm_movemask_ps(skip) != 15) {
            const __m128 level = exact::lanes::decibelsOfHalves(_mm_loadu_ps(l.sums + i), skip);
            const __m128 threshold = _mm_loadu_ps(patternAt(l.threshold, l.period, i));
            const __m128 over =
                _mm_mul_ps(_mm_sub_ps(threshold, level), _mm_loadu_ps(patternAt(l.slope, l.period, i)));
            // If over is NaN, minps returns its second operand, so g is 0 and the lane gets gain
            // 1. Worked example: threshold -20, level -14 and slope 0.5 give over = -3 and a gain
            // of 10^(-3/20); a level of -26 gives over = 3, so g = 0 and the gain is 1.
            const __m128 g = _mm_min_ps(over, zero);  // over < 0 ? over : 0
            // Unity lanes are those skipped or with g exactly 0. They are passed to
            // factorsOfDecibels as lanes to leave out, and the select then gives them 1.
            const __m128 unity = _mm_or_ps(skip, _mm_cmpeq_ps(g, zero));
            gain = lanes::select(unity, one, exact::lanes::factorsOfDecibels(g, unity));
        }
        _mm_storeu_ps(l.gains + i, gain);
    }
}

// x86-64 only: the 32-bit build keeps the SSE2 kernel, which is what its tests (32-bit programs
// under an emulator whose AVX2 is not to be trusted) can prove.
#if defined(__GNUC__) && defined(__x86_64__)

namespace {

// Out of line, so that the wide kernel (compiled for AVX2) never holds its own copy of an
// inline function that the rest of the program shares.
[[gnu::noinline]] float decibelsOfHalf(float s) { return exact::decibelsOf(static_cast<double>(s) * 0.5); }
// Scalar fallbacks, called by redoUnsafe8 only for lanes whose fast estimate was not accepted.
[[gnu::noinline]] float factorOf(float g) { return exact::factorOfDecibels(g); }

// Gives AVX2 code generation to the marked functions only. They may run only after
// processorHasAvx2 has returned true.
#define VORLANE_WIDE __attribute__((target("avx2")))

// Four table entries at the given 64-bit indices, loaded one by one: on some processors (AMD's
// among them) faster than a gather instruction.
VORLANE_WIDE inline __m256d entries4(const double* table, __m256i index) {
    // Splits the four 64-bit indices into two halves; each half becomes two scalar loads combined
    // into one pair.
    const __m128i low = _mm256_castsi256_si128(index);
    const __m128i high = _mm256_extracti128_si256(index, 1);
    const __m128d a =
        _mm_loadh_pd(_mm_load_sd(table + _mm_cvtsi128_si64(low)), table + _mm_extract_epi64(low, 1));
    const __m128d b =
        _mm_loadh_pd(_mm_load_sd(table + _mm_cvtsi128_si64(high)), table + _mm_extract_epi64(high, 1));
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(a), b, 1);
}

// The pair functions of exact::lanes::detail, four doubles at a time, with the same operations.
VORLANE_WIDE inline __m256d exponential4(__m256d x) {
    const __m256d shift = _mm256_set1_pd(0x1.8p52);
    const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(0x1.71547652b82fep+6)), shift);
    // n is the rounded integer of the scaled input, read from the bits left by the shift add. Its
    // low 6 bits select one of the table entries, and the rest becomes the power of two.
    const __m256i n = _mm256_sub_epi64(_mm256_castpd_si256(shifted), _mm256_castpd_si256(shift));
    const __m256d nd = _mm256_sub_pd(shifted, shift);
    // r is the remainder after nd times two constants is subtracted one after the other; the
    // polynomial in r then multiplies the table entry and the scale.
    const __m256d r = _mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(nd, _mm256_set1_pd(0x1.62e42fe000000p-7))),
                                    _mm256_mul_pd(nd, _mm256_set1_pd(0x1.f473de6af278fp-36)));
    __m256d p = _mm256_add_pd(_mm256_set1_pd(1.0 / 24), _mm256_mul_pd(r, _mm256_set1_pd(1.0 / 120)));
    p = _mm256_add_pd(_mm256_set1_pd(1.0 / 6), _mm256_mul_pd(r, p));
    p = _mm256_add_pd(_mm256_set1_pd(0.5), _mm256_mul_pd(r, p));
    p = _mm256_add_pd(_mm256_set1_pd(1.0), _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, r), p)));
    const __m256i j = _mm256_and_si256(n, _mm256_set1_epi64x(63));
    const __m256d t = entries4(exact::detail::kTwoToSixtyFourths, j);
    // Adding 1023 * 64 before the shift by 6 biases the exponent, and the shift by 52 places it in
    // the exponent field of a double.
    const __m256i biased = _mm256_srli_epi64(_mm256_add_epi64(n, _mm256_set1_epi64x(1023 * 64)), 6);
    const __m256d scale = _mm256_castsi256_pd(_mm256_slli_epi64(biased, 52));
    return _mm256_mul_pd(_mm256_mul_pd(t, p), scale);
}

VORLANE_WIDE inline __m256d inExponentialDomain4(__m256d x) {
    // Uses an ordered compare, so a NaN, or a magnitude of 700 or more, fails and goes to the
    // scalar path.
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    return _mm256_cmp_pd(magnitude, _mm256_set1_pd(700.0), _CMP_LT_OS);
}

VORLANE_WIDE inline __m256d logarithm4(__m256d v) {
    static_assert(sizeof(exact::detail::LogEntry) == 3 * sizeof(double));
    const __m256i ix = _mm256_castpd_si256(v);
    const __m256i t =
        _mm256_sub_epi64(ix, _mm256_set1_epi64x(static_cast<int64_t>(exact::detail::kLogOffset)));
    // Bits 45 to 51 of the offset input give an index from 0 to 127 into the table. Each entry
    // holds three doubles, read as c, inverse and logc at offsets 0, 1 and 2.
    const __m256i index = _mm256_and_si256(_mm256_srli_epi64(t, 45), _mm256_set1_epi64x(127));
    const __m256i entry = _mm256_add_epi64(_mm256_add_epi64(index, index), index);  // 3 doubles each
    const double* const table = &exact::detail::kLogTable[0].c;
    const __m256d c = entries4(table, entry);
    const __m256d inverse = entries4(table + 1, entry);
    const __m256d logc = entries4(table + 2, entry);
    // t >> 52 (arithmetic): the high half of each lane shifted by 20, gathered to four ints.
    const __m256i high = _mm256_srai_epi32(t, 20);
    // Picks the odd 32-bit words, the high halves of the four 64-bit lanes, in order; only the
    // lower four are converted.
    const __m256i k = _mm256_permutevar8x32_epi32(high, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7));
    const __m256d kd = _mm256_cvtepi32_pd(_mm256_castsi256_si128(k));
    const __m256i top = _mm256_set1_epi64x(static_cast<int64_t>(0xfff0000000000000));
    // z is v with its power of two k removed. The result is k times kLn2, plus logc, plus the
    // polynomial in r = (z - c) * inverse.
    const __m256d z = _mm256_castsi256_pd(_mm256_sub_epi64(ix, _mm256_and_si256(t, top)));
    const __m256d r = _mm256_mul_pd(_mm256_sub_pd(z, c), inverse);
    __m256d q = _mm256_add_pd(_mm256_set1_pd(-1.0 / 6), _mm256_mul_pd(r, _mm256_set1_pd(1.0 / 7)));
    q = _mm256_add_pd(_mm256_set1_pd(0.2), _mm256_mul_pd(r, q));
    q = _mm256_add_pd(_mm256_set1_pd(-0.25), _mm256_mul_pd(r, q));
    q = _mm256_add_pd(_mm256_set1_pd(1.0 / 3), _mm256_mul_pd(r, q));
    q = _mm256_add_pd(_mm256_set1_pd(-0.5), _mm256_mul_pd(r, q));
    const __m256d head = _mm256_add_pd(_mm256_mul_pd(kd, _mm256_set1_pd(exact::detail::kLn2)), logc);
    return _mm256_add_pd(head, _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, r), q)));
}

VORLANE_WIDE inline __m256d inLogarithmDomain4(__m256d v) {
    // Only positive, normal and finite doubles pass; zero, negative, subnormal, infinite and NaN
    // inputs fail and are recomputed.
    return _mm256_and_pd(_mm256_cmp_pd(v, _mm256_set1_pd(std::numeric_limits<double>::min()), _CMP_GE_OS),
                         _mm256_cmp_pd(v, _mm256_set1_pd(std::numeric_limits<double>::max()), _CMP_LE_OS));
}

// The float lanes of two quadruples of estimates and the lanes that are valid and round safely.
VORLANE_WIDE inline __m256 roundSafely8(__m256d low, __m256d high, __m256d lowValid, __m256d highValid,
                                        __m256& safe) {
    // The lane counts as safe only when the estimate scaled by either factor rounds to the same
    // float and the lane was in its domain; the lower rounding is returned.
    const __m256d down = _mm256_set1_pd(exact::detail::kLowerFactor);
    const __m256d up = _mm256_set1_pd(exact::detail::kUpperFactor);
    const __m256 below =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_mul_pd(low, down))),
                             _mm256_cvtpd_ps(_mm256_mul_pd(high, down)), 1);
    const __m256 above = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_mul_pd(low, up))),
                                              _mm256_cvtpd_ps(_mm256_mul_pd(high, up)), 1);
    // Each 64-bit mask to 32 bits: the even halves, in order.
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m128 lowMask =
        _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_castpd_ps(lowValid), order));
    const __m128 highMask =
        _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_castpd_ps(highValid), order));
    const __m256 valid = _mm256_insertf128_ps(_mm256_castps128_ps256(lowMask), highMask, 1);
    safe = _mm256_and_ps(valid, _mm256_cmp_ps(below, above, _CMP_EQ_OQ));
    return below;
}

VORLANE_WIDE inline __m256 redoUnsafe8(__m256 result, __m256 safe, __m256 skip, __m256 in,
                                       float (*scalar)(float)) {
    // redo has one bit for each lane that is neither safe nor skipped. The scalar function gets
    // that lane's original input, which is the raw sum for levels, since decibelsOfHalf halves it
    // itself.
    const int redo = ~_mm256_movemask_ps(_mm256_or_ps(safe, skip)) & 255;
    if (redo == 0) return result;
    float out[8], input[8];
    _mm256_storeu_ps(out, result);
    _mm256_storeu_ps(input, in);
    for (int lane = 0; lane < 8; ++lane)
        if ((redo >> lane) & 1) out[lane] = scalar(input[lane]);
    return _mm256_loadu_ps(out);
}

VORLANE_WIDE void wide(const Lanes& l) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d perNeper = _mm256_set1_pd(exact::detail::kDecibelsPerNeper);
    const __m256d perDecibel = _mm256_set1_pd(exact::detail::kNepersPerDecibel);
    for (int i = 0; i < l.count; i += 8) {
        const __m256 skip = _mm256_loadu_ps(l.skip + i);
        // A group of eight skipped lanes stores 1 directly. A partly skipped group still computes
        // every lane, and the skipped lanes are set to 1 at the final blend.
        if (_mm256_movemask_ps(skip) == 255) {
            _mm256_storeu_ps(l.gains + i, one);
            continue;
        }
        const __m256 s = _mm256_loadu_ps(l.sums + i);
        const __m256d vLow = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(s)), half);
        const __m256d vHigh = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(s, 1)), half);
        __m256 safe;
        __m256 level = roundSafely8(_mm256_mul_pd(logarithm4(vLow), perNeper),
                                    _mm256_mul_pd(logarithm4(vHigh), perNeper), inLogarithmDomain4(vLow),
                                    inLogarithmDomain4(vHigh), safe);
        // Skipped lanes are not recomputed even when unsafe; their level only feeds g, which the
        // unity mask then discards.
        level = redoUnsafe8(level, safe, skip, s, decibelsOfHalf);

        const __m256 threshold = _mm256_loadu_ps(patternAt(l.threshold, l.period, i));
        const __m256 over =
            _mm256_mul_ps(_mm256_sub_ps(threshold, level), _mm256_loadu_ps(patternAt(l.slope, l.period, i)));
        const __m256 g = _mm256_min_ps(over, zero);  // over < 0 ? over : 0
        const __m256 unity = _mm256_or_ps(skip, _mm256_cmp_ps(g, zero, _CMP_EQ_OQ));
        const __m256d xLow = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(g)), perDecibel);
        const __m256d xHigh = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(g, 1)), perDecibel);
        __m256 factor = roundSafely8(exponential4(xLow), exponential4(xHigh), inExponentialDomain4(xLow),
                                     inExponentialDomain4(xHigh), safe);
        // Passing unity as the skip mask keeps factorOf away from lanes with g == 0 or a skip
        // mask; the blend below gives them 1.
        factor = redoUnsafe8(factor, safe, unity, g, factorOf);
        _mm256_storeu_ps(l.gains + i, _mm256_blendv_ps(factor, one, unity));
    }
}

#undef VORLANE_WIDE

bool processorHasAvx2() {
    // Initializes the processor feature data that the following query reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace

// Returns null when the processor lacks AVX2, so kernel() falls back to the SSE kernel.
Kernel wideKernel() { return processorHasAvx2() ? wide : nullptr; }

#else

Kernel wideKernel() { return nullptr; }

#endif

namespace {

// Chosen at the first use and kept: no code runs when the module is loaded, and a later call
// takes no lock (two first calls at once choose the same).
std::atomic<Kernel> chosen{nullptr};

}  // namespace

// The first call asks the processor and stores the choice; later calls return the stored pointer,
// which is never null.
Kernel kernel() {
    Kernel k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
        const Kernel wide = wideKernel();
        k = wide != nullptr ? wide : narrowKernel;
        chosen.store(k, std::memory_order_relaxed);
    }
    return k;
}

}  // namespace plugin::gains
