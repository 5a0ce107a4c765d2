#include "plugin/vorlane.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "plugin/band_levels.h"
#include "plugin/compressor_lanes.h"
#include "plugin/editor_link.h"
#include "plugin/stereo_crossover.h"
#include "plugin/vorlane_description.h"

namespace plugin {

namespace {

constexpr int kChannels = 2;

// 10^(dB/20) with the dB value in single precision and the power in double.
float decibelsToFactor(double db) {
    const float q = static_cast<float>(db);
    return static_cast<float>(std::pow(10.0, static_cast<double>(q / 20.0f)));
}

template <typename T>
void appendNew(std::vector<std::unique_ptr<T>>& list) {
    list.push_back(std::make_unique<T>());
}

// v - v is +0 for every finite v (a denormal too, with or without denormals-are-zero) and NaN
// for an infinity or a NaN, so these tests need no branch per value.

// Whether every one of count samples is finite; four at a time.
bool samplesFinite(const float* samples, int32_t count) {
    __m128 any = _mm_setzero_ps();
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 x = _mm_loadu_ps(samples + i);
        any = _mm_or_ps(any, _mm_sub_ps(x, x));
    }
    for (; i < count; ++i) {
        const __m128 x = _mm_set_ss(samples[i]);
        any = _mm_or_ps(any, _mm_sub_ps(x, x));
    }
    return _mm_movemask_ps(_mm_cmpneq_ps(any, _mm_setzero_ps())) == 0;
}

// Collects values; finite() tells whether all of them were finite.
class FiniteCheck {
public:
    void add(float v) { sum_ += v - v; }
    bool finite() const { return sum_ == 0.0f; }

private:
    float sum_ = 0.0f;
};

}  // namespace

Vorlane::Vorlane() : crossoverLimit_(std::numeric_limits<float>::infinity()) {
    initializeClient();

    for (int band = 0; band < kBandCount; ++band) {
        const auto floatAt = [&](int32_t index) {
            return &dynamic_cast<const client::FloatParameter&>(*parameterAt(index));
        };
        bandParameters_[static_cast<size_t>(band)] = {
            floatAt(bandThreshold(band)),
            floatAt(bandAttack(band)),
            floatAt(bandRelease(band)),
            floatAt(bandRatio(band)),
            floatAt(bandGain(band)),
            &dynamic_cast<const client::BoolParameter&>(*parameterAt(bandSolo(band)))};
    }
    for (int i = 0; i < 3; ++i)
        crossoverParameters_[static_cast<size_t>(i)] =
            &dynamic_cast<const client::FloatParameter&>(*parameterAt(kF1 + i));
    autoGainParameter_ = &dynamic_cast<const client::BoolParameter&>(*parameterAt(kAutoGain));
    outputGainParameter_ = &dynamic_cast<const client::FloatParameter&>(*parameterAt(kOutputGain));

    for (int band = 0; band < kBandCount; ++band) {
        appendNew(inputMeters);
        appendNew(outputMeters);
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        appendNew(lowpass1);
        appendNew(highpass1);
        appendNew(allpass1);
        appendNew(allpass2);
        appendNew(allpass3);
        appendNew(lowpass2);
        appendNew(highpass2);
        appendNew(lowpass3);
        appendNew(highpass3);
        appendNew(compressor1);
        appendNew(compressor2);
        appendNew(compressor3);
        appendNew(compressor4);
    }
    for (int band = 0; band < kBandCount; ++band) compressorOf(band, 0).linkStereo(compressorOf(band, 1));
}

