#pragma once
// Pixel types of the editor toolkit: integer rectangles, 8-bit RGBA colours, views of pixels
// owned elsewhere (RGBA and 8-bit opacity), owned RGBA images, PNG decoding and writing, and
// the exact integer blend rules that every widget uses.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace framework {

// Integer rectangle; right and bottom are exclusive (width = right - left).
struct IntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr int32_t width() const noexcept { return right - left; }
    constexpr int32_t height() const noexcept { return bottom - top; }
    constexpr bool isEmpty() const noexcept { return right <= left || bottom <= top; }
    constexpr bool contains(int32_t x, int32_t y) const noexcept {
        return x >= left && x < right && y >= top && y < bottom;
    }
    constexpr bool contains(const IntRect& r) const noexcept {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    constexpr bool overlaps(const IntRect& r) const noexcept {
        return r.left < right && left < r.right && r.top < bottom && top < r.bottom;
    }
    // Common part; empty rectangles come out with right <= left or bottom <= top.
    constexpr IntRect intersected(const IntRect& r) const noexcept {
        return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                std::min(bottom, r.bottom)};
    }
    // Smallest rectangle holding both; an empty operand is ignored.
    constexpr IntRect united(const IntRect& r) const noexcept {
        if (r.isEmpty()) return *this;
        if (isEmpty()) return r;
        return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                std::max(bottom, r.bottom)};
    }
    constexpr IntRect offset(int32_t dx, int32_t dy) const noexcept {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    constexpr IntRect grown(int32_t margin) const noexcept {
        return {left - margin, top - margin, right + margin, bottom + margin};
    }
    constexpr int64_t area() const noexcept { return isEmpty() ? 0 : int64_t(width()) * int64_t(height()); }
    friend constexpr bool operator==(const IntRect&, const IntRect&) = default;
};

// 8-bit colour, bytes r, g, b, a in memory order. As a 32-bit constant it reads 0xAABBGGRR
// (0xff000000 is opaque black).
struct RGBA {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    static constexpr RGBA fromU32(uint32_t v) noexcept {
        return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    constexpr uint32_t toU32() const noexcept {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }
    friend constexpr bool operator==(const RGBA&, const RGBA&) = default;
};
static_assert(sizeof(RGBA) == 4 && alignof(RGBA) == 1);

// A view of pixels owned elsewhere: width and height in pixels, pitch in BYTES from one row
// to the next, pointer to the first pixel. Copy it freely; it owns nothing.
template <typename Pixel>
struct BasicImageView {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    Pixel* pixels = nullptr;

    constexpr BasicImageView() noexcept = default;
    constexpr BasicImageView(int32_t w, int32_t h, int32_t pitchBytes, Pixel* first) noexcept
        : width(w), height(h), pitch(pitchBytes), pixels(first) {}
    // A mutable view converts to a read-only one.
    template <typename Other, typename = std::enable_if_t<std::is_same_v<const Other, Pixel> &&
                                                          !std::is_same_v<Other, Pixel>>>
    constexpr BasicImageView(const BasicImageView<Other>& v) noexcept
        : width(v.width), height(v.height), pitch(v.pitch), pixels(v.pixels) {}

    Pixel* row(int32_t y) const noexcept {
        using Byte = std::conditional_t<std::is_const_v<Pixel>, const unsigned char, unsigned char>;
        return reinterpret_cast<Pixel*>(reinterpret_cast<Byte*>(pixels) + ptrdiff_t(y) * pitch);
    }
    Pixel& at(int32_t x, int32_t y) const noexcept { return row(y)[x]; }
    IntRect bounds() const noexcept { return {0, 0, width, height}; }
    bool isEmpty() const noexcept { return width <= 0 || height <= 0 || pixels == nullptr; }

    // The part of this view inside r, clipped to the view; pixel (0, 0) of the result is the
    // top-left pixel of the clipped rectangle ((r.left, r.top) when r starts inside the view).
    BasicImageView cropped(const IntRect& r) const noexcept {
        IntRect c = r.intersected(bounds());
        if (c.isEmpty()) return {0, 0, pitch, pixels};
        return {c.width(), c.height(), pitch, row(c.top) + c.left};
    }
};

using ImageView = BasicImageView<RGBA>;  // RGBA pixels
using ConstImageView = BasicImageView<const RGBA>;
using OpacityView = BasicImageView<uint8_t>;  // 8-bit opacity pixels
using ConstOpacityView = BasicImageView<const uint8_t>;

// An RGBA image that owns its pixels (rows packed, pitch = 4 x width). Alpha is straight,
// not premultiplied. Move-only. A default-constructed image is empty.
class OwnedImage {
public:
    OwnedImage() noexcept = default;
    // Pixels start as 0 (transparent black). Throws std::bad_alloc.
    OwnedImage(int32_t width, int32_t height);

