// The band compressor: time constants, gain computer, linking, auto gain, and the agreement of
// the optimised sample step with a plain reading of the algorithm on arbitrary signals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "plugin/vantriscompressor.h"

namespace {

using plugin::VantrisCompressor;

// Defaults for a single compressor, in the order `initialize` takes them; the tests override
// single fields with designated initializers. With attack 0 ms the envelope reaches a louder input
// in one sample, and the 2000 ms release keeps it from falling much between samples.
struct Settings {
    float rate = 48000;
    float attackMs = 0;
    float releaseMs = 2000;
    float thresholdDb = -20;
    float ratio = 4;
    float makeup = 1;
};

// Passes every field to `VantrisCompressor::initialize` in its own order, so a test never sets the
// rate or times apart from the other values.
void initialize(VantrisCompressor& c, const Settings& s) {
    c.initialize(s.rate, s.attackMs, s.releaseMs, s.thresholdDb, s.ratio, s.makeup);
}

// The gain 10^(over/20) for a level over the threshold, in the precision the compressor uses.
float expectedGain(float thresholdDb, float levelDb, float ratio) {
    // The slope is 1 - 1/ratio, worked in double and rounded once to float. Ratio 4 gives 0.75,
    // ratio 2 gives 0.5 and ratio 1 gives 0.
    const float slope = static_cast<float>(1.0 - 1.0 / static_cast<double>(ratio));
    // `over` is negative only when the level lies above the threshold. For example, threshold -20
    // dB, level 0 dB and slope 0.75 give -15 dB, and 10^(-15/20) = 0.1778279 is the first table
    // row.
    const float over = (thresholdDb - levelDb) * slope;
    // A level at or below the threshold gives `over` ≥ 0, which is clamped to 0 so the gain is
    // exactly 1. A NaN (from inf × 0 at ratio 1 on silence) is not below 0 either, so it also
    // gives gain 1.
    const float g = over < 0 ? over : 0.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(g) / 20.0));
}

// Each tabled value equals 0.01^(1/(ms × 48)), the factor that leaves 1 % of a step after ms × 48
// samples at 48 kHz. For 1 ms that is exp(ln 0.01 / 48) ≈ 0.9085176. A time of 0 ms gives
// coefficient 0, so the envelope jumps straight to the input.
TEST(CompressorTimes, NinetyNinePercentTimeConstantsAt48k) {
    struct Row {
        float ms;
        float coefficient;
    };
    for (const Row& row : {Row{1, 0.9085176f}, Row{20, 0.9952145f}, Row{2000, 0.9999520f}, Row{0, 0.0f}}) {
        VantrisCompressor c;
        c.initialize(48000, row.ms, row.ms, -20, 4, 1);
        EXPECT_NEAR(c.attackCoefficient(), row.coefficient, 1e-7f) << row.ms << " ms";
        // The same time must give the same coefficient whether it is used for attack or for
        // release.
        EXPECT_EQ(c.attackCoefficient(), c.releaseCoefficient());
    }
    // After t ms of a unit step the envelope has covered 99 % of it.
    VantrisCompressor c;
    // Threshold 0 dB and ratio 1 take the gain out of play, so only the envelope is checked. 10 ms
    // at 48 kHz is 480 samples, and after 480 unit samples the envelope is 1 - c^480 = 1 - 0.01 =
    // 0.99.
    c.initialize(48000, 10, 10, 0, 1, 1);
    for (int i = 0; i < 480; ++i) c.compressSample(1.0f);
    EXPECT_NEAR(c.envelope(), 0.99f, 1e-4f);
}

// The reference is set up at 48 kHz with the new times. `c` must reach the same coefficients even
// though `setSampleRate(96000)` was called in between, and its envelope must survive the change of
// times.
TEST(CompressorTimes, SetParametersUsesTheRateOfInitializeAndKeepsTheEnvelope) {
    VantrisCompressor c, reference;
    c.initialize(48000, 5, 50, -20, 4, 1);
    reference.initialize(48000, 20, 300, -20, 4, 1);
    c.compressSample(0.5f);
    const float envelope = c.envelope();
    c.setSampleRate(96000);  // changes no time constant
    c.setParameters(20, 300, -20, 4, 1);
    EXPECT_EQ(c.attackCoefficient(), reference.attackCoefficient());
    EXPECT_EQ(c.releaseCoefficient(), reference.releaseCoefficient());
    EXPECT_EQ(c.envelope(), envelope);
}

