/*
 * Checks, on x86 builds only, three things about the guard. While it lives, both the SSE and x87
 * control registers hold fixed values. A nested guard leaves those values as they are. Leaving the
 * outer scope puts back whatever the host had set.
 */
#include <gtest/gtest.h>

#include "framework/core/fp_guard.h"

namespace {

using framework::FloatingPointGuard;

#if defined(VORLANE_FP_GUARD_X86)

TEST(FloatingPointGuard, SetsBothControlRegistersAndRestoresThem) {
    const uint32_t mxcsrBefore = FloatingPointGuard::currentMxcsr();
    const uint16_t x87Before = FloatingPointGuard::currentX87ControlWord();
    {
        FloatingPointGuard guard;
        EXPECT_EQ(FloatingPointGuard::currentMxcsr(), 0x9FFFu);
        EXPECT_EQ(FloatingPointGuard::currentX87ControlWord(), 0x037F);
        {
            FloatingPointGuard nested;
            EXPECT_EQ(FloatingPointGuard::currentMxcsr(), 0x9FFFu);
        }
        EXPECT_EQ(FloatingPointGuard::currentMxcsr(), 0x9FFFu);
    }
    EXPECT_EQ(FloatingPointGuard::currentMxcsr(), mxcsrBefore);
    EXPECT_EQ(FloatingPointGuard::currentX87ControlWord(), x87Before);
}

TEST(FloatingPointGuard, FlushesDenormalResultsToZero) {
    // volatile makes the multiply happen at run time, under the guard's settings, instead of being
    // folded by the compiler.
    volatile float tiny = 1e-30f;
    float product;
    {
        FloatingPointGuard guard;
        product = tiny * 1e-10f;  // 1e-40 is a denormal in single precision
    }
    EXPECT_EQ(product, 0.0f);
}

TEST(FloatingPointGuard, RestoresAHostSettingThatDiffersFromTheDefault) {
    const uint32_t original = FloatingPointGuard::currentMxcsr();
    _mm_setcsr(0x1F80 | 0x6000);  // round toward zero
    { FloatingPointGuard guard; }
    // 0x1F80 | 0x6000 is 0x7F80, so this shows the guard restored the host's own value rather than
    // a default.
    EXPECT_EQ(FloatingPointGuard::currentMxcsr(), 0x7F80u);
    _mm_setcsr(original);
}

#endif

}  // namespace
