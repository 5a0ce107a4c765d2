// The eight-bar display and the single level bar.

#include <algorithm>
#include <string>
#include <vector>

#include "brdgui/fftdisplay.h"
#include "client/float_parameter.h"
#include "widget_fixture.h"

namespace brdgui_test {
namespace {

using brdgui::FFTDisplay;
using brdgui::SingleDisplay;

// Pixels are compared exactly against kBar, so barHeight counts a row as lit only when all four
// channels match this colour.
constexpr RGBA kBar{40, 224, 59, 255};
// The image starts in this colour, which no test asks the display to draw, so any pixel still
// holding it after paint() was left alone by the display.
constexpr RGBA kUnpainted{7, 7, 7, 7};

// ---- FFTDisplay ----------------------------------------------------------------------------

class FFTDisplayTest : public testing::Test {
protected:
    // The context and the parameter are declared before the display because members are built in
    // declaration order and the display's constructor takes both; the parameter's current value
    // starts at 0.25 on its 0 to 1 range.
    framework::UIContext context;
    client::LinearFloatParameter parameter{0, "Level", "", 0.0, 1.0, 0.25};
    FFTDisplay display{context, parameter};

    // The position is larger than any size the tests pass to setSizeAndColor, so the spare columns
    // 20 to 23 and rows 100 to 109 show whether drawing stays inside that size.
    FFTDisplayTest() { display.position = {0, 0, 24, 110}; }

