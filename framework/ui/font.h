#pragma once
// TrueType font of the editor (stb_truetype) and centred text drawing.
//
// One Font is shared by every widget that draws text; drawCentredText takes the font's lock
// for the measuring and painting of one text, so texts may be drawn from several threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "framework/ui/image.h"

namespace framework {

class Font {
public:
    // Builds the font from the bytes of a TrueType file (the bytes are copied). An unusable
    // file gives a font for which isValid() is false and that draws nothing.
    Font(const void* ttfData, size_t size);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool isValid() const noexcept;
    // The font's lock: held by drawCentredText while it measures and paints one text.
    std::mutex& lock() noexcept { return lock_; }

    // Scale from font units to pixels for a text size in pixels, the size being the height
    // from the font's ascent to its descent: size / (ascent - descent).
    float scaleForSize(float size) const noexcept;

    // Pixel box of the text laid out from the pen position (penX, penY), the baseline at
    // penY (as drawCentredText measures it from (0, 0)). An empty text gives (0, 0, 0, 0).
    // The caller holds lock().
    IntRect measureLocked(std::string_view utf8, float size, float letterSpacing, float penX = 0.0f,
                          float penY = 0.0f);

    struct Impl;

private:
    std::mutex lock_;
    std::unique_ptr<Impl> impl_;
    friend void drawCentredText(ImageView, Font&, std::string_view, float, float, RGBA, float, float);
};

// Draws a UTF-8 text centred on the anchor (x, y), given in the view's coordinates:
//  1. takes the font's lock;
//  2. ix = floor(x), iy = floor(y), fx = x - ix, fy = y - iy;
//  3. measures the text from (0, 0): the union of the glyphs' pixel boxes (a glyph without
//     outline adds its pen position; an empty text gives (0, 0, 0, 0));
//  4. origin = (ix - (box.left + box.right) / 2, iy - (box.top + box.bottom) / 2), each
//     halving truncating toward zero;
//  5. walks the glyphs again from the sub-pixel start (fx, fy) and blends each glyph's
//     coverage in the colour into the view at the origin, clipped to the view;
//  6. releases the lock.
// The pen advances by (advance width + pair kerning) x size / (ascent - descent), plus the
// letter spacing after every glyph. `size` is the ascent-to-descent height in pixels.
// A coverage k (0 to 255) blends the colour with alpha floor(k x colour.a / 255) by the
// image blend (blendPixel). Allocates nothing once the font has drawn a glyph of that size.
void drawCentredText(ImageView view, Font& font, std::string_view utf8, float size, float letterSpacing,
                     RGBA colour, float x, float y);

}  // namespace framework
