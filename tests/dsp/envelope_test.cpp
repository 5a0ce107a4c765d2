// Peak detector and moving average.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/util/envelope.h"

namespace {

using Peak = dsp::PeakDetector<float>;

// The rate is set first because setSampleRate alone does not recompute coefficients; only
// setAttackRelease uses the current rate.
Peak makeDetector(float rate, float attackMs, float releaseMs) {
    Peak d;
    d.setSampleRate(rate);
    d.setAttackRelease(attackMs, releaseMs);
    return d;
}

struct CoefficientCase {
    float rate;
    float ms;
    // For 500 ms at 48000 Hz this is 500*48000/1000 = 24000 samples.
    double samplesPerTimeConstant;  // t*rate/1000
};

class DetectorCoefficient : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(DetectorCoefficient, IsASixtyThreePercentTimeConstant) {
    const auto [rate, ms, n] = GetParam();
    Peak d = makeDetector(rate, ms, ms);
    // Each coefficient is exp(-1/n), where n is the number of samples in one time constant.
    EXPECT_FLOAT_EQ(d.attackCoefficient(), static_cast<float>(std::exp(-1.0 / n)));
    EXPECT_EQ(d.attackCoefficient(), d.releaseCoefficient());
    // After t ms of a unit step the envelope has covered 1 - 1/e of it.
    float e = 0;
    // n steps toward 1 with coefficient c leave 1 - c^n of the step covered, here 1 - exp(-1) ≈
    // 0.632.
    for (int i = 0; i < static_cast<int>(std::lround(n)); ++i) e = d.trackSample(1.0f);
    EXPECT_NEAR(e, 1.0 - std::exp(-1.0), 2e-3);
}

INSTANTIATE_TEST_SUITE_P(Times, DetectorCoefficient,
                         ::testing::Values(CoefficientCase{48000, 500, 24000},
                                           CoefficientCase{48000, 1000, 48000},
                                           CoefficientCase{44100, 10, 441},
                                           CoefficientCase{96000, 0.5f, 48}));

TEST(PeakDetector, ReleaseCoefficientOf500MsAt48kIsExpMinusOneOver24000) {
    const Peak d = makeDetector(48000, 0, 500);
    EXPECT_EQ(d.releaseCoefficient(), std::exp(-1.0f / 24000.0f));
    // An attack of 0 ms gives coefficient 0, which is what lets the envelope follow a rising input
    // at once in the next test.
    EXPECT_EQ(d.attackCoefficient(), 0.0f);
}

TEST(PeakDetector, ZeroAttackJumpsAndRectifies) {
    Peak d = makeDetector(48000, 0, 500);
    EXPECT_EQ(d.trackSample(-0.5f), 0.5f);
    EXPECT_EQ(d.trackSample(0.8f), 0.8f);
    EXPECT_EQ(d.rectify(-0.0f), 0.0f);
    // rectify must turn -0.0 into +0.0, not just into a value equal to zero, so the sign bit is
    // checked separately.
    EXPECT_FALSE(std::signbit(d.rectify(-0.0f)));
}

TEST(PeakDetector, EqualMagnitudeHoldsAndSilenceDecaysOneStep) {
    Peak d = makeDetector(48000, 0, 500);
    d.trackSample(0.5f);
    // An equal magnitude gives 0.5 whichever coefficient applies, since each blends 0.5 with 0.5.
    EXPECT_EQ(d.trackSample(-0.5f), 0.5f);
    const float r = d.releaseCoefficient();
    // One release step from 0.5 toward silence is 0.5*r, just below 0.5 because r = exp(-1/24000).
    EXPECT_EQ(d.trackSample(0.0f), (1.0f - r) * 0.0f + 0.5f * r);
    EXPECT_LT(d.currentEnvelope(), 0.5f);
    EXPECT_GT(d.currentEnvelope(), 0.0f);
    d.clearEnvelope();
    EXPECT_EQ(d.currentEnvelope(), 0.0f);
}

TEST(PeakDetector, NewRateChangesNoCoefficientNorEnvelope) {
    Peak d = makeDetector(48000, 10, 500);
    d.trackSample(0.7f);
    const float a = d.attackCoefficient(), r = d.releaseCoefficient(), e = d.currentEnvelope();
    d.setSampleRate(96000);
    EXPECT_EQ(d.attackCoefficient(), a);
    EXPECT_EQ(d.releaseCoefficient(), r);
    EXPECT_EQ(d.currentEnvelope(), e);
    // Only setAttackRelease brings in the new rate, giving the same coefficient as a detector
    // built at 96000 Hz.
    d.setAttackRelease(10, 500);
    EXPECT_EQ(d.attackCoefficient(), makeDetector(96000, 10, 500).attackCoefficient());
}

TEST(PeakDetector, TrackingWithoutCoefficientsStaysNotANumber) {
    Peak d;
    EXPECT_EQ(d.currentEnvelope(), 0.0f);
    // With no coefficients set, the first tracked sample is already NaN, and setting a rate
    // afterwards does not repair it.
    EXPECT_TRUE(std::isnan(d.trackSample(0.5f)));
    d.setSampleRate(48000);
    EXPECT_TRUE(std::isnan(d.trackSample(0.0f)));
}

TEST(MovingAverage, RampsByOneNthThenSlides) {
    dsp::MovingAverage<float> avg(50);
    EXPECT_EQ(avg.currentMean(), 0.0f);
    // A 50-value window whose mean starts at 0 rises by 1/50 = 0.02 for each 1 until the window is
    // full.
    for (int i = 1; i <= 50; ++i) EXPECT_NEAR(avg.addSample(1.0), 0.02 * i, 1e-5) << "value " << i;
    EXPECT_NEAR(avg.addSample(1.0), 1.0, 1e-5);
    EXPECT_EQ(avg.currentMean(), avg.addSample(1.0));
    float m = 1;
    for (int i = 1; i <= 50; ++i) {
        m = avg.addSample(0.0);
        // Each zero pushes out one 1, lowering the mean by 0.02.
        EXPECT_NEAR(m, 1.0 - 0.02 * i, 1e-5) << "zero " << i;
    }
    EXPECT_NEAR(m, 0.0, 1e-5);
}

TEST(MovingAverage, OldestValueLeavesFirst) {
    dsp::MovingAverage<float> avg(3);
    avg.addSample(3.0);
    avg.addSample(6.0);
    avg.addSample(9.0);                         // 1 + 2 + 3
    EXPECT_FLOAT_EQ(avg.addSample(0.0), 5.0f);  // 3 drops out: (6 + 9) / 3
    EXPECT_FLOAT_EQ(avg.addSample(0.0), 3.0f);  // 6 drops out
    EXPECT_FLOAT_EQ(avg.addSample(0.0), 0.0f);  // 9 drops out
}

TEST(MovingAverage, ValuesAreStoredInSinglePrecision) {
    // 0.1 enters the sum in double but leaves it as its float rounding.
    dsp::MovingAverage<float> avg(1);
    const float first = avg.addSample(0.1);
    EXPECT_EQ(first, 0.1f);
    const float second = avg.addSample(0.0);
    // The value that leaves is the same float 0.1f that entered, so subtracting it gives exactly
    // 0.
    EXPECT_EQ(second, 0.1f - 0.1f);
}

}  // namespace
