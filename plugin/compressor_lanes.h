// The eight band compressors of a stereo pair run side by side: the four bands of a channel in
// the lanes of one SSE register, a run of frames at a time. Every lane performs the single-
// precision operations of VantrisCompressor::compressSample in the same order, and its decibel
// conversions go through the lane-wise exact functions, so every bit equals that of the
// compressor objects called one sample at a time. Those objects are the authority between calls:
// load copies their coefficients and states in, store copies the states back.
//
// Within a run the work is split into passes that each go through all frames: the envelopes
// (each frame depends on the one before), then the levels and gains (independent from frame to
// frame: the costly logarithms and exponentials run back to back), then the gain, the output
// detector and the make-up, then the auto gain. Channel 0's level takes channel 1's envelope of
// the frame before and channel 1's takes channel 0's of the same frame, as in the stereo link.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "dsp/util/envelope.h"
#include "plugin/compressor_gains.h"
#include "plugin/exact_math.h"
#include "plugin/lanes.h"
#include "plugin/vantriscompressor.h"

namespace plugin {

// Four peak detectors in lanes: EnvelopeDetector's step on an already rectified sample.
class PeakLanes {
public:
    void load(const std::array<const dsp::PeakDetector<float>*, 4>& d) {
        attack_ = _mm_setr_ps(d[0]->attackCoefficient(), d[1]->attackCoefficient(), d[2]->attackCoefficient(),
                              d[3]->attackCoefficient());
        release_ = _mm_setr_ps(d[0]->releaseCoefficient(), d[1]->releaseCoefficient(),
                               d[2]->releaseCoefficient(), d[3]->releaseCoefficient());
        envelope_ = _mm_setr_ps(d[0]->currentEnvelope(), d[1]->currentEnvelope(), d[2]->currentEnvelope(),
                                d[3]->currentEnvelope());
    }

    void store(const std::array<dsp::PeakDetector<float>*, 4>& d) const {
        alignas(16) float e[4];
        _mm_store_ps(e, envelope_);
        for (size_t i = 0; i < 4; ++i) d[i]->setEnvelope(e[i]);
    }

    VORLANE_LANES_INLINE void track(__m128 d) { envelope_ = step(envelope_, d, attack_, release_); }

    // One step of envelopes e towards the rectified samples d.
    static VORLANE_LANES_INLINE __m128 step(__m128 e, __m128 d, __m128 attack, __m128 release) {
        const __m128 c = lanes::select(_mm_cmpgt_ps(d, e), attack, release);
        return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), c), d), _mm_mul_ps(e, c));
    }

    __m128 envelope() const { return envelope_; }
    void setEnvelope(__m128 e) { envelope_ = e; }
    __m128 attack() const { return attack_; }
    __m128 release() const { return release_; }

private:
    __m128 attack_{}, release_{}, envelope_{};
};

class CompressorLanes {
public:
    static constexpr int kMaxFrames = 64;
    // Samples of a run: frame, channel, band.
    using Frames = float[kMaxFrames][2][4];
    using Bands = std::array<VantrisCompressor*, 4>;

    // With the gain computer's kernel that processing uses, or another one (tests).
    explicit CompressorLanes(gains::Kernel kernel = gains::kernel()) : kernel_(kernel) {}

    // The four band compressors of each channel; each of channel 0's is linked with the one
    // of channel 1 in the same band (the lanes work only with linked pairs).
    void load(const Bands& channel0, const Bands& channel1) {
        compressors_ = {channel0, channel1};
        for (size_t c = 0; c < 2; ++c) {
            Channel& h = channels_[c];
            const Bands& m = compressors_[c];
            auto lanesOf = [&](auto field) {
                return _mm_setr_ps((*m[0]).*field, (*m[1]).*field, (*m[2]).*field, (*m[3]).*field);
            };
            h.attack = lanesOf(&VantrisCompressor::attack_);
            h.release = lanesOf(&VantrisCompressor::release_);
            h.envelope = lanesOf(&VantrisCompressor::envelope_);
            h.threshold = lanesOf(&VantrisCompressor::threshold_);
            h.slope = lanesOf(&VantrisCompressor::slope_);
            h.makeup = lanesOf(&VantrisCompressor::makeupGain_);
            h.limit = lanesOf(&VantrisCompressor::linkedSumLimit_);
            h.reduction = lanesOf(&VantrisCompressor::gainReduction_);
            h.lowest = lanesOf(&VantrisCompressor::lowestGain_);
            const __m128i on =
                _mm_setr_epi32(-static_cast<int>(m[0]->autoGain_), -static_cast<int>(m[1]->autoGain_),
                               -static_cast<int>(m[2]->autoGain_), -static_cast<int>(m[3]->autoGain_));
            h.autoGain = _mm_castsi128_ps(on);
            h.input.load({m[0]->inputDetector_.get(), m[1]->inputDetector_.get(), m[2]->inputDetector_.get(),
                          m[3]->inputDetector_.get()});
            h.output.load({m[0]->outputDetector_.get(), m[1]->outputDetector_.get(),
                           m[2]->outputDetector_.get(), m[3]->outputDetector_.get()});
        }
    }

