// Single-precision results of double-precision decibel formulas, bit-identical to the plain
// expressions evaluated with this platform's own math library, but usually cheaper.
//
// Each function first evaluates the same double value by a cheaper route (natural logarithm or
// exponential with a constant factor, the exponential without a library call) whose relative
// error is below 2^-40 over every input whose result is a finite non-zero float. The float
// rounding of that estimate is returned only when the whole interval estimate * (1 -/+ 2^-36)
// rounds to one float: then the plain
// expression, which any libm computes to within a few units in the last place of a double
// (far below 2^-37 relative), lies in the same interval and rounds to that same float. In every
// other case (a value close to a rounding boundary, not a number, an overflow to infinity) the
// plain expression itself is evaluated, so the result never depends on the estimate.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace plugin::exact {

namespace detail {

constexpr double kLowerFactor = 1.0 - 0x1p-36;
constexpr double kUpperFactor = 1.0 + 0x1p-36;
// 20 / ln(10) and ln(10) / 20, ln(10), each rounded to double.
constexpr double kDecibelsPerNeper = 8.6858896380650365530225783783321;
constexpr double kNepersPerDecibel = 0.11512925464970228420089957273422;
constexpr double kLn10 = 2.3025850929940456840179914546844;

// 2^(j/64) for j = 0..63, each rounded to the nearest double.
inline constexpr double kTwoToSixtyFourths[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
};

// exp(x) within 2^-48 (relative) for |x| < 700, without a library call; other x (not a number,
// infinities, results outside the normal doubles) take std::exp. x = (64 k + j) ln2/64 + r with
// |r| <= ln2/128 in round-to-nearest (ln2/64 in any other mode): exp(x) = 2^k 2^(j/64) exp(r),
// exp(r) by its Taylor polynomial of degree 5 (remainder below 2^-48 even for |r| = ln2/64).
// ln2/64 is split into a 28-bit head, exact times any |n| < 2^25, and a tail.
inline double exponential(double x)
{
    if (!(std::fabs(x) < 700.0))
        return std::exp(x);
    constexpr double kShift = 0x1.8p52;  // adding it rounds to an integer in the low bits
    constexpr double kSixtyFourOverLn2 = 0x1.71547652b82fep+6;
    constexpr double kLn2Head = 0x1.62e42fe000000p-7;
    constexpr double kLn2Tail = 0x1.f473de6af278fp-36;
    const double shifted = x * kSixtyFourOverLn2 + kShift;
    const int64_t n = std::bit_cast<int64_t>(shifted) - std::bit_cast<int64_t>(kShift);
    const double nd = shifted - kShift;
    const double r = (x - nd * kLn2Head) - nd * kLn2Tail;
    const double p =
        1.0 + (r + (r * r) * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120)))));
    const int64_t k = n >> 6;
    const double scale = std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
    return (kTwoToSixtyFourths[n & 63] * p) * scale;
}

// True with the common float rounding in out when every value within 2^-36 (relative) of the
// estimate v rounds to one float.
inline bool roundsSafely(double v, float& out)
{
    const float low = static_cast<float>(v * kLowerFactor);
    const float high = static_cast<float>(v * kUpperFactor);
    out = low;
    return low == high;
}

// The estimates of the three plain expressions (before their rounding to float).
inline double decibelsEstimate(double v) { return std::log(v) * kDecibelsPerNeper; }
inline double factorEstimate(float g)
{
    return exponential(static_cast<double>(g) * kNepersPerDecibel);
}
inline double powerOfTenEstimate(float e) { return exponential(static_cast<double>(e) * kLn10); }

} // namespace detail

// float(20 * log10(v)) for v >= 0 (other inputs take the plain expression).
inline float decibelsOf(double v)
{
    float out;
    if (detail::roundsSafely(detail::decibelsEstimate(v), out))
        return out;
    return static_cast<float>(20.0 * std::log10(v));
}

// float(pow(10, double(g) / 20)): the factor of a gain g in decibels.
inline float factorOfDecibels(float g)
{
    float out;
    if (detail::roundsSafely(detail::factorEstimate(g), out))
        return out;
    return static_cast<float>(std::pow(10.0, static_cast<double>(g) / 20.0));
}

// float(pow(10, double(e))): ten to a float power; exactly 1 for e = 0 (equal detector
// envelopes, the common case of the auto gain) without any evaluation.
inline float powerOfTen(float e)
{
    if (e == 0.0f)
        return 1.0f;
    float out;
    if (detail::roundsSafely(detail::powerOfTenEstimate(e), out))
        return out;
    return static_cast<float>(std::pow(10.0, static_cast<double>(e)));
}

} // namespace plugin::exact
