// A plain scalar reading of Vorlane's processing, built from the same public components: each
// filter object called sample by sample, channel after channel, with the filter order,
// negations, summation orders, solo logic, output gain, meter feeding and stereo link of the
// client. Its outputs, meters and filter states must equal the client's bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "client/discrete_parameters.h"
#include "harness.h"

namespace sound_test {

// Call reset with the sample rate, then slice once per processing call over the same frames the
// client gets, in frame order: filter, compressor and meter state carries from one slice to the
// next, so skipping or reordering slices breaks bit equality with the client.
struct ScalarGraph {
    using LP = dsp::LinkwitzRileyLP<float>;
    using HP = dsp::LinkwitzRileyHP<float>;
    using AP = dsp::Allpass<float>;

    LP lp1[2], lp2[2], lp3[2];
    HP hp1[2], hp2[2], hp3[2];
    AP ap1[2], ap2[2], ap3[2];
    // Indexed as comp[band][channel]; each band's pair is linked by the constructor.
    plugin::VantrisCompressor comp[4][2];
    dsp::PeakDetector<float> inMeter[4], outMeter[4];
    // Crossover frequencies at or above this value are clamped to it in slice.
    float limit = 0;  // the highest crossover frequency at the rate of the last reset

    ScalarGraph() {
        // Links channel 0's compressor to channel 1's in each of the four bands, the stereo link
        // of the client.
        for (auto& band : comp) band[0].linkStereo(band[1]);
    }

    // In the order of Vorlane::biquadOf.
    const dsp::BiQuad<float>& biquad(int which, int c) const {
        // Index order 0 to 5 is lp1, hp1, lp2, hp2, lp3, hp3; which must be 0 to 5 and c 0 or 1,
        // since nothing checks the range.
        const dsp::BiQuad<float>* const all[] = {&lp1[c], &hp1[c], &lp2[c], &hp2[c], &lp3[c], &hp3[c]};
        return *all[which];
    }
    const AP& allpass(int which, int c) const {
        const AP* const all[] = {&ap1[c], &ap2[c], &ap3[c]};
        return *all[which];
    }

    void reset(float rate) {
        // The limit scales with the rate, so a lower rate gives a lower ceiling for all three
        // crossovers.
        limit = plugin::Vorlane::kCrossoverLimitOfRate * rate;
        for (int c = 0; c < 2; ++c) {
            for (auto* f : {&lp1[c], &lp2[c], &lp3[c]}) f->setSampleRate(rate);
            for (auto* f : {&hp1[c], &hp2[c], &hp3[c]}) f->setSampleRate(rate);
            for (auto* f : {&ap1[c], &ap2[c], &ap3[c]}) f->setSampleRate(rate);
            for (int b = 0; b < 4; ++b) comp[b][c].initialize(rate, 10, b == 3 ? 200 : 10, -20, 10, 0);
        }
        for (int b = 0; b < 4; ++b) {
            for (auto* m : {&inMeter[b], &outMeter[b]}) {
                m->setSampleRate(rate);
                m->setAttackRelease(0, 500);
            }
        }
    }

