// The band display: level smoothing and bars, the redraw's pixels, the readout texts, the
// handles, and the crossover drag with its edit gesture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/ui/font.h"
#include "framework/ui/image.h"
#include "gui/assets.h"
#include "gui/vantor_display.h"
#include "gui_fixture.h"

namespace {

using framework::IntRect;
using framework::OwnedImage;
using framework::RGBA;
using guitest::HostEvent;

constexpr int32_t W = 770;
constexpr int32_t H = 175;
constexpr int32_t kCentre = 87;
constexpr RGBA kBlack{0, 0, 0, 255};
constexpr RGBA kCyan{0, 255, 242, 255};
constexpr RGBA kShade{0, 0, 0, 100};

// What a pixel of colour c becomes where the readout strip (the last 20 rows) shades it.
RGBA shadedAt(int32_t row, RGBA c) { return row >= H - 20 ? framework::blendPixel(kShade, c) : c; }

class VantorDisplayTest : public ::testing::Test, protected guitest::ClientWithHost {
protected:
    VantorDisplayTest() { display = makeDisplay(); }

    std::unique_ptr<gui::VantorDisplay> makeDisplay() {
        auto d = std::make_unique<gui::VantorDisplay>(context, floatParam(24), floatParam(25), floatParam(26),
                                                      floatParam(0), floatParam(5), floatParam(10),
                                                      floatParam(15), font);
        d->position = {15, 50, 15 + W, 50 + H};
        return d;
    }

    // Redraws into fresh buffers, cleared as the framework clears them.
    void draw() {
        colour.fill(kBlack);
        std::fill(opacity.begin(), opacity.end(), uint8_t(0));
        display->drawIntoBuffers(colour.view(), opacityView());
    }
    framework::OpacityView opacityView() { return {W, H, W, opacity.data()}; }

    // Enough hand-offs for the 50-value means to equal the levels.
    void feed(float in, float out, int times = gui::VantorDisplay::kAverageWindow) {
        for (int i = 0; i < times; ++i) {
            display->setInputLevels({{in, in, in, in}});
            display->setOutputLevels({{out, out, out, out}});
        }
    }

    RGBA at(int32_t x, int32_t y) const { return colour.at(x, y); }

    // Press (no movement yet), as the framework delivers an accepted press.
    void press() {
        ASSERT_TRUE(display->onClick(0, 0, framework::MouseButton::Left, false, {}));
        display->onDragStart();
    }
    void move(int32_t x, int32_t y, int32_t dx) { display->onDrag(x, y, dx, 0, {}); }

    framework::UIContext context;
    framework::Font font{gui::assets::VeraBd_ttf, gui::assets::VeraBd_ttf_size};
    std::unique_ptr<gui::VantorDisplay> display;
    OwnedImage colour{W, H};
    std::vector<uint8_t> opacity = std::vector<uint8_t>(size_t(W) * H);
};

// ---- Levels -----------------------------------------------------------------------------------

TEST_F(VantorDisplayTest, StartsWithNoBarsAndEveryBandSilent) {
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(display->inputBarHeight(b), 0);
        EXPECT_EQ(display->outputBarHeight(b), 0);
        EXPECT_EQ(display->inputDb(b), -96.0f);
        EXPECT_EQ(display->outputDb(b), -96.0f);
    }
}

struct LevelCase {
    const char* name;
    float level;
    float db;
    int32_t bar;
};