Vorlane::~Vorlane() {
    // Channel by channel in construction order, then the meters, then the lists (the client
    // base then releases the editor, the preset bank and the parameters).
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto c = static_cast<size_t>(channel);
        lowpass1[c].reset();
        highpass1[c].reset();
        allpass1[c].reset();
        allpass2[c].reset();
        allpass3[c].reset();
        lowpass2[c].reset();
        highpass2[c].reset();
        lowpass3[c].reset();
        highpass3[c].reset();
        compressor1[c].reset();
        compressor2[c].reset();
        compressor3[c].reset();
        compressor4[c].reset();
    }
    for (auto* meters : {&inputMeters, &outputMeters})
        for (auto& meter : *meters) meter.reset();
}

framework::PluginIdentity Vorlane::makePluginIdentity() { return vorlanePluginIdentity(); }
framework::ChannelLayoutList Vorlane::makeChannelLayouts() { return vorlaneChannelLayouts(); }
framework::ParameterList Vorlane::makeParameterList() { return vorlaneParameterList(); }
client::PresetList Vorlane::makePresetList() { return vorlanePresetList(*this); }

framework::IGraphics* Vorlane::createEditor() { return makeEditor(*this); }

VantrisCompressor& Vorlane::compressorOf(int band, int channel) {
    Owned<VantrisCompressor>* const lists[] = {&compressor1, &compressor2, &compressor3, &compressor4};
    return *(*lists[band])[static_cast<size_t>(channel)];
}

const VantrisCompressor& Vorlane::compressor(int band, int channel) const {
    return const_cast<Vorlane*>(this)->compressorOf(band, channel);
}

const dsp::BiQuad<float>& Vorlane::biquadOf(int which, int channel) const {
    const Owned<LP>* const lowpasses[] = {&lowpass1, &lowpass2, &lowpass3};
    const Owned<HP>* const highpasses[] = {&highpass1, &highpass2, &highpass3};
    const auto c = static_cast<size_t>(channel);
    if (which % 2 == 0) return *(*lowpasses[which / 2])[c];
    return *(*highpasses[which / 2])[c];
}

const dsp::Allpass<float>& Vorlane::allpassOf(int which, int channel) const {
    const Owned<AP>* const lists[] = {&allpass1, &allpass2, &allpass3};
    return *(*lists[which])[static_cast<size_t>(channel)];
}

void Vorlane::resetProcessing(double sampleRate, int32_t, int32_t, int32_t) {
    resetRate_ = sampleRate;
    const float rate = static_cast<float>(sampleRate);
    crossoverLimit_ = kCrossoverLimitOfRate * rate;
    for (int channel = 0; channel < kChannels; ++channel) {
        const auto c = static_cast<size_t>(channel);
        lowpass1[c]->setSampleRate(rate);
        highpass1[c]->setSampleRate(rate);
        lowpass2[c]->setSampleRate(rate);
        highpass2[c]->setSampleRate(rate);
        lowpass3[c]->setSampleRate(rate);
        highpass3[c]->setSampleRate(rate);
        allpass1[c]->setSampleRate(rate);
        allpass2[c]->setSampleRate(rate);
        allpass3[c]->setSampleRate(rate);
        for (int band = 0; band < kBandCount; ++band) {
            // Placeholders: the next processing call brings the parameter values.
            const float release = band == 3 ? 200.0f : 10.0f;
            compressorOf(band, channel).initialize(rate, 10.0f, release, -20.0f, 10.0f, 0.0f);
        }
    }
    for (int band = 0; band < kBandCount; ++band) {
        const auto b = static_cast<size_t>(band);
        inputMeters[b]->setSampleRate(rate);
        inputMeters[b]->setAttackRelease(0.0f, 500.0f);
        outputMeters[b]->setSampleRate(rate);
        outputMeters[b]->setAttackRelease(0.0f, 500.0f);
    }
}

