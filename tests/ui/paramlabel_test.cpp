// The parameter value label: its text table, digit counting, listener behaviour and drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "brdgui/paramlabel.h"
#include "framework/ui/window_backend.h"
#include "ui_test_support.h"

using brdgui::UIParamLabel;
using framework::IntRect;
using framework::RGBA;

namespace {
// Text colour. kBox is the editor's fill, so any pixel differing from it is ink.
constexpr RGBA kBlack = RGBA::fromU32(0xff000000u);
constexpr RGBA kBox{230, 230, 220, 255};

// suffix goes between the number and the unit. maxDigits and decimals cap what is printed, as the
// LabelText table shows: with kind A, -3 keeps 2 decimals, -12.5 keeps 1 and 2000 keeps none.
struct LabelKind {
    std::string_view suffix;
    int32_t maxDigits, decimals;
};
constexpr LabelKind kKindA{"", 4, 2};
constexpr LabelKind kKindB{" ", 3, 2};

struct LabelEditor {
    uitest::FlatEditor gui{120, 60, kBox};
    framework::HeadlessWindow window{gui};
    UIParamLabel* add(client::FloatParameter& p, LabelKind kind, IntRect r) {
        auto* label = gui.addChild(std::make_unique<UIParamLabel>(
            gui.uiContext(), p, uitest::boldFont(), kBlack, 10, kind.decimals, kind.maxDigits, kind.suffix));
        label->position = r;
        return label;
    }
};

// copyText writes into a buffer of kTextBufferSize and returns the length, so the string is built
// from exactly n characters without relying on a terminator.
std::string textOf(const UIParamLabel& label) {
    char buffer[UIParamLabel::kTextBufferSize];
    const int32_t n = label.copyText(buffer);
    return {buffer, size_t(n)};
}
}  // namespace

struct TextRow {
    char kind;
    const char* unit;
    double value;
    const char* text;
};

class LabelText : public testing::TestWithParam<TextRow> {};

