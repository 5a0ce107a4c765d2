// The crossover filters of two channels run side by side in the lanes of one SSE register (lane 0
// is channel 0, lane 1 channel 1; lanes 2 and 3 carry zeros). Every lane performs the same
// single-precision operations in the same order as the scalar filters in dsp/filter, so the bits
// are those of the filter objects; these are the authority between calls: load copies their
// coefficients and states in, store copies the states back.
#pragma once

#include "dsp/filter/allpass.h"
#include "dsp/filter/biquad.h"
#include "plugin/lanes.h"

namespace plugin {

// Lane 1 of a pair whose second filter is absent starts from zero state and is never stored.
class BiQuadLanes {
public:
    void load(const dsp::BiQuad<float>& f0, const dsp::BiQuad<float>* f1)
    {
        const dsp::BiQuad<float>& c1 = f1 != nullptr ? *f1 : f0;
        b0_ = _mm_setr_ps(f0.b0(), c1.b0(), 0.0f, 0.0f);
        b1_ = _mm_setr_ps(f0.b1(), c1.b1(), 0.0f, 0.0f);
        b2_ = _mm_setr_ps(f0.b2(), c1.b2(), 0.0f, 0.0f);
        a1_ = _mm_setr_ps(f0.a1(), c1.a1(), 0.0f, 0.0f);
        a2_ = _mm_setr_ps(f0.a2(), c1.a2(), 0.0f, 0.0f);
        wet_ = _mm_setr_ps(f0.wet(), c1.wet(), 0.0f, 0.0f);
        dry_ = _mm_setr_ps(f0.dry(), c1.dry(), 0.0f, 0.0f);
        const bool two = f1 != nullptr;
        x1_ = _mm_setr_ps(f0.x1(), two ? f1->x1() : 0.0f, 0.0f, 0.0f);
        x2_ = _mm_setr_ps(f0.x2(), two ? f1->x2() : 0.0f, 0.0f, 0.0f);
        y1_ = _mm_setr_ps(f0.y1(), two ? f1->y1() : 0.0f, 0.0f, 0.0f);
        y2_ = _mm_setr_ps(f0.y2(), two ? f1->y2() : 0.0f, 0.0f, 0.0f);
    }

    void store(dsp::BiQuad<float>& f0, dsp::BiQuad<float>* f1) const
    {
        alignas(16) float x1[4], x2[4], y1[4], y2[4];
        _mm_store_ps(x1, x1_);
        _mm_store_ps(x2, x2_);
        _mm_store_ps(y1, y1_);
        _mm_store_ps(y2, y2_);
        f0.setState(x1[0], x2[0], y1[0], y2[0]);
        if (f1 != nullptr)
            f1->setState(x1[1], x2[1], y1[1], y2[1]);
    }

    // BiQuad::processSample, lane-wise.
    VORLANE_LANES_INLINE __m128 process(__m128 x)
    {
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

class AllpassLanes {
public:
    void load(const dsp::Allpass<float>& f0, const dsp::Allpass<float>* f1)
    {
        const dsp::Allpass<float>& c1 = f1 != nullptr ? *f1 : f0;
        b0_ = _mm_setr_ps(f0.b0(), c1.b0(), 0.0f, 0.0f);
        b1_ = _mm_setr_ps(f0.b1(), c1.b1(), 0.0f, 0.0f);
        b2_ = _mm_setr_ps(f0.b2(), c1.b2(), 0.0f, 0.0f);
        a1_ = _mm_setr_ps(f0.a1(), c1.a1(), 0.0f, 0.0f);
        a2_ = _mm_setr_ps(f0.a2(), c1.a2(), 0.0f, 0.0f);
        const bool two = f1 != nullptr;
        w1_ = _mm_setr_ps(f0.w1(), two ? f1->w1() : 0.0f, 0.0f, 0.0f);
        w2_ = _mm_setr_ps(f0.w2(), two ? f1->w2() : 0.0f, 0.0f, 0.0f);
    }

    void store(dsp::Allpass<float>& f0, dsp::Allpass<float>* f1) const
    {
        alignas(16) float w1[4], w2[4];
        _mm_store_ps(w1, w1_);
        _mm_store_ps(w2, w2_);
        f0.setState(w1[0], w2[0]);
        if (f1 != nullptr)
            f1->setState(w1[1], w2[1]);
    }

    // Allpass::processSample, lane-wise.
    VORLANE_LANES_INLINE __m128 process(__m128 x)
    {
        const __m128 w = _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(a1_, w1_)), _mm_mul_ps(a2_, w2_));
        const __m128 y = _mm_add_ps(_mm_mul_ps(b2_, w2_), _mm_add_ps(_mm_mul_ps(b0_, w), _mm_mul_ps(b1_, w1_)));
        w2_ = w1_;
        w1_ = w;
        return y;
    }

private:
    __m128 b0_{}, b1_{}, b2_{}, a1_{}, a2_{};
    __m128 w1_{}, w2_{};
};

// The four bands of one frame, lane-wise; the order of the calls is that of the scalar graph.
struct CrossoverLanes {
    BiQuadLanes lowpass1, highpass1, lowpass2, highpass2, lowpass3, highpass3;
    AllpassLanes allpass1, allpass2, allpass3;

    VORLANE_LANES_INLINE void process(__m128 x, __m128& b1, __m128& b2, __m128& b3, __m128& b4)
    {
        const __m128 sign = _mm_set1_ps(-0.0f);
        __m128 t = lowpass1.process(x);
        t = allpass1.process(t);
        b1 = allpass2.process(t);
        const __m128 h = highpass1.process(x);
        t = lowpass2.process(h);
        b2 = _mm_xor_ps(allpass3.process(t), sign);
        const __m128 h2 = highpass2.process(h);
        b3 = lowpass3.process(h2);
        b4 = _mm_xor_ps(highpass3.process(h2), sign);
    }
};

} // namespace plugin
