// A small floating-point RGBA canvas for drawing the editor's artwork: anti-aliased shapes from
// signed distances, gradients and text through stb_truetype. Colours are straight (not
// premultiplied) RGBA in 0..1; pixel (x, y) covers [x, x + 1) x [y, y + 1), its centre at +0.5.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace artwork {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB plus an opacity in 0..1.
Colour hex(uint32_t rgb, float alpha = 1.0f);
Colour mix(Colour a, Colour b, float t);

struct Vec2 {
    float x = 0, y = 0;
};

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return w_; }
    int height() const { return h_; }
    Colour pixel(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    void setPixel(int x, int y, Colour c) { px_[static_cast<size_t>(y) * w_ + x] = c; }

    // Blends colour c with extra opacity `coverage` over pixel (x, y).
    void blend(int x, int y, Colour c, float coverage);

    // Fills the region where sdf(p) < 0 with paint(p), anti-aliased over one pixel (or over
    // `softness` pixels on each side for shadows and glows). Only pixels in [x0, x1) x [y0, y1)
    // are visited.
    using Sdf = std::function<float(Vec2)>;
    using Paint = std::function<Colour(Vec2)>;
    void fill(const Sdf& sdf, const Paint& paint, int x0, int y0, int x1, int y1, float softness = 0.0f);
    void fill(const Sdf& sdf, Colour c, int x0, int y0, int x1, int y1, float softness = 0.0f);

    // Draws another canvas over this one at an integer offset.
    void draw(const Canvas& src, int dx, int dy);

    // Clears a rectangle to fully transparent.
    void clear(int x0, int y0, int x1, int y1);

    // 8-bit straight RGBA, transparent pixels written as (0, 0, 0, 0).
    std::vector<uint8_t> toRgba8() const;
    bool writePng(const std::string& path) const;

private:
    int w_, h_;
    std::vector<Colour> px_;
};

// Signed distances (negative inside), in pixels.
float sdCircle(Vec2 p, Vec2 c, float r);
float sdRoundRect(Vec2 p, float x0, float y0, float x1, float y1, float radius);
float sdSegment(Vec2 p, Vec2 a, Vec2 b, float halfWidth);
// A ring of mid radius `r` and half width `hw` from angle a0 to a1 (radians, clockwise from
// straight up), with round ends.
float sdArc(Vec2 p, Vec2 c, float r, float hw, float a0, float a1);

// TrueType text through stb_truetype. `size` is the height from ascent to descent in pixels.
class TextFace {
public:
    explicit TextFace(std::vector<unsigned char> fontFile);
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    // Pixel width of the ink of `text` (from the first glyph's left edge to the last one's right).
    float inkWidth(std::string_view text, float size, float spacing) const;
    // Height of a capital letter's ink.
    float capHeight(float size) const;

    enum class Align { Left, Centre, Right };
    // Draws `text` so that its ink box is centred vertically on capitals at `y` and placed
    // horizontally at `x` according to `align`.
    void draw(Canvas& canvas, std::string_view text, float x, float y, float size, Colour c,
              Align align = Align::Centre, float spacing = 0.5f) const;

private:
    struct Impl;
    Impl* impl_;
};

std::vector<unsigned char> readFile(const std::string& path);

}  // namespace artwork
