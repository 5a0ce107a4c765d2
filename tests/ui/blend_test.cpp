// The integer blend rules and the anti-aliased fill.

#include <gtest/gtest.h>

#include "framework/ui/fill.h"
#include "framework/ui/image.h"

using framework::RGBA;

// Every t up to the stated bound is checked: 255*255 gives 65025, and rounded compositing adds 127
// to reach 65152.
TEST(Div255, EqualsFloorDivisionOverEverySumThatCanOccur) {
    // Blends reach 65025, rounded compositing 65152.
    for (uint32_t t = 0; t <= 65152; ++t) ASSERT_EQ(framework::div255(t), t / 255) << t;
}

// name doubles as the test suffix through the lambda that ends the instantiation.
struct BlendRow {
    const char* name;
    RGBA source, dest, expected;
};

class BlendPixel : public testing::TestWithParam<BlendRow> {};

// blendPixel takes the source first and the destination second, and it floors every channel, alpha
// included.
TEST_P(BlendPixel, GivesTheFlooredMixOfAllFourChannels) {
    const BlendRow& row = GetParam();
    EXPECT_EQ(framework::blendPixel(row.source, row.dest), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedValues, BlendPixel,
    testing::Values(
        // s 200, a 128, d 100: floor((25600 + 12700) / 255) = 150; alpha floor((128*128 + 100*127)/255) =
        // 114.
        BlendRow{"half", {200, 200, 200, 128}, {100, 100, 100, 100}, {150, 150, 150, 114}},
        BlendRow{"opaqueCopiesSource", {1, 2, 3, 255}, {90, 80, 70, 10}, {1, 2, 3, 255}},
        BlendRow{
            "transparentKeepsDestIncludingAlpha", {255, 255, 255, 0}, {90, 80, 70, 10}, {90, 80, 70, 10}},
        // a = 1 over white: floor((0 + 255*254)/255) = 254 for r,g,b; alpha floor((1 + 255*254)/255) = 254.
        BlendRow{"lowAlphaFloors", {0, 0, 0, 1}, {255, 255, 255, 255}, {254, 254, 254, 254}}),
    [](const auto& row) { return std::string(row.param.name); });

// compositeRounded adds 127 before dividing by 255, where blendPixel floors. The third argument
// weights the source, and alpha stays 255 when both inputs are opaque.
TEST(CompositeRounded, RoundsToNearestAndLeavesOpaqueColourUnchanged) {
    // (200*128 + 100*127 + 127) / 255 = 150.69 -> 150; (201*128 + 100*127 + 127)/255 = 151.19 -> 151
    EXPECT_EQ(framework::compositeRounded({200, 201, 0, 255}, {100, 100, 0, 255}, 128),
              (RGBA{150, 151, 0, 255}));
    // r: (10*1 + 11*254 + 127)/255 = 11.49 -> 11 (floor would also be 11); g: (0*1 + 255*254 + 127)/255 =
    // 254.5 -> 254
    EXPECT_EQ(framework::compositeRounded({10, 0, 0, 255}, {11, 255, 0, 255}, 1), (RGBA{11, 254, 0, 255}));
    // At weight 255 the source comes back whole, alpha included: 7*255 plus 127, divided by 255,
    // floors back to 7.
    EXPECT_EQ(framework::compositeRounded({7, 8, 9, 10}, {1, 2, 3, 4}, 255), (RGBA{7, 8, 9, 10}));
}

TEST(BlendImage, BlendsOnlyTheAreaAndClipsToBothViews) {
    framework::OwnedImage dest(4, 3), source(2, 2);
    dest.fill({10, 10, 10, 255});
    source.fill({255, 0, 0, 255});
    // The area {1,1,10,10} meets the 4 by 3 destination and the 2 by 2 source only at pixel (1,
    // 1), so source and destination share coordinates here.
    framework::blendImage(dest.view(), source.view(), {1, 1, 10, 10});
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const bool inside = x == 1 && y == 1;  // the area clipped to the 2x2 source
            EXPECT_EQ(dest.at(x, y), (inside ? RGBA{255, 0, 0, 255} : RGBA{10, 10, 10, 255}))
                << x << "," << y;
        }
}

// Each row holds corners in floating pixel coordinates, an opacity, and the expected pixels (0, 0)
// and (1, 0) of a 3 by 2 image filled with {100, 100, 100, 100}.
struct FillRow {
    const char* name;
    float x1, y1, x2, y2, opacity;
    RGBA expectedAt00;
    RGBA expectedAt10;
};

class FillRectAntialiased : public testing::TestWithParam<FillRow> {};

// Each pixel's weight is its covered fraction times opacity times 255, rounded by adding 0.5 and
// truncating. That weight acts as the source alpha in the blend, which gives alpha 177 for weight
// 128.
TEST_P(FillRectAntialiased, WeighsEachPixelByItsCoverage) {
    const FillRow& row = GetParam();
    framework::OwnedImage image(3, 2);
    image.fill({100, 100, 100, 100});
    framework::fillRectAntialiased(image.view(), row.x1, row.y1, row.x2, row.y2, {200, 0, 50, 255},
                                   row.opacity);
    EXPECT_EQ(image.at(0, 0), row.expectedAt00);
    EXPECT_EQ(image.at(1, 0), row.expectedAt10);
    EXPECT_EQ(image.at(2, 1), (RGBA{100, 100, 100, 100}));  // never covered
}

