// Second-order all-pass in direct form II: gain 1 everywhere, phase -180 degrees at its frequency.
// Its coefficients follow only setFrequency / setFrequencyQ: after a new sample rate, set the
// frequency again.
#pragma once

#include <cmath>
#include <limits>

#include "dsp/effect/effect.h"

namespace dsp {

template <typename T>
class Allpass final : public AudioEffect<T> {
public:
    // The Q used by setFrequency: 0.707 as written, not 1/sqrt(2).
    static constexpr T kDefaultQ = T(0.707f);

    T processSample(T x) override {
        const T w = (x - a1_ * w1_) - a2_ * w2_;
        const T y = b2_ * w2_ + (b0_ * w + b1_ * w1_);
        w2_ = w1_;
        w1_ = w;
        return y;
    }

    void clearState() override { w1_ = w2_ = T(0); }

    // Always recomputes, even for an unchanged frequency; the state stays.
    virtual void setFrequencyQ(T f, T q) {
        constexpr T kTwoPi = T(6.2831855f);
        frequency_ = f;
        const T w0 = (f * kTwoPi) / this->sampleRate_;
        const T c = std::cos(w0);
        const T s = std::sin(w0);
        const T alpha = s / (q + q);
        const T a0 = T(1) + alpha;
        b0_ = (T(1) - alpha) / a0;
        b1_ = (T(-2) * c) / a0;
        b2_ = a0 / a0;
        a1_ = (T(-2) * c) / a0;
        a2_ = (T(1) - alpha) / a0;
    }

    virtual void setFrequency(T f) { setFrequencyQ(f, kDefaultQ); }

    T frequency() const { return frequency_; }
    T b0() const { return b0_; }
    T b1() const { return b1_; }
    T b2() const { return b2_; }
    T a1() const { return a1_; }
    T a2() const { return a2_; }
    T w1() const { return w1_; }
    T w2() const { return w2_; }

    // Replaces the state (most recent first); the coefficients stay.
    void setState(T w1, T w2) {
        w1_ = w1;
        w2_ = w2;
    }

private:
    T b0_ = T(0), b1_ = T(0), b2_ = T(0), a1_ = T(0), a2_ = T(0);
    T w1_ = T(0), w2_ = T(0);
    T frequency_ = std::numeric_limits<T>::quiet_NaN();
};

}  // namespace dsp
