// Second-order Linkwitz-Riley low-pass: gain 1 at 0 Hz, -6 dB at the corner, 0 at half the rate.
// Stable for corner frequencies above 0 and below half the sample rate.
#pragma once

#include "dsp/filter/biquad.h"

namespace dsp {

template <typename T>
class LinkwitzRileyLP final : public BiQuad<T> {
public:
    void computeCoefficients() override {
        const auto r = LinkwitzRileyTerms<T>::compute(this->frequency_, this->sampleRate_);
        this->b0_ = r.wc * r.wc / r.den;
        this->b1_ = this->b0_ + this->b0_;
        this->b2_ = this->b0_;
        this->a1_ = r.a1;
        this->a2_ = r.a2;
    }
};

}  // namespace dsp
