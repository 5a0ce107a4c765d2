// The debug console: rows of watched parameters, the collapse square and its click rule.

#include <string>

#include "brdgui/debugwindow.h"
#include "client/float_parameter.h"
#include "framework/ui/fill.h"
#include "widget_fixture.h"

namespace brdgui_test {
namespace {

using brdgui::DebugWindow;
using framework::MouseButton;

// Panel and text colours, and a background colour. Painting over the background shows which pixels
// the console leaves untouched.
constexpr RGBA kPanel{0, 0, 0, 130};
constexpr RGBA kGrey{200, 200, 200, 130};
constexpr RGBA kBelow{40, 60, 80, 255};

class DebugConsole : public testing::Test {
protected:
    framework::UIContext context;
    client::LinearFloatParameter gain{0, "Gain", "dB", -24.0, 24.0, -6.0};
    client::LinearFloatParameter mix{1, "Mix", "", 0.0, 1.0, 0.5};

    // Fills the image with kBelow before drawing, so unpainted pixels stay recognisable.
    static framework::OwnedImage paint(DebugWindow& console, int32_t w, int32_t h) {
        framework::OwnedImage raw = filledImage(w, h, kBelow);
        const IntRect dirty[] = {{0, 0, 1, 1}};  // not consulted
        console.drawRaw(raw.view(), dirty);
        return raw;
    }
};

// dx is measured from the view's right edge at x = 300. The collapse square covers x 285 to 300
// and y 0 to 15.
struct ClickCase {
    const char* name;
    int32_t dx;  // x = width - dx
    int32_t y;
    bool toggles;
};

class DebugConsoleClick : public DebugConsole, public testing::WithParamInterface<ClickCase> {};

TEST_P(DebugConsoleClick, OnlyClicksStrictlyInsideTheSquareToggle) {
    const ClickCase& c = GetParam();
    DebugWindow console(context, editorFont(), 1.0f);
    console.position = {10, 10, 310, 110};
    takeRedraws(context);
    // Click coordinates are relative to the view, so the {10, 10} offset does not move the square.
    // onClick reports the click handled even outside the square. Only x 286 to 299 and y 1 to 14
    // toggle.
    EXPECT_TRUE(console.onClick(300 - c.dx, c.y, MouseButton::Left, false, {}));
    EXPECT_EQ(console.collapsed(), c.toggles);
    EXPECT_EQ(takeRedraws(context), 1) << "every click queues a redraw";
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, DebugConsoleClick,
    testing::Values(ClickCase{"InsideCorner", 1, 1, true}, ClickCase{"InsideFar", 14, 14, true},
                    ClickCase{"LeftEdgeColumn", 15, 1, false}, ClickCase{"TopRow", 1, 0, false},
                    ClickCase{"BottomEdgeRow", 1, 15, false}, ClickCase{"Elsewhere", 150, 50, false}),
    CaseName());

// Neither the right button nor the modifier flag stops a toggle. A second click in the square
// restores the expanded state.
TEST_F(DebugConsole, ASecondClickInTheSquareExpandsAgain) {
    DebugWindow console(context, editorFont(), 1.0f);
    console.position = {0, 0, 300, 100};
    console.onClick(299, 1, MouseButton::Right, false, {});
    console.onClick(299, 1, MouseButton::Left, true, {});
    EXPECT_FALSE(console.collapsed());
}

// The value is printed with two decimals, then a blank, then the unit.
TEST_F(DebugConsole, ParameterTextIsValueBlankAndUnit) {
    DebugWindow console(context, editorFont(), 1.0f);
    EXPECT_EQ(console.parameterText(gain), "-6.00 dB");
    EXPECT_EQ(console.parameterText(mix), "0.50 ") << "an empty unit leaves one trailing blank";
}

// The opacity of 0.8 is passed on as the alpha factor of the panel and square fills. The title
// sits at y 15 and rows start at 45.
TEST_F(DebugConsole, RowsSitTenPixelsApartBelowTheTitle) {
    DebugWindow console(context, editorFont(), 0.8f);
    console.position = {0, 0, 300, 100};
    console.watchParameter(gain, "Gain");
    console.watchParameter(mix, "Mix");
    const framework::OwnedImage raw = paint(console, 300, 100);

    // The same picture built from the worked positions: title on (150, 15), rows on y = 45
    // and 55, labels centred on x = 75 and values on x = 225.
    framework::OwnedImage expected = filledImage(300, 100, kBelow);
    framework::Font& font = editorFont();
    framework::fillRectAntialiased(expected.view(), 0, 0, 300, 100, kPanel, 0.8f);
    // The collapse square is 15 pixels wide in the top right corner.
    framework::fillRectAntialiased(expected.view(), 285, 0, 300, 15, kGrey, 0.8f);
    framework::drawCentredText(expected.view(), font, "~DEBUG CONSOLE V1.0~", 20, 0.5f, kGrey, 150, 15);
    framework::drawCentredText(expected.view(), font, "Gain", 10, 0.5f, kGrey, 75, 45);
    framework::drawCentredText(expected.view(), font, "-6.00 dB", 10, 0.5f, kGrey, 225, 45);
    framework::drawCentredText(expected.view(), font, "Mix", 10, 0.5f, kGrey, 75, 55);
    framework::drawCentredText(expected.view(), font, "0.50 ", 10, 0.5f, kGrey, 225, 55);
    EXPECT_EQ(differingPixels(raw.view(), expected.view()), 0);
}

TEST_F(DebugConsole, WithoutRowsDrawsPanelSquareAndTitleOnly) {
    DebugWindow console(context, editorFont(), 1.0f);
    // An odd width of 201 puts the square at x 186 and the title centre at 100.
    console.position = {0, 0, 201, 60};
    const framework::OwnedImage raw = paint(console, 201, 60);
    framework::OwnedImage expected = filledImage(201, 60, kBelow);
    framework::fillRectAntialiased(expected.view(), 0, 0, 201, 60, kPanel, 1.0f);
    framework::fillRectAntialiased(expected.view(), 186, 0, 201, 15, kGrey, 1.0f);
    // W / 2 rounds toward zero: the title is centred on x = 100.
    framework::drawCentredText(expected.view(), editorFont(), "~DEBUG CONSOLE V1.0~", 20, 0.5f, kGrey, 100,
                               15);
    EXPECT_EQ(differingPixels(raw.view(), expected.view()), 0);
}

// Collapsing hides the panel, the title and the rows.
TEST_F(DebugConsole, CollapsedDrawsOnlyTheSquare) {
    DebugWindow console(context, editorFont(), 1.0f);
    console.position = {0, 0, 120, 80};
    console.watchParameter(gain, "Gain");
    console.onClick(119, 1, MouseButton::Left, false, {});
    ASSERT_TRUE(console.collapsed());
    const framework::OwnedImage raw = paint(console, 120, 80);
    // Grey (200, 200, 200, 130) over kBelow at weight 255: the colour itself.
    EXPECT_EQ(pixelsNotEqual(raw.view(), {105, 0, 120, 15}, kGrey), 0);
    EXPECT_EQ(pixelsNotEqual(raw.view(), {0, 15, 120, 80}, kBelow), 0);
    EXPECT_EQ(pixelsNotEqual(raw.view(), {0, 0, 105, 15}, kBelow), 0);
}

// Opacity 0 drops the panel and the square, but text is drawn regardless. More than 50 changed
// pixels in the top 40 rows show the title.
TEST_F(DebugConsole, ZeroOpacityStillDrawsTheTexts) {
    DebugWindow console(context, editorFont(), 0.0f);
    console.position = {0, 0, 300, 100};
    const framework::OwnedImage raw = paint(console, 300, 100);
    EXPECT_EQ(raw.at(299, 0), kBelow) << "no square";
    EXPECT_EQ(raw.at(0, 99), kBelow) << "no panel";
    EXPECT_GT(pixelsNotEqual(raw.view(), {0, 0, 300, 40}, kBelow), 50) << "the title";
}

// Watching one parameter twice gives two rows and two listeners. Value changes redraw, while
// beginEdit and endEdit do not. Destruction removes every listener the console added.
TEST_F(DebugConsole, FollowsWatchedParametersAndLeavesThemOnDestruction) {
    {
        DebugWindow console(context, editorFont(), 1.0f);
        console.position = {0, 0, 300, 100};
        console.watchParameter(gain, "Gain");
        console.watchParameter(mix, "Mix");
        console.watchParameter(gain, "Gain again");
        EXPECT_EQ(console.rowCount(), 3);
        EXPECT_EQ(gain.listenerCount(), 2);
        EXPECT_EQ(mix.listenerCount(), 1);
        takeRedraws(context);
        mix.applyFromHost(0.25);
        EXPECT_GE(takeRedraws(context), 1);
        mix.beginEdit();
        mix.endEdit();
        EXPECT_EQ(takeRedraws(context), 0);
    }
    EXPECT_EQ(gain.listenerCount(), 0);
    EXPECT_EQ(mix.listenerCount(), 0);
}

}  // namespace
}  // namespace brdgui_test
