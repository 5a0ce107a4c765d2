// Exponential mapping between two ranges along y = m * e^(k*v), through (first.low, second.low)
// and (first.high, second.high). Unusable (NaN) until setRanges; mapValue clamps to the first range.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace dsp {

template <typename T>
class Scale {
public:
    struct Range {
        T low;
        T high;
    };

    virtual ~Scale() = default;

    virtual void setRanges(Range first, Range second) = 0;
    virtual T mapValue(T x) const = 0;
    virtual T multiplier() const { return m_; }
    virtual T exponent() const { return k_; }

protected:
    // Shared by both kinds: k = ln(r) / (first.low - first.high) in double, m in single precision.
    void deriveCurve(Range first, Range second) {
        low_ = first.low;
        high_ = first.high;
        const T r = second.low / second.high;
        k_ = static_cast<T>(std::log(static_cast<double>(r)) / static_cast<double>(first.low - first.high));
        m_ = second.low / std::exp(first.low * k_);
    }

    T clamp(T x) const { return std::min(high_, std::max(low_, x)); }

    T m_ = std::numeric_limits<T>::quiet_NaN();
    T k_ = std::numeric_limits<T>::quiet_NaN();
    T low_ = std::numeric_limits<T>::quiet_NaN();
    T high_ = std::numeric_limits<T>::quiet_NaN();
};

// A value of the first range onto the exponential second range.
template <typename T>
class LinearToLogScale final : public Scale<T> {
public:
    using typename Scale<T>::Range;
    void setRanges(Range first, Range second) override { this->deriveCurve(first, second); }
    T mapValue(T x) const override {
        const T v = this->clamp(x);
        return this->m_ * std::exp(v * this->k_);
    }
};

// A value of the exponential second range back onto the first (linear) range.
template <typename T>
class LogToLinearScale final : public Scale<T> {
public:
    using typename Scale<T>::Range;
    void setRanges(Range first, Range second) override { this->deriveCurve(first, second); }
    T mapValue(T x) const override {
        const T v = this->clamp(x);
        return static_cast<T>(std::log(static_cast<double>(v / this->m_)) / static_cast<double>(this->k_));
    }
};

}  // namespace dsp
