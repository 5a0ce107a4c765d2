#pragma once
// Conversions from floating point to int32 as the x86 truncating conversion does them: a value
// that is not a number or lies outside the int32 range gives INT32_MIN. Widgets that turn
// user-supplied levels into pixel positions use these so that an unset (NaN) or huge value
// gives a position far outside every view instead of undefined behaviour.

#include <cmath>
#include <cstdint>
#include <limits>

namespace brdgui::detail {

template <typename F>
constexpr int32_t truncToInt32(F v) noexcept {
    // Both bounds are exact in float and double; NaN fails both comparisons.
    if (v >= F(-2147483648.0) && v < F(2147483648.0)) return int32_t(v);
    return std::numeric_limits<int32_t>::min();
}

// roundf (half away from zero) in single precision, then the conversion above.
inline int32_t roundToInt32(float v) noexcept { return truncToInt32(std::round(v)); }

}  // namespace brdgui::detail