void Vorlane::applyParameters() {
    struct BandValues {
        float threshold, attack, release, ratio, makeup;
    };
    std::array<BandValues, 4> bands;
    for (size_t b = 0; b < 4; ++b) {
        const BandParameters& p = bandParameters_[b];
        bands[b] = {static_cast<float>(p.threshold->unlockedValue()),
                    static_cast<float>(p.attack->unlockedValue()),
                    static_cast<float>(p.release->unlockedValue()),
                    static_cast<float>(p.ratio->unlockedValue()), decibelsToFactor(p.gain->unlockedValue())};
    }
    const float f1 = safeCrossover(static_cast<float>(crossoverParameters_[0]->unlockedValue()));
    const float f2 = safeCrossover(static_cast<float>(crossoverParameters_[1]->unlockedValue()));
    const float f3 = safeCrossover(static_cast<float>(crossoverParameters_[2]->unlockedValue()));
    const bool autoGain = autoGainParameter_->unlockedValue();

    for (int channel = 0; channel < kChannels; ++channel) {
        const auto c = static_cast<size_t>(channel);
        lowpass1[c]->setFrequency(f1);
        highpass1[c]->setFrequency(f1);
        lowpass2[c]->setFrequency(f2);
        highpass2[c]->setFrequency(f2);
        allpass1[c]->setFrequency(f2);
        lowpass3[c]->setFrequency(f3);
        highpass3[c]->setFrequency(f3);
        allpass2[c]->setFrequency(f3);
        allpass3[c]->setFrequency(f3);
        for (int band = 0; band < kBandCount; ++band) {
            const BandValues& v = bands[static_cast<size_t>(band)];
            compressorOf(band, channel).setParameters(v.attack, v.release, v.threshold, v.ratio, v.makeup);
        }
        for (int band = 0; band < kBandCount; ++band) compressorOf(band, channel).setAutoGain(autoGain);
    }
}

