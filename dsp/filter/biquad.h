// Second-order filter in direct form I with a wet/dry mix; the mixed output is what feeds back.
// Coefficients are normalised (a0 = 1) and follow the corner frequency and the sample rate.
#pragma once

#include <cmath>

#include "dsp/effect/effect.h"

namespace dsp {

template <typename T>
class BiQuad : public AudioEffect<T> {
public:
    T processSample(T x) override {
        const T y = (((b0_ * x + b1_ * x1_) + b2_ * x2_) - a1_ * y1_) - a2_ * y2_;
        const T out = wet_ * y + dry_ * x;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = out;
        return out;
    }

    void clearState() override { x1_ = x2_ = y1_ = y2_ = T(0); }

    // Recomputes the coefficients for the new rate, then clears the state.
    void setSampleRate(T rate) override {
        this->sampleRate_ = rate;
        computeCoefficients();
        clearState();
    }

    // Stores the values as given; nothing is recomputed and the state stays.
    virtual void setCoefficients(T b0, T b1, T b2, T a1, T a2, T wet, T dry) {
        b0_ = b0;
        b1_ = b1;
        b2_ = b2;
        a1_ = a1;
        a2_ = a2;
        wet_ = wet;
        dry_ = dry;
    }

    // A frequency equal to the stored one changes nothing; the state is never cleared here.
    virtual void setFrequency(T f) {
        if (f == frequency_) return;
        frequency_ = f;
        computeCoefficients();
    }

    virtual void computeCoefficients() = 0;

    T frequency() const { return frequency_; }
    T b0() const { return b0_; }
    T b1() const { return b1_; }
    T b2() const { return b2_; }
    T a1() const { return a1_; }
    T a2() const { return a2_; }
    T x1() const { return x1_; }
    T x2() const { return x2_; }
    T y1() const { return y1_; }
    T y2() const { return y2_; }
    T wet() const { return wet_; }
    T dry() const { return dry_; }

    // Replaces the state (inputs then outputs, most recent first); the coefficients stay.
    void setState(T x1, T x2, T y1, T y2) {
        x1_ = x1;
        x2_ = x2;
        y1_ = y1;
        y2_ = y2;
    }

protected:
    T x1_ = T(0), x2_ = T(0), y1_ = T(0), y2_ = T(0);
    T b0_ = T(0), b1_ = T(0), b2_ = T(0), a1_ = T(0), a2_ = T(0);
    T wet_ = T(1), dry_ = T(0);
    T frequency_ = std::numeric_limits<T>::quiet_NaN();
};

// Shared part of the two Linkwitz-Riley kinds: the denominator of both (a1, a2) and the terms
// the numerators use. wc = pi*f; k / wc = 1 / tan(pi*f/rate).
template <typename T>
struct LinkwitzRileyTerms {
    T wc, k, den, a1, a2;

    static LinkwitzRileyTerms compute(T f, T rate) {
        constexpr T kPi = T(3.1415927f);
        LinkwitzRileyTerms r;
        r.wc = kPi * f;
        const T t = std::tan(r.wc / rate);
        r.k = r.wc / t;
        r.den = (r.k + r.k) * r.wc + (r.k * r.k + r.wc * r.wc);
        r.a1 = ((r.wc + r.wc) * r.wc + r.k * (T(-2) * r.k)) / r.den;
        r.a2 = (((T(-2) * r.k) * r.wc + r.k * r.k) + r.wc * r.wc) / r.den;
        return r;
    }
};

}  // namespace dsp
