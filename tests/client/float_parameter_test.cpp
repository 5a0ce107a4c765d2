/*
 * Checks the four float parameter kinds against fixed numbers: the mapping between plain and
 * normalised values in both directions, clamping at the ends, formatting into a caller's buffer of
 * a given size, parsing typed text, and what storing a normalised value does to value and default.
 * Each parameterised case builds a fresh parameter from a Shape through make, so no case sees
 * another's state, and its first field becomes the gtest case name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "client/float_parameter.h"

namespace {

using client::FloatParameter;

enum class Kind { Linear, Log, Gain, Pow };

struct Shape {
    Kind kind;
    // shape defaults to 1.0 and is passed on only for the Gain and Pow kinds.
    double min, max, def, shape = 1.0;
};

// Every switch case returns, so the trailing nullptr is reached only for a value outside the four
// enumerators.
std::unique_ptr<FloatParameter> make(const Shape& s) {
    switch (s.kind) {
        case Kind::Linear:
            return std::make_unique<client::LinearFloatParameter>(0, "T", "", s.min, s.max, s.def);
        case Kind::Log:
            return std::make_unique<client::LogFloatParameter>(0, "T", "", s.min, s.max, s.def);
        case Kind::Gain:
            return std::make_unique<client::GainParameter>(0, "T", "dB", s.min, s.max, s.def, s.shape);
        case Kind::Pow:
            return std::make_unique<client::PowFloatParameter>(0, "T", "", s.min, s.max, s.def, s.shape);
    }
    return nullptr;
}

// The worked values below follow from these ranges, e.g. a linear -3 in [-36, 0] is (-3 + 36) / 36
// = 33/36.
const Shape kThreshold{Kind::Linear, -36, 0, -3};
const Shape kOutputGain{Kind::Linear, -12, 12, 0};
const Shape kMakeUp{Kind::Linear, 0, 12, 0};
// The log rows expect log(v / min) / log(max / min), e.g. attack 20 gives log 20 / log 2000 =
// 1.30103 / 3.30103 = 0.394128, and 0.5 maps back to sqrt(1 × 2000) = 44.72136.
const Shape kAttack{Kind::Log, 1, 2000, 20};
const Shape kCrossover{Kind::Log, 40, 20000, 190};
const Shape kRatio{Kind::Log, 1, 100, 4};
// The gain rows expect (10^((v - max) / 20))^(1 / shape): -6 dB with shape 1 gives 0.501187, and 0
// dB below a 6 dB maximum with shape 2 gives its square root, 0.707946.
const Shape kGainLinearCurve{Kind::Gain, -60, 0, -6, 1.0};
const Shape kGainSquareCurve{Kind::Gain, -60, 6, 0, 2.0};
// 25 in [0, 100] with shape 2 expects sqrt(25 / 100) = 0.5, and 0.5 maps back to 0.25 × 100 = 25.
const Shape kPowSquare{Kind::Pow, 0, 100, 25, 2.0};

enum class Direction { ToNormalized, ToValue };

struct MappingCase {
    const char* name;
    Shape shape;
    Direction direction;
    double input;
    double expected;
    double tolerance;
};

class FloatMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(FloatMapping, MapsAsTheClassDefines) {
    const MappingCase& c = GetParam();
    auto p = make(c.shape);
    const double got = c.direction == Direction::ToNormalized ? p->valueToNormalized(c.input)
                                                              : p->normalizedToValue(c.input);
    // An infinite expectation is compared exactly because EXPECT_NEAR would subtract infinity from
    // infinity, get NaN and fail.
    if (std::isinf(c.expected))
        EXPECT_EQ(got, c.expected);
    else
        EXPECT_NEAR(got, c.expected, c.tolerance);
}

constexpr double kTight = 1e-6;
using D = Direction;

// log_back_not_clamped expects normalizedToValue of a log parameter to pass 1.3 through as
// 2000^1.3, about 19558.8, while the linear and pow rows expect 1.3 and 2 to clamp to max; a
// tolerance of 0 demands an exact end value.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatMapping,
    ::testing::Values(MappingCase{"linear_inside", kThreshold, D::ToNormalized, -3, 33.0 / 36.0, 1e-15},
                      MappingCase{"linear_below_clamps", kThreshold, D::ToNormalized, -40, 0, 0},
                      MappingCase{"linear_above_clamps", kThreshold, D::ToNormalized, 5, 1, 0},
                      MappingCase{"linear_back", kThreshold, D::ToValue, 0.25, -27, 1e-12},
                      MappingCase{"linear_back_clamps", kThreshold, D::ToValue, 1.3, 0, 0},
                      MappingCase{"linear_back_clamps_low", kThreshold, D::ToValue, -0.5, -36, 0},
                      MappingCase{"linear_centre", kOutputGain, D::ToValue, 0.5, 0, 0},
                      MappingCase{"log_attack", kAttack, D::ToNormalized, 20, 0.394128, kTight},
                      MappingCase{"log_attack_back", kAttack, D::ToValue, 0.5, 44.72136, 1e-5},
                      MappingCase{"log_back_not_clamped", kAttack, D::ToValue, 1.3, 19558.8, 1.0},
                      MappingCase{"log_below_clamps", kAttack, D::ToNormalized, 0.5, 0, 0},
                      MappingCase{"log_zero_maps_to_zero", kAttack, D::ToNormalized, 0, 0, 0},
                      MappingCase{"log_above_clamps", kAttack, D::ToNormalized, 3000, 1, 0},
                      MappingCase{"log_crossover", kCrossover, D::ToNormalized, 190, 0.250723, kTight},
                      MappingCase{"log_ratio", kRatio, D::ToNormalized, 4, 0.30103, kTight},
                      MappingCase{"gain_minus_6", kGainLinearCurve, D::ToNormalized, -6, 0.501187, kTight},
                      MappingCase{"gain_at_max", kGainLinearCurve, D::ToNormalized, 0, 1, 1e-15},
                      MappingCase{"gain_above_max_clamps", kGainLinearCurve, D::ToNormalized, 6, 1, 0},
                      MappingCase{"gain_half", kGainLinearCurve, D::ToValue, 0.5, -6.0206, 1e-4},
                      MappingCase{"gain_zero_is_minus_infinity", kGainLinearCurve, D::ToValue, 0,
                                  -std::numeric_limits<double>::infinity(), 0},
                      MappingCase{"gain_shape_two", kGainSquareCurve, D::ToNormalized, 0, 0.707946, kTight},
                      MappingCase{"gain_shape_two_back", kGainSquareCurve, D::ToValue, 0.5, -6.0412, 1e-4},
                      MappingCase{"pow_square", kPowSquare, D::ToNormalized, 25, 0.5, 1e-15},
                      MappingCase{"pow_square_back", kPowSquare, D::ToValue, 0.5, 25, 1e-12},
                      MappingCase{"pow_back_clamps", kPowSquare, D::ToValue, 2, 100, 0},
                      MappingCase{"pow_below_clamps", kPowSquare, D::ToNormalized, -5, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// Unlike 0, which log_zero_maps_to_zero expects to give 0, a negative value is expected to give
// NaN rather than a clamped 0.
TEST(FloatMappingNaN, NegativeValueOfALogParameterGivesNaN) {
    auto p = make(kAttack);
    EXPECT_TRUE(std::isnan(p->valueToNormalized(-1.0)));
}

struct TextCase {
    const char* name;
    Shape shape;
    double normalized;  // NaN: the stored value (valueText) instead of textForNormalized
    double stored;
    size_t size;
    const char* expected;
};

class FloatText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FloatText, FormatsWithTwoDecimalsCutToTheBuffer) {
    const TextCase& c = GetParam();
    auto p = make(c.shape);
    // Setting the value through the normalised path first gives valueText rows their stored value
    // and textForNormalized rows a known current value.
    p->applyFromHost(p->valueToNormalized(c.stored));
    char buffer[32];
    // Bytes the formatter leaves alone stay '#', so the last check can see whether the byte just
    // past the terminator was written.
    std::memset(buffer, '#', sizeof buffer);
    if (std::isnan(c.normalized))
        p->valueText(buffer, c.size);
    else
        p->textForNormalized(c.normalized, buffer, c.size);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[std::strlen(c.expected) + 1], '#') << "wrote past the terminator";
}

const double kStored = std::numeric_limits<double>::quiet_NaN();

// Truncation keeps size - 1 characters and a terminator: -36.00 in 4 bytes is -36, 20000.00 in 8
// bytes is 20000.0, and size 1 leaves only the terminator.
INSTANTIATE_TEST_SUITE_P(Cases, FloatText,
                         ::testing::Values(TextCase{"minus_three", kThreshold, kStored, -3, 32, "-3.00"},
                                           TextCase{"cut_to_size_4", kThreshold, kStored, -36, 4, "-36"},
                                           TextCase{"crossover_default", kCrossover, kStored, 190, 32,
                                                    "190.00"},
                                           TextCase{"vst2_eight_bytes", kCrossover, 1.0, 190, 8, "20000.0"},
                                           TextCase{"centre_output_gain", kOutputGain, 0.5, 0, 32, "0.00"},
                                           TextCase{"log_half", kAttack, 0.5, 20, 32, "44.72"},
                                           TextCase{"log_full", kCrossover, 1.0, 190, 32, "20000.00"},
                                           TextCase{"size_one_is_empty", kThreshold, 0.5, -3, 1, ""}),
                         [](const auto& row) { return std::string(row.param.name); });

// Size 0 must not write even a terminator; displayText is then expected to give the same text as
// valueText for the default of 4.
TEST(FloatText, SizeZeroWritesNothingAndDisplayTextEqualsValueText) {
    auto p = make(kRatio);
    char untouched[4] = {'#', '#', '#', '#'};
    p->valueText(untouched, 0);
    p->textForNormalized(0.5, untouched, 0);
    EXPECT_EQ(std::string(untouched, 4), "####");
    char a[6], b[6];
    p->valueText(a, sizeof a);
    p->displayText(b, sizeof b);
    EXPECT_STREQ(a, b);
}

struct ParseCase {
    const char* name;
    Shape shape;
    std::string text;
    bool ok;
    double expected;
};

class FloatParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FloatParse, ReadsOneNumberAfterBlanks) {
    const ParseCase& c = GetParam();
    auto p = make(c.shape);
    // out starts at 123.0 rather than NaN, so the isnan check proves a failed parse wrote NaN.
    double out = 123.0;
    EXPECT_EQ(p->parseNormalized(c.text, out), c.ok);
    if (c.ok)
        EXPECT_NEAR(out, c.expected, 1e-6);
    else
        EXPECT_TRUE(std::isnan(out));
}

// -12.5 on [-36, 0] gives 23.5 / 36 = 0.652778 and 7 on [0, 12] gives 7 / 12 = 0.583333, with the
// trailing dB ignored. A 63-character text parses and a 64-character one is refused, blanks
// counted, and a leading terminator stops the read before the 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatParse,
    ::testing::Values(ParseCase{"negative", kThreshold, "-12.5", true, 0.652778},
                      ParseCase{"blanks_and_unit", kMakeUp, "  7 dB", true, 0.583333},
                      ParseCase{"tabs_and_newlines", kMakeUp, "\t\n 6", true, 0.5},
                      ParseCase{"above_bounds_clamps", kThreshold, "10", true, 1.0},
                      ParseCase{"no_number", kThreshold, "loud", false, 0},
                      ParseCase{"empty", kThreshold, "", false, 0},
                      ParseCase{"sixty_three_chars", kMakeUp, std::string(62, ' ') + "6", true, 0.5},
                      ParseCase{"sixty_four_chars", kMakeUp, std::string(63, ' ') + "6", false, 0},
                      ParseCase{"terminator_inside", kMakeUp,
                                std::string("\0"
                                            "6",
                                            2),
                                false, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FloatParseBounds, ReadsOnlyTheGivenLength) {
    auto p = make(kMakeUp);
    // The view covers "3" of "3999": reading past it would give 3999 (normalised 1).
    const char digits[] = {'3', '9', '9', '9'};
    double out = 0;
    ASSERT_TRUE(p->parseNormalized(std::string_view(digits, 1), out));
    // 3 / 12 = 0.25, the value of the single byte inside the view.
    EXPECT_DOUBLE_EQ(out, 0.25);
    // An over-long text without any terminator is refused without being read.
    auto longText = std::make_unique<char[]>(100);
    std::memset(longText.get(), '5', 100);
    EXPECT_FALSE(p->parseNormalized(std::string_view(longText.get(), 100), out));
}

// The stored value is whatever normalizedToValue gives for 1.3, while normalizedValue goes back
// through valueToNormalized and so reads 1.0.
TEST(FloatStore, StoresTheMappedValueWithoutFurtherClamp) {
    auto p = make(kAttack);
    p->storeNormalized(1.3);
    EXPECT_NEAR(p->value(), 19558.8, 1.0);
    EXPECT_EQ(p->unlockedValue(), p->value());
    EXPECT_NEAR(p->normalizedValue(), 1.0, 0.0) << "valueToNormalized clamps";
}

// 0.25 on [-36, 0] gives -36 + 0.25 × 36 = -27; the normalised default must not move.
TEST(FloatStore, DefaultStaysWhileTheValueFollowsTheStore) {
    auto p = make(kThreshold);
    const double normalizedDefault = p->normalizedDefault();
    p->storeNormalized(0.25);
    EXPECT_EQ(p->normalizedDefault(), normalizedDefault);
    EXPECT_DOUBLE_EQ(p->normalizedValue(), 0.25);
    EXPECT_DOUBLE_EQ(p->value(), -27.0);
    EXPECT_FALSE(p->hasDiscreteValues());
}

// A default of 5 outside [0, 1] becomes the value unchanged, while its normalised form is clamped
// to 1.
TEST(FloatConstruction, DefaultOutsideTheBoundsIsKept) {
    client::LinearFloatParameter p(0, "Odd", "", 0.0, 1.0, 5.0);
    EXPECT_EQ(p.value(), 5.0);
    EXPECT_EQ(p.normalizedDefault(), 1.0);
}

}  // namespace
