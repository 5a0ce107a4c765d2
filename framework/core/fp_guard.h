#pragma once
// Scope that runs with flush-to-zero, denormals-are-zero and all floating-point exceptions
// masked: MXCSR 0x9FFF and x87 control word 0x037F (64-bit precision, round to nearest, all
// masked). Both are saved on entry and restored on exit. A no-op on other processors.

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64) || (defined(__i386__) && defined(__SSE__))
#include <xmmintrin.h>
#define VORLANE_FP_GUARD_X86 1
#endif

namespace framework {

class FloatingPointGuard {
public:
    static constexpr uint32_t kMxcsr = 0x9FFF;
    static constexpr uint16_t kX87ControlWord = 0x037F;

    FloatingPointGuard() noexcept {
#if defined(VORLANE_FP_GUARD_X86)
        savedMxcsr_ = _mm_getcsr();
        __asm__ __volatile__("fnstcw %0" : "=m"(savedX87_));
        _mm_setcsr(kMxcsr);
        uint16_t cw = kX87ControlWord;
        __asm__ __volatile__("fldcw %0" : : "m"(cw));
#endif
    }
    ~FloatingPointGuard() {
#if defined(VORLANE_FP_GUARD_X86)
        __asm__ __volatile__("fldcw %0" : : "m"(savedX87_));
        _mm_setcsr(savedMxcsr_);
#endif
    }
    FloatingPointGuard(const FloatingPointGuard&) = delete;
    FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

    // The current registers (0 where the processor has none), for checks.
    static uint32_t currentMxcsr() noexcept {
#if defined(VORLANE_FP_GUARD_X86)
        return _mm_getcsr();
#else
        return 0;
#endif
    }
    static uint16_t currentX87ControlWord() noexcept {
#if defined(VORLANE_FP_GUARD_X86)
        uint16_t cw = 0;
        __asm__ __volatile__("fnstcw %0" : "=m"(cw));
        return cw;
#else
        return 0;
#endif
    }

private:
    uint32_t savedMxcsr_ = 0;
    uint16_t savedX87_ = 0;
};

}  // namespace framework