    // Paints into a 24 x 110 raw image cleared to a colour the display never uses.
    framework::OwnedImage paint() {
        framework::OwnedImage raw = filledImage(24, 110, kUnpainted);
        const IntRect dirty[] = {{0, 0, 1, 1}};  // the whole area is painted regardless
        display.drawRaw(raw.view(), dirty);
        return raw;
    }
    // Bar-coloured rows of column x, counted from the bottom row of a drawHeight area.
    static int32_t barHeight(const framework::OwnedImage& raw, int32_t x, int32_t drawHeight) {
        // The first pass counts lit rows anywhere in the column, and the second checks that they
        // are exactly the bottom h rows; for example, rows 90 to 99 lit on 100 rows gives 10.
        int32_t h = 0;
        for (int32_t y = 0; y < drawHeight; ++y) h += raw.at(x, y) == kBar ? 1 : 0;
        // The lit rows must be the bottom ones.
        for (int32_t y = drawHeight - h; y < drawHeight; ++y)
            if (!(raw.at(x, y) == kBar)) return -1;
        // A gap or a lit pixel higher up makes the function return -1, which matches no expected
        // height, so the check fails.
        return h;
    }
};

TEST_F(FFTDisplayTest, DefaultBarsOnTwentyByHundred) {
    // No bar values are set, so the display paints its default bars on 20 columns by 100 rows.
    display.setSizeAndColor(20, 100, kBar);
    const framework::OwnedImage raw = paint();
    // Widths 3, 2, 3, 2, ... and the default heights.
    const int32_t firstColumn[] = {0, 3, 5, 8, 10, 13, 15, 18, 20};
    // On 100 rows each height is the bar's level times 100, so the defaults read as 0.1, 0.3, 0.4,
    // 0.2, 0.5, 0.9, 0.8 and 1.0.
    const int32_t heights[] = {10, 30, 40, 20, 50, 90, 80, 100};
    for (int32_t b = 0; b < 8; ++b)
        for (int32_t x = firstColumn[b]; x < firstColumn[b + 1]; ++x)
            EXPECT_EQ(barHeight(raw, x, 100), heights[b]) << "bar " << b << ", column " << x;
    // Above each bar the transparent background, stored as it is; outside the area nothing.
    EXPECT_EQ(raw.at(0, 0), (RGBA{0, 0, 0, 0}));
    // Columns 20 to 23 lie outside the 20-column draw size and must keep the cleared colour.
    EXPECT_EQ(pixelsNotEqual(raw.view(), {20, 0, 24, 110}, kUnpainted), 0);
    EXPECT_EQ(pixelsNotEqual(raw.view(), {0, 100, 24, 110}, kUnpainted), 0);
}

// With four columns and eight bars, each column shows one bar and bars 1, 3, 5 and 7 get no
// column.
TEST_F(FFTDisplayTest, ANarrowAreaShowsEveryOtherBar) {
    const float bars[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    display.setBars(bars);
    display.setSizeAndColor(4, 100, kBar);
    const framework::OwnedImage raw = paint();
    const int32_t heights[] = {10, 30, 50, 70};  // bars 0, 2, 4 and 6
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(barHeight(raw, x, 100), heights[x]) << x;
}

// One case holds a level handed to setBar and the row count expected on a 100-row area; CaseName
// uses name as the case's name.
struct BarValue {
    const char* name;
    float value;
    int32_t height;
};

class FFTDisplayBarValue : public FFTDisplayTest, public testing::WithParamInterface<BarValue> {};

TEST_P(FFTDisplayBarValue, FillsFromTheBottom) {
    // Sixteen columns over eight bars give each bar two columns, so bar 3 covers columns 6 and 7,
    // the two checked below.
    display.setSizeAndColor(16, 100, kBar);
    display.setBar(3, GetParam().value);
    const framework::OwnedImage raw = paint();
    EXPECT_EQ(barHeight(raw, 6, 100), GetParam().height);
    EXPECT_EQ(barHeight(raw, 7, 100), GetParam().height);
}

// Levels above 1 fill all 100 rows and levels below 0 light none; 0.37 lights 37 rows.
INSTANTIATE_TEST_SUITE_P(Values, FFTDisplayBarValue,
                         testing::Values(BarValue{"Full", 1.0f, 100}, BarValue{"Over", 1.7f, 100},
                                         BarValue{"Zero", 0.0f, 0}, BarValue{"Negative", -0.4f, 0},
                                         BarValue{"Part", 0.37f, 37}),
                         CaseName());

TEST_F(FFTDisplayTest, BarZeroFollowsTheParameterOnlyWhenAskedAtEveryPaint) {
    display.setSizeAndColor(8, 100, kBar);
    display.setBar(0, 0.6f);
    // While not following, the value set for bar 0 is drawn as is: 0.6 on 100 rows gives 60.
    EXPECT_EQ(barHeight(paint(), 0, 100), 60) << "not following: the set value stays";

    display.setFollowParameter(true);
    // The queue is drained here, so the count read after pullParameter covers only that call.
    takeRedraws(context);
    display.pullParameter();
    EXPECT_EQ(takeRedraws(context), 0) << "pulling the parameter queues no redraw";
    display.setBar(0, 0.6f);
    // While following, the value set for bar 0 is replaced at paint time by the parameter's value
    // 0.25, giving 25 rows.
    EXPECT_EQ(barHeight(paint(), 0, 100), 25) << "following: replaced by the value 0.25";
    parameter.applyFromEditor(0.75);
    // The editor change to 0.75 shows at the next paint, with no further pullParameter call.
    EXPECT_EQ(barHeight(paint(), 0, 100), 75);
}

TEST_F(FFTDisplayTest, SettersAndParameterChangesQueueRedraws) {
    // The queue is drained first so that each following count covers only the call just before it.
    takeRedraws(context);
    display.setSizeAndColor(8, 8, kBar);
    EXPECT_EQ(takeRedraws(context), 1);
    display.setBar(1, 0.5f);
    EXPECT_EQ(takeRedraws(context), 1);
    const float bars[8] = {};
    display.setBars(bars);
    EXPECT_EQ(takeRedraws(context), 1);
    // A value change from the host queues one redraw, because the display listens to its
    // parameter.
    parameter.applyFromHost(0.5);
    EXPECT_EQ(takeRedraws(context), 1);
    parameter.beginEdit();
    parameter.endEdit();
    EXPECT_EQ(takeRedraws(context), 0) << "edit gestures change nothing";
}

// Construction adds the display as the parameter's one listener, and leaving the scope removes it,
// so the count drops back to 0.
TEST(FFTDisplay, RegistersWithItsParameterAndLeavesOnDestruction) {
    framework::UIContext context;
    client::LinearFloatParameter parameter{0, "Level", "", 0.0, 1.0, 0.5};
    {
        FFTDisplay display(context, parameter);
        ASSERT_EQ(parameter.listenerCount(), 1);
        EXPECT_EQ(parameter.listenerAt(0), static_cast<client::IParameterListener*>(&display));
    }
    EXPECT_EQ(parameter.listenerCount(), 0);
}

// ---- SingleDisplay -------------------------------------------------------------------------

// A reading that maps to a level just above 0.6 (about -40 dB): on 100 rows the lit part
// starts at row 40.
constexpr float kReadingForRow40 = 0.0101f;

class SingleDisplayTest : public testing::Test {
protected:
    // Members are declared in this order because the display's constructor takes the context, the
    // parameter and the overlay; the overlay starts as a 9 by 100 image of transparent black.
    framework::UIContext context;
    client::LinearFloatParameter parameter{0, "Mark", "", 0.0, 1.0, 0.0};
    framework::OwnedImage overlay = filledImage(9, 100, {0, 0, 0, 0});
    SingleDisplay display{context, parameter, overlay};

    // Position and draw size are both 9 by 100, the bar is kBar, and each test then sets the
    // marker and the reading.
    SingleDisplayTest() {
        display.position = {0, 0, 9, 100};
        display.setSizeAndColor(9, 100, kBar);
    }
    // Runs the framework's repaint of the buffers through a redraw of the whole element.
    framework::ConstImageView paint() {
        // The raw target is cleared to opaque black, but the checks read the display's own colour
        // buffer, which drawRaw repaints.
        framework::OwnedImage raw = filledImage(9, 100, kOpaqueBlack);
        const IntRect all[] = {{0, 0, 9, 100}};
        display.drawRaw(raw.view(), all);
        return display.colourBuffer();
    }
};

TEST_F(SingleDisplayTest, BevelAndShadedPartOfTheLitBar) {
    // A value of 0 puts the marker line at row 100, outside the area, so its only marked pixels
    // are the ticks on row 99 in columns 0 and 8.
    parameter.applyFromHost(0.0);  // marker at row 100: only ticks on row 99
    display.setReading(kReadingForRow40, 0.5f);
    const framework::ConstImageView c = paint();
    // In the bevel, the centre column 4 has the full colour and each step away loses 1 in every
    // colour channel, so columns 0 and 8 are 4 lower.
    const RGBA barRow[] = {{36, 220, 55, 255}, {37, 221, 56, 255}, {38, 222, 57, 255},
                           {39, 223, 58, 255}, {40, 224, 59, 255}, {39, 223, 58, 255},
                           {38, 222, 57, 255}, {37, 221, 56, 255}, {36, 220, 55, 255}};
    // The shaded rows use the shade colour, which is kBar minus 100 per channel clamped at 0,
    // giving (0, 124, 0); it carries the same bevel.
    const RGBA shadeRow[] = {{0, 120, 0, 255}, {0, 121, 0, 255}, {0, 122, 0, 255},
                             {0, 123, 0, 255}, {0, 124, 0, 255}, {0, 123, 0, 255},
                             {0, 122, 0, 255}, {0, 121, 0, 255}, {0, 120, 0, 255}};
    for (int32_t x = 0; x < 9; ++x) {
        EXPECT_EQ(c.at(x, 39), (RGBA{0, 0, 0, 0})) << "above the bar, column " << x;
        EXPECT_EQ(c.at(x, 40), shadeRow[x]) << "first shaded row, column " << x;
        EXPECT_EQ(c.at(x, 59), shadeRow[x]) << "last shaded row, column " << x;
        EXPECT_EQ(c.at(x, 60), barRow[x]) << "first bar row, column " << x;
        EXPECT_EQ(c.at(x, 98), barRow[x]) << "bottom, column " << x;
    }
}

TEST_F(SingleDisplayTest, NoShadeAmountMeansNoShadedPart) {
    parameter.applyFromHost(0.0);
    // With a shade amount of 0, the first lit row at row 40 already has the plain bar colour.
    display.setReading(kReadingForRow40, 0.0f);
    const framework::ConstImageView c = paint();
    EXPECT_EQ(c.at(4, 39), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(c.at(4, 40), kBar);
}

TEST_F(SingleDisplayTest, TheLowestReadingLightsNothing) {
    parameter.applyFromHost(0.5);
    display.setReading(0.0f, 0.5f);
    const framework::ConstImageView c = paint();
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            // A value of 0.5 puts the full marker line on row 50, with ticks in the edge columns
            // only on rows 49 and 51.
            const bool marker = y == 50 || ((y == 49 || y == 51) && (x == 0 || x == 8));
            const RGBA expected = marker ? RGBA{0, 255, 242, 255} : RGBA{0, 0, 0, 0};
            EXPECT_EQ(c.at(x, y), expected) << x << ", " << y;
        }
}

struct MarkerCase {
    const char* name;
    double normalized;
    int32_t lineRow;                // -1: no full line inside the area
    std::vector<int32_t> tickRows;  // rows where only the first and last column are marked
};

class SingleDisplayMarker : public SingleDisplayTest, public testing::WithParamInterface<MarkerCase> {};

TEST_P(SingleDisplayMarker, LineAcrossTheWidthWithTicksAtBothEnds) {
    // A reading of 0 lights no bar, so the only pixels in the marker colour are the line and its
    // ticks.
    const MarkerCase& m = GetParam();
    parameter.applyFromHost(m.normalized);
    display.setReading(0.0f, 0.0f);
    const framework::ConstImageView c = paint();
    constexpr RGBA kMark{0, 255, 242, 255};
    for (int32_t y = 0; y < 100; ++y) {
        const bool tick = std::find(m.tickRows.begin(), m.tickRows.end(), y) != m.tickRows.end();
        for (int32_t x = 0; x < 9; ++x) {
            const bool marked = y == m.lineRow || (tick && (x == 0 || x == 8));
            EXPECT_EQ(c.at(x, y) == kMark, marked) << x << ", " << y;
        }
    }
}

// The line sits at row (1 - value) x 100: 1.0 gives row 0 with a tick only below it on row 1, and
// 0.0 gives row 100, which is outside the area, so only the tick on row 99 is left.
INSTANTIATE_TEST_SUITE_P(Values, SingleDisplayMarker,
                         testing::Values(MarkerCase{"Top", 1.0, 0, {1}},
                                         MarkerCase{"Middle", 0.5, 50, {49, 51}},
                                         MarkerCase{"Bottom", 0.0, -1, {99}}),
                         CaseName());

TEST_F(SingleDisplayTest, TheOverlayLiesOverBarAndMarker) {
    // The overlay is edited after the display was built and still shows in the paint, so the
    // display reads the overlay when it paints.
    overlay.at(4, 80) = {250, 0, 0, 255};  // opaque: shown unchanged
    overlay.at(4, 81) = {250, 0, 0, 0};    // transparent: the bar shows
    overlay.at(4, 82) = {200, 200, 200, 128};
    overlay.at(0, 50) = {10, 20, 30, 255};  // over a marker tick
    parameter.applyFromHost(0.5);
    // A reading of 1.0 gives level 1, so the bar fills every row under the overlay pixels.
    display.setReading(1.0f, 0.0f);
    const framework::ConstImageView c = paint();
    EXPECT_EQ(c.at(4, 80), (RGBA{250, 0, 0, 255}));
    EXPECT_EQ(c.at(4, 81), kBar);
    // floor((200 x 128 + bar x 127) / 255): 120, 211, 129; alpha floor((128 x 128 + 255 x 127) / 255).
    EXPECT_EQ(c.at(4, 82), (RGBA{120, 211, 129, 191}));
    // An opaque overlay pixel also covers a marker tick.
    EXPECT_EQ(c.at(0, 50), (RGBA{10, 20, 30, 255}));
}

TEST_F(SingleDisplayTest, OpacityFollowsThePaintedAlphaSoTheBarShows) {
    parameter.applyFromHost(0.0);
    display.setReading(kReadingForRow40, 0.0f);
    // The editor behind the display is opaque grey; the display's output replaces it only where
    // its opacity buffer is non-zero.
    framework::OwnedImage raw = filledImage(9, 100, {90, 90, 90, 255});
    const IntRect all[] = {{0, 0, 9, 100}};
    display.drawRaw(raw.view(), all);
    // Row 39 is above the bar, so opacity 0 there lets the grey through, while the lit row 40 is
    // fully opaque.
    EXPECT_EQ(display.opacityBuffer().at(4, 39), 0);
    EXPECT_EQ(display.opacityBuffer().at(4, 40), 255);
    EXPECT_EQ(raw.at(4, 39), (RGBA{90, 90, 90, 255})) << "above the bar the editor shows";
    EXPECT_EQ(raw.at(4, 40), kBar);
}

struct ShadeColourCase {
    const char* name;
    RGBA bar;
    RGBA shade;
};

class SingleDisplayShadeColour : public SingleDisplayTest,
                                 public testing::WithParamInterface<ShadeColourCase> {};

// Each colour channel loses 100 and stops at 0, and alpha is kept: (40, 224, 59) becomes (0, 124,
// 0), and (150, 100, 255, 77) becomes (50, 0, 155, 77).
TEST_P(SingleDisplayShadeColour, IsTheBarColourDarkenedBy100) {
    display.setSizeAndColor(9, 100, GetParam().bar);
    EXPECT_EQ(display.shadeColor(), GetParam().shade);
}

INSTANTIATE_TEST_SUITE_P(Colours, SingleDisplayShadeColour,
                         testing::Values(ShadeColourCase{"Green", {40, 224, 59, 255}, {0, 124, 0, 255}},
                                         ShadeColourCase{
                                             "KeepsAlpha", {150, 100, 255, 77}, {50, 0, 155, 77}}),
                         CaseName());

// Before the first setSizeAndColor, the shade colour reads (196, 0, 0, 255); an empty overlay is
// enough to construct the display.
TEST(SingleDisplay, ShadeColourStartsRedUntilSizeAndColourAreSet) {
    framework::UIContext context;
    client::LinearFloatParameter parameter{0, "Mark", "", 0.0, 1.0, 0.0};
    framework::OwnedImage overlay;
    SingleDisplay display(context, parameter, overlay);
    EXPECT_EQ(display.shadeColor(), (RGBA{196, 0, 0, 255}));
}

TEST_F(SingleDisplayTest, ReadingsMapThroughTheSharedLogarithmicScale) {
    framework::OwnedImage otherOverlay;
    SingleDisplay other(context, parameter, otherOverlay);
    // Every call returns the same object, so both displays map readings through one scale.
    EXPECT_EQ(&SingleDisplay::sharedScale(), &SingleDisplay::sharedScale());
    display.setReading(1.0f, 0.0f);
    EXPECT_EQ(display.level(), 1.0f);
    display.setReading(2.0f, 0.0f);
    EXPECT_EQ(display.level(), 1.0f) << "clamped to the range first";
    display.setReading(0.1f, 0.0f);
    // Each factor of ten in the reading lowers the level by 0.2: 1.0 maps to 1.0, 0.1 to 0.8, and
    // 0.001 on the second display to 0.4.
    EXPECT_NEAR(display.level(), 0.8f, 1e-5f);
    other.setReading(0.001f, 0.0f);
    EXPECT_NEAR(other.level(), 0.4f, 1e-5f);
}

TEST_F(SingleDisplayTest, SettersQueueRedrawsAndLevelTextIsFixed) {
    takeRedraws(context);
    display.setReading(0.5f, 0.25f);
    EXPECT_EQ(takeRedraws(context), 1);
    display.setSizeAndColor(9, 100, kBar);
    EXPECT_EQ(takeRedraws(context), 1);
    // The level text is the same for every reading and shade amount.
    EXPECT_EQ(display.levelText(), "test");
    display.setReading(0.5f, 0.0f);
    EXPECT_EQ(display.levelText(), "test");
}

}  // namespace
}  // namespace brdgui_test
