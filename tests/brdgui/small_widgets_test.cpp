// ParamLinker, FloatLabel, DisplayPanel and UIBox.

#include <cmath>
#include <limits>
#include <string>

#include "brdgui/box.h"
#include "brdgui/displaypanel.h"
#include "brdgui/floatlabel.h"
#include "brdgui/paramlinker.h"
#include "widget_fixture.h"

namespace brdgui_test {
namespace {

using brdgui::DisplayPanel;
using brdgui::FloatLabel;
using brdgui::ParamLinker;
using brdgui::UIBox;
using framework::MouseButton;

// ---- ParamLinker ---------------------------------------------------------------------------

struct LinkerClick {
    // The coordinates, the button and the double-click flag are passed straight to onClick.
    const char* name;
    int32_t x, y;
    MouseButton button;
    bool doubleClick;
};

class ParamLinkerClick : public testing::TestWithParam<LinkerClick> {};

// The linker starts unlinked; each click returns true, flips the state and queues one redraw,
// whatever the position, the button or the double-click flag.
TEST_P(ParamLinkerClick, EveryClickTogglesQueuesARedrawAndIsHandled) {
    const LinkerClick& c = GetParam();
    framework::UIContext context;
    framework::OwnedImage image = filledImage(10, 10, {1, 2, 3, 255});
    ParamLinker linker(context, image);
    linker.position = {5, 5, 15, 15};
    ASSERT_FALSE(linker.linked());

    EXPECT_TRUE(linker.onClick(c.x, c.y, c.button, c.doubleClick, {}));
    EXPECT_TRUE(linker.linked());
    EXPECT_EQ(takeRedraws(context), 1);

    // The same click a second time flips the state back, so clicks toggle rather than set.
    EXPECT_TRUE(linker.onClick(c.x, c.y, c.button, c.doubleClick, {}));
    EXPECT_FALSE(linker.linked());
    EXPECT_EQ(takeRedraws(context), 1);
}

// Between them the cases cover all three buttons, both corners of the 10 by 10 image, an inner
// point and a double click.
INSTANTIATE_TEST_SUITE_P(Clicks, ParamLinkerClick,
                         testing::Values(LinkerClick{"LeftTopLeft", 0, 0, MouseButton::Left, false},
                                         LinkerClick{"RightCorner", 9, 9, MouseButton::Right, false},
                                         LinkerClick{"MiddleDouble", 4, 6, MouseButton::Middle, true}),
                         CaseName());

// The image is blended over what is already in raw, and only inside the dirty rectangles.
TEST(ParamLinker, BlendsItsImageIntoTheDirtyRectanglesOnly) {
    framework::UIContext context;
    // Left column opaque, middle half transparent, right column fully transparent.
    framework::OwnedImage image(3, 2);
    for (int32_t y = 0; y < 2; ++y) {
        image.at(0, y) = {255, 0, 0, 255};
        image.at(1, y) = {200, 200, 200, 128};
        image.at(2, y) = {9, 9, 9, 0};
    }
    ParamLinker linker(context, image);
    linker.position = {0, 0, 3, 2};

    const RGBA below{100, 100, 100, 100};
    framework::OwnedImage raw = filledImage(3, 2, below);
    // Only the top row is dirty, so the bottom row must keep the starting colour.
    const IntRect dirty[] = {{0, 0, 3, 1}};
    linker.drawRaw(raw.view(), dirty);

    EXPECT_EQ(raw.at(0, 0), (RGBA{255, 0, 0, 255}));
    // floor((200 x 128 + 100 x 127) / 255) = 150; alpha floor((128 x 128 + 100 x 127) / 255) = 114.
    EXPECT_EQ(raw.at(1, 0), (RGBA{150, 150, 150, 114}));
    // A fully transparent image pixel leaves the colour beneath unchanged, alpha included.
    EXPECT_EQ(raw.at(2, 0), below);
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(raw.at(x, 1), below) << "outside the dirty rectangle";
}

// ---- FloatLabel ----------------------------------------------------------------------------

struct LabelCase {
    const char* name;
    float value;
    const char* unit;
    const char* text;
};

class FloatLabelText : public testing::TestWithParam<LabelCase> {};

// The value is printed with two decimals, then a space and the unit, and the whole text is cut to
// nine characters; one showValue call queues one redraw.
TEST_P(FloatLabelText, FormatsTwoDecimalsAndTheUnitCutToNineCharacters) {
    const LabelCase& c = GetParam();
    framework::UIContext context;
    FloatLabel label(context, editorFont(), 12.0f, {255, 255, 255, 255}, c.unit);
    label.position = {0, 0, 60, 16};
    label.showValue(c.value);
    EXPECT_EQ(label.text(), c.text);
    EXPECT_EQ(takeRedraws(context), 1);
}

// Values down to -96 print as numbers, and anything lower, minus infinity included, prints " inf"
// with a leading space; "1234.50 dB" has ten characters, so it loses its last one.
INSTANTIATE_TEST_SUITE_P(Values, FloatLabelText,
                         testing::Values(LabelCase{"Five", 5.0f, "dB", "5.00 dB"},
                                         LabelCase{"JustAboveFloor", -95.99f, "dB", "-95.99 dB"},
                                         LabelCase{"FloorPrintsANumber", -96.0f, "dB", "-96.00 dB"},
                                         LabelCase{"BelowFloorIsInfinity", -120.0f, "dB", " inf dB"},
                                         LabelCase{"MinusInfinityIsPlusInfinity",
                                                   -std::numeric_limits<float>::infinity(), "dB", " inf dB"},
                                         LabelCase{"CutToNine", 1234.5f, "dB", "1234.50 d"},
                                         LabelCase{"EmptyUnit", 0.5f, "", "0.50 "},
                                         LabelCase{"LongUnitCut", 1.0f, "seconds", "1.00 seco"}),
                         CaseName());

// Until showValue is called there is no text, so drawRaw leaves every pixel black.
TEST(FloatLabel, DrawsNothingBeforeTheFirstValue) {
    framework::UIContext context;
    FloatLabel label(context, editorFont(), 12.0f, {255, 255, 255, 255}, "dB");
    label.position = {0, 0, 60, 16};
    framework::OwnedImage raw = filledImage(60, 16, kOpaqueBlack);
    const IntRect all[] = {{0, 0, 60, 16}};
    label.drawRaw(raw.view(), all);
    EXPECT_EQ(pixelsNotEqual(raw.view(), {0, 0, 60, 16}, kOpaqueBlack), 0);
}

TEST(FloatLabel, APartialRedrawPaintsTheTextWhereAFullRedrawDoes) {
    framework::UIContext context;
    FloatLabel label(context, editorFont(), 14.0f, {250, 240, 230, 255}, "dB");
    label.position = {30, 20, 100, 40};
    label.showValue(-12.25f);

    framework::OwnedImage full = filledImage(70, 20, kOpaqueBlack);
    const IntRect all[] = {{0, 0, 70, 20}};
    label.drawRaw(full.view(), all);
    // At least 21 pixels must change, so the partial comparison below cannot pass just because
    // nothing is drawn.
    ASSERT_GT(pixelsNotEqual(full.view(), {0, 0, 70, 20}, kOpaqueBlack), 20) << "text drawn";

    // Two rectangles that split the text; pixels outside them stay untouched.
    framework::OwnedImage partial = filledImage(70, 20, kOpaqueBlack);
    // The rectangles are given in raw's own coordinates; raw has the label's 70 by 20 size even
    // though the label is placed at 30, 20.
    const IntRect parts[] = {{0, 0, 33, 20}, {40, 5, 70, 14}};
    label.drawRaw(partial.view(), parts);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 70; ++x) {
            const bool inside = parts[0].contains(x, y) || parts[1].contains(x, y);
            // Inside the rectangles, a partial redraw must give the same pixels as the full one,
            // and outside them the black stays.
            EXPECT_EQ(partial.at(x, y), inside ? full.at(x, y) : kOpaqueBlack) << x << ", " << y;
        }
}

// ---- DisplayPanel --------------------------------------------------------------------------

TEST(DisplayPanel, WritesItsColourAlphaIncludedIntoTheDirtyRectanglesWithoutBlending) {
    framework::UIContext context;
    // Alpha 40 is stored as it is, rather than used to blend over the grey.
    const RGBA colour{10, 20, 30, 40};
    DisplayPanel panel(context, colour);
    panel.position = {0, 0, 6, 4};
    framework::OwnedImage raw = filledImage(6, 4, {200, 200, 200, 255});
    const IntRect dirty[] = {{1, 1, 3, 3}, {4, 0, 6, 1}};
    panel.drawRaw(raw.view(), dirty);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const bool inside = dirty[0].contains(x, y) || dirty[1].contains(x, y);
            EXPECT_EQ(raw.at(x, y), inside ? colour : (RGBA{200, 200, 200, 255})) << x << ", " << y;
        }
}