struct GainCase {
    const char* name;
    float thresholdDb;
    float ratio;
    float input;        // constant input; with attack 0 the envelope settles at once
    float printedGain;  // the rounded decimal value the design works with
};

class CompressorGain : public ::testing::TestWithParam<GainCase> {};

// With attack 0 the first sample already sets the envelope to the input's magnitude. Four equal
// samples then hold it there, so the output depends only on the level of the constant input.
TEST_P(CompressorGain, SettledEnvelopeGivesTheHardKneeGain) {
    const GainCase& k = GetParam();
    VantrisCompressor c;
    initialize(c, {.thresholdDb = k.thresholdDb, .ratio = k.ratio});
    float y = 0;
    for (int i = 0; i < 4; ++i) y = c.compressSample(k.input);
    // The level in dB is worked in double and rounded to float. For example, 0.2 gives -13.98 dB;
    // against -20 dB at ratio 2 that is (-20 + 13.98) × 0.5 ≈ -3.01 dB, which is the gain
    // 0.7071068 of the "SixDbOverRatio2" row.
    const float level = static_cast<float>(20.0 * std::log10(static_cast<double>(k.input)));
    const float gain = expectedGain(k.thresholdDb, level, k.ratio);
    EXPECT_EQ(c.detectorLevelDb(), level);
    // Makeup is 1 here, so the output must be exactly the input times the gain, and the gain
    // reduction exactly 1 - gain.
    EXPECT_EQ(y, k.input * gain);
    EXPECT_EQ(c.gainReduction(), 1.0f - gain);
    EXPECT_NEAR(gain, k.printedGain, 1e-7f);
}

INSTANTIATE_TEST_SUITE_P(Table, CompressorGain,
                         ::testing::Values(GainCase{"ZeroDbAtMinus20Ratio4", -20, 4, 1.0f, 0.1778279f},
                                           GainCase{"BelowThreshold", -20, 4, 0.05f, 1.0f},
                                           GainCase{"SixDbOverRatio2", -20, 2, 0.2f, 0.7071068f},
                                           GainCase{"RatioOneNeverReduces", -36, 1, 1.0f, 1.0f},
                                           GainCase{"Limiter", -10, 100, 1.0f, 0.3198895f}),
                         [](const ::testing::TestParamInfo<GainCase>& row) {
                             return std::string(row.param.name);
                         });

// The reduction leaves the makeup of 2 out: it is 1 - 0.1778279 = 0.8221721. The makeup is applied
// to the output only, after the gain.
TEST(CompressorGain, WorkedValueReductionAndMakeUp) {
    VantrisCompressor c;
    initialize(c, {.makeup = 2.0f});
    c.compressSample(1.0f);
    EXPECT_NEAR(c.gainReduction(), 0.8221721f, 1e-7f);
    // Same magnitude, opposite sign: the envelope holds at 0 dB.
    EXPECT_EQ(c.compressSample(-1.0f), (-1.0f * expectedGain(-20, 0, 4)) * 2.0f);
}

// On silence the envelope stays 0 and the level is -inf. The plain gain is then 1 for every ratio,
// so each output must be an exact 0 and the reduction must stay 0.
TEST(CompressorGain, SilenceAfterInitializePassesUnchangedForEveryRatio) {
    for (float ratio : {1.0f, 4.0f, 100.0f}) {
        VantrisCompressor c;
        initialize(c, {.ratio = ratio});
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(c.compressSample(0.0f), 0.0f);
            EXPECT_EQ(c.gainReduction(), 0.0f);
        }
        EXPECT_EQ(c.detectorLevelDb(), -INFINITY);
    }
}

// The second sample has the same magnitude, so the release branch runs with d equal to the
// envelope. (0.5 - 0.5) × c + 0.5 leaves exactly 0.5.
TEST(CompressorEnvelope, EqualMagnitudeHoldsTheEnvelope) {
    VantrisCompressor c;
    initialize(c, {.attackMs = 0, .releaseMs = 10});
    c.compressSample(0.5f);
    c.compressSample(-0.5f);
    EXPECT_EQ(c.envelope(), 0.5f);
}

