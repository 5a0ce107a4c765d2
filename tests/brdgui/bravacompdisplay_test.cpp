// The compressor-curve display on a 101 x 101 view (black background).

#include <cmath>
#include <string>
#include <vector>

#include "brdgui/bravacompdisplay.h"
#include "client/float_parameter.h"
#include "widget_fixture.h"

namespace brdgui_test {
namespace {

using brdgui::BravaCompDisplay;

constexpr int32_t kSize = 101;
constexpr RGBA kWhite{255, 255, 255, 255};

// What one column of the drawing holds.
struct Column {
    std::vector<int32_t> lineRows;  // rows of curve pixels (white or knee colour, maybe tinted)
    int32_t shadedFrom = -1;        // first row of the tinted run that reaches the bottom
    bool knee = false;              // a curve pixel in the knee colour
    bool pureWhite = false;         // every curve pixel is untinted white
};

// Curve pixels are bright in green (white 255, knee 255, tinted ones 175 and more); shading
// alone never lifts green above 134.
bool isCurvePixel(RGBA p) { return p.g >= 150; }

// Scans the column top to bottom and keeps every bright-green pixel as curve. A red value below
// 128 marks the knee colour. pureWhite starts true and stays true for a column with no curve
// pixels.
Column column(const framework::OwnedImage& raw, int32_t x) {
    Column c;
    c.pureWhite = true;
    for (int32_t y = 0; y < raw.height(); ++y) {
        const RGBA p = raw.at(x, y);
        if (!isCurvePixel(p)) continue;
        c.lineRows.push_back(y);
        c.knee = c.knee || p.r < 128;
        c.pureWhite = c.pureWhite && p == kWhite;
    }
    // Walks up from the bottom row while the pixel is neither opaque black, white, nor red 50.
    // shadedFrom ends at the top of the run that touches the bottom, or stays -1 when the bottom
    // pixel is black.
    for (int32_t y = raw.height() - 1;
         y >= 0 && !(raw.at(x, y) == kOpaqueBlack) && !(raw.at(x, y) == kWhite) && raw.at(x, y).r != 50; --y)
        c.shadedFrom = y;
    return c;
}

// The display fills the whole 101 x 101 view. Its parameters are threshold -60 to 12 dB, knee 0 to
// 1 and ratio 1 to 20.
class CurveDisplay : public testing::Test {
protected:
    framework::UIContext context;
    client::LinearFloatParameter threshold{0, "Threshold", "dB", -60.0, 12.0, -20.0};
    client::LinearFloatParameter knee{1, "Knee", "", 0.0, 1.0, 0.0};
    client::LinearFloatParameter ratio{2, "Ratio", "", 1.0, 20.0, 4.0};
    BravaCompDisplay display{context, threshold, knee, ratio};

    CurveDisplay() { display.position = {0, 0, kSize, kSize}; }