// ---- UIBox ---------------------------------------------------------------------------------

struct BoxCase {
    const char* name;
    RGBA box;
    RGBA shown;  // what the editor shows over (100, 100, 100, 255)
};

class UIBoxShows : public testing::TestWithParam<BoxCase> {};

TEST_P(UIBoxShows, ItsColourAtTheColoursOwnAlpha) {
    const BoxCase& c = GetParam();
    framework::UIContext context;
    // The box's colour buffer keeps the colour exactly, alpha included; only what lands in raw is
    // blended over the grey.
    UIBox box(context, c.box);
    box.position = {0, 0, 4, 3};
    // The box is marked dirty before drawRaw, which then fills its buffers.
    box.markDirty(0);
    framework::OwnedImage raw = filledImage(4, 3, {100, 100, 100, 255});
    const IntRect all[] = {{0, 0, 4, 3}};
    box.drawRaw(raw.view(), all);

    EXPECT_EQ(pixelsNotEqual(box.colourBuffer(), {0, 0, 4, 3}, c.box), 0);
    EXPECT_EQ(pixelsNotEqual(raw.view(), {0, 0, 4, 3}, c.shown), 0) << raw.at(0, 0);
}

// An opaque box replaces the grey and a transparent one leaves it; the translucent alpha follows
// the same rounded formula: floor((51 x 51 + 255 x 204 + 127) / 255) = 214.
INSTANTIATE_TEST_SUITE_P(Colours, UIBoxShows,
                         testing::Values(BoxCase{"Opaque", {10, 20, 30, 255}, {10, 20, 30, 255}},
                                         BoxCase{"Transparent", {10, 20, 30, 0}, {100, 100, 100, 255}},
                                         // floor((10 x 51 + 100 x 204 + 127) / 255) = 82, and so on.
                                         BoxCase{"Translucent", {10, 20, 250, 51}, {82, 84, 130, 214}}),
                         CaseName());

}  // namespace
}  // namespace brdgui_test
