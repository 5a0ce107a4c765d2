// Level followers. PeakDetector: one-pole peak follower whose attack and release times (ms) are
// 63 % time constants; usable after setSampleRate, then setAttackRelease.
// MovingAverage: running mean of the last N values, divided by N from the first value on.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace dsp {

template <typename T>
class EnvelopeDetector {
public:
    virtual ~EnvelopeDetector() = default;

    // Stores the rate only: the coefficients and the envelope stay.
    virtual void setSampleRate(T rate) { sampleRate_ = rate; }

    virtual void setAttackRelease(T attackMs, T releaseMs) {
        attack_ = coefficient(attackMs);
        release_ = coefficient(releaseMs);
    }

    virtual T trackSample(T x) { return track(rectify(x)); }

    virtual T currentEnvelope() const { return envelope_; }
    virtual void clearEnvelope() { envelope_ = T(0); }
    // Puts back an envelope that the same steps, run elsewhere (several detectors side by
    // side), have reached.
    void setEnvelope(T envelope) { envelope_ = envelope; }
    virtual T rectify(T x) const = 0;

    T sampleRate() const { return sampleRate_; }
    T attackCoefficient() const { return attack_; }
    T releaseCoefficient() const { return release_; }

protected:
    // One step towards the rectified sample d; d equal to the envelope uses the release weight.
    T track(T d) {
        const T c = d > envelope_ ? attack_ : release_;
        envelope_ = (T(1) - c) * d + envelope_ * c;
        return envelope_;
    }

private:
    // exp(-1 / (t*rate/1000)); 0 ms gives exactly 0 (the envelope jumps).
    T coefficient(T ms) const { return std::exp(T(-1) / ((ms * sampleRate_) / T(1000))); }

    T attack_ = std::numeric_limits<T>::quiet_NaN();
    T release_ = std::numeric_limits<T>::quiet_NaN();
    T envelope_ = T(0);
    T sampleRate_ = std::numeric_limits<T>::quiet_NaN();
};

template <typename T>
class PeakDetector final : public EnvelopeDetector<T> {
public:
    T rectify(T x) const override { return std::fabs(x); }

    // Same step as the base, with the rectifier bound at compile time.
    T trackSample(T x) override { return this->track(std::fabs(x)); }
};

template <typename T>
class MovingAverage {
public:
    explicit MovingAverage(int32_t window) : window_(window), history_(new T[static_cast<size_t>(window)]) {}
    MovingAverage(const MovingAverage&) = delete;
    MovingAverage& operator=(const MovingAverage&) = delete;
    virtual ~MovingAverage() = default;

    // Takes x (stored in single precision) and returns the new mean.
    virtual T addSample(double x) {
        T old = T(0);
        if (count_ == window_) {
            old = history_[head_];
            --count_;
            head_ = head_ + 1 == window_ ? 0 : head_ + 1;
        }
        mean_ = mean_ - old / static_cast<T>(window_);
        mean_ = static_cast<T>(static_cast<double>(mean_) + x / static_cast<double>(window_));
        int32_t tail = head_ + count_;
        if (tail >= window_) tail -= window_;
        history_[tail] = static_cast<T>(x);
        ++count_;
        return mean_;
    }

    virtual T currentMean() const { return mean_; }

    int32_t window() const { return window_; }

private:
    int32_t window_;
    std::unique_ptr<T[]> history_;
    int32_t head_ = 0;  // index of the oldest value
    int32_t count_ = 0;
    T mean_ = T(0);
};

}  // namespace dsp
