// Exponential scale mappings with the bar display's ranges (-100 dB to 0 dB).
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/util/scale.h"

namespace {

// The range 0.00001 to 1 spans -100 dB to 0 dB, and both the input and the output use it.
constexpr dsp::Scale<float>::Range kLevels{0.00001f, 1.0f};

struct MapCase {
    float in;
    float expected;
    float tolerance;
};

class LogToLinear : public ::testing::TestWithParam<MapCase> {};

TEST_P(LogToLinear, MapsLevelsOntoBarFractions) {
    dsp::LogToLinearScale<float> s;
    s.setRanges(kLevels, kLevels);
    EXPECT_NEAR(s.mapValue(GetParam().in), GetParam().expected, GetParam().tolerance);
}

// 0.1 is -20 dB, 80 of the 100 dB above the floor, so it maps to 0.8; 0.001 is -60 dB, so it maps
// to 0.4. Out-of-range inputs clamp, and the bottom maps to the output floor 0.00001, not to 0.
INSTANTIATE_TEST_SUITE_P(Values, LogToLinear,
                         ::testing::Values(MapCase{1.0f, 1.0f, 1e-6f}, MapCase{0.1f, 0.8f, 1e-4f},
                                           MapCase{0.001f, 0.4f, 1e-4f}, MapCase{0.00001f, 0.00001f, 1e-6f},
                                           MapCase{2.0f, 1.0f, 1e-6f},  // clamped to 1
                                           MapCase{0.0f, 0.00001f, 1e-6f}));

class LinearToLog : public ::testing::TestWithParam<MapCase> {};

TEST_P(LinearToLog, MapsFractionsOntoLevels) {
    dsp::LinearToLogScale<float> s;
    s.setRanges(kLevels, kLevels);
    EXPECT_NEAR(s.mapValue(GetParam().in), GetParam().expected, GetParam().tolerance);
}

// 0.5 is half of the 100 dB span, which is -50 dB, so 10^-2.5 ≈ 0.0031623.
INSTANTIATE_TEST_SUITE_P(Values, LinearToLog,
                         ::testing::Values(MapCase{1.0f, 1.0f, 1e-5f}, MapCase{0.5f, 0.0031621f, 1e-6f},
                                           MapCase{0.0f, 0.00001f, 1e-9f}));

TEST(Scale, CurveParametersOfTheBarRanges) {
    dsp::LogToLinearScale<float> a;
    dsp::LinearToLogScale<float> b;
    a.setRanges(kLevels, kLevels);
    b.setRanges(kLevels, kLevels);
    // The curve is y = m*e^(k*v) through both ends of the range. So k = ln(1/0.00001)/(1 -
    // 0.00001) ≈ 11.51304 and m = 0.00001*e^(-k*0.00001) ≈ 0.0000099988.
    EXPECT_NEAR(a.exponent(), 11.51304f, 1e-4f);
    EXPECT_NEAR(a.multiplier(), 0.0000099988f, 1e-10f);
    // Both directions derive the same curve and differ only in which way they apply it.
    EXPECT_EQ(a.exponent(), b.exponent());
    EXPECT_EQ(a.multiplier(), b.multiplier());
}

TEST(Scale, UnsetScaleMapsToNotANumberAndSetRangesReplacesAll) {
    dsp::LogToLinearScale<float> s;
    // Before setRanges there is no curve, so mapping gives NaN.
    EXPECT_TRUE(std::isnan(s.mapValue(0.5f)));
    s.setRanges(kLevels, kLevels);
    s.setRanges({0.0f, 10.0f}, {1.0f, 100.0f});
    // y = m e^(kv) through (0, 1) and (10, 100): k = ln(100)/10, m = 1.
    EXPECT_NEAR(s.exponent(), std::log(100.0) / 10, 1e-6);
    EXPECT_FLOAT_EQ(s.multiplier(), 1.0f);
    EXPECT_NEAR(s.mapValue(10.0f), 5.0f, 1e-5f);  // clamped to the first range, then ln(10)/k
}

}  // namespace
