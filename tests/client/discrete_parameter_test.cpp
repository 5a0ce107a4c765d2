/*
 * Tests the bool, integer and enum parameters: how a stored normalized value becomes a value and a
 * text, and how text is parsed back into a normalized value. Stored values are clamped, and a NaN
 * input lands on the lowest value. Parsing writes NaN to its output whenever it fails. Text goes
 * into caller buffers that may be too short, so each text is cut and ended with a terminator, and
 * a size of 0 writes nothing. An editor set on an adopted integer parameter is clamped and
 * reported to the host as a normalized automation value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "support.h"

namespace {

// Used only as an input; a failed parse is checked with std::isnan, because NaN never compares
// equal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct BoolStoreCase {
    double normalized;
    bool expected;
};

class BoolStore : public ::testing::TestWithParam<BoolStoreCase> {};

// Values of 0.5 and above store true and below that false, NaN included; the normalized value then
// reads exactly 1 or 0, and the text is "yes" or "no".
TEST_P(BoolStore, TrueFromOneHalfUpward) {
    client::BoolParameter p(20, "Solo Low");
    p.storeNormalized(GetParam().normalized);
    EXPECT_EQ(p.value(), GetParam().expected);
    EXPECT_EQ(p.normalizedValue(), GetParam().expected ? 1.0 : 0.0);
    char text[8];
    p.textForNormalized(GetParam().normalized, text, sizeof text);
    EXPECT_STREQ(text, GetParam().expected ? "yes" : "no");
}

INSTANTIATE_TEST_SUITE_P(Cases, BoolStore,
                         ::testing::Values(BoolStoreCase{0.5, true}, BoolStoreCase{0.4999, false},
                                           BoolStoreCase{1.0, true}, BoolStoreCase{0.0, false},
                                           BoolStoreCase{-3.0, false}, BoolStoreCase{kNaN, false}));

// One case shared by the bool and integer parse suites; expected is read only when ok is true.
struct ParseCase {
    std::string text;
    bool ok;
    double expected;
};

class BoolParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(BoolParse, AcceptsExactlyYesAndNo) {
    client::BoolParameter p(0, "S");
    // The output starts at 0.25, so a failed parse can be seen to write NaN rather than leave the
    // output alone.
    double out = 0.25;
    EXPECT_EQ(p.parseNormalized(GetParam().text, out), GetParam().ok);
    if (GetParam().ok)
        EXPECT_EQ(out, GetParam().expected);
    else
        EXPECT_TRUE(std::isnan(out));
}

// Matching is exact: case matters, spaces are not trimmed, and digits are refused.
INSTANTIATE_TEST_SUITE_P(Cases, BoolParse,
                         ::testing::Values(ParseCase{"yes", true, 1.0}, ParseCase{"no", true, 0.0},
                                           ParseCase{"Yes", false, 0}, ParseCase{"YES", false, 0},
                                           ParseCase{"1", false, 0}, ParseCase{"0", false, 0},
                                           ParseCase{"yes ", false, 0}, ParseCase{" no", false, 0},
                                           ParseCase{"", false, 0}));

TEST(BoolText, CutToTheBufferAndNoClampOnEditorSet) {
    client::BoolParameter p(0, "S");
    EXPECT_FALSE(p.value());
    EXPECT_EQ(p.normalizedDefault(), 0.0);
    EXPECT_TRUE(p.hasDiscreteValues());
    p.applyFromEditor(true);
    char text[8];
    // A buffer of 3 holds two characters and the terminator, so "yes" becomes "ye".
    p.valueText(text, 3);
    EXPECT_STREQ(text, "ye");
    EXPECT_TRUE(p.unlockedValue());
    EXPECT_EQ(p.normalizedDefault(), 0.0);
}

struct IntStoreCase {
    int32_t min, max;
    double normalized;
    int32_t expected;
};

class IntegerStore : public ::testing::TestWithParam<IntStoreCase> {};

// The value is min + normalized x (max - min), rounded half away from zero and clamped: 0..10 at
// 0.25 gives 2.5 and so 3, and -10..0 at 0.25 gives -7.5 and so -8.
TEST_P(IntegerStore, RoundsHalfAwayFromZeroAndClamps) {
    const auto& c = GetParam();
    client::IntegerParameter p(0, "I", "", c.min, c.max, c.min);
    p.storeNormalized(c.normalized);
    EXPECT_EQ(p.value(), c.expected);
    char text[16];
    p.textForNormalized(c.normalized, text, sizeof text);
    EXPECT_EQ(std::string(text), std::to_string(c.expected));
}

// Inputs above 1, huge inputs and negative inputs clamp to the ends, and NaN gives the minimum -5.
INSTANTIATE_TEST_SUITE_P(Cases, IntegerStore,
                         ::testing::Values(IntStoreCase{0, 10, 0.25, 3}, IntStoreCase{-10, 0, 0.25, -8},
                                           IntStoreCase{0, 10, 0.24, 2}, IntStoreCase{-4, 0, 0.375, -3},
                                           IntStoreCase{0, 10, 1.7, 10}, IntStoreCase{0, 10, -1.0, 0},
                                           IntStoreCase{0, 10, 1e300, 10}, IntStoreCase{-5, 5, kNaN, -5}));

TEST(IntegerValue, MapsIntoTheUnitRangeAndClampsEditorSets) {
    testing_support::EventLog log;
    testing_support::SmallClient owner(0, {});
    testing_support::RecordingHostCommand host(log);
    owner.setHostCommand(&host);
    client::IntegerParameter p(0, "I", "", 0, 10, 4);
    // After adoption, editor sets go through the owner to the recording host, which stores the
    // last automation value.
    p.adoptBy(owner);
    // The normalized value is (4 - 0) / (10 - 0) = 0.4, and the default is stored the same way.
    EXPECT_DOUBLE_EQ(p.normalizedValue(), 0.4);
    EXPECT_DOUBLE_EQ(p.normalizedDefault(), 0.4);
    // An editor value of 42 is clamped to the maximum 10, and the host receives its normalized
    // value 1.0.
    p.applyFromEditor(42);
    EXPECT_EQ(p.value(), 10);
    EXPECT_EQ(host.lastAutomation, 1.0f);
    p.applyFromEditor(-42);
    EXPECT_EQ(p.unlockedValue(), 0);
    char text[4];
    p.applyFromEditor(7);
    p.valueText(text, sizeof text);
    EXPECT_STREQ(text, "7");
}

class IntegerParse : public ::testing::TestWithParam<ParseCase> {};

// The parsed integer is clamped to the range and returned normalized as (n - min) / (max - min).
TEST_P(IntegerParse, ReadsOneDecimalInteger) {
    client::IntegerParameter p(0, "I", "", 0, 10, 0);
    double out = 0.25;
    EXPECT_EQ(p.parseNormalized(GetParam().text, out), GetParam().ok);
    if (GetParam().ok)
        EXPECT_DOUBLE_EQ(out, GetParam().expected);
    else
        EXPECT_TRUE(std::isnan(out));
}

// Leading spaces and a leading plus sign are accepted and trailing text is ignored, so "4abc"
// gives 0.4; out-of-range numbers clamp, and 62 spaces before the digit still parse while 63 do
// not.
INSTANTIATE_TEST_SUITE_P(Cases, IntegerParse,
                         ::testing::Values(ParseCase{"12", true, 1.0}, ParseCase{"4abc", true, 0.4},
                                           ParseCase{"  5", true, 0.5}, ParseCase{"-3", true, 0.0},
                                           ParseCase{"abc", false, 0}, ParseCase{"", false, 0},
                                           ParseCase{"+", false, 0}, ParseCase{"+6", true, 0.6},
                                           ParseCase{"99999999999", true, 1.0},
                                           ParseCase{"-99999999999", true, 0.0},
                                           ParseCase{std::string(62, ' ') + "5", true, 0.5},
                                           ParseCase{std::string(63, ' ') + "5", false, 0}));

// On -10..0, values far beyond either end land on that end, and -5 maps to (-5 + 10) / 10 = 0.5.
TEST(IntegerParse, ValuesFarOutsideANegativeRangeLandOnTheNearerEnd) {
    client::IntegerParameter p(0, "I", "", -10, 0, 0);
    for (const auto& [text, expected] : {std::pair{"2147483647", 1.0}, std::pair{"-2147483648", 0.0},
                                         std::pair{"99999999999", 1.0}, std::pair{"-5", 0.5}}) {
        double out = 0;
        ASSERT_TRUE(p.parseNormalized(text, out)) << text;
        EXPECT_DOUBLE_EQ(out, expected) << text;
    }
}

class EnumParameterTest : public ::testing::Test {
protected:
    // "Low" appears at both index 1 and index 3; the default is index 1, and with four entries
    // index i maps to i / 3.
    client::EnumParameter p{0, "Mode", "", {"Off", "Low", "High", "Low"}, 1};
};

TEST_F(EnumParameterTest, ParseMatchesTheFirstEntryExactly) {
    double out = 0;
    // The first match wins, so "Low" gives index 1, that is 1/3, and never index 3, which would be
    // 1.0.
    ASSERT_TRUE(p.parseNormalized("Low", out));
    EXPECT_DOUBLE_EQ(out, 1.0 / 3.0);
    EXPECT_FALSE(p.parseNormalized("low", out));
    EXPECT_TRUE(std::isnan(out));
    EXPECT_FALSE(p.parseNormalized("Lo", out));
    EXPECT_FALSE(p.parseNormalized("", out));
    const char longer[] = {'H', 'i', 'g', 'h', 'e', 'r'};
    // Only the four characters in the view are compared, so "High" matches index 2 and gives 2/3
    // even though more characters follow in memory.
    ASSERT_TRUE(p.parseNormalized(std::string_view(longer, 4), out));
    EXPECT_DOUBLE_EQ(out, 2.0 / 3.0);
}

TEST_F(EnumParameterTest, TextsOfEntriesCutToTheBuffer) {
    char text[8];
    p.valueText(text, sizeof text);
    EXPECT_STREQ(text, "Low");
    // A normalized 0.7 selects index 2, "High"; with a buffer of 3 it is cut to "Hi".
    p.textForNormalized(0.7, text, sizeof text);
    EXPECT_STREQ(text, "High");
    p.textForNormalized(0.7, text, 3);
    EXPECT_STREQ(text, "Hi");
    std::memset(text, '#', sizeof text);
    // A buffer of 1 gets only the terminator, and the byte after it stays untouched.
    p.valueText(text, 1);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[1], '#');
    std::memset(text, '#', sizeof text);
    p.valueText(text, 0);
    EXPECT_EQ(text[0], '#');
}

TEST(EnumParameterEmpty, ParseFailsWithoutEntriesAndAnEmptyEntryMatchesAnEmptyText) {
    // With no entries, even an empty text fails; in {"A", ""} the empty text matches index 1,
    // which maps to 1 / (2 - 1) = 1.0.
    client::EnumParameter none(0, "None", "", {}, 0);
    double out = 0;
    EXPECT_FALSE(none.parseNormalized("", out));
    client::EnumParameter withEmpty(0, "E", "", {"A", ""}, 0);
    ASSERT_TRUE(withEmpty.parseNormalized("", out));
    EXPECT_EQ(out, 1.0);
}

}  // namespace
