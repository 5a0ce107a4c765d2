/*
 * Paints a floating-point, straight-alpha RGBA raster by sampling signed-distance functions at
 * pixel centres, turning each distance into a coverage value and compositing it with the "over"
 * rule. fill, draw and TextFace::draw all route every pixel through blend, so all compositing
 * lives in blend. TextFace keeps the font bytes alongside the stb_truetype state that points into
 * them. It lays out text by walking glyph advances and kerning, first to measure the ink and then
 * to rasterise it. toRgba8 and writePng quantise the finished canvas for output.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace artwork {

// sdArc uses this to recognise spans of a full turn or more.
constexpr float kPi = 3.14159265358979f;

// Each byte is scaled to 0..1. For example, 0xFF8000 gives r=1, g=128/255≈0.502 and b=0. alpha is
// passed through without clamping.
Colour hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
}

// t is clamped, so values outside 0..1 return a or b exactly. Channels are mixed straight, so
// mixing towards transparent black also darkens the colour.
Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Every pixel starts with alpha 0, which blend treats as an empty destination. The explicit zero
// matters because Colour defaults to a=1.
Canvas::Canvas(int width, int height)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * height, Colour{0, 0, 0, 0}) {}

void Canvas::blend(int x, int y, Colour c, float coverage) {
    // Off-canvas pixels are dropped, so callers may draw shapes that overhang the edges.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (sa <= 0.0f) return;
    Colour& d = px_[static_cast<size_t>(y) * w_ + x];
    // This is the Porter-Duff output alpha. For example, sa=0.5 over d.a=0.5 gives oa=0.75.
    const float oa = sa + d.a * (1.0f - sa);
    // Guards the divisions below.
    if (oa <= 0.0f) {
        d = {0, 0, 0, 0};
        return;
    }
    // Colour is the alpha-weighted average of source and destination, divided by oa to return to
    // straight alpha. For example, white at sa=0.5 over black at a=0.5 gives k=0.25,
    // r=0.5/0.75≈0.667 and a=0.75.
    const float k = d.a * (1.0f - sa);
    d.r = (c.r * sa + d.r * k) / oa;
    d.g = (c.g * sa + d.g * k) / oa;
    d.b = (c.b * sa + d.b * k) / oa;
    d.a = oa;
}

void Canvas::fill(const Sdf& sdf, const Paint& paint, int x0, int y0, int x1, int y1, float softness) {
    // Clipping the box to the canvas keeps the loops inside px_.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w_);
    y1 = std::min(y1, h_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Vec2 p{x + 0.5f, y + 0.5f};
            const float d = sdf(p);
            float cov;
            if (softness > 0.0f) {
                // Smoothstep coverage runs from 1 at d=-softness to 0 at d=+softness, and d=0
                // gives 0.5. For example, with softness=2 and d=1, t=0.25 and cov=0.15625.
                const float t = std::clamp((softness - d) / (2.0f * softness), 0.0f, 1.0f);
                cov = t * t * (3.0f - 2.0f * t);
            } else {
                // This is a linear one-pixel ramp centred on the edge. d≤-0.5 gives full coverage
                // and d≥0.5 gives none.
                cov = std::clamp(0.5f - d, 0.0f, 1.0f);
            }
            // paint is evaluated only where coverage is nonzero.
            if (cov > 0.0f) blend(x, y, paint(p), cov);
        }
}

void Canvas::fill(const Sdf& sdf, Colour c, int x0, int y0, int x1, int y1, float softness) {
    fill(
        sdf, [c](Vec2) { return c; }, x0, y0, x1, y1, softness);
}

// Each source pixel's own alpha drives the blend, and blend clips whatever falls outside this
// canvas.
void Canvas::draw(const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.h_; ++y)
        for (int x = 0; x < src.w_; ++x) blend(x + dx, y + dy, src.pixel(x, y), 1.0f);
}

void Canvas::clear(int x0, int y0, int x1, int y1) {
    // The bounds are clamped here because setPixel does no bounds check.
    for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) setPixel(x, y, {0, 0, 0, 0});
}

std::vector<uint8_t> Canvas::toRgba8() const {
    std::vector<uint8_t> out(px_.size() * 4);
    // Values are rounded to the nearest byte after clamping to 0..1.
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < px_.size(); ++i) {
        const Colour& c = px_[i];
        const uint8_t a = q(c.a);
        // Any pixel whose alpha rounds to 0 (a < 0.5/255) gets zero colour bytes, whatever colour
        // it stores.
        out[i * 4 + 0] = a ? q(c.r) : 0;
        out[i * 4 + 1] = a ? q(c.g) : 0;
        out[i * 4 + 2] = a ? q(c.b) : 0;
        out[i * 4 + 3] = a;
    }
    return out;
}

bool Canvas::writePng(const std::string& path) const {
    const std::vector<uint8_t> rgba = toRgba8();
    // The stride is w_*4 bytes. stbi_write_png returns 0 on failure.
    return stbi_write_png(path.c_str(), w_, h_, 4, rgba.data(), w_ * 4) != 0;
}

float sdCircle(Vec2 p, Vec2 c, float r) { return std::hypot(p.x - c.x, p.y - c.y) - r; }

// The half-extents are shrunk by radius, the box distance of the point folded into one quadrant is
// taken, and radius is subtracted to round the corners. For example, a 0..10 square with radius 2
// and p=(12,5) gives hx=3, qx=4, qy=-3, and the result is 4-2=2.
float sdRoundRect(Vec2 p, float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    const float qx = std::fabs(p.x - cx) - hx, qy = std::fabs(p.y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sdSegment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
    const float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    const float len2 = bx * bx + by * by;
    // p is projected onto the segment and clamped to its ends. A zero-length segment is measured
    // from a alone.
    const float h = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - bx * h, py - by * h) - halfWidth;
}

float sdArc(Vec2 p, Vec2 c, float r, float hw, float a0, float a1) {
    const float dx = p.x - c.x, dy = p.y - c.y;
    // In y-down coordinates, (0,-10) gives 0 and (10,0) gives π/2. The range is (-π, π], and a0
    // and a1 are compared with it as given, without wrapping.
    float ang = std::atan2(dx, -dy);  // clockwise from straight up
    if (a1 - a0 >= 2 * kPi) return std::fabs(std::hypot(dx, dy) - r) - hw;
    // Inside the angular span, the distance is measured to the ring itself.
    if (ang >= a0 && ang <= a1) return std::fabs(std::hypot(dx, dy) - r) - hw;
    auto endDist = [&](float a) {
        // Outside the span, the distance is measured to the nearer end point, which rounds the
        // ends.
        const Vec2 e{c.x + r * std::sin(a), c.y - r * std::cos(a)};
        return std::hypot(p.x - e.x, p.y - e.y) - hw;
    };
    return std::min(endDist(a0), endDist(a1));
}

// info holds pointers into data, so data must not be reallocated after stbtt_InitFont.
struct TextFace::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

TextFace::TextFace(std::vector<unsigned char> fontFile) : impl_(new Impl) {
    impl_->data = std::move(fontFile);
    // Index 0 selects the first font of a collection.
    if (!stbtt_InitFont(&impl_->info, impl_->data.data(), stbtt_GetFontOffsetForIndex(impl_->data.data(), 0)))
        throw std::runtime_error("not a TrueType font");
}

TextFace::~TextFace() { delete impl_; }

namespace {

// Walks the glyphs of an ASCII text, calling fn(codepoint, penX) for each.
template <typename Fn>
float walkGlyphs(const stbtt_fontinfo& info, std::string_view text, float scale, float spacing, Fn&& fn) {
    // Each byte is one codepoint. fn sees the pen at the glyph's origin before the advance,
    // per-glyph spacing and kerning with the next byte are added. The returned pen includes the
    // trailing spacing.
    float pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int cp = static_cast<unsigned char>(text[i]);
        fn(cp, pen);
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, cp, &advance, &lsb);
        pen += advance * scale + spacing;
        if (i + 1 < text.size())
            pen += stbtt_GetCodepointKernAdvance(&info, cp, static_cast<unsigned char>(text[i + 1])) * scale;
    }
    return pen;
}

}  // namespace

float TextFace::inkWidth(std::string_view text, float size, float spacing) const {
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, size);
    float left = 1e9f, right = -1e9f;
    walkGlyphs(impl_->info, text, scale, spacing, [&](int cp, float pen) {
        int x0, y0, x1, y1;
        // Glyphs that stb reports as having no box do not widen the ink. If no glyph has a box,
        // the sentinels stay crossed and the result is 0.
        if (!stbtt_GetCodepointBox(&impl_->info, cp, &x0, &y0, &x1, &y1)) return;
        left = std::min(left, pen + x0 * scale);
        right = std::max(right, pen + x1 * scale);
    });
    return right > left ? right - left : 0.0f;
}

float TextFace::capHeight(float size) const {
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, size);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBox(&impl_->info, 'H', &x0, &y0, &x1, &y1);
    // This is the top of 'H' in font units, with y up, scaled to pixels.
    return y1 * scale;
}

void TextFace::draw(Canvas& canvas, std::string_view text, float x, float y, float size, Colour c,
                    Align align, float spacing) const {
    const stbtt_fontinfo& info = impl_->info;
    const float scale = stbtt_ScaleForPixelHeight(&info, size);
    float left = 1e9f;
    walkGlyphs(info, text, scale, spacing, [&](int cp, float pen) {
        int x0, y0, x1, y1;
        if (stbtt_GetCodepointBox(&info, cp, &x0, &y0, &x1, &y1)) left = std::min(left, pen + x0 * scale);
    });
    // When nothing has ink, the left sentinel is untouched and nothing is drawn.
    if (left > 1e8f) return;
    const float width = inkWidth(text, size, spacing);
    // The ink's left edge lands on x, then shifts left by half or all of the ink width for Centre
    // or Right alignment.
    float startX = x - left;
    if (align == Align::Centre)
        startX -= width * 0.5f;
    else if (align == Align::Right)
        startX -= width;
    // Glyph ink sits above the baseline, so a baseline half a cap height below y centres capitals
    // on y.
    const float baseline = y + capHeight(size) * 0.5f;

    walkGlyphs(info, text, scale, spacing, [&](int cp, float pen) {
        const float gx = startX + pen;
        // The origin is split into whole pixels and a subpixel fraction for stb. For example,
        // gx=10.3 gives ix=10 and fx≈0.3. The bitmap box is relative to ix and iy.
        const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(baseline));
        const float fx = gx - ix, fy = baseline - iy;
        int bx0, by0, bx1, by1;
        stbtt_GetCodepointBitmapBoxSubpixel(&info, cp, scale, scale, fx, fy, &bx0, &by0, &bx1, &by1);
        const int bw = bx1 - bx0, bh = by1 - by0;
        // Glyphs with an empty bitmap, such as a space, are skipped.
        if (bw <= 0 || bh <= 0) return;
        std::vector<unsigned char> cov(static_cast<size_t>(bw) * bh);
        stbtt_MakeCodepointBitmapSubpixel(&info, cov.data(), bw, bh, bw, scale, scale, fx, fy, cp);
        // Each 0..255 coverage byte becomes a blend coverage in 0..1.
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i)
                canvas.blend(ix + bx0 + i, iy + by0 + j, c, cov[static_cast<size_t>(j) * bw + i] / 255.0f);
    });
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // The whole stream is read into memory as raw bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace artwork
