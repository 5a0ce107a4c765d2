// The crossover filters of two channels run side by side in the lanes of SSE registers: two
// filters that take the same input (a crossover's low-pass and high-pass) or that work in the same
// stage share a register, each for both channels, so the nine filters of a channel take five
// steps. Every lane performs the same single-precision operations in the same order as the scalar
// filters in dsp/filter, so the bits are those of the filter objects; these are the authority
// between calls: load copies their coefficients and states in, store copies the states back.
#pragma once

#include <array>

#include "dsp/filter/allpass.h"
#include "dsp/filter/biquad.h"
#include "plugin/lanes.h"

namespace plugin {

namespace lanes {

// The four lanes' values of one field; an absent filter's lane takes the first filter's value (a
// coefficient) or 0 (a state).
template <typename Filter, typename Read>
__m128 gather(const std::array<Filter*, 4>& f, Read read, bool coefficient) {
    alignas(16) float v[4];
    for (size_t i = 0; i < 4; ++i) v[i] = f[i] != nullptr ? read(*f[i]) : coefficient ? read(*f[0]) : 0.0f;
    return _mm_load_ps(v);
}

// A coefficient: an absent filter's lane takes the first filter's.
template <typename Filter, typename Read>
__m128 coefficient(const std::array<Filter*, 4>& f, Read read) {
    return gather(f, read, true);
}

// A state: an absent filter's lane starts from zero.
template <typename Filter, typename Read>
__m128 state(const std::array<Filter*, 4>& f, Read read) {
    return gather(f, read, false);
}

}  // namespace lanes

// Four biquads; an absent one (null: channel 1 in mono layouts) runs on zeros from zero state
// with the coefficients of the first and is never stored. The first must be present.
class BiQuadLanes {
public:
    using Filters = std::array<dsp::BiQuad<float>*, 4>;

    void load(const Filters& f) {
        using F = const dsp::BiQuad<float>&;
        b0_ = lanes::coefficient(f, [](F q) { return q.b0(); });
        b1_ = lanes::coefficient(f, [](F q) { return q.b1(); });
        b2_ = lanes::coefficient(f, [](F q) { return q.b2(); });
        a1_ = lanes::coefficient(f, [](F q) { return q.a1(); });
        a2_ = lanes::coefficient(f, [](F q) { return q.a2(); });
        wet_ = lanes::coefficient(f, [](F q) { return q.wet(); });
        dry_ = lanes::coefficient(f, [](F q) { return q.dry(); });
        x1_ = lanes::state(f, [](F q) { return q.x1(); });
        x2_ = lanes::state(f, [](F q) { return q.x2(); });
        y1_ = lanes::state(f, [](F q) { return q.y1(); });
        y2_ = lanes::state(f, [](F q) { return q.y2(); });
    }

    void store(const Filters& f) const {
        alignas(16) float x1[4], x2[4], y1[4], y2[4];
        _mm_store_ps(x1, x1_);
        _mm_store_ps(x2, x2_);
        _mm_store_ps(y1, y1_);
        _mm_store_ps(y2, y2_);
        for (size_t i = 0; i < 4; ++i)
            if (f[i] != nullptr) f[i]->setState(x1[i], x2[i], y1[i], y2[i]);
    }

    // BiQuad::processSample, lane-wise.
    VORLANE_LANES_INLINE __m128 process(__m128 x) {
        const __m128 y = _mm_sub_ps(
            _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(b0_, x), _mm_mul_ps(b1_, x1_)), _mm_mul_ps(b2_, x2_)),
                       _mm_mul_ps(a1_, y1_)),
            _mm_mul_ps(a2_, y2_));
        const __m128 out = _mm_add_ps(_mm_mul_ps(wet_, y), _mm_mul_ps(dry_, x));
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = out;
        return out;
    }

private:
    __m128 b0_{}, b1_{}, b2_{}, a1_{}, a2_{}, wet_{}, dry_{};
    __m128 x1_{}, x2_{}, y1_{}, y2_{};
};

