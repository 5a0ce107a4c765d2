// Helpers of the code that runs the same single-precision steps for several channels or bands
// side by side in the lanes of SSE registers.
#pragma once

#include <emmintrin.h>

#if defined(__GNUC__)
#define VORLANE_LANES_INLINE inline __attribute__((always_inline))
#else
#define VORLANE_LANES_INLINE inline
#endif

namespace plugin::lanes {

// mask ? a : b, lane by lane (mask lanes all ones or all zeros).
VORLANE_LANES_INLINE __m128 select(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// |x| lane by lane, as std::fabs: the sign bit cleared.
VORLANE_LANES_INLINE __m128 magnitude(__m128 x) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), x); }

}  // namespace plugin::lanes
