// Feed-forward compressor for one band of one channel: peak envelope (99 % time constants in ms),
// hard knee in dB (threshold dB, ratio >= 1), linear make-up gain, optional auto gain from two
// 1000 ms peak detectors, and stereo linking through the mean of the pair's envelopes.
// Usable after initialize; setParameters brings new values from the next sample on.
#pragma once

#include <cmath>
#include <limits>
#include <memory>

#include "dsp/effect/effect.h"
#include "dsp/util/envelope.h"
#include "plugin/exact_math.h"

namespace plugin {

class VantrisCompressor final : public dsp::AudioEffect<float> {
public:
    VantrisCompressor();
    ~VantrisCompressor() override;
    VantrisCompressor(const VantrisCompressor&) = delete;
    VantrisCompressor& operator=(const VantrisCompressor&) = delete;

    float processSample(float x) override { return compressSample(x); }
    // Does nothing: only initialize clears the envelope.
    void clearState() override {}

    void initialize(float sampleRate, float attackMs, float releaseMs, float thresholdDb, float ratio,
                    float makeupGain);
    // Times with the rate of the last initialize; the envelope and detectors stay.
    void setParameters(float attackMs, float releaseMs, float thresholdDb, float ratio, float makeupGain);

    inline float compressSample(float x);
    float autoGainFactor() const {
        if (!autoGain_) return 1.0f;
        const float difference = inputDetector_->currentEnvelope() - outputDetector_->currentEnvelope();
        return exact::powerOfTen(difference / 20.0f);  // float(pow(10, double(difference / 20)))
    }
    float gainReduction() const { return gainReduction_; }
    // The largest gain reduction since construction or the last reset of this peak (for
    // offline tools; processing never reads it).
    float peakGainReduction() const { return 1.0f - lowestGain_; }
    void resetPeakGainReduction() { lowestGain_ = 1.0f; }
    // Both auto-gain detectors back to envelope 0, as in a new compressor (initialize only
    // lets them decay one step).
    void clearDetectors() {
        inputDetector_->clearEnvelope();
        outputDetector_->clearEnvelope();
    }
    void setAutoGain(bool on) { autoGain_ = on; }
    // Links both directions; there is no unlinking.
    void linkStereo(VantrisCompressor& partner);
    float detectorLevelDb() const {
        // float(20 * log10(double(envelope))), linked of the mean of the pair's envelopes.
        if (partner_ == nullptr) return exact::decibelsOf(static_cast<double>(envelope_));
        const float s = envelope_ + partner_->envelope_;
        return exact::decibelsOf(static_cast<double>(s) * 0.5);
    }

    float envelope() const { return envelope_; }
    float attackCoefficient() const { return attack_; }
    float releaseCoefficient() const { return release_; }
    float threshold() const { return threshold_; }
    float ratio() const { return ratio_; }
    float makeupGain() const { return makeupGain_; }
    bool autoGain() const { return autoGain_; }
    const VantrisCompressor* partner() const { return partner_; }
    const dsp::PeakDetector<float>& inputDetector() const { return *inputDetector_; }
    const dsp::PeakDetector<float>& outputDetector() const { return *outputDetector_; }

private:
    friend class CompressorLanes;  // runs the same steps for eight compressors side by side

    void storeParameters(float attackMs, float releaseMs, float thresholdDb, float ratio, float makeupGain);

    float initRate_ = std::numeric_limits<float>::quiet_NaN();
    float attack_ = std::numeric_limits<float>::quiet_NaN();
    float release_ = std::numeric_limits<float>::quiet_NaN();
    float envelope_ = std::numeric_limits<float>::quiet_NaN();
    VantrisCompressor* partner_ = nullptr;
    std::unique_ptr<dsp::PeakDetector<float>> inputDetector_;
    std::unique_ptr<dsp::PeakDetector<float>> outputDetector_;
    float threshold_ = 0.0f;
    float ratio_ = 0.0f;
    float makeupGain_ = 0.0f;
    float gainReduction_ = 0.0f;
    bool autoGain_ = false;
    float lowestGain_ = 1.0f;

    // Derived from ratio and threshold whenever they are stored.
    float slope_ = 0.0f;
    // Detector inputs (the envelope unlinked, the pair's envelope sum linked) below these lie
    // certainly below the threshold, where the gain is exactly 1: no logarithm is needed.
    float unlinkedLimit_ = 0.0f;
    float linkedSumLimit_ = 0.0f;
    // The values (and rate) the coefficients, slope and limits were last derived from.
    bool derived_ = false;
    float derivedRate_ = 0.0f;
    float derivedAttackMs_ = 0.0f;
    float derivedReleaseMs_ = 0.0f;
    float derivedRatio_ = 0.0f;
    float derivedThreshold_ = 0.0f;
};

inline float VantrisCompressor::compressSample(float x) {
    inputDetector_->trackSample(x);
    const float d = std::fabs(x);
    const float c = d > envelope_ ? attack_ : release_;
    envelope_ = (envelope_ - d) * c + d;

    const bool belowThreshold =
        partner_ ? (envelope_ + partner_->envelope_) < linkedSumLimit_ : envelope_ < unlinkedLimit_;
    float y = x;
    if (belowThreshold) {
        gainReduction_ = 0.0f;  // gain 10^(0/20) = 1
    } else {
        const float level = detectorLevelDb();
        const float over = (threshold_ - level) * slope_;
        const float g = over < 0.0f ? over : 0.0f;
        // float(pow(10, double(g) / 20)); exactly 1 for g = 0.
        const float gain = g == 0.0f ? 1.0f : exact::factorOfDecibels(g);
        gainReduction_ = 1.0f - gain;
        lowestGain_ = gain < lowestGain_ ? gain : lowestGain_;
        y = x * gain;
    }
    outputDetector_->trackSample(y);
    y = y * makeupGain_;
    if (autoGain_) y = autoGainFactor() * y;
    return y;
}

}  // namespace plugin