// The detectors are charged for 100 samples first. A second `initialize` must then zero the
// envelope but move each detector only one release step towards 0, that is envelope × r.
TEST(CompressorEnvelope, SecondInitializeClearsEnvelopeButDecaysDetectorsOneStep) {
    VantrisCompressor c;
    initialize(c, {});
    for (int i = 0; i < 100; ++i) c.compressSample(0.8f);
    const float in = c.inputDetector().currentEnvelope();
    const float out = c.outputDetector().currentEnvelope();
    const float r = c.inputDetector().releaseCoefficient();
    // Without charged detectors, the one-step check below would compare zeros and prove nothing.
    ASSERT_GT(in, 0.0f);
    initialize(c, {});
    EXPECT_EQ(c.envelope(), 0.0f);
    EXPECT_EQ(c.inputDetector().currentEnvelope(), (1.0f - r) * 0.0f + in * r);
    EXPECT_EQ(c.outputDetector().currentEnvelope(), (1.0f - r) * 0.0f + out * r);
}

// `linkStereo` must set the pointer both ways. The partner is never fed, so its envelope stays 0
// and the linked level is 20·log10(env × 0.5), 6.02 dB below the level of the lone compressor. The
// envelopes themselves do not differ.
TEST(CompressorLink, IdlePartnerPutsTheLevelSixDbLower) {
    VantrisCompressor alone, linked, partner;
    linked.linkStereo(partner);
    EXPECT_EQ(partner.partner(), &linked);
    initialize(alone, {});
    initialize(linked, {});
    initialize(partner, {});
    for (float x : {0.9f, -0.3f, 0.7f}) {
        alone.compressSample(x);
        linked.compressSample(x);
    }
    EXPECT_EQ(alone.envelope(), linked.envelope());
    EXPECT_NEAR(alone.detectorLevelDb() - linked.detectorLevelDb(), 20 * std::log10(2.0), 1e-5);
}

// With attack 0, `a` holds 0.8 and `b` holds 0.2. Queried after both samples, each sees the mean
// (0.8 + 0.2) × 0.5 = 0.5, that is -6.02 dB.
TEST(CompressorLink, LevelIsTheMeanOfBothEnvelopes) {
    VantrisCompressor a, b;
    a.linkStereo(b);
    initialize(a, {});
    initialize(b, {});
    a.compressSample(0.8f);
    b.compressSample(0.2f);
    EXPECT_EQ(a.detectorLevelDb(), static_cast<float>(20.0 * std::log10(1.0 * 0.5)));
    EXPECT_EQ(b.detectorLevelDb(), a.detectorLevelDb());
}

// The factor is 10^((input detector - output detector) / 20), with the difference divided in float
// and the power worked in double. The compressed output leaves the output detector lower, so the
// factor exceeds 1 and multiplies the output after the makeup.
TEST(CompressorAutoGain, FactorFollowsTheDetectorEnvelopes) {
    VantrisCompressor c;
    initialize(c, {});
    EXPECT_EQ(c.autoGainFactor(), 1.0f);
    c.setAutoGain(true);
    EXPECT_EQ(c.autoGainFactor(), 1.0f);  // both detectors at 0
    float y = 0;
    for (int i = 0; i < 2000; ++i) y = c.compressSample(0.9f);
    const float ie = c.inputDetector().currentEnvelope(), oe = c.outputDetector().currentEnvelope();
    ASSERT_GT(ie, oe);
    const float factor = static_cast<float>(std::pow(10.0, static_cast<double>((ie - oe) / 20.0f)));
    EXPECT_EQ(c.autoGainFactor(), factor);
    EXPECT_GT(factor, 1.0f);
    const float gain = expectedGain(-20, c.detectorLevelDb(), 4);
    EXPECT_EQ(y, factor * ((0.9f * gain) * 1.0f));
}

// At ratio 1 the gain is 1, so input and output are equal, both detectors track the same signal,
// and the factor must come out exactly 1.
TEST(CompressorAutoGain, EqualEnvelopesGiveExactlyOne) {
    VantrisCompressor c;
    initialize(c, {.ratio = 1});
    c.setAutoGain(true);
    for (float x : {0.3f, -0.6f, 0.1f}) EXPECT_EQ(c.compressSample(x), x);
    EXPECT_EQ(c.autoGainFactor(), 1.0f);
}

// A plain reading of the sample step with no shortcut, to hold the compressor against.
struct PlainCompressor {
    // The coefficients are taken from the compressor under test, so this reference checks the
    // envelope and gain arithmetic, not the time-constant formula. `threshold` is in dB.
    float attack, release, threshold, ratio, makeup;
    float envelope = 0;
    const PlainCompressor* partner = nullptr;