    // Hands the states of the first `channels` channels back; the others stay untouched.
    void store(int channels) const {
        for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
            const Channel& h = channels_[c];
            alignas(16) float envelope[4], reduction[4], lowest[4];
            _mm_store_ps(envelope, h.envelope);
            _mm_store_ps(reduction, h.reduction);
            _mm_store_ps(lowest, h.lowest);
            const Bands& m = compressors_[c];
            for (size_t b = 0; b < 4; ++b) {
                m[b]->envelope_ = envelope[b];
                m[b]->gainReduction_ = reduction[b];
                m[b]->lowestGain_ = lowest[b];
            }
            h.input.store({m[0]->inputDetector_.get(), m[1]->inputDetector_.get(), m[2]->inputDetector_.get(),
                           m[3]->inputDetector_.get()});
            h.output.store({m[0]->outputDetector_.get(), m[1]->outputDetector_.get(),
                            m[2]->outputDetector_.get(), m[3]->outputDetector_.get()});
        }
    }

    // Compresses x into y for `frames` frames (at most kMaxFrames) of the first `channels`
    // channels (1 or 2; with 1, channel 1's compressors stay as they are and their envelopes
    // are what channel 0's levels see).
    void process(const Frames& x, Frames& y, int frames, int channels) {
        process(x, frames, channels, [&](int k, __m128 y0, __m128 y1) {
            _mm_store_ps(y[k][0], y0);
            _mm_store_ps(y[k][1], y1);
        });
    }

    // The same with the results going to sink(frame, y0, y1), frame by frame (channel 1's
    // lanes are meaningless with one channel).
    template <typename Sink>
    void process(const Frames& x, int frames, int channels, Sink&& sink) {
        if (channels <= 0) return;
        alignas(16) Frames sums;
        alignas(16) Frames below;  // lanes whose level lies certainly below the threshold
        alignas(16) Frames gains;
        alignas(16) Frames inputLevels;
        const __m128 one = _mm_set1_ps(1.0f);
        bool autoGain = false;
        for (int c = 0; c < channels; ++c) autoGain = autoGain || _mm_movemask_ps(channels_[c].autoGain) != 0;

        const int compressing = channels == 2 ? envelopes<2>(x, sums, below, inputLevels, frames, autoGain)
                                              : envelopes<1>(x, sums, below, inputLevels, frames, autoGain);

        // Levels and gains: group by group when most lanes compress, otherwise only the
        // compressing lanes, packed four to a register.
        if (4 * compressing >= 3 * 4 * frames * channels)
            gainsByGroup(sums, below, gains, frames, channels);
        else
            gainsOfCompressingLanes(sums, below, gains, frames, channels);

        if (!autoGain) {
            if (channels == 2)
                compress<2>(sink, x, below, gains, inputLevels, frames, false);
            else
                compress<1>(sink, x, below, gains, inputLevels, frames, false);
        } else {
            // The auto gain's powers run back to back, after the other steps of every frame.
            alignas(16) Frames y;
            auto keep = [&](int k, __m128 y0, __m128 y1) {
                _mm_store_ps(y[k][0], y0);
                _mm_store_ps(y[k][1], y1);
            };
            if (channels == 2)
                compress<2>(keep, x, below, gains, inputLevels, frames, true);
            else
                compress<1>(keep, x, below, gains, inputLevels, frames, true);
            const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
            for (int k = 0; k < frames; ++k) {
                for (int c = 0; c < channels; ++c) {
                    const __m128 on = channels_[c].autoGain;
                    const __m128 exponent = _mm_load_ps(inputLevels[k][c]);
                    // Equal detector envelopes (no gain change) give the factor 1.
                    const __m128 factor = exact::lanes::powersOfTen(exponent, _mm_xor_ps(on, all));
                    const __m128 out = _mm_load_ps(y[k][c]);
                    _mm_store_ps(y[k][c], lanes::select(on, _mm_mul_ps(factor, out), out));
                }
                sink(k, _mm_load_ps(y[k][0]), _mm_load_ps(y[k][1]));
            }
        }

        if (frames > 0)
            for (int c = 0; c < channels; ++c)
                channels_[c].reduction = _mm_sub_ps(one, _mm_load_ps(gains[frames - 1][c]));
    }

