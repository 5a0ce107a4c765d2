// Linkwitz-Riley low-pass and high-pass, all-pass and the biquad base.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

#include "dsp/filter/allpass.h"
#include "dsp/filter/highpass.h"
#include "dsp/filter/lowpass.h"
#include "tone_probe.h"

namespace {

using LP = dsp::LinkwitzRileyLP<float>;
using HP = dsp::LinkwitzRileyHP<float>;
using AP = dsp::Allpass<float>;
using testing_support::makeFilter;
using testing_support::measureTone;
using testing_support::toDb;
using testing_support::transfer;

// Pushes a few samples through so the filter holds non-zero state before a setter is tested.
template <typename F>
void feed(F& filter, std::initializer_list<float> xs) {
    for (float x : xs) filter.processSample(x);
}

// --- coefficients -------------------------------------------------------------------------

struct QuarterRateCase {
    float rate;
};

class LinkwitzRileyAtQuarterRate : public ::testing::TestWithParam<QuarterRateCase> {};

// At a quarter of the rate the corner is w = 2*pi*(rate/4)/rate = pi/2. There the low-pass
// numerator is 0.25, 0.5, 0.25, the high-pass numerator is 0.25, -0.5, 0.25, and both feedback
// terms vanish, whatever the rate.
TEST_P(LinkwitzRileyAtQuarterRate, CoefficientsAreTheHalfBandValues) {
    const float rate = GetParam().rate;
    const LP lp = makeFilter<LP>(rate, rate / 4);
    const HP hp = makeFilter<HP>(rate, rate / 4);
    // Allows a few single-precision rounding steps around these values.
    constexpr float tol = 2e-7f;
    EXPECT_NEAR(lp.b0(), 0.25f, tol);
    EXPECT_NEAR(lp.b1(), 0.5f, tol);
    EXPECT_NEAR(lp.b2(), 0.25f, tol);
    EXPECT_NEAR(hp.b0(), 0.25f, tol);
    EXPECT_NEAR(hp.b1(), -0.5f, tol);
    EXPECT_NEAR(hp.b2(), 0.25f, tol);
    // Both filters are read through the BiQuad base to check the a1 and a2 that it exposes.
    for (const dsp::BiQuad<float>* f :
         {static_cast<const dsp::BiQuad<float>*>(&lp), static_cast<const dsp::BiQuad<float>*>(&hp)}) {
        EXPECT_NEAR(f->a1(), 0.0f, tol);
        EXPECT_NEAR(f->a2(), 0.0f, tol);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, LinkwitzRileyAtQuarterRate,
                         ::testing::Values(QuarterRateCase{44100}, QuarterRateCase{48000},
                                           QuarterRateCase{96000}, QuarterRateCase{8000}));

TEST(LinkwitzRiley, LowAndHighPassShareTheirDenominator) {
    const LP lp = makeFilter<LP>(48000, 901);
    const HP hp = makeFilter<HP>(48000, 901);
    EXPECT_EQ(lp.a1(), hp.a1());
    EXPECT_EQ(lp.a2(), hp.a2());
    // The numerators differ only in the sign of b1, which is exactly twice b0 in size. These
    // checks are exact equalities, not tolerances.
    EXPECT_EQ(lp.b1(), lp.b0() + lp.b0());
    EXPECT_EQ(hp.b1(), -2.0f * hp.b0());
    EXPECT_EQ(lp.b2(), lp.b0());
    EXPECT_EQ(hp.b2(), hp.b0());
}

// --- responses measured on signals --------------------------------------------------------

struct ResponseCase {
    float rate;
    float corner;
    // How far the single-precision coefficients may put the response from the ideal one: at
    // very low corners relative to the rate, coefficient rounding moves the DC gain by percents.
    double idealTolerance;
};

class LinkwitzRileyResponse : public ::testing::TestWithParam<ResponseCase> {};

// The last outputs of the low-pass and the high-pass, both fed 400000 samples of signal(i).
template <typename Signal>
std::pair<float, float> settledOutputs(LP& lp, HP& hp, Signal signal) {
    float l = 0, h = 0;
    // 400000 samples is far longer than the transient of even the 40 Hz corner at 96000 Hz.
    for (int i = 0; i < 400000; ++i) {
        const float x = signal(i);
        l = lp.processSample(x);
        h = hp.processSample(x);
    }
    return {l, h};
}

TEST_P(LinkwitzRileyResponse, LowPassPassesDcAndHighPassBlocksIt) {
    const auto [rate, corner, tol] = GetParam();
    LP lp = makeFilter<LP>(rate, corner);
    HP hp = makeFilter<HP>(rate, corner);
    const auto [l, h] = settledOutputs(lp, hp, [](int) { return 1.0f; });
    // transfer(lp, 0) evaluates the stored float coefficients at DC in double precision. So l is
    // checked both against what the coefficients themselves give and against the ideal 1.
    EXPECT_NEAR(l, transfer(lp, 0).real(), std::max(1e-4, tol));
    EXPECT_NEAR(l, 1.0f, tol);
    EXPECT_NEAR(h, 0.0f, 1e-5f);
}

TEST_P(LinkwitzRileyResponse, HighPassPassesNyquistAndLowPassBlocksIt) {
    const auto [rate, corner, tol] = GetParam();
    LP lp = makeFilter<LP>(rate, corner);
    HP hp = makeFilter<HP>(rate, corner);
    // Alternating +1 and -1 is a tone at w = pi, half the rate. The high-pass output keeps
    // alternating in sign, so only its magnitude is compared.
    const auto [l, h] = settledOutputs(lp, hp, [](int i) { return (i % 2 == 0) ? 1.0f : -1.0f; });
    EXPECT_NEAR(std::fabs(h), std::abs(transfer(hp, std::numbers::pi)), std::max(1e-4, tol));
    EXPECT_NEAR(std::fabs(h), 1.0f, tol);
    EXPECT_NEAR(l, 0.0f, 1e-4f);
}

TEST_P(LinkwitzRileyResponse, BothAreMinusSixDbAtTheCorner) {
    const auto [rate, corner, tol] = GetParam();
    LP lp = makeFilter<LP>(rate, corner);
    HP hp = makeFilter<HP>(rate, corner);
    // Settles for 40 periods of the corner plus 2000 samples. At 48000 Hz and 190 Hz that is
    // int(40*252.63) + 2000 = 10105 + 2000 = 12105 samples.
    const int settle = static_cast<int>(40 * rate / corner) + 2000;
    const double w = 2 * std::numbers::pi * corner / rate;
    // 48000 samples after the settling run are fitted for gain and phase.
    const auto l = measureTone([&](float x) { return lp.processSample(x); }, corner, rate, settle, 48000);
    const auto h = measureTone([&](float x) { return hp.processSample(x); }, corner, rate, settle, 48000);
    EXPECT_NEAR(l.gain, std::abs(transfer(lp, w)), 2e-4);
    EXPECT_NEAR(h.gain, std::abs(transfer(hp, w)), 2e-4);
    // Gain 0.5 is the -6 dB of the test name, since 20*log10(0.5) ≈ -6.02.
    EXPECT_NEAR(l.gain, 0.5, tol);
    EXPECT_NEAR(h.gain, 0.5, tol);
    // Coincident poles: -90 degrees for the low-pass, +90 for the high-pass at the corner.
    EXPECT_NEAR(l.phaseDeg, -90.0, 100 * tol);
    EXPECT_NEAR(h.phaseDeg, 90.0, 100 * tol);
}

INSTANTIATE_TEST_SUITE_P(Corners, LinkwitzRileyResponse,
                         ::testing::Values(ResponseCase{48000, 190, 2e-4}, ResponseCase{48000, 901, 2e-4},
                                           ResponseCase{48000, 4260, 2e-4}, ResponseCase{44100, 12000, 2e-4},
                                           ResponseCase{22050, 10000, 2e-4}, ResponseCase{96000, 40, 0.04}));

struct AllpassCase {
    float rate;
    float frequency;
};

class AllpassResponse : public ::testing::TestWithParam<AllpassCase> {};

TEST_P(AllpassResponse, UnitGainEverywhereAndHalfTurnAtItsFrequency) {
    const auto [rate, f] = GetParam();
    // Settles for 20 periods of the allpass frequency plus 2000 samples. At 901 Hz and 48000 Hz
    // that is 1065 + 2000 = 3065.
    const int settle = static_cast<int>(20 * rate / f) + 2000;
    // Probes run from f/8 up to 2f, plus 0.45 of the rate. Each probe gets a fresh filter, so no
    // state carries over from the previous tone.
    for (double probe : {f / 8.0, f / 2.0, double(f), f * 2.0, rate * 0.45}) {
        AP ap = makeFilter<AP>(rate, f);
        const auto r = measureTone([&](float x) { return ap.processSample(x); }, probe, rate, settle, 48000);
        EXPECT_NEAR(r.gain, 1.0, 1e-4) << "probe " << probe << " Hz";
        if (probe == f) {
            // The fit reports phase in (-180, 180], so a half turn can show as 180 or just above
            // -180; only its magnitude is compared.
            EXPECT_NEAR(std::fabs(r.phaseDeg), 180.0, 0.1);
        }
    }
    const AP ap = makeFilter<AP>(rate, f);
    // At DC z = 1, so numerator and denominator reduce to their coefficient sums; equal sums give
    // gain 1 there.
    EXPECT_NEAR(ap.b0() + ap.b1() + ap.b2(), 1.0f + ap.a1() + ap.a2(), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, AllpassResponse,
                         ::testing::Values(AllpassCase{48000, 901}, AllpassCase{48000, 4260},
                                           AllpassCase{44100, 15000}, AllpassCase{96000, 100}));

// setFrequency matches setFrequencyQ with exactly 0.707. The closer value 0.70710678 gives
// different coefficients, so the two are not interchangeable.
TEST(Allpass, SetFrequencyUsesQ0707NotOneOverRootTwo) {
    AP a = makeFilter<AP>(48000, 1000);
    AP b;
    b.setSampleRate(48000);
    b.setFrequencyQ(1000, 0.707f);
    EXPECT_EQ(a.b0(), b.b0());
    EXPECT_EQ(a.a1(), b.a1());
    AP c;
    c.setSampleRate(48000);
    c.setFrequencyQ(1000, 0.70710678f);
    EXPECT_NE(a.b0(), c.b0());
}

// --- state rules ---------------------------------------------------------------------------

template <typename F>
std::array<float, 5> coefficients(const F& f) {
    // Order b0, b1, b2, a1, a2, so one comparison covers all five.
    return {f.b0(), f.b1(), f.b2(), f.a1(), f.a2()};
}

template <typename F>
class LinkwitzRileyState : public ::testing::Test {};
using LinkwitzRileyKinds = ::testing::Types<LP, HP>;
TYPED_TEST_SUITE(LinkwitzRileyState, LinkwitzRileyKinds);

// Setting the frequency already in use leaves the coefficients bit-identical. A new frequency
// recomputes them to match a freshly built filter. In both cases x1, x2, y1 and y2 carry on
// unchanged.
TYPED_TEST(LinkwitzRileyState, SameFrequencyChangesNothingOtherFrequencyKeepsState) {
    TypeParam f = makeFilter<TypeParam>(48000, 1000);
    feed(f, {0.3f, -0.7f, 0.2f});
    const auto coeffs = coefficients(f);
    const std::array<float, 4> state = {f.x1(), f.x2(), f.y1(), f.y2()};

    f.setFrequency(1000);
    EXPECT_EQ(coefficients(f), coeffs);
    EXPECT_EQ((std::array<float, 4>{f.x1(), f.x2(), f.y1(), f.y2()}), state);

    f.setFrequency(2000);
    EXPECT_NE(coefficients(f), coeffs);
    EXPECT_EQ((std::array<float, 4>{f.x1(), f.x2(), f.y1(), f.y2()}), state);
    EXPECT_EQ(coefficients(f), coefficients(makeFilter<TypeParam>(48000, 2000)));
}

// Unlike setFrequency, a new rate both recomputes from the stored frequency and zeroes x1, x2, y1
// and y2.
TYPED_TEST(LinkwitzRileyState, SampleRateRecomputesAndClears) {
    TypeParam f = makeFilter<TypeParam>(48000, 1000);
    feed(f, {0.3f, -0.7f, 0.2f});
    f.setSampleRate(96000);
    EXPECT_EQ(coefficients(f), coefficients(makeFilter<TypeParam>(96000, 1000)));
    EXPECT_EQ((std::array<float, 4>{f.x1(), f.x2(), f.y1(), f.y2()}), (std::array<float, 4>{}));
}

// Frequency before rate ends the same as rate before frequency, because the rate setter recomputes
// from the frequency already stored.
TYPED_TEST(LinkwitzRileyState, EitherSetUpOrderGivesTheSameFilter) {
    TypeParam a = makeFilter<TypeParam>(44100, 300);
    TypeParam b;
    b.setFrequency(300);  // no rate yet: coefficients not numbers until the rate comes
    b.setSampleRate(44100);
    EXPECT_EQ(coefficients(a), coefficients(b));
}

// A default-constructed filter gives 0 for any input before either setter is called.
TYPED_TEST(LinkwitzRileyState, NewFilterOutputsZero) {
    TypeParam f;
    for (float x : {1.0f, -3.0f, 0.5f}) EXPECT_EQ(f.processSample(x), 0.0f);
}

// The last two arguments of setCoefficients weight the filtered sample and the input. y1 and y2
// hold those mixed outputs, so the mix feeds back into the recursion.
TEST(BiQuad, MixedOutputIsWhatFeedsBack) {
    LP f;
    // y = x + 0.5*y1 (a1 = -0.5), output = 0.5*y + 0.5*x.
    f.setCoefficients(1, 0, 0, -0.5f, 0, 0.5f, 0.5f);
    EXPECT_EQ(f.processSample(1.0f), 1.0f);  // y = 1, out = 1
    EXPECT_EQ(f.y1(), 1.0f);
    EXPECT_EQ(f.processSample(0.0f), 0.25f);  // y = 0.5, out = 0.25
    EXPECT_EQ(f.y1(), 0.25f);
    EXPECT_EQ(f.y2(), 1.0f);
    EXPECT_EQ(f.processSample(0.0f), 0.0625f);  // y = 0.125 from the mixed 0.25
}

// Counts of 0 and -3 must write nothing and leave the state at zero. A real count must match
// processSample called once per sample.
TEST(BiQuad, ProcessBufferRunsSampleBySampleAndIgnoresEmptyCounts) {
    LP a = makeFilter<LP>(48000, 500);
    LP b = makeFilter<LP>(48000, 500);
    const std::vector<float> in = {1, 0.5f, -0.25f, 0, 0.75f};
    std::vector<float> out(in.size(), 9.0f);
    for (int32_t frames : {0, -3}) a.processBuffer(in.data(), out.data(), frames);
    EXPECT_EQ(out, std::vector<float>(in.size(), 9.0f));
    EXPECT_EQ(a.x1(), 0.0f);
    a.processBuffer(in.data(), out.data(), static_cast<int32_t>(in.size()));
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], b.processSample(in[i]));
}

// For the allpass, a new rate clears w1 and w2 but keeps the old coefficients until setFrequency
// is called again.
TEST(AllpassState, SampleRateClearsStateButKeepsCoefficients) {
    AP f = makeFilter<AP>(48000, 1000);
    feed(f, {0.3f, -0.7f});
    const auto coeffs = coefficients(f);
    f.setSampleRate(96000);
    EXPECT_EQ(f.w1(), 0.0f);
    EXPECT_EQ(f.w2(), 0.0f);
    EXPECT_EQ(coefficients(f), coeffs);
    f.setFrequency(1000);
    EXPECT_EQ(coefficients(f), coefficients(makeFilter<AP>(96000, 1000)));
}

// Unlike the Linkwitz-Riley filters, every allpass setFrequency recomputes, even at the same
// value, and none of them touches w1 or w2.
TEST(AllpassState, EverySetFrequencyRecomputesAndKeepsState) {
    AP f;
    f.setFrequency(1000);  // no rate yet: not numbers
    EXPECT_TRUE(std::isnan(f.b0()));
    f.setSampleRate(48000);
    EXPECT_TRUE(std::isnan(f.b0()));  // the rate alone does not recompute
    f.setFrequency(1000);             // same frequency: recomputed anyway
    EXPECT_EQ(coefficients(f), coefficients(makeFilter<AP>(48000, 1000)));
    feed(f, {0.3f, -0.7f});
    const float w1 = f.w1(), w2 = f.w2();
    f.setFrequency(2000);
    EXPECT_EQ(f.w1(), w1);
    EXPECT_EQ(f.w2(), w2);
}

// --- stable range --------------------------------------------------------------------------

// A second-order denominator 1 + a1 z^-1 + a2 z^-2 has both poles strictly inside the unit circle
// exactly when |a2| < 1 and |a1| < 1 + a2.
template <typename F>
bool polesInside(const F& f) {
    // For the half-band set a1 = a2 = 0, so 0 < 1 and 0 < 1 both hold.
    return std::fabs(f.a2()) < 1.0f && std::fabs(f.a1()) < 1.0f + f.a2();
}

// The formulas give stable filters for every corner below half the sample rate (here up to
// 0.49 of the rate, from 8 kHz to 384 kHz) and unstable ones at and above half the rate, so
// whoever sets the frequencies must keep them below half the rate.
TEST(StableRange, StableBelowHalfTheRateUnstableAtAndAbove) {
    for (float rate : {8000.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f}) {
        for (float fraction : {0.0001f, 0.01f, 0.1f, 0.25f, 0.4f, 0.45f, 0.49f}) {
            const float f = rate * fraction;
            EXPECT_TRUE(polesInside(makeFilter<LP>(rate, f))) << rate << " Hz, corner " << f;
            EXPECT_TRUE(polesInside(makeFilter<HP>(rate, f))) << rate << " Hz, corner " << f;
            EXPECT_TRUE(polesInside(makeFilter<AP>(rate, f))) << rate << " Hz, corner " << f;
        }
        // Only the low-pass and the allpass are checked at and above half the rate.
        for (float fraction : {0.5f, 0.6f, 0.7f, 0.9f}) {
            const float f = rate * fraction;
            EXPECT_FALSE(polesInside(makeFilter<LP>(rate, f))) << rate << " Hz, corner " << f;
            EXPECT_FALSE(polesInside(makeFilter<AP>(rate, f))) << rate << " Hz, corner " << f;
        }
    }
}

TEST(StableRange, AboveHalfTheRateTheOutputBlowsUp) {
    // 20000 Hz is above half of 22050 Hz (11025), so an impulse response grows. The loop stops at
    // the first non-finite output, within one second of samples.
    LP f = makeFilter<LP>(22050, 20000);
    float y = 0;
    for (int i = 0; i < 22050 && std::isfinite(y); ++i) y = f.processSample(i == 0 ? 1.0f : 0.0f);
    EXPECT_FALSE(std::isfinite(y));
}

}  // namespace