    OwnedImage(OwnedImage&&) noexcept = default;
    OwnedImage& operator=(OwnedImage&&) noexcept = default;

    int32_t width() const noexcept { return width_; }
    int32_t height() const noexcept { return height_; }
    int32_t pitch() const noexcept { return width_ * int32_t(sizeof(RGBA)); }
    bool isEmpty() const noexcept { return width_ <= 0 || height_ <= 0; }
    RGBA* pixels() noexcept { return pixels_.get(); }
    const RGBA* pixels() const noexcept { return pixels_.get(); }
    RGBA& at(int32_t x, int32_t y) noexcept { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    const RGBA& at(int32_t x, int32_t y) const noexcept {
        return pixels_[size_t(y) * size_t(width_) + size_t(x)];
    }
    ImageView view() noexcept { return {width_, height_, pitch(), pixels_.get()}; }
    ConstImageView view() const noexcept { return {width_, height_, pitch(), pixels_.get()}; }
    void fill(RGBA colour) noexcept;

private:
    std::unique_ptr<RGBA[]> pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// Decodes PNG (or any format stb_image reads) bytes into RGBA pixels with straight alpha.
// Returns an empty image when the bytes cannot be decoded.
OwnedImage decodeImageRgba(const void* data, size_t size);

// Writes the view as an RGBA PNG file (for tools and tests). Returns false on failure.
bool writePng(const char* path, ConstImageView image);
// The bytes such a file would hold; empty on failure.
std::vector<uint8_t> encodePng(ConstImageView image);

// ---- Exact integer blend rules -------------------------------------------------------------

// floor(t / 255) as (t x 32897) >> 23, exact for every t from 0 to 66298.
constexpr uint32_t div255(uint32_t t) noexcept { return (t * 32897u) >> 23; }

// The image blend: a source pixel with alpha a over a destination pixel; each of the four
// channels becomes floor((s x a + d x (255 - a)) / 255). a = 0 leaves d, a = 255 copies s.
constexpr RGBA blendPixel(RGBA s, RGBA d) noexcept {
    const uint32_t a = s.a, ia = 255u - a;
    return {uint8_t(div255(s.r * a + d.r * ia)), uint8_t(div255(s.g * a + d.g * ia)),
            uint8_t(div255(s.b * a + d.b * ia)), uint8_t(div255(s.a * a + d.a * ia))};
}

// A colour at weight w (0 to 255) over a pixel: floor((c x w + d x (255 - w)) / 255) for each
// of the four channels (the colour's own alpha is blended like the other channels).
constexpr RGBA blendWeighted(RGBA c, RGBA d, uint32_t w) noexcept {
    const uint32_t iw = 255u - w;
    return {uint8_t(div255(c.r * w + d.r * iw)), uint8_t(div255(c.g * w + d.g * iw)),
            uint8_t(div255(c.b * w + d.b * iw)), uint8_t(div255(c.a * w + d.a * iw))};
}

// Compositing of a buffered element: colour c with opacity A over d, rounded:
// floor((c x A + d x (255 - A) + 127) / 255) for each of the four channels.
constexpr RGBA compositeRounded(RGBA c, RGBA d, uint32_t A) noexcept {
    const uint32_t iA = 255u - A;
    return {uint8_t(div255(c.r * A + d.r * iA + 127u)), uint8_t(div255(c.g * A + d.g * iA + 127u)),
            uint8_t(div255(c.b * A + d.b * iA + 127u)), uint8_t(div255(c.a * A + d.a * iA + 127u))};
}

// Blends every pixel of `area` (in the coordinates of both views) of `source` over `dest`
// with blendPixel. `area` is clipped to both views. No pixel is skipped.
void blendImage(ImageView dest, ConstImageView source, const IntRect& area) noexcept;

// Blends `source` shifted by (sx, sy) — source pixel (x - sx, y - sy) over dest pixel (x, y) —
// within `area` (dest coordinates, clipped to dest and to the shifted source).
void blendImageAt(ImageView dest, ConstImageView source, int32_t sx, int32_t sy,
                  const IntRect& area) noexcept;

// Copies the pixels of `area` (both views' coordinates, clipped to both) unchanged.
void copyImage(ImageView dest, ConstImageView source, const IntRect& area) noexcept;

// Sets every pixel of the view to the colour.
void fillImage(ImageView dest, RGBA colour) noexcept;
void fillOpacity(OpacityView dest, uint8_t value) noexcept;

}  // namespace framework
