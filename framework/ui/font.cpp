// TrueType text through stb_truetype. The rasteriser's scratch memory comes from an arena
// owned by the font (used under the font's lock), so drawing a text allocates nothing once
// the arena and the glyph bitmap buffer have grown to the sizes in use.

#include "framework/ui/font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace framework {
namespace {

// Bump allocator handed to stb_truetype as its user data; reset before every glyph.
struct FontArena {
    static constexpr size_t kSize = 64 * 1024;
    alignas(16) unsigned char bytes[kSize];
    size_t used = 0;
};

void* fontArenaAlloc(size_t size, void* user) {
    auto* arena = static_cast<FontArena*>(user);
    const size_t rounded = (size + 15) & ~size_t(15);
    if (arena != nullptr && rounded <= FontArena::kSize - arena->used) {
        void* p = arena->bytes + arena->used;
        arena->used += rounded;
        return p;
    }
    return std::malloc(size);  // a glyph far larger than any the editor draws
}

void fontArenaFree(void* p, void* user) {
    auto* arena = static_cast<FontArena*>(user);
    auto* c = static_cast<unsigned char*>(p);
    if (arena != nullptr && c >= arena->bytes && c < arena->bytes + FontArena::kSize) return;
    std::free(p);
}

}  // namespace
}  // namespace framework

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_malloc(x, u) ::framework::fontArenaAlloc(x, u)
#define STBTT_free(x, u) ::framework::fontArenaFree(x, u)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace framework {

// Rasterised glyphs, kept by glyph, scale and sub-pixel shift: the same inputs give the same
// coverage, so a repaint of an unchanged text reuses them. Direct-mapped; larger glyphs are
// rasterised every time.
struct GlyphCacheEntry {
    static constexpr int kMaxBytes = 32 * 32;
    int glyph = -1;
    float scale = 0.0f, shiftX = 0.0f, shiftY = 0.0f;
    unsigned char coverage[kMaxBytes];
};

struct Font::Impl {
    static constexpr uint32_t kCacheEntries = 256;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool valid = false;
    FontArena arena;
    std::vector<unsigned char> glyphBitmap;
    std::unique_ptr<GlyphCacheEntry[]> cache;
    int asciiGlyph[128];
};

namespace {

// Decodes one UTF-8 code point at text[i], advancing i. A malformed byte stands for itself.
uint32_t nextCodePoint(std::string_view text, size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i++]);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + size_t(extra) > text.size()) return b0;
    uint32_t cp = b0 & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + size_t(k)]);
        if ((b & 0xC0) != 0x80) return b0;
        cp = (cp << 6) | (b & 0x3F);
    }
    i += size_t(extra);
    return cp;
}

int glyphFor(Font::Impl& f, uint32_t cp) {
    if (cp < 128) return f.asciiGlyph[cp];
    return stbtt_FindGlyphIndex(&f.info, int(cp));
}

// One glyph of a walk: its index, the integer pen position and its pixel box relative to it.
struct PlacedGlyph {
    int glyph;
    int32_t penX, penY;    // floor of the pen position
    float shiftX, shiftY;  // sub-pixel part of the pen position
    int x0, y0, x1, y1;    // pixel box relative to (penX, penY)
    bool hasOutline;
};

// Walks the glyphs of the text from the pen position (x, y), calling visit for each.
template <typename Visit>
void walkGlyphs(Font::Impl& f, std::string_view text, float scale, float letterSpacing, float x, float y,
                Visit&& visit) {
    size_t i = 0;
    if (text.empty()) return;
    int glyph = glyphFor(f, nextCodePoint(text, i));
    while (true) {
        const bool last = i >= text.size();
        const int next = last ? 0 : glyphFor(f, nextCodePoint(text, i));
        PlacedGlyph g{};
        g.glyph = glyph;
        const float fx = std::floor(x), fy = std::floor(y);
        g.penX = int32_t(fx);
        g.penY = int32_t(fy);
        g.shiftX = x - fx;
        g.shiftY = y - fy;
        g.hasOutline = !stbtt_IsGlyphEmpty(&f.info, glyph);
        if (g.hasOutline)
            stbtt_GetGlyphBitmapBoxSubpixel(&f.info, glyph, scale, scale, g.shiftX, g.shiftY, &g.x0, &g.y0,
                                            &g.x1, &g.y1);
        visit(g);
        if (last) break;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&f.info, glyph, &advance, &lsb);
        const int kern = stbtt_GetGlyphKernAdvance(&f.info, glyph, next);
        x += float(advance + kern) * scale + letterSpacing;
        glyph = next;
    }
}

uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The coverage of one placed glyph (w x h bytes, rows packed), from the cache when it holds
// the same glyph, scale and shift.
const unsigned char* rasterise(Font::Impl& f, const PlacedGlyph& g, float scale, int w, int h) {
    const size_t need = size_t(w) * size_t(h);
    GlyphCacheEntry* entry = nullptr;
    if (need <= size_t(GlyphCacheEntry::kMaxBytes)) {
        const uint32_t key = uint32_t(g.glyph) * 2654435761u ^ bitsOf(scale) * 40503u ^
                             bitsOf(g.shiftX) * 2246822519u ^ bitsOf(g.shiftY) * 3266489917u;
        entry = &f.cache[(key ^ (key >> 15)) % Font::Impl::kCacheEntries];
        if (entry->glyph == g.glyph && bitsOf(entry->scale) == bitsOf(scale) &&
            bitsOf(entry->shiftX) == bitsOf(g.shiftX) && bitsOf(entry->shiftY) == bitsOf(g.shiftY))
            return entry->coverage;
    }
    unsigned char* out = entry != nullptr ? entry->coverage : nullptr;
    if (out == nullptr) {
        if (f.glyphBitmap.size() < need) f.glyphBitmap.resize(need);
        out = f.glyphBitmap.data();
    }
    f.arena.used = 0;
    stbtt_MakeGlyphBitmapSubpixel(&f.info, out, w, h, w, scale, scale, g.shiftX, g.shiftY, g.glyph);
    if (entry != nullptr) {
        entry->glyph = g.glyph;
        entry->scale = scale;
        entry->shiftX = g.shiftX;
        entry->shiftY = g.shiftY;
    }
    return out;
}

IntRect measure(Font::Impl& f, std::string_view text, float scale, float letterSpacing, float x, float y) {
    bool first = true;
    IntRect box{};
    walkGlyphs(f, text, scale, letterSpacing, x, y, [&](const PlacedGlyph& g) {
        IntRect r = g.hasOutline ? IntRect{g.penX + g.x0, g.penY + g.y0, g.penX + g.x1, g.penY + g.y1}
                                 : IntRect{g.penX, g.penY, g.penX, g.penY};
        if (first) {
            box = r;
            first = false;
        } else {
            box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
        }
    });
    return box;
}

}  // namespace

Font::Font(const void* ttfData, size_t size) : impl_(std::make_unique<Impl>()) {
    Impl& f = *impl_;
    if (ttfData == nullptr || size < 12) return;
    f.data.assign(static_cast<const unsigned char*>(ttfData),
                  static_cast<const unsigned char*>(ttfData) + size);
    const int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) return;
    f.info.userdata = &f.arena;
    for (uint32_t c = 0; c < 128; ++c) f.asciiGlyph[c] = stbtt_FindGlyphIndex(&f.info, int(c));
    f.glyphBitmap.resize(64 * 64);
    f.cache = std::make_unique<GlyphCacheEntry[]>(Impl::kCacheEntries);
    f.valid = true;
}

Font::~Font() = default;

bool Font::isValid() const noexcept { return impl_->valid; }

float Font::scaleForSize(float size) const noexcept {
    if (!impl_->valid) return 0.0f;
    return stbtt_ScaleForPixelHeight(&impl_->info, size);
}

IntRect Font::measureLocked(std::string_view utf8, float size, float letterSpacing, float penX, float penY) {
    if (!impl_->valid) return {};
    return measure(*impl_, utf8, scaleForSize(size), letterSpacing, penX, penY);
}

void drawCentredText(ImageView view, Font& font, std::string_view utf8, float size, float letterSpacing,
                     RGBA colour, float x, float y) {
    std::lock_guard<std::mutex> hold(font.lock());
    Font::Impl& f = *font.impl_;
    if (!f.valid) return;
    const float fxFloor = std::floor(x), fyFloor = std::floor(y);
    const int32_t ix = int32_t(fxFloor), iy = int32_t(fyFloor);
    const float fx = x - fxFloor, fy = y - fyFloor;
    const float scale = stbtt_ScaleForPixelHeight(&f.info, size);
    const IntRect box = measure(f, utf8, scale, letterSpacing, 0.0f, 0.0f);
    // Integer division truncates toward zero, as the centring requires.
    const int32_t originX = ix - (box.left + box.right) / 2;
    const int32_t originY = iy - (box.top + box.bottom) / 2;
    const IntRect clip = view.bounds();
    if (clip.isEmpty()) return;

    walkGlyphs(f, utf8, scale, letterSpacing, fx, fy, [&](const PlacedGlyph& g) {
        if (!g.hasOutline) return;
        const int w = g.x1 - g.x0, h = g.y1 - g.y0;
        if (w <= 0 || h <= 0) return;
        const IntRect at{originX + g.penX + g.x0, originY + g.penY + g.y0, 0, 0};
        const IntRect placed{at.left, at.top, at.left + w, at.top + h};
        const IntRect visible = placed.intersected(clip);
        if (visible.isEmpty()) return;  // nothing of this glyph is inside the view
        const unsigned char* coverage = rasterise(f, g, scale, w, h);
        for (int32_t py = visible.top; py < visible.bottom; ++py) {
            const unsigned char* cov = coverage + size_t(py - placed.top) * size_t(w);
            RGBA* d = view.row(py);
            for (int32_t px = visible.left; px < visible.right; ++px) {
                const uint32_t k = cov[px - placed.left];
                if (k == 0) continue;  // alpha 0 leaves the pixel as it is
                RGBA s = colour;
                s.a = uint8_t(div255(k * colour.a));
                d[px] = blendPixel(s, d[px]);
            }
        }
    });
}

}  // namespace framework
