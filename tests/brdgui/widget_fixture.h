#pragma once
// Helpers shared by the widget-library tests: a UI context whose redraw queue can be read,
// small images, the editor's font, and pixel comparisons.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "framework/ui/element.h"
#include "framework/ui/font.h"
#include "framework/ui/image.h"

namespace framework {
inline std::ostream& operator<<(std::ostream& os, const RGBA& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
inline std::ostream& operator<<(std::ostream& os, const IntRect& r) {
    return os << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace framework

namespace vera {
extern const unsigned char VeraBd_ttf[];
extern const unsigned int VeraBd_ttf_size;
}  // namespace vera

namespace brdgui_test {

using framework::IntRect;
using framework::RGBA;

inline constexpr RGBA kOpaqueBlack{0, 0, 0, 255};

// Names parameterised cases by their `name` field.
struct CaseName {
    template <typename P>
    std::string operator()(const testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

// The editor's font, built once per test program.
inline framework::Font& editorFont() {
    static framework::Font font(vera::VeraBd_ttf, vera::VeraBd_ttf_size);
    return font;
}

inline framework::OwnedImage filledImage(int32_t w, int32_t h, RGBA colour) {
    framework::OwnedImage image(w, h);
    image.fill(colour);
    return image;
}

// Whole-rectangle redraws queued since the last call (the queue is emptied).
inline int32_t takeRedraws(framework::UIContext& context) {
    IntRect rects[framework::UIContext::kQueueCapacity];
    return context.takeQueued(rects);
}

// Number of pixels in which two images of equal size differ.
inline int64_t differingPixels(framework::ConstImageView a, framework::ConstImageView b) {
    int64_t n = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) ++n;
    return n;
}

// Number of pixels inside `area` that differ from `colour`.
inline int64_t pixelsNotEqual(framework::ConstImageView image, const IntRect& area, RGBA colour) {
    int64_t n = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            if (!(image.at(x, y) == colour)) ++n;
    return n;
}

}  // namespace brdgui_test