private:
    // The detectors and envelopes of a run, frame by frame (each frame depends on the one before),
    // for one or two channels, their states held in registers. Returns the number of lanes not
    // certainly below their threshold.
    template <int kChannels>
    int envelopes(const Frames& x, Frames& sums, Frames& below, Frames& inputLevels, int frames,
                  bool autoGain) {
        Channel& h0 = channels_[0];
        Channel& h1 = channels_[1];
        __m128 envelope0 = h0.envelope, envelope1 = h1.envelope;
        __m128 input0 = h0.input.envelope(), input1 = h1.input.envelope();
        __m128i quiet = _mm_setzero_si128();  // per lane, the number of frames below (as -1 each)
        const auto step = [&](const Channel& h, __m128 in, __m128& input, __m128& envelope) {
            const __m128 d = lanes::magnitude(in);
            input = PeakLanes::step(input, d, h.input.attack(), h.input.release());
            const __m128 w = lanes::select(_mm_cmpgt_ps(d, envelope), h.attack, h.release);
            envelope = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(envelope, d), w), d);
        };
        const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (int k = 0; k < frames; ++k) {
            const __m128 x0 = _mm_load_ps(x[k][0]);
            step(h0, x0, input0, envelope0);
            const __m128 s0 = _mm_add_ps(envelope0, envelope1);  // channel 1's of the frame before
            const __m128 quiet0 = _mm_cmplt_ps(s0, h0.limit);
            _mm_store_ps(sums[k][0], s0);
            _mm_store_ps(below[k][0], quiet0);
            quiet = _mm_add_epi32(quiet, _mm_castps_si128(quiet0));
            if (autoGain) _mm_store_ps(inputLevels[k][0], input0);
            if constexpr (kChannels == 2) {
                step(h1, _mm_load_ps(x[k][1]), input1, envelope1);
                const __m128 s1 = _mm_add_ps(envelope1, envelope0);
                const __m128 quiet1 = _mm_cmplt_ps(s1, h1.limit);
                _mm_store_ps(sums[k][1], s1);
                _mm_store_ps(below[k][1], quiet1);
                quiet = _mm_add_epi32(quiet, _mm_castps_si128(quiet1));
                if (autoGain) _mm_store_ps(inputLevels[k][1], input1);
            } else {  // channel 1's lanes: nothing to compute
                _mm_store_ps(sums[k][1], _mm_setzero_ps());
                _mm_store_ps(below[k][1], all);
            }
        }
        h0.envelope = envelope0;
        h0.input.setEnvelope(input0);
        if constexpr (kChannels == 2) {
            h1.envelope = envelope1;
            h1.input.setEnvelope(input1);
        }
        alignas(16) int32_t counts[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(counts), quiet);
        return 4 * kChannels * frames + counts[0] + counts[1] + counts[2] + counts[3];
    }

    // The gains applied, the output detectors and the make-up, frame by frame, each frame then
    // handed to sink (with auto gain, the exponent of its factor is stored over the input
    // levels, and the samples handed over still lack the factor).
    template <int kChannels, typename Sink>
    void compress(Sink& sink, const Frames& x, const Frames& below, const Frames& gains, Frames& inputLevels,
                  int frames, bool autoGain) {
        __m128 output[2] = {channels_[0].output.envelope(), channels_[1].output.envelope()};
        for (int k = 0; k < frames; ++k) {
            __m128 out[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
            for (int c = 0; c < kChannels; ++c) {
                const Channel& h = channels_[static_cast<size_t>(c)];
                const __m128 in = _mm_load_ps(x[k][c]);
                __m128 v =
                    lanes::select(_mm_load_ps(below[k][c]), in, _mm_mul_ps(in, _mm_load_ps(gains[k][c])));
                output[c] =
                    PeakLanes::step(output[c], lanes::magnitude(v), h.output.attack(), h.output.release());
                out[c] = _mm_mul_ps(v, h.makeup);
                if (autoGain) {
                    const __m128 difference = _mm_sub_ps(_mm_load_ps(inputLevels[k][c]), output[c]);
                    _mm_store_ps(inputLevels[k][c], _mm_div_ps(difference, _mm_set1_ps(20.0f)));
                }
            }
            sink(k, out[0], out[1]);
        }
        for (int c = 0; c < kChannels; ++c) channels_[static_cast<size_t>(c)].output.setEnvelope(output[c]);
    }

    static constexpr int kLanesSet[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

    // Levels and gains of every lane of the run, group by group, then the lowest gains.
    void gainsByGroup(const Frames& sums, const Frames& below, Frames& gains, int frames, int channels) {
        alignas(16) float threshold[2][4], slope[2][4];
        for (size_t c = 0; c < 2; ++c) {
            _mm_store_ps(threshold[c], channels_[c].threshold);
            _mm_store_ps(slope[c], channels_[c].slope);
        }
        kernel_({&sums[0][0][0], &below[0][0][0], &threshold[0][0], &slope[0][0], 8, &gains[0][0][0],
                 frames * 8});
        for (int k = 0; k < frames; ++k) {
            for (int c = 0; c < channels; ++c) {
                Channel& h = channels_[c];
                const __m128 gain = _mm_load_ps(gains[k][c]);
                h.lowest = lanes::select(_mm_load_ps(below[k][c]), h.lowest, _mm_min_ps(gain, h.lowest));
            }
        }
    }

    // The same for the lanes that compress only, packed together.
    void gainsOfCompressingLanes(const Frames& sums, const Frames& below, Frames& gains, int frames,
                                 int channels) {
        constexpr int kMost = kMaxFrames * 2 * 4 + 7;  // with room for the last run of eight
        alignas(16) float pattern[2][2][4];            // thresholds, slopes: channel, band
        alignas(16) float packedSums[kMost], packedSkip[kMost], packedThreshold[kMost], packedSlope[kMost],
            packedGains[kMost];
        alignas(16) int32_t packedAt[kMost + 3];  // lane of the whole run: (frame * 2 + channel) * 4 + band
        for (size_t c = 0; c < 2; ++c) {
            _mm_store_ps(pattern[0][c], channels_[c].threshold);
            _mm_store_ps(pattern[1][c], channels_[c].slope);
        }
        // The places of a group's compressing lanes, first, for each pattern of quiet lanes.
        static constexpr int32_t kCompressing[16][4] = {
            {0, 1, 2, 3}, {1, 2, 3, 0}, {0, 2, 3, 0}, {2, 3, 0, 0}, {0, 1, 3, 0}, {1, 3, 0, 0},
            {0, 3, 0, 0}, {3, 0, 0, 0}, {0, 1, 2, 0}, {1, 2, 0, 0}, {0, 2, 0, 0}, {2, 0, 0, 0},
            {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        // The groups (frame * 2 + channel) with a compressing lane, in order; a group whose
        // lanes are all quiet, the common case, needs nothing more than its gains of 1.
        alignas(16) int32_t compressingGroups[kMaxFrames * 2];
        int groups = 0;
        int count = 0;
        for (int k = 0; k < frames; ++k) {
            for (int c = 0; c < channels; ++c) {
                _mm_store_ps(gains[k][c], _mm_set1_ps(1.0f));
                const int quiet = _mm_movemask_ps(_mm_load_ps(below[k][c]));
                if (quiet == 15) continue;
                compressingGroups[groups++] = k * 2 + c;
                const __m128i first = _mm_set1_epi32((k * 2 + c) * 4);
                const __m128i places = _mm_load_si128(reinterpret_cast<const __m128i*>(kCompressing[quiet]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(packedAt + count), _mm_add_epi32(first, places));
                count += 4 - kLanesSet[quiet];
            }
        }
        const float* const allSums = &sums[0][0][0];
        const float* const thresholds = &pattern[0][0][0];
        const float* const slopes = &pattern[1][0][0];
        for (int i = 0; i < count; ++i) {
            const int at = packedAt[i];
            packedSums[i] = allSums[at];
            packedSkip[i] = 0.0f;
            packedThreshold[i] = thresholds[at & 7];
            packedSlope[i] = slopes[at & 7];
        }
        const float all = std::bit_cast<float>(~0u);
        for (int i = count; i < count + 7; ++i) {
            packedSums[i] = packedThreshold[i] = packedSlope[i] = 0.0f;
            packedSkip[i] = all;
        }
        kernel_({packedSums, packedSkip, packedThreshold, packedSlope, 0, packedGains, count});
        float* const allGains = &gains[0][0][0];
        for (int i = 0; i < count; ++i) allGains[packedAt[i]] = packedGains[i];
        // The lowest gains: a group whose lanes are all quiet would leave them as they are.
        const float* const allBelow = &below[0][0][0];
        for (int i = 0; i < groups; ++i) {
            const int group = compressingGroups[i];
            Channel& h = channels_[static_cast<size_t>(group & 1)];
            h.lowest = lanes::select(_mm_load_ps(allBelow + 4 * group), h.lowest,
                                     _mm_min_ps(_mm_load_ps(allGains + 4 * group), h.lowest));
        }
    }

    struct Channel {
        __m128 attack, release, envelope, threshold, slope, makeup, limit, autoGain;
        __m128 reduction, lowest;
        PeakLanes input, output;
    };
    gains::Kernel kernel_;
    std::array<Channel, 2> channels_;
    std::array<Bands, 2> compressors_{};
};

}  // namespace plugin
