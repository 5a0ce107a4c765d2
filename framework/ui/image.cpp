#include "framework/ui/image.h"

#include <cstring>

namespace framework {

OwnedImage::OwnedImage(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    pixels_ = std::make_unique<RGBA[]>(size_t(width) * size_t(height));
    width_ = width;
    height_ = height;
}

void OwnedImage::fill(RGBA colour) noexcept { fillImage(view(), colour); }

void blendImage(ImageView dest, ConstImageView source, const IntRect& area) noexcept {
    blendImageAt(dest, source, 0, 0, area);
}

void blendImageAt(ImageView dest, ConstImageView source, int32_t sx, int32_t sy,
                  const IntRect& area) noexcept {
    const IntRect r = area.intersected(dest.bounds()).intersected(source.bounds().offset(sx, sy));
    if (r.isEmpty()) return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        RGBA* d = dest.row(y);
        const RGBA* s = source.row(y - sy) - sx;
        for (int32_t x = r.left; x < r.right; ++x) d[x] = blendPixel(s[x], d[x]);
    }
}

void copyImage(ImageView dest, ConstImageView source, const IntRect& area) noexcept {
    const IntRect r = area.intersected(dest.bounds()).intersected(source.bounds());
    if (r.isEmpty()) return;
    const size_t bytes = size_t(r.width()) * sizeof(RGBA);
    for (int32_t y = r.top; y < r.bottom; ++y) std::memcpy(dest.row(y) + r.left, source.row(y) + r.left, bytes);
}

void fillImage(ImageView dest, RGBA colour) noexcept {
    for (int32_t y = 0; y < dest.height; ++y) {
        RGBA* d = dest.row(y);
        for (int32_t x = 0; x < dest.width; ++x) d[x] = colour;
    }
}

void fillOpacity(OpacityView dest, uint8_t value) noexcept {
    for (int32_t y = 0; y < dest.height; ++y) std::memset(dest.row(y), value, size_t(dest.width));
}

}  // namespace framework