void Vorlane::processBlock(std::span<const float* const> inputs, std::span<float* const> outputs,
                           int32_t frames, const framework::TransportInfo&) {
    const int n = static_cast<int>(std::min<size_t>({inputs.size(), outputs.size(), 2}));
    std::array<bool, 4> solo;
    for (size_t b = 0; b < 4; ++b) solo[b] = bandParameters_[b].solo->unlockedValue();
    const bool anySolo = solo[0] || solo[1] || solo[2] || solo[3];
    const float g = decibelsToFactor(outputGainParameter_->unlockedValue());

    applyParameters();

    // The crossovers of both channels run lane-wise, a chunk of frames at a time; then the
    // compressors, channel 0 before channel 1 in each frame, as their stereo link requires.
    // Without a second channel, its lanes are fed zeros and channel 1's filters stay untouched.
    CrossoverLanes crossover;
    const size_t second = 1;
    auto pairOf = [&](auto& list) { return n == 2 ? list[second].get() : nullptr; };
    const BiQuadLanes::Filters first = {lowpass1[0].get(), pairOf(lowpass1), highpass1[0].get(),
                                        pairOf(highpass1)};
    const BiQuadLanes::Filters middle = {lowpass2[0].get(), pairOf(lowpass2), highpass2[0].get(),
                                         pairOf(highpass2)};
    const BiQuadLanes::Filters last = {lowpass3[0].get(), pairOf(lowpass3), highpass3[0].get(),
                                       pairOf(highpass3)};
    const AllpassLanes::Filters phase = {allpass1[0].get(), pairOf(allpass1), nullptr, nullptr};
    const AllpassLanes::Filters phases = {allpass2[0].get(), pairOf(allpass2), allpass3[0].get(),
                                          pairOf(allpass3)};
    if (n > 0) {
        crossover.first.load(first);
        crossover.second.load(middle);
        crossover.third.load(last);
        crossover.phase.load(phase);
        crossover.phases.load(phases);
    }

    // The compressors and meters run lane-wise too: the four bands of a channel side by side.
    CompressorLanes compressors;
    compressors.load({&compressorOf(0, 0), &compressorOf(1, 0), &compressorOf(2, 0), &compressorOf(3, 0)},
                     {&compressorOf(0, 1), &compressorOf(1, 1), &compressorOf(2, 1), &compressorOf(3, 1)});
    PeakLanes inputLevels, outputLevels;
    inputLevels.load(
        {inputMeters[0].get(), inputMeters[1].get(), inputMeters[2].get(), inputMeters[3].get()});
    outputLevels.load(
        {outputMeters[0].get(), outputMeters[1].get(), outputMeters[2].get(), outputMeters[3].get()});

    constexpr int32_t kChunk = CompressorLanes::kMaxFrames;
    alignas(16) CompressorLanes::Frames bands;  // frame, channel, band
    alignas(16) float outputSums[kChunk][4];    // frame, band
    // The meters take the channels' mean: a division by n, which the product with 1/n gives
    // exactly for n = 1 and 2; without channels, 0/0 is not a number (of either sign, which the
    // meter's rectifier clears).
    const float inverse = n == 2 ? 0.5f : n == 1 ? 1.0f : std::numeric_limits<float>::quiet_NaN();
    const __m128 inverseCount = _mm_set1_ps(inverse);
    const __m128 zero = _mm_setzero_ps();
    const __m128 gain = _mm_set1_ps(g);
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t count = std::min(kChunk, frames - start);
        const float* const in0 = n > 0 ? inputs[0] + start : nullptr;
        const float* const in1 = n == 2 ? inputs[1] + start : nullptr;
        // Frame k's compressed bands: solo and sum, output gain; the sum of the channels' bands
        // is kept for the output meters.
        auto deliver = [&](int k, __m128 y0, __m128 y1) {
            const int32_t i = start + k;
            __m128 outSum = zero;
            for (int j = 0; j < n; ++j) outSum = _mm_add_ps(outSum, j == 0 ? y0 : y1);
            _mm_store_ps(outputSums[k], outSum);
            if (n == 0) {
                // nothing to write: the meters alone are fed
            } else if (!anySolo) {
                // ((y1 + y2) + y3) + y4 of both channels at once, channel j in lane j.
                const __m128 low = _mm_unpacklo_ps(y0, y1);   // band 1 and 2 of both channels
                const __m128 high = _mm_unpackhi_ps(y0, y1);  // band 3 and 4
                __m128 out = _mm_add_ps(low, _mm_movehl_ps(low, low));
                out = _mm_add_ps(out, high);
                out = _mm_add_ps(out, _mm_movehl_ps(high, high));
                out = _mm_mul_ps(out, gain);
                _mm_store_ss(outputs[0] + i, out);
                if (n == 2) _mm_store_ss(outputs[1] + i, _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
            } else {
                alignas(16) float y[2][4];
                _mm_store_ps(y[0], y0);
                _mm_store_ps(y[1], y1);
                for (int j = 0; j < n; ++j) {
                    float out = 0.0f;
                    for (size_t b = 0; b < 4; ++b)
                        if (solo[b]) out = out + y[j][b];
                    outputs[static_cast<size_t>(j)][i] = out * g;
                }
            }
        };
        if (n > 0) {
            crossover.run(in0, in1, count, bands);
            compressors.process(bands, count, n, deliver);
        } else {
            for (int32_t k = 0; k < count; ++k) deliver(k, zero, zero);
        }
        // The meters, in a pass of their own: their states stay in registers.
        for (int32_t k = 0; k < count; ++k) {
            __m128 inSum = zero;
            for (int j = 0; j < n; ++j) inSum = _mm_add_ps(_mm_load_ps(bands[k][j]), inSum);
            inputLevels.track(lanes::magnitude(_mm_mul_ps(inSum, inverseCount)));
            outputLevels.track(lanes::magnitude(_mm_mul_ps(_mm_load_ps(outputSums[k]), inverseCount)));
        }
    }
    compressors.store(n);
    inputLevels.store(
        {inputMeters[0].get(), inputMeters[1].get(), inputMeters[2].get(), inputMeters[3].get()});
    outputLevels.store(
        {outputMeters[0].get(), outputMeters[1].get(), outputMeters[2].get(), outputMeters[3].get()});

    if (n > 0) {
        crossover.first.store(first);
        crossover.second.store(middle);
        crossover.third.store(last);
        crossover.phase.store(phase);
        crossover.phases.store(phases);
    }

    guardAgainstNonFinite(outputs, n, frames);

    for (size_t c = static_cast<size_t>(n); c < outputs.size(); ++c)
        if (outputs[c] != nullptr) std::fill(outputs[c], outputs[c] + frames, 0.0f);

    handOffLevels();
}

