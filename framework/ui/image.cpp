/*
 * Implements the pixel operations on straight-alpha RGBA images: allocating owned images, opaque
 * copies, fills and blending one view over another. Each operation clips its rectangle to the
 * views first and then works row by row through row(), because every view carries its own byte
 * pitch. Blending uses SSE2, four pixels at a time, when the compiler targets it, and a scalar
 * loop otherwise; both give the blendPixel result.
 */
#include "framework/ui/image.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace framework {

OwnedImage::OwnedImage(int32_t width, int32_t height) {
    // Non-positive sizes leave an empty image with no pixels. The size_t product keeps width x
    // height from overflowing int32_t, and make_unique of an array value-initialises every RGBA to
    // zero.
    if (width <= 0 || height <= 0) return;
    pixels_ = std::make_unique<RGBA[]>(size_t(width) * size_t(height));
    width_ = width;
    height_ = height;
}

void OwnedImage::fill(RGBA colour) noexcept { fillImage(view(), colour); }

void blendImage(ImageView dest, ConstImageView source, const IntRect& area) noexcept {
    blendImageAt(dest, source, 0, 0, area);
}

namespace {

#if defined(__SSE2__)
// Two pixels at a time in 16-bit lanes. The sums s x a + d x (255 - a) stay below 65536, and
// floor(t / 255) = ((t x 32897) >> 16) >> 7 is exactly the (t x 32897) >> 23 of blendPixel.
inline __m128i blendTwo(__m128i s8, __m128i d8, __m128i zero, __m128i k255, __m128i k32897) {
    const __m128i s = _mm_unpacklo_epi8(s8, zero);
    const __m128i d = _mm_unpacklo_epi8(d8, zero);
    __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    // Spreads each pixel's alpha lane over its four lanes, so every channel is weighted by its own
    // pixel's alpha.
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(k255, a)));
    // mulhi keeps the top 16 bits of t x 32897, and the shift by 7 completes the >> 23.
    return _mm_srli_epi16(_mm_mulhi_epu16(t, k32897), 7);
}

void blendRow(RGBA* d, const RGBA* s, int32_t n) noexcept {
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255),
                  k32897 = _mm_set1_epi16(short(32897));
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    int32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        const __m128i alpha = _mm_and_si128(sv, alphaMask);
        // When all four source alphas are 0 the destination is left alone and not even loaded.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;  // all transparent
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        const __m128i lo = blendTwo(sv, dv, zero, k255, k32897);
        const __m128i hi = blendTwo(_mm_srli_si128(sv, 8), _mm_srli_si128(dv, 8), zero, k255, k32897);
        // packus turns the 16-bit results, all from 0 to 255, back into bytes for the four pixels.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
    // The remaining pixels, fewer than four, use the scalar rule.
    for (; x < n; ++x)
        if (s[x].a != 0) d[x] = blendPixel(s[x], d[x]);
}
#else
void blendRow(RGBA* d, const RGBA* s, int32_t n) noexcept {
    for (int32_t x = 0; x < n; ++x) {
        // Alpha 0 gives the destination and alpha 255 the source exactly: no arithmetic.
        const uint8_t a = s[x].a;
        if (a == 0) continue;
        d[x] = a == 255 ? s[x] : blendPixel(s[x], d[x]);
    }
}
#endif

}  // namespace

void blendImageAt(ImageView dest, ConstImageView source, int32_t sx, int32_t sy,
                  const IntRect& area) noexcept {
    // Clipping to the source bounds shifted by (sx, sy) keeps reads inside the source. A 10 x 10
    // source at (5, 3) in a large dest gives {5, 3, 15, 13}, so dest row 3 reads source row 0 from
    // column 0.
    const IntRect r = area.intersected(dest.bounds()).intersected(source.bounds().offset(sx, sy));
    if (r.isEmpty()) return;
    for (int32_t y = r.top; y < r.bottom; ++y)
        blendRow(dest.row(y) + r.left, source.row(y - sy) + (r.left - sx), r.width());
}

void copyImage(ImageView dest, ConstImageView source, const IntRect& area) noexcept {
    const IntRect r = area.intersected(dest.bounds()).intersected(source.bounds());
    if (r.isEmpty()) return;
    const size_t bytes = size_t(r.width()) * sizeof(RGBA);
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::memcpy(dest.row(y) + r.left, source.row(y) + r.left, bytes);
}

void fillImage(ImageView dest, RGBA colour) noexcept {
    if (dest.width <= 0 || dest.height <= 0) return;
    RGBA* first = dest.row(0);
    for (int32_t x = 0; x < dest.width; ++x) first[x] = colour;
    const size_t bytes = size_t(dest.width) * sizeof(RGBA);
    // The first row is filled pixel by pixel and then copied to each other row.
    for (int32_t y = 1; y < dest.height; ++y) std::memcpy(dest.row(y), first, bytes);
}

void fillOpacity(OpacityView dest, uint8_t value) noexcept {
    // One memset per row, since the pitch may be wider than the row.
    for (int32_t y = 0; y < dest.height; ++y) std::memset(dest.row(y), value, size_t(dest.width));
}

}  // namespace framework