    // Unlinked, the level is 20·log10 of the envelope. Linked, it is the mean of both envelopes,
    // read when `level()` is called.
    float level() const {
        if (!partner) return static_cast<float>(20.0 * std::log10(static_cast<double>(envelope)));
        const float s = envelope + partner->envelope;
        return static_cast<float>(20.0 * std::log10(static_cast<double>(s) * 0.5));
    }
    float step(float x, float& reduction) {
        const float slope = static_cast<float>(1.0 - 1.0 / static_cast<double>(ratio));
        const float d = std::fabs(x);
        // A strictly louder input takes the attack coefficient. An equal or quieter one takes the
        // release coefficient.
        const float c = d > envelope ? attack : release;
        // This one-pole form gives env = d when the coefficient is 0, so attack 0 follows the
        // input exactly.
        envelope = (envelope - d) * c + d;
        const float over = (threshold - level()) * slope;
        const float g = over < 0 ? over : 0.0f;
        const float gain = static_cast<float>(std::pow(10.0, static_cast<double>(g) / 20.0));
        reduction = 1 - gain;
        // The products run left to right in float, (x × gain) × makeup, and the compressor must
        // round its output the same way.
        return x * gain * makeup;
    }
};

TEST(CompressorExactness, MatchesThePlainStepBitForBitOnRandomSignals) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> threshold(-36, 0), unit(0, 1);
    const float ratios[] = {1.0f, 1.0001f, 1.5f, 4.0f, 100.0f};
    for (int trial = 0; trial < 40; ++trial) {
        const bool linked = trial % 2 == 1;
        // Attack 1–51 ms, release 1–501 ms, and makeup 1–2. The ratio cycles through the table
        // with the trial, so it takes all five values, both linked and unlinked.
        const Settings s{.attackMs = 1 + 50 * unit(rng),
                         .releaseMs = 1 + 500 * unit(rng),
                         .thresholdDb = threshold(rng),
                         .ratio = ratios[trial % 5],
                         .makeup = 1 + unit(rng)};
        VantrisCompressor a, b;
        if (linked) a.linkStereo(b);
        initialize(a, s);
        initialize(b, s);
        PlainCompressor pa{a.attackCoefficient(), a.releaseCoefficient(), s.thresholdDb, s.ratio, s.makeup};
        // The copy is made before the partners are set, so each plain object points at the other
        // and not at itself.
        PlainCompressor pb = pa;
        if (linked) {
            pa.partner = &pb;
            pb.partner = &pa;
        }
        // Quiet and loud passages so the level crosses the threshold many times.
        const float loudness = std::pow(10.0f, -2.5f * unit(rng));
        for (int i = 0; i < 3000; ++i) {
            // Every 300 samples the signal switches between full scale and a quiet level from 1
            // down to 10^-2.5 (-50 dB). This makes the envelope cross the threshold again and
            // again.
            const float swell = (i / 300) % 2 == 0 ? loudness : 1.0f;
            const float xa = swell * (2 * unit(rng) - 1), xb = swell * (2 * unit(rng) - 1);
            float ra = 0, rb = 0;
            // `a` then `b` is the same order on both sides, so when linked each one sees its
            // partner's envelope at the same point in the sequence.
            ASSERT_EQ(a.compressSample(xa), pa.step(xa, ra)) << "trial " << trial << " sample " << i;
            ASSERT_EQ(a.gainReduction(), ra);
            ASSERT_EQ(b.compressSample(xb), pb.step(xb, rb)) << "trial " << trial << " sample " << i;
            ASSERT_EQ(b.gainReduction(), rb);
        }
    }
}

