// drawCentredText: placement on the anchor, clipping, partial painting, the measured box.

#include <gtest/gtest.h>

#include <cmath>

#include "framework/ui/font.h"
#include "ui_test_support.h"

using framework::IntRect;
using framework::RGBA;
using uitest::boldFont;

namespace {
constexpr RGBA kGround{255, 255, 255, 255};
constexpr RGBA kInk{0, 0, 0, 255};

framework::OwnedImage drawn(int32_t w, int32_t h, std::string_view text, float size, float x, float y) {
    framework::OwnedImage image = uitest::solidImage(w, h, kGround);
    framework::drawCentredText(image.view(), boldFont(), text, size, 0.5f, kInk, x, y);
    return image;
}
}  // namespace

TEST(Font, LoadsTheBundledFont) { EXPECT_TRUE(boldFont().isValid()); }

TEST(Font, UnusableBytesGiveAFontThatDrawsNothing) {
    const unsigned char junk[40] = {1, 2, 3};
    framework::Font bad(junk, sizeof junk);
    EXPECT_FALSE(bad.isValid());
    framework::OwnedImage image = uitest::solidImage(20, 10, kGround);
    framework::drawCentredText(image.view(), bad, "x", 10, 0.5f, kInk, 10, 5);
    EXPECT_TRUE(uitest::changedBox(image.view(), kGround).isEmpty());
}

struct CentreRow {
    const char* text;
    float size, x, y;
};

class CentredText : public testing::TestWithParam<CentreRow> {};

TEST_P(CentredText, InkIsCentredOnTheAnchorWithinAPixel) {
    const CentreRow& row = GetParam();
    const framework::OwnedImage image = drawn(120, 40, row.text, row.size, row.x, row.y);
    const IntRect box = uitest::changedBox(image.view(), kGround);
    ASSERT_FALSE(box.isEmpty());
    // Ink may stop a pixel short of the glyph boxes that are centred, so allow 1.5 pixels.
    EXPECT_NEAR((box.left + box.right) * 0.5, row.x, 1.5) << row.text;
    EXPECT_NEAR((box.top + box.bottom) * 0.5, row.y, 1.5) << row.text;
}

INSTANTIATE_TEST_SUITE_P(Anchors, CentredText,
                         testing::Values(CentreRow{"-3.00dB", 10, 60, 20},
                                         CentreRow{"-3.00dB", 10, 60.5f, 20.5f},
                                         CentreRow{"2000ms", 10, 33.25f, 12.75f},
                                         CentreRow{"In: -inf Out: -inf", 10, 60, 30},
                                         CentreRow{"~DEBUG~", 20, 60, 20}, CentreRow{"W", 12, 7, 7}));

TEST(CentredText, TrailingBlanksWidenTheMeasuredBoxAndMoveTheInkLeft) {
    // A blank adds its pen position to the measured box, so blanks after the text pull it
    // left of the anchor.
    const IntRect plain = uitest::changedBox(drawn(80, 20, "4.00", 10, 40, 10).view(), kGround);
    const IntRect blanks = uitest::changedBox(drawn(80, 20, "4.00   ", 10, 40, 10).view(), kGround);
    EXPECT_LT(blanks.left, plain.left);
    EXPECT_EQ(blanks.width(), plain.width());
}

TEST(CentredText, MeasureUnitesGlyphBoxesAndPenPositions) {
    framework::Font& font = boldFont();
    std::lock_guard<std::mutex> hold(font.lock());
    EXPECT_EQ(font.measureLocked("", 10, 0.5f), (IntRect{0, 0, 0, 0}));
    EXPECT_EQ(font.measureLocked(" ", 10, 0.5f), (IntRect{0, 0, 0, 0}));  // the pen at (0, 0)
    const IntRect two = font.measureLocked("  ", 10, 0.5f);
    EXPECT_EQ(two.top, 0);
    EXPECT_EQ(two.bottom, 0);
    EXPECT_GT(two.right, 0);  // the second blank's pen position
    // Letter spacing adds after every glyph: 7 glyphs, 6 gaps of 2 pixels more.
    const IntRect tight = font.measureLocked("0000000", 10, 0.0f);
    const IntRect wide = font.measureLocked("0000000", 10, 2.0f);
    EXPECT_NEAR(wide.width() - tight.width(), 12, 1);
    EXPECT_LT(tight.top, 0);  // glyphs rise above the baseline
}

TEST(CentredText, EmptyTextDrawsNothing) {
    EXPECT_TRUE(uitest::changedBox(drawn(20, 10, "", 10, 10, 5).view(), kGround).isEmpty());
}

