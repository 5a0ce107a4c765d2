#include "plugin/vantriscompressor.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace plugin {

namespace {

// ln(0.01) in single precision: the envelope covers 99 % of a step in the given time.
constexpr float kLnOnePercent = -4.6051702f;

float timeCoefficient(float ms, float rate) {
    const float product = ms * rate;
    return static_cast<float>(
        std::exp(static_cast<double>(kLnOnePercent) / (static_cast<double>(product) * 0.001)));
}

// The largest float v with 20*log10(v / scale) at least 0.01 dB below the threshold. The
// detector's level is rounded from a double-precision logarithm whose error is many orders of
// magnitude below that margin, so every input under this limit has a level under the threshold.
float limitBelowThreshold(float thresholdDb, double scale) {
    const double v = scale * std::pow(10.0, (static_cast<double>(thresholdDb) - 0.01) / 20.0);
    float limit = static_cast<float>(v);
    if (static_cast<double>(limit) > v) limit = std::nextafter(limit, 0.0f);
    return limit;
}

}  // namespace

VantrisCompressor::VantrisCompressor()
    : inputDetector_(std::make_unique<dsp::PeakDetector<float>>()),
      outputDetector_(std::make_unique<dsp::PeakDetector<float>>()) {}

VantrisCompressor::~VantrisCompressor() = default;

void VantrisCompressor::initialize(float sampleRate, float attackMs, float releaseMs, float thresholdDb,
                                   float ratio, float makeupGain) {
    envelope_ = 0.0f;
    initRate_ = sampleRate;
    sampleRate_ = sampleRate;
    for (dsp::PeakDetector<float>* detector : {inputDetector_.get(), outputDetector_.get()}) {
        detector->setSampleRate(sampleRate);
        detector->setAttackRelease(1000.0f, 1000.0f);
        detector->trackSample(0.0f);
    }
    storeParameters(attackMs, releaseMs, thresholdDb, ratio, makeupGain);
}

void VantrisCompressor::setParameters(float attackMs, float releaseMs, float thresholdDb, float ratio,
                                      float makeupGain) {
    storeParameters(attackMs, releaseMs, thresholdDb, ratio, makeupGain);
}

void VantrisCompressor::storeParameters(float attackMs, float releaseMs, float thresholdDb, float ratio,
                                        float makeupGain) {
    // Every processing call hands every value again: what derives from values (and a rate)
    // whose bits have not changed is kept, no exponential or power is evaluated again.
    const auto same = [](float a, float b) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    };
    const bool sameRate = derived_ && same(initRate_, derivedRate_);
    if (!(sameRate && same(attackMs, derivedAttackMs_))) attack_ = timeCoefficient(attackMs, initRate_);
    if (!(sameRate && same(releaseMs, derivedReleaseMs_))) release_ = timeCoefficient(releaseMs, initRate_);
    threshold_ = thresholdDb;
    ratio_ = ratio;
    makeupGain_ = makeupGain;

    if (!(derived_ && same(ratio, derivedRatio_) && same(thresholdDb, derivedThreshold_))) {
        slope_ = static_cast<float>(1.0 - 1.0 / static_cast<double>(ratio));
        if (slope_ == 0.0f) {
            // Ratio 1: the gain change is 0 dB at every level.
            unlinkedLimit_ = linkedSumLimit_ = std::numeric_limits<float>::infinity();
        } else if (slope_ > 0.0f) {
            unlinkedLimit_ = limitBelowThreshold(thresholdDb, 1.0);
            linkedSumLimit_ = limitBelowThreshold(thresholdDb, 2.0);
        } else {
            // A ratio below 1 (or not a number): always take the full computation.
            unlinkedLimit_ = linkedSumLimit_ = 0.0f;
        }
    }
    derived_ = true;
    derivedRate_ = initRate_;
    derivedAttackMs_ = attackMs;
    derivedReleaseMs_ = releaseMs;
    derivedRatio_ = ratio;
    derivedThreshold_ = thresholdDb;
}

void VantrisCompressor::linkStereo(VantrisCompressor& partner) {
    partner_ = &partner;
    partner.partner_ = this;
}

}  // namespace plugin
