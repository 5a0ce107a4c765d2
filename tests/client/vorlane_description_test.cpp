/*
 * Pins the plug-in's published description against fixed tables: each parameter's name, unit,
 * mapping type, range, default and default text, plus the identity, the channel layouts, the
 * default preset and three factory presets. kTable is indexed by parameter index. kFactoryPlain
 * gives the factory presets as plain values. The tests convert these to the floats each preset
 * must store, then check that switching to a preset yields the same plain values back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support.h"

namespace {

using namespace testing_support;

enum class Type { Linear, Log, Bool };

// normalizedDefault and defaultText are what the parameter must report at its default: the first
// within 5e-7, the second as exact text.
struct ParamRow {
    const char* name;
    Type type;
    double min, max, def;
    const char* unit;
    double normalizedDefault;
    const char* defaultText;
};

// For a linear range the normalised default is (def - min) / (max - min). Here that is (-3 + 36) /
// 36 = 0.916667.
const ParamRow kThr{"", Type::Linear, -36, 0, -3, "dB", 0.916667, "-3.00"};
// The log rows fit log(def / min) / log(max / min). For 20 ms in 1 to 2000 that is 1.30103 /
// 3.30103 = 0.394128.
const ParamRow kAtt{"", Type::Log, 1, 2000, 20, "ms", 0.394128, "20.00"};
const ParamRow kRel{"", Type::Log, 1, 2000, 40, "ms", 0.485321, "40.00"};
const ParamRow kRat{"", Type::Log, 1, 100, 4, "", 0.301030, "4.00"};
const ParamRow kGai{"", Type::Linear, 0, 12, 0, "dB", 0.0, "0.00"};
const ParamRow kSolo{"", Type::Bool, 0, 1, 0, "", 0.0, "no"};

// The row is taken by value, so each use gets its own copy and the shared rows keep their empty
// names.
ParamRow named(ParamRow row, const char* name) {
    row.name = name;
    return row;
}

// Four bands of threshold, attack, release, ratio and gain come first, then four solo switches, F1
// to F3, Auto Gain and Output Gain. F1 fits the log mapping too: log(190 / 40) / log(20000 / 40) =
// 0.250723.
const ParamRow kTable[29] = {
    named(kThr, "Threshold L"),
    named(kAtt, "Attack L"),
    named(kRel, "Release L"),
    named(kRat, "Ratio L"),
    named(kGai, "Gain L"),
    named(kThr, "Threshold LM"),
    named(kAtt, "Attack LM"),
    named(kRel, "Release LM"),
    named(kRat, "Ratio LM"),
    named(kGai, "Gain LM"),
    named(kThr, "Threshold HM"),
    named(kAtt, "Attack HM"),
    named(kRel, "Release HM"),
    named(kRat, "Ratio HM"),
    named(kGai, "Gain HM"),
    named(kThr, "Threshold H"),
    named(kAtt, "Attack H"),
    named(kRel, "Release H"),
    named(kRat, "Ratio H"),
    named(kGai, "Gain H"),
    named(kSolo, "Solo Low"),
    named(kSolo, "Solo Low-mid"),
    named(kSolo, "Solo High-mid"),
    named(kSolo, "Solo High"),
    {"F1", Type::Log, 40, 20000, 190, "Hz", 0.250723, "190.00"},
    {"F2", Type::Log, 40, 20000, 901, "Hz", 0.501178, "901.00"},
    {"F3", Type::Log, 40, 20000, 4260, "Hz", 0.751157, "4260.00"},
    named(kSolo, "Auto Gain"),
    {"Output Gain", Type::Linear, -12, 12, 0, "dB", 0.5, "0.00"},
};

TEST(VorlaneParameters, EveryEntryAsTabled) {
    DescribedClient client;
    ASSERT_EQ(client.parameterCount(), 29);
    for (int32_t i = 0; i < 29; ++i) {
        const ParamRow& row = kTable[i];
        client::Parameter& p = *client.parameterAt(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(p.paramIndex(), i);
        EXPECT_EQ(p.paramName(), row.name);
        EXPECT_EQ(p.unitText(), row.unit);
        EXPECT_TRUE(p.automationAllowed());
        EXPECT_NEAR(p.normalizedDefault(), row.normalizedDefault, 5e-7);
        char text[16];
        // The default's text must fit a 16-byte buffer and match the table exactly: two decimals
        // for the float rows, "no" for an off switch.
        p.displayText(text, sizeof text);
        EXPECT_STREQ(text, row.defaultText);
        switch (row.type) {
            case Type::Bool:
                EXPECT_NE(dynamic_cast<client::BoolParameter*>(&p), nullptr);
                break;
            case Type::Linear:
            case Type::Log: {
                // Casts to the exact subclass the row names, so a linear row whose parameter maps
                // logarithmically, or the reverse, gives null. The ASSERT then ends the whole
                // test, not only this row.
                auto* f =
                    row.type == Type::Linear
                        ? static_cast<client::FloatParameter*>(
                              dynamic_cast<client::LinearFloatParameter*>(&p))
                        : static_cast<client::FloatParameter*>(dynamic_cast<client::LogFloatParameter*>(&p));
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->minValue(), row.min);
                EXPECT_EQ(f->maxValue(), row.max);
                EXPECT_EQ(f->defaultValue(), row.def);
                EXPECT_EQ(f->value(), row.def);
                break;
            }
        }
    }
}

TEST(VorlaneIdentity, IdentityAndLayouts) {
    DescribedClient client;
    const framework::PluginIdentity& id = client.identity();
    EXPECT_EQ(id.vendorName, "BRD");
    EXPECT_EQ(id.pluginName, "Vantor Multiband Compressor");
    // Four characters packed with the first one in the lowest byte.
    EXPECT_EQ(id.vendorId, 'B' | 'R' << 8 | 'D' << 16 | 'K' << 24);
    EXPECT_EQ(id.pluginId, 'b' | 'r' << 8 | 'd' << 16 | 'v' << 24);
    // Only the weighted sum of the three version parts is checked, not each part on its own.
    EXPECT_EQ(id.versionMajor * 1000 + id.versionMinor * 100 + id.versionPatch * 10, 2070);
    EXPECT_TRUE(id.hasEditor);
    EXPECT_FALSE(id.isSynth);
    EXPECT_FALSE(id.receivesMidi);
    EXPECT_EQ(id.category, framework::PluginCategory::Dynamics);
    EXPECT_EQ(static_cast<int32_t>(id.category), 3);
    for (std::string_view text :
         {id.supportEmail, id.homepage, id.vst2BundleId, id.auBundleId, id.aaxBundleId})
        EXPECT_FALSE(text.empty());

    const auto& layouts = client.channelLayouts();
    ASSERT_EQ(layouts.size(), 4u);
    // Layouts are compared by position, so their order is part of the description.
    const int32_t expected[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layouts[i].numInputs, expected[i][0]);
        EXPECT_EQ(layouts[i].numOutputs, expected[i][1]);
    }
    EXPECT_EQ(client.largestInputCount(), 2);
    EXPECT_EQ(client.largestOutputCount(), 2);
    EXPECT_EQ(client.cachedMaxFramesPerCall(), 256);
}

// Preset 0 must hold each parameter's normalised default cast to float, compared exactly, so any
// other rounding fails.
TEST(VorlanePresets, DefaultHoldsEveryNormalizedDefaultAsFloat) {
    DescribedClient client;
    const client::Preset& preset = client.presetBank().presetAt(0);
    ASSERT_EQ(preset.values.size(), 29u);
    for (int32_t i = 0; i < 29; ++i)
        EXPECT_EQ(preset.values[static_cast<size_t>(i)],
                  static_cast<float>(client.parameterAt(i)->normalizedDefault()))
            << kTable[i].name;
}

// Plain values of the factory presets, in index order.
const double kFactoryPlain[3][29] = {
    {-12, 20, 300, 4, 0.6, -8, 1, 200, 4, 0,   -13, 2,    300, 4, 0,
     -22, 1,  500, 4, 1.5, 0,  0, 0,   0, 190, 901, 4260, 0,   0},
    {-16, 1, 2000, 100, 5,   -16.5, 1, 2000, 100, 5,   -17, 1,    2000, 100, 3,
     -21, 1, 2000, 100, 2.5, 0,     0, 0,    0,   190, 901, 4260, 0,    0},
    {-16, 11, 150, 4, 1, -11.5, 11, 510, 4, 0.5, -15.5, 4,   100, 4, 0.5,
     0,   20, 40,  4, 0, 0,     0,  0,   0, 80,  250,   610, 0,   0},
};

// Presets 1 to 3 are the factory ones and match rows 0 to 2 of kFactoryPlain. A float parameter
// expects the float of valueToNormalized(plain); a switch expects 1 for any non-zero plain value
// and 0 otherwise.
TEST(VorlanePresets, FactoryTablesAreTheFloatOfEachPlainValuesMapping) {
    DescribedClient client;
    for (int32_t preset = 1; preset <= 3; ++preset) {
        const client::Preset& p = client.presetBank().presetAt(preset);
        ASSERT_EQ(p.values.size(), 29u);
        for (int32_t i = 0; i < 29; ++i) {
            const double plain = kFactoryPlain[preset - 1][i];
            float expected;
            if (auto* f = dynamic_cast<client::FloatParameter*>(client.parameterAt(i)))
                expected = static_cast<float>(f->valueToNormalized(plain));
            else
                expected = plain != 0 ? 1.0f : 0.0f;
            EXPECT_EQ(p.values[static_cast<size_t>(i)], expected) << p.name << " " << kTable[i].name;
        }
    }
}

TEST(VorlanePresets, ApplyingAFactoryPresetGivesItsPlainValues) {
    DescribedClient client;
    for (int32_t preset = 1; preset <= 3; ++preset) {
        client.presetBank().switchToPreset(preset);
        for (int32_t i = 0; i < 29; ++i) {
            const double plain = kFactoryPlain[preset - 1][i];
            if (auto* f = dynamic_cast<client::FloatParameter*>(client.parameterAt(i)))
                EXPECT_NEAR(f->value(), plain, std::abs(plain) * 1e-6 + 1e-6)
                    << preset << " " << kTable[i].name;
            else
                EXPECT_FALSE(client.boolParam(i).value()) << "no factory preset switches anything on";
        }
    }
}

}  // namespace