// Four all-pass filters; absent ones as for BiQuadLanes.
class AllpassLanes {
public:
    using Filters = std::array<dsp::Allpass<float>*, 4>;

    void load(const Filters& f) {
        using F = const dsp::Allpass<float>&;
        b0_ = lanes::coefficient(f, [](F q) { return q.b0(); });
        b1_ = lanes::coefficient(f, [](F q) { return q.b1(); });
        b2_ = lanes::coefficient(f, [](F q) { return q.b2(); });
        a1_ = lanes::coefficient(f, [](F q) { return q.a1(); });
        a2_ = lanes::coefficient(f, [](F q) { return q.a2(); });
        w1_ = lanes::state(f, [](F q) { return q.w1(); });
        w2_ = lanes::state(f, [](F q) { return q.w2(); });
    }

    void store(const Filters& f) const {
        alignas(16) float w1[4], w2[4];
        _mm_store_ps(w1, w1_);
        _mm_store_ps(w2, w2_);
        for (size_t i = 0; i < 4; ++i)
            if (f[i] != nullptr) f[i]->setState(w1[i], w2[i]);
    }

    // Allpass::processSample, lane-wise.
    VORLANE_LANES_INLINE __m128 process(__m128 x) {
        const __m128 w = _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(a1_, w1_)), _mm_mul_ps(a2_, w2_));
        const __m128 y =
            _mm_add_ps(_mm_mul_ps(b2_, w2_), _mm_add_ps(_mm_mul_ps(b0_, w), _mm_mul_ps(b1_, w1_)));
        w2_ = w1_;
        w1_ = w;
        return y;
    }

private:
    __m128 b0_{}, b1_{}, b2_{}, a1_{}, a2_{};
    __m128 w1_{}, w2_{};
};

// The four bands of both channels, a run of frames at a time. Lanes, by register: first
// (lowpass1 of channel 0 and 1, highpass1 of channel 0 and 1), phase (allpass1 of channel 0 and
// 1; lanes 2 and 3 are unused), second (lowpass2, highpass2), phases (allpass2, allpass3), third
// (lowpass3, highpass3). The scalar graph's order of calls within each channel is kept.
struct CrossoverLanes {
    BiQuadLanes first, second, third;
    AllpassLanes phase, phases;

    // x0, x1: `count` samples of channel 0 and 1 (x1 null: zeros); bands[k][c] gets the four
    // bands of channel c in frame k. In two passes over the run, the first three filters and
    // then the last two, so that each pass keeps its filters' states in registers.
    template <typename Bands>
    void run(const float* x0, const float* x1, int count, Bands& bands) {
        for (int k = 0; k < count; ++k) {
            const float right = x1 != nullptr ? x1[k] : 0.0f;
            const __m128 s1 = first.process(_mm_setr_ps(x0[k], right, x0[k], right));  // t, h
            const __m128 t = phase.process(s1);
            const __m128 s2 = second.process(_mm_movehl_ps(s1, s1));  // t of band 2, h2
            // Stored for the second pass: the inputs of phases (t, t of band 2) and of third (h2).
            _mm_store_ps(bands[k][0], _mm_movelh_ps(t, s2));
            _mm_store_ps(bands[k][1], _mm_movehl_ps(s2, s2));
        }
        const __m128 negateUpper = _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f);
        for (int k = 0; k < count; ++k) {
            const __m128 s3 = _mm_xor_ps(phases.process(_mm_load_ps(bands[k][0])), negateUpper);  // b1, b2
            const __m128 s4 = _mm_xor_ps(third.process(_mm_load_ps(bands[k][1])), negateUpper);   // b3, b4
            _mm_store_ps(bands[k][0], _mm_shuffle_ps(s3, s4, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_store_ps(bands[k][1], _mm_shuffle_ps(s3, s4, _MM_SHUFFLE(3, 1, 3, 1)));
        }
    }
};

}  // namespace plugin
