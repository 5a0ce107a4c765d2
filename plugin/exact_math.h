// Single-precision results of double-precision decibel formulas, bit-identical to the plain
// expressions evaluated with this platform's own math library, but usually cheaper.
//
// Each function first evaluates the same double value by a cheaper route (natural logarithm or
// exponential with a constant factor) whose relative error is below 2^-40 over every input
// whose result is a finite non-zero float. The float rounding of that estimate is returned only
// when the whole interval estimate * (1 -/+ 2^-36) rounds to one float: then the plain
// expression, which any libm computes to within a few units in the last place of a double
// (far below 2^-37 relative), lies in the same interval and rounds to that same float. In every
// other case (a value close to a rounding boundary, not a number, an overflow to infinity) the
// plain expression itself is evaluated, so the result never depends on the estimate.
#pragma once

#include <cmath>

namespace plugin::exact {

namespace detail {

constexpr double kLowerFactor = 1.0 - 0x1p-36;
constexpr double kUpperFactor = 1.0 + 0x1p-36;
// 20 / ln(10) and ln(10) / 20, ln(10), each rounded to double.
constexpr double kDecibelsPerNeper = 8.6858896380650365530225783783321;
constexpr double kNepersPerDecibel = 0.11512925464970228420089957273422;
constexpr double kLn10 = 2.3025850929940456840179914546844;

// True with the common float rounding in out when every value within 2^-36 (relative) of the
// estimate v rounds to one float.
inline bool roundsSafely(double v, float& out)
{
    const float low = static_cast<float>(v * kLowerFactor);
    const float high = static_cast<float>(v * kUpperFactor);
    out = low;
    return low == high;
}

} // namespace detail

// float(20 * log10(v)) for v >= 0 (other inputs take the plain expression).
inline float decibelsOf(double v)
{
    float out;
    if (detail::roundsSafely(std::log(v) * detail::kDecibelsPerNeper, out))
        return out;
    return static_cast<float>(20.0 * std::log10(v));
}

// float(pow(10, double(g) / 20)): the factor of a gain g in decibels.
inline float factorOfDecibels(float g)
{
    float out;
    if (detail::roundsSafely(std::exp(static_cast<double>(g) * detail::kNepersPerDecibel), out))
        return out;
    return static_cast<float>(std::pow(10.0, static_cast<double>(g) / 20.0));
}

// float(pow(10, double(e))): ten to a float power.
inline float powerOfTen(float e)
{
    float out;
    if (detail::roundsSafely(std::exp(static_cast<double>(e) * detail::kLn10), out))
        return out;
    return static_cast<float>(std::pow(10.0, static_cast<double>(e)));
}

} // namespace plugin::exact