INSTANTIATE_TEST_SUITE_P(
    Table, FillRectAntialiased,
    testing::Values(
        // Whole pixels at full opacity: the colour is stored.
        FillRow{"fullCover", 0, 0, 2, 1, 1.0f, {200, 0, 50, 255}, {200, 0, 50, 255}},
        // Corners in either order give the same fill.
        FillRow{"reversedCorners", 2, 1, 0, 0, 1.0f, {200, 0, 50, 255}, {200, 0, 50, 255}},
        // Half of pixel (1, 0) covered: w = trunc(0.5*255 + 0.5) = 128:
        // r floor((200*128 + 100*127)/255) = 150, g floor(12700/255) = 49, b floor((6400+12700)/255) = 74,
        // a floor((255*128 + 100*127)/255) = 177.
        FillRow{"halfPixel", 0, 0, 1.5f, 1, 1.0f, {200, 0, 50, 255}, {150, 49, 74, 177}},
        // Opacity 0.5 on a whole pixel: w = 128 as well.
        FillRow{"halfOpacity", 0, 0, 1, 1, 0.5f, {150, 49, 74, 177}, {100, 100, 100, 100}},
        // A sliver: w = trunc(0.001*255 + 0.5) = 0 leaves the pixel.
        FillRow{"weightZero", 0, 0, 0.001f, 1, 1.0f, {100, 100, 100, 100}, {100, 100, 100, 100}},
        FillRow{"opacityZeroDrawsNothing", 0, 0, 2, 1, 0.0f, {100, 100, 100, 100}, {100, 100, 100, 100}}),
    [](const auto& row) { return std::string(row.param.name); });

// The rectangle from (-5, -5) to (1, 1) covers only pixel (0, 0) inside the view. The rest must be
// dropped without touching (1, 1).
TEST(FillRectAntialiased, IgnoresThePartOutsideTheView) {
    framework::OwnedImage image(2, 2);
    image.fill({0, 0, 0, 255});
    framework::fillRectAntialiased(image.view(), -5, -5, 1, 1, {255, 255, 255, 255}, 1.0f);
    EXPECT_EQ(image.at(0, 0), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(image.at(1, 1), (RGBA{0, 0, 0, 255}));
}

TEST(Png, WriteThenDecodeKeepsStraightAlpha) {
    framework::OwnedImage image(3, 2);
    image.at(0, 0) = {255, 0, 0, 255};
    image.at(1, 0) = {10, 20, 30, 0};  // colour under zero alpha survives (not premultiplied)
    image.at(2, 1) = {200, 100, 50, 77};
    // The file is written to the working directory, read back byte by byte and removed before
    // decoding.
    const char* path = "ui_png_roundtrip.png";
    ASSERT_TRUE(framework::writePng(path, image.view()));
    FILE* f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    std::remove(path);
    const framework::OwnedImage back = framework::decodeImageRgba(bytes.data(), bytes.size());
    ASSERT_EQ(back.width(), 3);
    ASSERT_EQ(back.height(), 2);
    // The decoded pixels must equal the written ones exactly, including (2, 1) with partial alpha
    // 77 and the untouched pixels left at their initial value.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(back.at(x, y), image.at(x, y));
}

TEST(Png, UndecodableBytesGiveAnEmptyImage) {
    // Bytes that begin like a PNG signature but stop short, and a null pointer with length 0, must
    // both decode to an empty image.
    const unsigned char junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_TRUE(framework::decodeImageRgba(junk, sizeof junk).isEmpty());
    EXPECT_TRUE(framework::decodeImageRgba(nullptr, 0).isEmpty());
}

TEST(BlendImage, RowsAgreeWithThePixelRuleForEveryAlphaAndOddWidths) {
    // The row loops may work on several pixels at once; every result must be blendPixel's.
    for (int32_t width : {1, 3, 4, 7, 256}) {
        framework::OwnedImage source(width, 256), dest(width, 256), expected(width, 256);
        // A fixed seed makes the pseudo-random pixels the same on every run, and the unsigned
        // arithmetic wraps modulo 2^32.
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t v = next();
                // Source alpha equals the row, so the 256 rows cover every alpha from 0 to 255.
                // Widths 1, 3, 4, 7 and 256 give rows below, at and off a multiple of four, plus
                // one long row.
                source.at(x, y) = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(y)};
                dest.at(x, y) = RGBA::fromU32(next());
                // The expected pixel is taken before blendImage overwrites dest in place.
                expected.at(x, y) = framework::blendPixel(source.at(x, y), dest.at(x, y));
            }
        framework::blendImage(dest.view(), source.view(), dest.view().bounds());
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(dest.at(x, y), expected.at(x, y)) << width << " " << x << "," << y;
    }
}