TEST_P(LabelText, ComposesNumberSuffixAndUnit) {
    const TextRow& row = GetParam();
    // The range is wide, so every table value, up to 5e9 in size, is applied without clamping.
    client::LinearFloatParameter p{0, "P", row.unit, -1e10, 1e10, 0.0};
    p.applyFromEditor(row.value);
    LabelEditor ed;
    UIParamLabel* label = ed.add(p, row.kind == 'A' ? kKindA : kKindB, {0, 0, 50, 15});
    EXPECT_EQ(textOf(*label), row.text);
    // The composed text must agree with the copied text.
    EXPECT_EQ(std::string(label->composeText()), row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LabelText,
    testing::Values(TextRow{'A', "dB", -3, "-3.00dB"}, TextRow{'A', "dB", -12.5, "-12.5dB"},
                    TextRow{'A', "dB", -36, "-36.0dB"}, TextRow{'A', "dB", 0, "0.00dB"},
                    TextRow{'A', "ms", 1, "1.00ms"}, TextRow{'A', "ms", 20, "20.00ms"},
                    TextRow{'A', "ms", 150, "150.0ms"}, TextRow{'A', "ms", 2000, "2000ms"},
                    TextRow{'B', "", 4, "4.00 "}, TextRow{'B', "", 10, "10.0 "},
                    TextRow{'B', "", 100, "100 "}, TextRow{'B', "dB", 0, "0.00 dB"},
                    TextRow{'B', "dB", 5.5, "5.50 dB"}, TextRow{'B', "dB", 12, "12.0 dB"},
                    TextRow{'B', "dB", -12, "-12 dB"}, TextRow{'B', "dB", -0.5, "-0.50 dB"},
                    // The integer part is counted before rounding.
                    TextRow{'A', "ms", 9.996, "10.00ms"},
                    // A small negative value that prints as zero keeps its sign.
                    TextRow{'A', "dB", -0.001, "-0.00dB"},
                    // Beyond 32 bits: counted as 11 digits, so no decimals (the value is a float).
                    TextRow{'B', "dB", 3e9, "3000000000 dB"}, TextRow{'A', "", -5e9, "-5000000000"}));

struct DigitRow {
    int32_t n, digits;
};

class DigitCount : public testing::TestWithParam<DigitRow> {};

TEST_P(DigitCount, CountsDigitsAndTheMinusSign) {
    client::LinearFloatParameter p{0, "P", "", 0, 1, 0};
    LabelEditor ed;
    // digitCount does not depend on the label's rectangle, so an empty one is enough.
    EXPECT_EQ(ed.add(p, kKindA, {})->digitCount(GetParam().n), GetParam().digits);
}

// The smallest int is written as -2147483647 - 1 because 2147483648 does not fit in int. Its 10
// digits plus the sign give 11.
INSTANTIATE_TEST_SUITE_P(Table, DigitCount,
                         testing::Values(DigitRow{0, 0}, DigitRow{7, 1}, DigitRow{-7, 2}, DigitRow{10, 2},
                                         DigitRow{-100, 4}, DigitRow{2147483647, 10},
                                         DigitRow{-2147483647 - 1, 11}));

TEST(LabelFollowsItsParameter, RegistersRecomposesOnChangeAndLeavesOnDestruction) {
    client::LinearFloatParameter p{3, "Attack", "ms", 1, 2000, 20};
    {
        LabelEditor ed;
        UIParamLabel* label = ed.add(p, kKindA, {10, 10, 58, 130});
        // Constructing the label registers it as the parameter's only listener.
        EXPECT_EQ(p.listenerCount(), 1);
        EXPECT_EQ(textOf(*label), "20.00ms");
        // This first render consumes the initial full repaint, so the next tick shows only what
        // the value change queued.
        ed.window.render();
        p.applyFromEditor(150);  // from the editor side or the host alike
        EXPECT_EQ(textOf(*label), "150.0ms");
        EXPECT_EQ(ed.gui.tick(0.0), (IntRect{10, 10, 58, 60}));  // its rectangle, clipped to the window
        // An edit gesture without a value change leaves the text and the screen alone.
        p.beginEdit();
        p.endEdit();
        EXPECT_EQ(textOf(*label), "150.0ms");
        EXPECT_EQ(ed.gui.tick(0.0), IntRect{});
    }
    // The label unregistered when ed was destroyed at the end of the block.
    EXPECT_EQ(p.listenerCount(), 0);
}

TEST(LabelDrawing, TextIsCentredInTheRectangleWithNoBackground) {
    client::LinearFloatParameter p{0, "Threshold", "dB", -36, 0, -3};
    LabelEditor ed;
    ed.add(p, kKindA, {20, 5, 70, 20});
    const auto image = ed.window.render();
    // changedBox gives the box of the pixels that differ from kBox.
    const IntRect ink = uitest::changedBox(image, kBox);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE((IntRect{20, 5, 70, 20}).contains(ink));
    // The rectangle's centre is (20+70)/2 = 45 and (5+20)/2 = 12.5, and the ink's box must lie
    // within 1.5 pixels of it.
    EXPECT_NEAR((ink.left + ink.right) * 0.5, 45.0, 1.5);
    EXPECT_NEAR((ink.top + ink.bottom) * 0.5, 12.5, 1.5);
}

TEST(LabelDrawing, PartialRedrawsEqualTheFullRedrawPixelForPixel) {
    client::LinearFloatParameter p{0, "Gain", "dB", -12, 12, -0.5};
    LabelEditor ed;
    UIParamLabel* label = ed.add(p, kKindB, {30, 10, 80, 35});
    const framework::OwnedImage full = uitest::copyOf(ed.window.render());
    // The rectangles are in label-local coordinates on its 50 x 25 area: two halves, a small
    // patch, and one-pixel rows and columns that cut through glyphs.
    const IntRect parts[] = {
        {0, 0, 25, 25}, {25, 0, 50, 25}, {10, 10, 13, 14}, {0, 12, 50, 13}, {21, 0, 22, 25}};
    for (const IntRect& r : parts) {
        label->markRectDirty(r);
        ed.window.render();
        // Each partial repaint must leave the window identical to the full render.
        ASSERT_TRUE(uitest::sameView(ed.gui.image(), full.view())) << r.left << "," << r.top;
    }
    // A repaint of the whole window from a clean raw layer agrees as well.
    LabelEditor fresh;
    fresh.add(p, kKindB, {30, 10, 80, 35});
    EXPECT_TRUE(uitest::sameView(fresh.window.render(), full.view()));
}