TEST(CentredText, PartialDrawsEqualTheFullDrawPixelForPixel) {
    const framework::OwnedImage full = drawn(60, 20, "-12.5dB", 10, 30, 10);
    const IntRect crops[] = {{0, 0, 60, 20},  {0, 0, 31, 20},  {29, 0, 60, 20},
                             {10, 8, 17, 13}, {0, 11, 60, 12}, {45, 3, 46, 18}};
    for (const IntRect& r : crops) {
        framework::OwnedImage part = uitest::solidImage(60, 20, kGround);
        framework::drawCentredText(part.view().cropped(r), boldFont(), "-12.5dB", 10, 0.5f, kInk,
                                   30.0f - float(r.left), 10.0f - float(r.top));
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 60; ++x)
                ASSERT_EQ(part.at(x, y), r.contains(x, y) ? full.at(x, y) : kGround)
                    << "crop " << r.left << "," << r.top << " pixel " << x << "," << y;
    }
}

TEST(CentredText, ClipsToTheViewAtEveryEdge) {
    // Text hanging over each edge of a small view paints only inside it and matches the same
    // text drawn in a larger view around it.
    const framework::OwnedImage big = drawn(40, 30, "Clip", 12, 20, 15);
    const float anchors[][2] = {{2, 5}, {18, 5}, {10, 1}, {10, 9}, {-20, 5}, {40, 40}};
    for (const auto& a : anchors) {
        framework::OwnedImage small = uitest::solidImage(20, 10, kGround);
        framework::drawCentredText(small.view(), boldFont(), "Clip", 12, 0.5f, kInk, a[0], a[1]);
        // small pixel (x, y) corresponds to big pixel (x + 20 - a0, y + 15 - a1) when integral.
        const int32_t ox = 20 - int32_t(a[0]), oy = 15 - int32_t(a[1]);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const int32_t bx = x + ox, by = y + oy;
                const RGBA expected = (bx >= 0 && bx < 40 && by >= 0 && by < 30) ? big.at(bx, by) : kGround;
                ASSERT_EQ(small.at(x, y), expected) << a[0] << "," << a[1] << " at " << x << "," << y;
            }
    }
}

TEST(CentredText, CoverageBlendsTheColourWithItsAlpha) {
    // Fully covered pixels take the colour; with a translucent colour no pixel reaches it.
    const framework::OwnedImage solid = drawn(40, 30, "H", 20, 20, 15);
    bool reached = false;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) reached |= solid.at(x, y) == kInk;
    EXPECT_TRUE(reached);
    framework::OwnedImage faint = uitest::solidImage(40, 30, kGround);
    framework::drawCentredText(faint.view(), boldFont(), "H", 20, 0.5f, {0, 0, 0, 100}, 20, 15);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // alpha 100 at most: r >= floor(255 * 155 / 255) = 155
            ASSERT_GE(faint.at(x, y).r, 155);
        }
}

TEST(CentredText, RepeatedDrawsAgreeWithAFreshFontWhateverWasDrawnBetween) {
    // Glyph coverage may be reused between draws; it must be exactly what a font that never
    // drew before produces, for every anchor fraction and size.
    const float anchors[][2] = {{30, 10}, {30.5f, 10.25f}, {29.75f, 9.5f}};
    const float sizes[] = {10, 12, 20};
    for (const float size : sizes)
        for (const auto& a : anchors) {
            framework::OwnedImage first = uitest::solidImage(60, 24, kGround);
            framework::drawCentredText(first.view(), boldFont(), "In: -9.9dB", size, 0.5f, kInk, a[0], a[1]);
            for (int i = 0; i < 40; ++i) {  // other texts in between
                framework::OwnedImage scratch = uitest::solidImage(60, 24, kGround);
                char text[16];
                std::snprintf(text, sizeof text, "%d.%02dxyzW", i * 37, i);
                framework::drawCentredText(scratch.view(), boldFont(), text, size + 0.25f * float(i % 3),
                                           0.5f, kInk, a[0] + 0.125f * float(i % 4), a[1]);
            }
            framework::OwnedImage again = uitest::solidImage(60, 24, kGround);
            framework::drawCentredText(again.view(), boldFont(), "In: -9.9dB", size, 0.5f, kInk, a[0], a[1]);
            framework::Font fresh(uitest::VeraBd_ttf, uitest::VeraBd_ttf_size);  // has drawn nothing
            framework::OwnedImage cold = uitest::solidImage(60, 24, kGround);
            framework::drawCentredText(cold.view(), fresh, "In: -9.9dB", size, 0.5f, kInk, a[0], a[1]);
            ASSERT_TRUE(uitest::sameView(first.view(), cold.view())) << size << " " << a[0] << "," << a[1];
            ASSERT_TRUE(uitest::sameView(again.view(), cold.view())) << size << " " << a[0] << "," << a[1];
        }
}