    // One processing slice of at most the client's frames per call, `frames` frames from
    // `start`, with the client's current parameter values.
    void slice(const framework::Client& client, const Channels& in, Channels& out, int start, int frames) {
        auto value = [&](int32_t i) {
            // The id must name a FloatParameter; the cast is not checked.
            return static_cast<const client::FloatParameter*>(client.parameterAt(i))->value();
        };
        auto flag = [&](int32_t i) {
            return static_cast<const client::BoolParameter*>(client.parameterAt(i))->value();
        };
        auto factorOf = [](double db) {
            // The dB value is rounded to float before the division, as the client does; for 6 dB
            // the exponent is 0.3 and the factor about 1.995.
            return static_cast<float>(std::pow(10.0, static_cast<double>(static_cast<float>(db) / 20.0f)));
        };
        // At most two channels are processed: 2 in and 1 out gives 1, so the second input is never
        // read.
        const int n = static_cast<int>(std::min<size_t>({in.size(), out.size(), 2}));
        bool s[4];
        for (int b = 0; b < 4; ++b) s[b] = flag(plugin::bandSolo(b));
        const bool anySolo = s[0] || s[1] || s[2] || s[3];
        const float g = factorOf(value(plugin::kOutputGain));
        // A crossover below the limit is kept; one at or above it becomes the limit.
        auto safe = [&](double f) { return static_cast<float>(f) < limit ? static_cast<float>(f) : limit; };
        const float f1 = safe(value(plugin::kF1));
        const float f2 = safe(value(plugin::kF2));
        const float f3 = safe(value(plugin::kF3));
        // Both channels' filters are retuned even when only one is processed, which keeps their
        // settings in step with the client's.
        for (int c = 0; c < 2; ++c) {
            lp1[c].setFrequency(f1);
            hp1[c].setFrequency(f1);
            lp2[c].setFrequency(f2);
            hp2[c].setFrequency(f2);
            ap1[c].setFrequency(f2);
            lp3[c].setFrequency(f3);
            hp3[c].setFrequency(f3);
            ap2[c].setFrequency(f3);
            ap3[c].setFrequency(f3);
            for (int b = 0; b < 4; ++b)
                comp[b][c].setParameters(static_cast<float>(value(plugin::bandAttack(b))),
                                         static_cast<float>(value(plugin::bandRelease(b))),
                                         static_cast<float>(value(plugin::bandThreshold(b))),
                                         static_cast<float>(value(plugin::bandRatio(b))),
                                         factorOf(value(plugin::bandGain(b))));
            for (int b = 0; b < 4; ++b) comp[b][c].setAutoGain(flag(plugin::kAutoGain));
        }
        for (int i = start; i < start + frames; ++i) {
            float inSum[4] = {}, outSum[4] = {};
            for (int j = 0; j < n; ++j) {
                const float x = in[static_cast<size_t>(j)][static_cast<size_t>(i)];
                float b[4];
                // Band 0 takes the low-pass at f1, then the allpasses at f2 and f3; the other
                // bands split the high-pass output further.
                float t = lp1[j].processSample(x);
                t = ap1[j].processSample(t);
                b[0] = ap2[j].processSample(t);
                const float h = hp1[j].processSample(x);
                t = lp2[j].processSample(h);
                // Bands 1 and 3 are negated here, as in the client; dropping the sign would change
                // every output and meter bit.
                b[1] = -ap3[j].processSample(t);
                const float h2 = hp2[j].processSample(h);
                b[2] = lp3[j].processSample(h2);
                b[3] = -hp3[j].processSample(h2);
                float y[4];
                float o = 0;
                for (int k = 0; k < 4; ++k) {
                    // Band sums are built channel by channel in channel order; that order fixes
                    // the rounding of the meter input.
                    inSum[k] = b[k] + inSum[k];
                    y[k] = comp[k][j].processSample(b[k]);
                    outSum[k] = outSum[k] + y[k];
                    // Only soloed bands are summed here; when none is soloed the next step
                    // replaces o with the left-to-right sum of all four.
                    if (s[k]) o = o + y[k];
                }
                if (!anySolo) o = ((y[0] + y[1]) + y[2]) + y[3];
                out[static_cast<size_t>(j)][static_cast<size_t>(i)] = o * g;
            }
            // Each meter sees the band averaged over the processed channels: with two channels the
            // sum is halved.
            for (int k = 0; k < 4; ++k) inMeter[k].trackSample(inSum[k] / static_cast<float>(n));
            for (int k = 0; k < 4; ++k) outMeter[k].trackSample(outSum[k] / static_cast<float>(n));
        }
        // Outputs past n are zeroed: 1 in and 2 out fills output 1 with zeros.
        for (size_t c = static_cast<size_t>(n); c < out.size(); ++c)
            for (int i = start; i < start + frames; ++i) out[c][static_cast<size_t>(i)] = 0;
    }
};

}  // namespace sound_test