    // Sets plain values through the editor path, then draws onto a fresh opaque black image. The
    // knee's range is 0 to 1, so its normalised value is also its plain value.
    framework::OwnedImage draw(double thresholdDb, double ratioValue, double kneeNormalized) {
        threshold.applyFromEditor(thresholdDb);
        ratio.applyFromEditor(ratioValue);
        knee.applyFromEditor(kneeNormalized);
        framework::OwnedImage raw = filledImage(kSize, kSize, kOpaqueBlack);
        const IntRect dirty[] = {{0, 0, 1, 1}};  // does not limit the drawing
        display.drawRaw(raw.view(), dirty);
        return raw;
    }
};

TEST_F(CurveDisplay, HardKneeAtMinus6WithRatio2AndMarkThreeQuarters) {
    display.setLevelMark(0.75f);
    const framework::OwnedImage raw = draw(-6.0, 2.0, 0.0);
    // Lower segment: the diagonal from (0, 100) to (49, 51), shaded from the curve down.
    for (int32_t x = 0; x <= 49; ++x) {
        const Column c = column(raw, x);
        ASSERT_EQ(c.lineRows, std::vector<int32_t>{100 - x}) << "column " << x;
        EXPECT_EQ(c.shadedFrom, 100 - x) << "column " << x;
    }
    // Upper segment from (50, 49) to (99, 24), never rising backwards.
    EXPECT_EQ(column(raw, 50).lineRows, std::vector<int32_t>{49});
    EXPECT_EQ(column(raw, 99).lineRows, std::vector<int32_t>{24});
    for (int32_t x = 50; x <= 99; ++x) {
        const Column c = column(raw, x);
        ASSERT_EQ(c.lineRows.size(), 1u) << "column " << x;
        EXPECT_LE(c.lineRows[0], column(raw, x - 1).lineRows[0]) << "column " << x;
        // A hard knee draws no pixel in the knee colour.
        EXPECT_FALSE(c.knee);
        if (x <= 74) {
            EXPECT_EQ(c.shadedFrom, c.lineRows[0]) << "shaded column " << x;
        } else {
            EXPECT_EQ(c.shadedFrom, -1) << "unshaded column " << x;
            EXPECT_TRUE(c.pureWhite) << "column " << x;
        }
    }
    // Column 100 is never drawn, so the curve spans columns 0 to 99.
    EXPECT_EQ(pixelsNotEqual(raw.view(), {100, 0, 101, 101}, kOpaqueBlack), 0)
        << "the right-most column stays untouched";
}

// A knee of 0.2 spans 20 of the 100 drawn columns, columns 0 to 19. A mark of 0.5 shades columns 0
// to 49.
TEST_F(CurveDisplay, SoftKneeAtMinus20WithRatio4AndMarkOneHalf) {
    display.setLevelMark(0.5f);
    const framework::OwnedImage raw = draw(-20.0, 4.0, 0.2);
    // The knee from (0, 100) towards (20, 86), one point per column step.
    for (int32_t x = 0; x < 20; ++x) {
        const Column c = column(raw, x);
        // The knee is plotted one point per column step and may leave a column empty, so only
        // non-empty columns are checked.
        if (!c.lineRows.empty()) {
            EXPECT_TRUE(c.knee) << "column " << x;
        }
    }
    EXPECT_EQ(column(raw, 0).lineRows, std::vector<int32_t>{100});
    EXPECT_EQ(column(raw, 19).lineRows, std::vector<int32_t>{86});
    EXPECT_EQ(column(raw, 0).shadedFrom, 100);
    // The upper segment from (20, 86) to (99, 66), shaded up to column 49.
    EXPECT_EQ(column(raw, 20).lineRows, std::vector<int32_t>{86});
    EXPECT_EQ(column(raw, 99).lineRows, std::vector<int32_t>{66});
    for (int32_t x = 20; x <= 99; ++x) {
        const Column c = column(raw, x);
        ASSERT_EQ(c.lineRows.size(), 1u) << "column " << x;
        EXPECT_FALSE(c.knee) << "column " << x;
        EXPECT_EQ(c.shadedFrom, x <= 49 ? c.lineRows[0] : -1) << "column " << x;
    }
    // A column shaded once holds exactly the tint of black below the curve.
    EXPECT_EQ(raw.at(30, 100), (RGBA{27, 55, 100, 211}));
    EXPECT_EQ(pixelsNotEqual(raw.view(), {100, 0, 101, 101}, kOpaqueBlack), 0);
}

// At 0 dB the threshold sits at the top right, so only the diagonal shows. With no mark set, the
// mark stays NaN and nothing is shaded.
TEST_F(CurveDisplay, ZeroDecibelThresholdDrawsOnlyTheLowerSegmentAndUnsetMarkShadesNothing) {
    const framework::OwnedImage raw = draw(0.0, 3.0, 0.0);
    for (int32_t x = 0; x <= 99; ++x) {
        const Column c = column(raw, x);
        EXPECT_EQ(c.lineRows, std::vector<int32_t>{100 - x}) << "column " << x;
        EXPECT_TRUE(c.pureWhite) << "column " << x;
        EXPECT_EQ(c.shadedFrom, -1) << "column " << x;
    }
    EXPECT_EQ(pixelsNotEqual(raw.view(), {100, 0, 101, 101}, kOpaqueBlack), 0);
}

TEST_F(CurveDisplay, AKneeNarrowerThanTwoPixelsDrawsNoCurve) {
    display.setLevelMark(0.75f);
    // 1.5 / 101 of the 101-pixel width is 1.5 pixels, which gives a knee width of 1. Below two
    // pixels the knee is skipped and the segments meet as with a hard knee.
    const framework::OwnedImage raw = draw(-6.0, 2.0, 1.5 / kSize);  // knee width 1
    for (int32_t x = 0; x < kSize; ++x) EXPECT_FALSE(column(raw, x).knee) << "column " << x;
    EXPECT_EQ(column(raw, 49).lineRows, std::vector<int32_t>{51}) << "lower segment ends before kx";
    EXPECT_EQ(column(raw, 50).lineRows, std::vector<int32_t>{49}) << "upper starts at hmax - kx - 1";
}

// A mark of 5 shades exactly as 1 does: columns up to 99, topped by the curve at row 24. Column
// 100 stays black either way.
TEST_F(CurveDisplay, AFullLevelMarkShadesUpToTheSecondLastColumn) {
    for (float mark : {1.0f, 5.0f}) {
        display.setLevelMark(mark);
        const framework::OwnedImage raw = draw(-6.0, 2.0, 0.0);
        EXPECT_EQ(column(raw, 99).shadedFrom, 24) << "mark " << mark;
        EXPECT_EQ(pixelsNotEqual(raw.view(), {100, 0, 101, 101}, kOpaqueBlack), 0) << "mark " << mark;
    }
}

// At ratio 1 the upper segment keeps the lower slope and reaches row 0 at column 99.
TEST_F(CurveDisplay, RatioOneRunsTheUpperSegmentTowardsTheTopEdge) {
    const framework::OwnedImage raw = draw(-6.0, 1.0, 0.0);
    EXPECT_EQ(column(raw, 50).lineRows, std::vector<int32_t>{49});
    EXPECT_EQ(column(raw, 99).lineRows, std::vector<int32_t>{0});
}

// With the threshold above the view, every column, including column 100, holds the diagonal at row
// 100 - x. A mark of 0.3 shades columns 0 to 29.
TEST_F(CurveDisplay, AThresholdAbove0dBDrawsOnlyThePartInsideTheView) {
    display.setLevelMark(0.3f);
    const framework::OwnedImage raw = draw(6.0, 2.0, 0.0);
    for (int32_t x = 0; x < kSize; ++x) {
        const Column c = column(raw, x);
        EXPECT_EQ(c.lineRows, std::vector<int32_t>{100 - x}) << "column " << x;
        EXPECT_EQ(c.shadedFrom, x < 30 ? 100 - x : -1) << "column " << x;
    }
}

// The first call drains redraws queued by setup. Each parameter change or mark then queues exactly
// one.
TEST_F(CurveDisplay, ParameterChangesAndLevelMarksQueueRedraws) {
    takeRedraws(context);
    threshold.applyFromHost(0.5);
    EXPECT_EQ(takeRedraws(context), 1);
    knee.applyFromHost(0.5);
    EXPECT_EQ(takeRedraws(context), 1);
    ratio.applyFromHost(0.5);
    EXPECT_EQ(takeRedraws(context), 1);
    display.setLevelMark(0.2f);
    EXPECT_EQ(takeRedraws(context), 1);
    EXPECT_EQ(display.levelMark(), 0.2f);
}

// The display adds itself once as a listener to each parameter and removes itself on destruction.
// Its mark starts unset, as NaN.
TEST(BravaCompDisplay, RegistersWithAllThreeParametersAndLeavesOnDestruction) {
    framework::UIContext context;
    client::LinearFloatParameter threshold{0, "Threshold", "dB", -60.0, 0.0, -20.0};
    client::LinearFloatParameter knee{1, "Knee", "", 0.0, 1.0, 0.0};
    client::LinearFloatParameter ratio{2, "Ratio", "", 1.0, 20.0, 4.0};
    {
        BravaCompDisplay display(context, threshold, knee, ratio);
        EXPECT_TRUE(std::isnan(display.levelMark()));
        for (client::Parameter* p : {&threshold, &knee, &ratio}) {
            ASSERT_EQ(p->listenerCount(), 1);
            EXPECT_EQ(p->listenerAt(0), static_cast<client::IParameterListener*>(&display));
        }
    }
    for (client::Parameter* p : {&threshold, &knee, &ratio}) EXPECT_EQ(p->listenerCount(), 0);
}

}  // namespace
}  // namespace brdgui_test