class LevelTest : public VantorDisplayTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelTest, SteadyLevelGivesDbAndBar) {
    const LevelCase& c = GetParam();
    feed(c.level, c.level);
    for (int b = 0; b < 4; ++b) {
        EXPECT_NEAR(display->inputDb(b), c.db, 1e-3f);
        EXPECT_NEAR(display->outputDb(b), c.db, 1e-3f);
        EXPECT_EQ(display->inputBarHeight(b), c.bar);
        EXPECT_EQ(display->outputBarHeight(b), c.bar);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTest,
                         ::testing::Values(LevelCase{"full_scale", 1.0f, 0.0f, H},
                                           LevelCase{"minus_36dB", 0.015848932f, -36.0f, 0},
                                           LevelCase{"limited_low", 1e-05f, -100.0f, -311},
                                           LevelCase{"silence", 0.0f, -100.0f, -311},
                                           LevelCase{"limited_high", 2.0f, 6.0032f, 204},
                                           LevelCase{"not_a_number", std::numeric_limits<float>::quiet_NaN(),
                                                     -100.0f, -311}),
                         guitest::CaseName());

TEST_F(VantorDisplayTest, LevelsAreTheMeanOfTheLast50HandOffs) {
    // One hand-off of 1.0 after nothing: the mean is 1/50, the rest counting as 0.
    display->setInputLevels({{1.0f, 0.5f, 0.0f, 0.0f}});
    EXPECT_NEAR(display->inputDb(0), 20.0f * std::log10(1.0f / 50), 1e-4f);
    EXPECT_NEAR(display->inputDb(1), 20.0f * std::log10(0.5f / 50), 1e-4f);
    EXPECT_FLOAT_EQ(display->inputDb(2), -100.0f);
    // The output side is separate.
    EXPECT_EQ(display->outputDb(1), gui::VantorDisplay::kSilentDb);

    // 50 further hand-offs of 0.25 push the 1.0 out of the window.
    for (int i = 0; i < 50; ++i) display->setInputLevels({{0.25f, 0.25f, 0.25f, 0.25f}});
    EXPECT_NEAR(display->inputDb(0), 20.0f * std::log10(0.25f), 1e-4f);
}

TEST_F(VantorDisplayTest, HandOffAndThresholdChangesQueueARedrawOfTheWholeDisplay) {
    IntRect queued[framework::UIContext::kQueueCapacity];
    context.takeQueued(queued);

    display->setInputLevels({});
    ASSERT_EQ(context.takeQueued(queued), 1);
    EXPECT_EQ(queued[0], (IntRect{15, 50, 785, 225}));

    floatParam(10).applyFromHost(0.25);  // threshold high-mid
    ASSERT_EQ(context.takeQueued(queued), 1);
    EXPECT_EQ(queued[0], (IntRect{15, 50, 785, 225}));

    floatParam(25).applyFromHost(0.25);  // a crossover: handles, bands and readouts move
    ASSERT_EQ(context.takeQueued(queued), 1);
    EXPECT_EQ(queued[0], (IntRect{15, 50, 785, 225}));

    floatParam(1).applyFromHost(0.25);  // attack low: not shown here
    EXPECT_EQ(context.takeQueued(queued), 0);
}

// ---- Drawing ----------------------------------------------------------------------------------

TEST_F(VantorDisplayTest, RedrawIsOpaqueEverywhere) {
    draw();
    for (uint8_t a : opacity) ASSERT_EQ(a, 255);
}

TEST_F(VantorDisplayTest, FullScaleFillsRowsZeroTo173InBandColoursFadingFromTheMiddle) {
    feed(1.0f, 1.0f);
    draw();
    // Band 2 spans x1 = 192 to x2 - 1 = 384 (exclusive): 192 columns, middle at j = 96.
    const int32_t x0 = 192, mid = 96;
    for (int32_t y : {0, 50, 120, 154}) {
        EXPECT_EQ(at(x0 + mid, y), (RGBA{255, 80, 0, 255})) << y;
        EXPECT_EQ(at(x0 + mid + 30, y), (RGBA{225, 50, 0, 255})) << y;
        EXPECT_EQ(at(x0 + mid - 90, y), (RGBA{165, 0, 0, 255})) << y;
    }
    // Row 173 is the last drawn row; the readout strip shades it, and the undrawn last row.
    EXPECT_EQ(at(x0 + mid - 90, 173), framework::blendPixel(kShade, {165, 0, 0, 255}));
    EXPECT_EQ(at(x0 + mid - 90, 174), framework::blendPixel(kShade, kBlack));
    // Input above output: the part above the output bar is the darker colour.
    feed(1.0f, 0.1f);  // output -20 dB: bar 78, rows 96 and below
    draw();
    EXPECT_EQ(at(x0 + mid, 95), (RGBA{155, 0, 0, 255}));
    EXPECT_EQ(at(x0 + mid - 10, 95), (RGBA{145, 0, 0, 255}));
    EXPECT_EQ(at(x0 + mid, 96), (RGBA{255, 80, 0, 255}));
}

TEST_F(VantorDisplayTest, OutputAboveInputShowsOnlyTheInputHeight) {
    feed(0.1f, 1.0f);  // input bar 78 (rows 96..173), output bar 175
    draw();
    const int32_t x = 192 + 96;
    EXPECT_EQ(at(x, 95), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(at(x, 96), (RGBA{255, 80, 0, 255}));
}

TEST_F(VantorDisplayTest, UnpaintedColumnsAndTheLastRowStayBlack) {
    feed(1.0f, 1.0f);
    draw();
    // Left of each handle (192, 385, 577) and the last column, above the handles' rows and
    // the readout strip.
    for (int32_t x : {191, 384, 576, W - 1})
        for (int32_t y : {0, 30, 140}) EXPECT_EQ(at(x, y), kBlack) << x << "," << y;
    // The last row is not drawn by the columns; the readout strip darkens its alpha only.
    for (int32_t x : {0, 100, 300, 700}) {
        const RGBA p = at(x, H - 1);
        EXPECT_EQ((RGBA{p.r, p.g, p.b, 255}), kBlack) << x;
    }
}

struct ThresholdCase {
    const char* name;
    double db;
    int32_t lineRow;  // -1: the line is on the undrawn last row
    std::vector<int32_t> tickRows;
};

class ThresholdLineTest : public VantorDisplayTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdLineTest, LineAcrossTheSpanWithTicksAtBothEnds) {
    const ThresholdCase& c = GetParam();
    floatParam(5).applyFromHost(floatParam(5).valueToNormalized(c.db));  // low-mid: 192..384
    draw();
    const int32_t first = 192, last = 383;
    if (c.lineRow >= 0) {
        for (int32_t x = first; x <= last; ++x) ASSERT_EQ(at(x, c.lineRow), kCyan) << x;
        if (c.lineRow > 0) {
            EXPECT_NE(at(first + 1, c.lineRow - 1), kCyan);
        }
        EXPECT_NE(at(first + 1, c.lineRow + 1), kCyan);
    }
    for (int32_t row : c.tickRows) {
        EXPECT_EQ(at(first, row), shadedAt(row, kCyan)) << row;
        EXPECT_EQ(at(last, row), shadedAt(row, kCyan)) << row;
        EXPECT_NE(at(first + 1, row), shadedAt(row, kCyan)) << row;
    }
    // Other bands keep their own (default -3 dB, row 14) lines.
    EXPECT_EQ(at(100, 14), kCyan);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, ThresholdLineTest,
                         ::testing::Values(ThresholdCase{"minus_3dB", -3.0, 14, {13, 15}},
                                           ThresholdCase{"zero_dB", 0.0, 0, {1}},
                                           ThresholdCase{"minus_36dB", -36.0, -1, {173}}),
                         guitest::CaseName());

TEST_F(VantorDisplayTest, CrossoverAtTheEndsEmptiesTheOuterColumns) {
    feed(1.0f, 1.0f);
    floatParam(24).applyFromHost(0.0);  // F1 at 40 Hz: x1 = 0
    floatParam(26).applyFromHost(1.0);  // F3 at 20000 Hz: x3 = 769
    draw();
    for (int32_t y : {0, 60, 140}) {
        EXPECT_EQ(at(768, y), kBlack);
        EXPECT_EQ(at(769, y), kBlack);
    }
    // The first band has no column: the second starts at x = 0, 192 columns left of its middle.
    EXPECT_EQ(at(0, 30), (RGBA{63, 0, 0, 255}));
}

TEST_F(VantorDisplayTest, CrossoversOutOfOrderEmptyTheMiddleSpan) {
    feed(1.0f, 1.0f);
    floatParam(24).applyFromHost(floatParam(24).valueToNormalized(2000.0));  // F1 above F2
    draw();
    // Band 2's span (x1, x2 - 1) is empty; band 1 runs from 0 to x1 - 1, over F2's position,
    // and band 3 from x2 (385) on, drawn after it.
    const int32_t x1 = display->handleX(0);
    ASSERT_GT(x1, 385);
    EXPECT_EQ(at(300, 20).r, uint8_t(255 - std::abs(300 - (x1 - 1) / 2)));
    EXPECT_EQ(at(450, 20).r, uint8_t(255 - std::abs(450 - 385 - (576 - 385) / 2)));
}

TEST_F(VantorDisplayTest, PositionsOfTheDefaultCrossovers) {
    EXPECT_EQ(display->paramToX(floatParam(24)), 192);
    EXPECT_EQ(display->paramToX(floatParam(25)), 385);
    EXPECT_EQ(display->paramToX(floatParam(26)), 577);
    EXPECT_EQ(display->normalizedToX(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(display->normalizedToX(-0.5f), 0);
    EXPECT_EQ(display->normalizedToX(1.5f), W - 1);
    draw();
    EXPECT_EQ(display->handleX(0), 192);
    EXPECT_EQ(display->handleX(1), 385);
    EXPECT_EQ(display->handleX(2), 577);
}

// The handle picture blended over a black buffer at x, clipped as the display clips it.
OwnedImage expectedHandle(int32_t x) {
    const auto png =
        framework::decodeImageRgba(gui::assets::crossover_handle_png, gui::assets::crossover_handle_png_size);
    OwnedImage img(W, H);
    img.fill(kBlack);
    for (int32_t y = kCentre - 11; y < kCentre + 11; ++y)
        for (int32_t X = std::max(0, x - 11); X < std::min(x + 11, W - 1); ++X)
            img.at(X, y) = framework::blendPixel(png.at(X - (x - 11), y - (kCentre - 11)), img.at(X, y));
    return img;
}

TEST_F(VantorDisplayTest, HandleIsClippedAtBothEdgesAndNeverCoversTheLastColumn) {
    for (int32_t x : {5, 300, 769}) {
        OwnedImage img(W, H);
        img.fill(kBlack);
        display->drawHandle(img.view(), x, floatParam(24), false);
        const OwnedImage want = expectedHandle(x);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t X = 0; X < W; ++X)
                ASSERT_EQ(img.at(X, y), want.at(X, y)) << "handle at " << x << ": " << X << "," << y;
    }
}

TEST_F(VantorDisplayTest, HandleArtworkIsTransparentAroundTheKnob) {
    const auto png =
        framework::decodeImageRgba(gui::assets::crossover_handle_png, gui::assets::crossover_handle_png_size);
    ASSERT_EQ(png.width(), 22);
    ASSERT_EQ(png.height(), 22);
    for (int32_t i = 0; i < 22; ++i) {
        EXPECT_EQ(png.at(i, 0).a, 0);
        EXPECT_EQ(png.at(i, 21).a, 0);
        EXPECT_EQ(png.at(0, i).a, 0);
        EXPECT_EQ(png.at(21, i).a, 0);
    }
    EXPECT_EQ(png.at(11, 11).a, 255);
}

struct HandleTextCase {
    double hz;
    const char* text;
};

class HandleTextTest : public VantorDisplayTest, public ::testing::WithParamInterface<HandleTextCase> {};

TEST_P(HandleTextTest, ValueWithTwoDecimalsAndATrailingBlank) {
    floatParam(26).applyFromHost(floatParam(26).valueToNormalized(GetParam().hz));
    EXPECT_EQ(display->handleText(floatParam(26)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, HandleTextTest,
                         ::testing::Values(HandleTextCase{190.0, "190.00 "},
                                           HandleTextCase{4260.0, "4260.00 "}, HandleTextCase{40.0, "40.00 "},
                                           HandleTextCase{20000.0, "20000.00 "}));

TEST_F(VantorDisplayTest, HeldHandleWritesItsFrequencyBelowAndRight) {
    draw();
    const OwnedImage idle = [&] {
        OwnedImage copy(W, H);
        framework::copyImage(copy.view(), colour.view(), copy.view().bounds());
        return copy;
    }();
    press();
    move(577, kCentre, 0);  // grabs F3 without moving it
    ASSERT_TRUE(display->handleHeld(2));
    draw();
    // Only the text area around (599, 114) changed.
    int32_t changed = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if (!(colour.at(x, y) == idle.at(x, y))) {
                ++changed;
                EXPECT_NEAR(x, 599, 40);
                EXPECT_NEAR(y, 114, 8);
            }
    EXPECT_GT(changed, 30);
    display->onDragEnd();
}

// The held frequency near either end of the display moves inwards until all of it shows: its
// lit pixels are those of the same text drawn where nothing cuts it.
TEST_F(VantorDisplayTest, HeldTextStaysWholeNearTheEnds) {
    floatParam(26).applyFromHost(1.0);  // "20000.00 ", the longest
    auto litText = [](const OwnedImage& img, IntRect* box) {
        int32_t n = 0;
        for (int32_t y = kCentre + 12; y < H - 20; ++y)  // below the handle, above the readouts
            for (int32_t x = 0; x < img.width(); ++x)
                if (img.at(x, y).r > 100 && img.at(x, y).g > 100) {
                    ++n;
                    *box = box->united({x, y, x + 1, y + 1});
                }
        return n;
    };
    OwnedImage whole(W, H);
    whole.fill(kBlack);
    framework::drawCentredText(whole.view(), font, display->handleText(floatParam(26)), 12.0f, 0.5f,
                               {200, 200, 200, 255}, 385.0f, 114.0f);
    IntRect wholeBox{};
    const int32_t wholeLit = litText(whole, &wholeBox);
    ASSERT_GT(wholeLit, 50);

    for (int32_t x : {0, 5, 300, 740, 757, 769}) {
        OwnedImage img(W, H);
        img.fill(kBlack);
        display->drawHandle(img.view(), x, floatParam(26), true);
        IntRect box{};
        EXPECT_EQ(litText(img, &box), wholeLit) << "handle at " << x;
        EXPECT_EQ(box.width(), wholeBox.width()) << "handle at " << x;
        const bool fits = x + 22 - wholeBox.width() / 2 > 1 && x + 22 + wholeBox.width() / 2 < W - 2;
        if (fits) {
            EXPECT_NEAR((box.left + box.right) / 2, x + 22, 1)
                << "handle at " << x;  // where it fits: unmoved
        }
    }
}

// ---- Readouts -----------------------------------------------------------------------------------

struct ReadoutCase {
    const char* name;
    int32_t width;  // of the strip, which starts at x = 100
    float inDb, outDb;
    const char* text;  // null: none
};

class ReadoutTest : public VantorDisplayTest, public ::testing::WithParamInterface<ReadoutCase> {};

// The form follows which level is below -36 dB; a strip too narrow for the full text shows the
// levels alone, then in whole dB, then nothing.
TEST_P(ReadoutTest, TextFormDependsOnTheLevelsAndTheStripsWidth) {
    const ReadoutCase& c = GetParam();
    const int32_t end = 100 + c.width;
    OwnedImage got(W, H), want(W, H);
    got.fill(kBlack);
    want.fill(kBlack);
    display->drawReadout(got.view(), 100, end, c.inDb, c.outDb);

    for (int32_t y = H - 20; y < H; ++y)
        for (int32_t x = 100; x < end; ++x)
            want.at(x, y) = framework::blendPixel({0, 0, 0, 100}, want.at(x, y));
    if (c.text != nullptr)
        framework::drawCentredText(want.view(), font, c.text, 10.0f, 0.5f, {230, 230, 230, 255},
                                   float(100 + c.width / 2), 165.0f);

    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadoutTest,
    ::testing::Values(ReadoutCase{"input_silent", 251, -40.0f, -10.0f, "In: -inf Out: -10.0dB"},
                      ReadoutCase{"output_silent", 251, -10.0f, -40.0f, "In: -10.0dB Out: -inf"},
                      ReadoutCase{"both_silent", 251, -40.0f, -40.0f, "In: -inf Out: -inf"},
                      ReadoutCase{"input_at_floor", 251, -36.0f, -40.0f, "In: -36.0dB Out: -40.0dB"},
                      ReadoutCase{"both_at_floor", 251, -36.0f, -36.0f, "In: -36.0dB Out: -36.0dB"},
                      ReadoutCase{"both_audible", 251, -3.26f, 5.99f, "In: -3.3dB Out: 6.0dB"},
                      ReadoutCase{"narrow_full", 140, -16.9f, -16.4f, "In: -16.9dB Out: -16.4dB"},
                      ReadoutCase{"narrow_levels", 100, -16.9f, -16.4f, "-16.9 / -16.4"},
                      ReadoutCase{"narrow_levels_input_silent", 100, -40.0f, -16.4f, "-inf / -16.4"},
                      ReadoutCase{"narrow_levels_output_silent", 100, -3.0f, -40.0f, "-3.0 / -inf"},
                      ReadoutCase{"narrow_whole_db", 50, -16.9f, -16.4f, "-17/-16"},
                      ReadoutCase{"narrow_whole_db_silent", 50, -40.0f, -40.0f, "-inf/-inf"},
                      ReadoutCase{"narrow_none", 30, -16.9f, -16.4f, nullptr}),
    guitest::CaseName());

TEST_F(VantorDisplayTest, ReadoutStripShadesColourAndAlpha) {
    OwnedImage img(W, H);
    img.fill({200, 100, 50, 255});
    display->drawReadout(img.view(), 10, 20, 0.0f, 0.0f);
    // floor(c x 155 / 255); alpha floor((255 x 155 + 10000) / 255) = 194. Away from the text.
    EXPECT_EQ(img.at(10, H - 20), (RGBA{121, 60, 30, 194}));
    EXPECT_EQ(img.at(19, H - 1), (RGBA{121, 60, 30, 194}));
    EXPECT_EQ(img.at(20, H - 1), (RGBA{200, 100, 50, 255}));
    EXPECT_EQ(img.at(10, H - 21), (RGBA{200, 100, 50, 255}));
}

// The box of the lit pixels of the bottom 20 rows (the readout strip) between xStart and xEnd:
// the text is light on a strip that the shading keeps dark. Empty when no text is drawn.
IntRect litColumns(const OwnedImage& img, int32_t xStart, int32_t xEnd) {
    IntRect lit{};
    for (int32_t y = img.height() - 20; y < img.height(); ++y)
        for (int32_t x = std::max(0, xStart); x < std::min(xEnd, img.width()); ++x)
            if (img.at(x, y).r > 100 && img.at(x, y).g > 100) lit = lit.united({x, y, x + 1, y + 1});
    return lit;
}

// Every band has no bars and its strip is dark, so any light pixel of the strip is text.
TEST_F(VantorDisplayTest, ReadoutsFollowTheCrossoversAndStayCentredInTheirBands) {
    floatParam(0).applyFromHost(0.0);  // thresholds at the bottom, out of the strips' way
    floatParam(5).applyFromHost(0.0);
    floatParam(10).applyFromHost(0.0);
    floatParam(15).applyFromHost(0.0);
    struct Placement {
        double f1, f2, f3;  // normalized
    };
    for (const Placement p :
         {Placement{0.25, 0.5, 0.75}, Placement{0.1, 0.45, 0.9}, Placement{0.4, 0.6, 0.8}}) {
        floatParam(24).applyFromHost(p.f1);
        floatParam(25).applyFromHost(p.f2);
        floatParam(26).applyFromHost(p.f3);
        draw();
        const int32_t x[] = {0, display->paramToX(floatParam(24)), display->paramToX(floatParam(25)),
                             display->paramToX(floatParam(26)), W - 1};
        for (int32_t b = 0; b < 4; ++b) {
            const IntRect lit = litColumns(colour, x[b], x[b + 1]);
            ASSERT_FALSE(lit.isEmpty()) << "band " << b;
            EXPECT_GE(lit.left, x[b]) << "band " << b;
            EXPECT_LE(lit.right, x[b + 1]) << "band " << b;
            // Centred: equal margins on both sides, within the text's own rounding.
            EXPECT_NEAR(lit.left - x[b], x[b + 1] - lit.right, 3) << "band " << b;
        }
    }
}

TEST_F(VantorDisplayTest, BeforeAnyLevelsEveryBandReadsTheSame) {
    floatParam(24).applyFromHost(0.25);  // four bands of equal width
    floatParam(25).applyFromHost(0.5);
    floatParam(26).applyFromHost(0.75);
    const int32_t x[] = {0, display->paramToX(floatParam(24)), display->paramToX(floatParam(25)),
                         display->paramToX(floatParam(26)), W - 1};
    ASSERT_EQ(x[1] - x[0], 192);
    ASSERT_EQ(x[2] - x[1], 192);
    ASSERT_EQ(x[3] - x[2], 192);
    ASSERT_EQ(x[4] - x[3], 193);  // the text is centred 96 pixels from the start as in the others
    draw();
    // Each band's strip up to the column left of the next handle (which no band paints).
    std::vector<OwnedImage> strips;
    for (int32_t b = 0; b < 4; ++b) {
        OwnedImage strip(191, 20);
        framework::copyImage(strip.view(), colour.view().cropped({x[b], H - 20, x[b] + 191, H}),
                             strip.view().bounds());
        strips.push_back(std::move(strip));
    }
    EXPECT_FALSE(litColumns(strips[0], 0, 191).isEmpty());
    for (int32_t b = 1; b < 4; ++b)
        EXPECT_TRUE(guitest::sameView(strips[0].view(), strips[b].view())) << "band " << b;

    // The text is the silent reading.
    OwnedImage want(W, H), got(W, H);
    want.fill(kBlack);
    got.fill(kBlack);
    display->drawReadout(got.view(), 0, 192, display->inputDb(0), display->outputDb(0));
    display->drawReadout(want.view(), 0, 192, -40.0f, -40.0f);
    EXPECT_TRUE(guitest::sameView(got.view(), want.view()));
}

struct NarrowCase {
    const char* name;
    int32_t preset;     // factory preset applied first, or -1
    double f1Hz, f2Hz;  // then F1 and F2 (0: as the preset left them)
    float inDb, outDb;  // levels handed in (below -100: none, the state before any audio)
};

class NarrowBandTest : public VantorDisplayTest, public ::testing::WithParamInterface<NarrowCase> {};

// Each readout drawn alone shows where its text lies: no two texts share a pixel column, none
// is cut by an edge of the display, and each stays inside its own band.
TEST_P(NarrowBandTest, ReadoutsNeitherOverlapNorAreCut) {
    const NarrowCase& c = GetParam();
    if (c.preset >= 0) client.presetBank().switchToPreset(c.preset);
    if (c.f1Hz > 0.0) floatParam(24).applyFromHost(floatParam(24).valueToNormalized(c.f1Hz));
    if (c.f2Hz > 0.0) floatParam(25).applyFromHost(floatParam(25).valueToNormalized(c.f2Hz));
    if (c.inDb > -100.0f) feed(std::pow(10.0f, c.inDb / 20.0f), std::pow(10.0f, c.outDb / 20.0f));
    const int32_t x[] = {0, display->paramToX(floatParam(24)), display->paramToX(floatParam(25)),
                         display->paramToX(floatParam(26)), W - 1};
    int32_t previousRight = 0;
    int32_t shown = 0;
    for (int32_t b = 0; b < 4; ++b) {
        OwnedImage alone(W, H);
        alone.fill(kBlack);
        display->drawReadout(alone.view(), x[b], x[b + 1], display->inputDb(b), display->outputDb(b));
        // Wider than the silent whole-dB form ("-inf/-inf", 40 pixels, plus the margins).
        const bool roomForText = x[b + 1] - x[b] >= 48;
        const IntRect lit = litColumns(alone, 0, W);
        EXPECT_EQ(!lit.isEmpty(), roomForText) << "band " << b << ", " << x[b + 1] - x[b] << " pixels wide";
        if (lit.isEmpty()) continue;
        ++shown;
        EXPECT_GT(lit.left, x[b]) << "band " << b;
        EXPECT_LT(lit.right, x[b + 1]) << "band " << b;
        EXPECT_GE(lit.left, previousRight) << "band " << b << " overlaps the one before";
        previousRight = lit.right;
    }
    EXPECT_GE(shown, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Crossovers, NarrowBandTest,
    ::testing::Values(NarrowCase{"low_end_control", 3, 0.0, 0.0, -16.9f, -16.4f},
                      NarrowCase{"low_end_control_before_audio", 3, 0.0, 0.0, -200.0f, -200.0f},
                      NarrowCase{"f1_40_f2_60", -1, 40.0, 60.0, -16.9f, -16.4f},
                      NarrowCase{"f1_40_f2_60_before_audio", -1, 40.0, 60.0, -200.0f, -200.0f},
                      NarrowCase{"low_end_control_loud", 3, 0.0, 0.0, -0.1f, -12.3f}),
    guitest::CaseName());

TEST_F(VantorDisplayTest, HorizontalLineStopsBeforeTheLastColumn) {
    OwnedImage img(W, H);
    img.fill(kBlack);
    for (int32_t row : {-1, H}) display->drawHorizontalLine(img.view(), row, kCyan);
    display->drawHorizontalLine(img.view(), 7, kCyan);
    for (int32_t x = 0; x < W; ++x) ASSERT_EQ(img.at(x, 7), x < W - 1 ? kCyan : kBlack) << x;
    for (int32_t y : {0, 6, 8, H - 1}) EXPECT_EQ(img.at(0, y), kBlack);
}

// ---- Crossover dragging ----------------------------------------------------------------------

struct GrabCase {
    const char* name;
    int32_t x, y;
    int32_t held;  // 0..2, or -1 for none
};

class GrabTest : public VantorDisplayTest, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(GrabTest, FirstMoveNearAHandleOnTheCentreBandGrabsIt) {
    const GrabCase& c = GetParam();
    press();
    move(c.x, c.y, 0);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(display->handleHeld(k), k == c.held) << k;
    display->onDragEnd();
    for (int32_t k = 0; k < 3; ++k) EXPECT_FALSE(display->handleHeld(k));
}

// Defaults: x1 = 192, x2 = 385, x3 = 577; rows 65 to 109 grab.
INSTANTIATE_TEST_SUITE_P(
    Defaults, GrabTest,
    ::testing::Values(GrabCase{"f3_centre", 577, 87, 2}, GrabCase{"f3_left_11", 566, 87, 2},
                      GrabCase{"f3_right_11", 588, 87, 2}, GrabCase{"f3_left_12", 565, 87, -1},
                      GrabCase{"f3_right_12", 589, 87, -1}, GrabCase{"f2_top_row", 385, 65, 1},
                      GrabCase{"f2_bottom_row", 385, 109, 1}, GrabCase{"f2_above_band", 385, 64, -1},
                      GrabCase{"f2_below_band", 385, 110, -1}, GrabCase{"f1", 200, 90, 0},
                      GrabCase{"between_handles", 300, 87, -1}, GrabCase{"left_edge", 0, 87, -1}),
    guitest::CaseName());

TEST_F(VantorDisplayTest, NearTwoHandlesTheHigherOneWins) {
    // F1 at x = 380, F2 at 385, F3 at 390 (placed by the host, closer than the drag allows).
    for (auto [x, held] : {std::pair{385, 2}, {379, 2}, {378, 1}, {374, 1}, {373, 0}}) {
        // Grabbing moves a handle to its drag limits: place them again for every press.
        for (auto [index, hx] : {std::pair{24, 380}, {25, 385}, {26, 390}})
            floatParam(index).applyFromHost((hx + 0.5) / (W - 1));
        press();
        move(x, kCentre, 0);
        EXPECT_TRUE(display->handleHeld(held)) << x;
        display->onDragEnd();
    }
}

TEST_F(VantorDisplayTest, PressWithoutMovementGrabsNothingAndALaterMoveOntoAHandleDoes) {
    press();
    move(300, 20, 5);       // outside the centre band: nothing
    move(300, kCentre, 0);  // between the handles: nothing
    EXPECT_FALSE(display->handleHeld(0) || display->handleHeld(1) || display->handleHeld(2));
    move(390, 100, 0);
    EXPECT_TRUE(display->handleHeld(1));
    move(400, 10, 5);  // held: y no longer matters
    EXPECT_EQ(display->paramToX(floatParam(25)), 390);
    display->onDragEnd();
}

struct LimitCase {
    const char* name;
    int32_t param;   // crossover moved
    int32_t grabX;   // its default position
    int32_t dx;      // one big movement
    int32_t limitX;  // normalized limit = limitX / 770
    int32_t drawnX;  // where it is then drawn
};

class DragLimitTest : public VantorDisplayTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(DragLimitTest, HandleStopsAtItsLimit) {
    const LimitCase& c = GetParam();
    press();
    move(c.grabX, kCentre, 0);
    move(c.grabX + 1, kCentre, c.dx);
    EXPECT_NEAR(floatParam(c.param).normalizedValue(), c.limitX / double(W), 1e-12);
    EXPECT_EQ(display->paramToX(floatParam(c.param)), c.drawnX);
    display->onDragEnd();
    // The host got the limit as the automation value.
    ASSERT_FALSE(host.events.empty());
    const auto automation = std::find_if(host.events.begin(), host.events.end(),
                                         [](const HostEvent& e) { return e.kind == HostEvent::Automation; });
    ASSERT_NE(automation, host.events.end());
    EXPECT_EQ(automation->index, c.param);
    EXPECT_FLOAT_EQ(automation->value, float(c.limitX / double(W)));
}

INSTANTIATE_TEST_SUITE_P(Limits, DragLimitTest,
                         ::testing::Values(LimitCase{"f1_far_left", 24, 192, -1000, 11, 10},
                                           LimitCase{"f3_far_right", 26, 577, 1000, 758, 757},
                                           LimitCase{"f1_up_to_f2", 24, 192, 1000, 363, 362},
                                           LimitCase{"f2_down_to_f1", 25, 385, -1000, 214, 213},
                                           LimitCase{"f2_up_to_f3", 25, 385, 1000, 555, 554},
                                           LimitCase{"f3_down_to_f2", 26, 577, -1000, 407, 406}),
                         guitest::CaseName());

TEST_F(VantorDisplayTest, LimitFrequencies) {
    // 11/770 and 758/770 of the 40..20000 Hz logarithmic range; F1 below F2 at x = 385.
    for (auto [n, hz] : {std::pair{11, 43.71}, {758, 18153.8}, {363, 748.9}})
        EXPECT_NEAR(floatParam(24).normalizedToValue(n / double(W)), hz, 0.1);
}

TEST_F(VantorDisplayTest, HandleMovesByDxOverWidthInSinglePrecision) {
    press();
    move(385, kCentre, 0);
    const double before = floatParam(25).normalizedValue();
    move(395, kCentre, 10);
    EXPECT_NEAR(floatParam(25).normalizedValue(), before + double(10.0f / 770.0f), 1e-12);
    display->onDragEnd();
}

TEST_F(VantorDisplayTest, VerticalMovementStoresAndSendsNothing) {
    press();
    move(385, kCentre, 0);
    const double before = floatParam(25).normalizedValue();
    display->onDrag(385, 100, 0, 13, {});
    EXPECT_EQ(floatParam(25).normalizedValue(), before);
    EXPECT_EQ(host.count(HostEvent::Automation), 0);
    display->onDragEnd();
}

TEST_F(VantorDisplayTest, MovesOutsideTheDisplayAreIgnored) {
    press();
    move(385, kCentre, 0);
    const double before = floatParam(25).normalizedValue();
    for (int32_t x : {0, -5, W, W + 40}) move(x, kCentre, 30);
    EXPECT_EQ(floatParam(25).normalizedValue(), before);
    EXPECT_EQ(host.count(HostEvent::Automation), 0);
    display->onDragEnd();
}

TEST_F(VantorDisplayTest, HandleBelowItsLimitIsLiftedByTheFirstMoveEitherWay) {
    floatParam(24).applyFromHost(0.0);  // 40 Hz, below the 11/770 limit
    press();
    move(3, kCentre, 0);  // grabs F1 at x = 0 and lifts it at once
    EXPECT_NEAR(floatParam(24).normalizedValue(), 11.0 / W, 1e-12);
    display->onDragEnd();
}

TEST_F(VantorDisplayTest, EveryPressIsOneEditGestureOnAllThreeCrossovers) {
    press();
    display->onDragEnd();
    std::vector<HostEvent> want = guitest::crossoverGesture(HostEvent::Begin);
    const auto end = guitest::crossoverGesture(HostEvent::End);
    want.insert(want.end(), end.begin(), end.end());
    EXPECT_EQ(host.events, want);
}

TEST_F(VantorDisplayTest, DragLockIsHeldFromStartToEnd) {
    auto freeElsewhere = [&] {
        bool taken = false;
        std::thread([&] {
            taken = display->dragLock().try_lock();
            if (taken) display->dragLock().unlock();
        }).join();
        return taken;
    };
    EXPECT_TRUE(freeElsewhere());
    press();
    EXPECT_FALSE(freeElsewhere());
    display->onDragEnd();
    EXPECT_TRUE(freeElsewhere());
}

struct LinearCase {
    int32_t x;
    double hz;
};

class SetFrequencyTest : public VantorDisplayTest, public ::testing::WithParamInterface<LinearCase> {};

TEST_P(SetFrequencyTest, LinearMappingLimitedTo40And20000) {
    display->setFrequencyFromX(floatParam(25), GetParam().x);
    EXPECT_DOUBLE_EQ(floatParam(25).value(), GetParam().hz);
    EXPECT_EQ(host.count(HostEvent::Automation), 1);
}

// (x x 19960 + 19961) / 770, truncated.
INSTANTIATE_TEST_SUITE_P(Positions, SetFrequencyTest,
                         ::testing::Values(LinearCase{0, 40.0}, LinearCase{1, 51.0}, LinearCase{385, 10005.0},
                                           LinearCase{769, 19960.0}, LinearCase{800, 20000.0}));

}  // namespace