// Right at the threshold the shortcut must still agree: sweep the envelope across it in the
// smallest steps a float allows.
TEST(CompressorExactness, AgreesAroundTheThresholdInUlpSteps) {
    for (float thresholdDb : {-36.0f, -20.0f, -3.0f, -0.01f, 0.0f}) {
        // `edge` is the linear amplitude of the threshold, for example 0.1 at -20 dB and 1 at 0
        // dB. The sweep starts 2000 float steps below it and climbs 4000 steps, so it covers both
        // sides.
        const float edge = std::pow(10.0f, thresholdDb / 20.0f);
        float x = edge;
        for (int i = 0; i < 2000; ++i) x = std::nextafter(x, 0.0f);
        for (int i = 0; i < 4000; ++i, x = std::nextafter(x, 2.0f)) {
            // A new compressor for each input means one sample with attack 0 sets the envelope to
            // exactly x.
            VantrisCompressor c;
            initialize(c, {.thresholdDb = thresholdDb, .ratio = 4});
            PlainCompressor p{c.attackCoefficient(), c.releaseCoefficient(), thresholdDb, 4, 1};
            float r = 0;
            ASSERT_EQ(c.compressSample(x), p.step(x, r)) << thresholdDb << " dB, input " << x;
        }
    }
}

// Every processing call hands every value again, changed or not; a value handed again, a value
// changed and changed back, a new rate and a zero of the other sign must all act as if the
// compressor had been set up with the current values alone.
TEST(CompressorExactness, ParameterChangesAndRepeatsMatchThePlainStep) {
    struct Step {
        float rate, attackMs, releaseMs, thresholdDb, ratio;
        bool reinitialize;
    };
    const Step steps[] = {
        {48000, 10, 100, -20, 4, false},
        {48000, 10, 100, -20, 4, false},
        {48000, 10, 100, -30, 4, false},
        {48000, 10, 100, -20, 4, false},
        {48000, 10, 100, -20, 1, false},
        {48000, 10, 100, -20, 4, false},
        {48000, 10, 40, -12, 2, false},
        {44100, 10, 40, -12, 2, true},
        {44100, 10, 40, -12, 2, false},
        {44100, 3, 40, -25, 8, false},
        {44100, 0.0f, 40, -25, 8, false},
        {44100, -0.0f, 40, -25, 8, false},  // a coefficient of infinity: last, it spoils the envelope
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1, 1);
    // The loop's first step calls `setParameters` with the very values given here, so a repeated
    // value is the first case tested.
    VantrisCompressor c;
    initialize(c, {.rate = steps[0].rate,
                   .attackMs = steps[0].attackMs,
                   .releaseMs = steps[0].releaseMs,
                   .thresholdDb = steps[0].thresholdDb,
                   .ratio = steps[0].ratio});
    // Only the makeup of 1 is set here. Each step fills in the coefficients, threshold and ratio
    // before any sample is run.
    PlainCompressor p{0, 0, 0, 0, 1};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& k = steps[i];
        const Settings settings{.rate = k.rate,
                                .attackMs = k.attackMs,
                                .releaseMs = k.releaseMs,
                                .thresholdDb = k.thresholdDb,
                                .ratio = k.ratio};
        // A reinitialize zeroes the compressor's envelope, so the plain envelope is zeroed to
        // match. Otherwise both envelopes carry over into the next step.
        if (k.reinitialize) {
            initialize(c, settings);
            p.envelope = 0;
        } else {
            c.setParameters(k.attackMs, k.releaseMs, k.thresholdDb, k.ratio, 1);
        }
        VantrisCompressor fresh;
        initialize(fresh, settings);
        // Comparing bits rather than values separates 0 from -0 and lets equal NaNs or infinities
        // match.
        ASSERT_EQ(std::bit_cast<uint32_t>(c.attackCoefficient()),
                  std::bit_cast<uint32_t>(fresh.attackCoefficient()))
            << "step " << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(c.releaseCoefficient()),
                  std::bit_cast<uint32_t>(fresh.releaseCoefficient()))
            << "step " << i;
        p.attack = fresh.attackCoefficient();
        p.release = fresh.releaseCoefficient();
        p.threshold = k.thresholdDb;
        p.ratio = k.ratio;
        // Swells from -40 dB to 0 dB, so the level passes every threshold of the table.
        for (int n = 0; n < 2000; ++n) {
            // Each stretch of 500 samples rises from 0.01 (-40 dB) towards 1, scaled by a random
            // value in [-1, 1].
            const float x = std::pow(10.0f, -2.0f + 2.0f * static_cast<float>(n % 500) / 500) * unit(rng);
            float reduction = 0;
            const float y = c.compressSample(x);
            const float want = p.step(x, reduction);
            // Comparing bits lets the same NaN pattern compare equal, which a float `==` would
            // reject after the last step spoils the envelope.
            ASSERT_EQ(std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(want))
                << "step " << i << " sample " << n;
        }
    }
}

}  // namespace