void Vorlane::guardAgainstNonFinite(std::span<float* const> outputs, int n, int32_t frames) {
    bool outputsFinite = true;
    for (int c = 0; c < n; ++c)
        outputsFinite = outputsFinite && samplesFinite(outputs[static_cast<size_t>(c)], frames);
    if (outputsFinite && graphIsFinite()) return;
    if (!outputsFinite)
        for (int c = 0; c < n; ++c)
            std::fill(outputs[static_cast<size_t>(c)], outputs[static_cast<size_t>(c)] + frames, 0.0f);
    restoreResetState();
}

bool Vorlane::graphIsFinite() const {
    // Everything that carries over to the next call, both channels whatever n was: a channel-1
    // compressor that mono processing never runs still lends its envelope to channel 0.
    FiniteCheck check;
    const auto addBiquads = [&](const auto& list) {
        for (const auto& f : list) {
            check.add(f->x1());
            check.add(f->x2());
            check.add(f->y1());
            check.add(f->y2());
        }
    };
    addBiquads(lowpass1);
    addBiquads(highpass1);
    addBiquads(lowpass2);
    addBiquads(highpass2);
    addBiquads(lowpass3);
    addBiquads(highpass3);
    for (const Owned<AP>* list : {&allpass1, &allpass2, &allpass3}) {
        for (const auto& f : *list) {
            check.add(f->w1());
            check.add(f->w2());
        }
    }
    for (const Owned<VantrisCompressor>* list : {&compressor1, &compressor2, &compressor3, &compressor4}) {
        for (const auto& c : *list) {
            check.add(c->envelope());
            check.add(c->inputDetector().currentEnvelope());
            check.add(c->outputDetector().currentEnvelope());
        }
    }
    for (const Owned<Peak>* meters : {&inputMeters, &outputMeters})
        for (const auto& meter : *meters) check.add(meter->currentEnvelope());
    return check.finite();
}

void Vorlane::restoreResetState() {
    // A reset at the same rate clears the filters and the compressors' envelopes; the next
    // call's applyParameters brings back the parameter values, as after any reset. The
    // detectors a reset keeps start from 0 as in a new instance: a level that has overflowed
    // would otherwise hold the auto gain or the meters at infinity for many seconds.
    resetProcessing(resetRate_, 0, 0, 0);
    for (int channel = 0; channel < kChannels; ++channel)
        for (int band = 0; band < kBandCount; ++band) compressorOf(band, channel).clearDetectors();
    for (int band = 0; band < kBandCount; ++band) {
        inputMeters[static_cast<size_t>(band)]->clearEnvelope();
        outputMeters[static_cast<size_t>(band)]->clearEnvelope();
    }
}

void Vorlane::handOffLevels() {
    if (!tryTakeEditorFlag()) return;
    if (IBandLevelSink* sink = bandLevelSinkOf(existingEditor())) {
        BandLevels levels;
        for (size_t b = 0; b < 4; ++b) levels.level[b] = inputMeters[b]->currentEnvelope();
        sink->setInputLevels(levels);
        for (size_t b = 0; b < 4; ++b) levels.level[b] = outputMeters[b]->currentEnvelope();
        sink->setOutputLevels(levels);
    }
    giveBackEditorFlag();
}

}  // namespace plugin
