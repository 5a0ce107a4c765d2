/*
 * Fills an axis-aligned float rectangle by per-pixel coverage. Each pixel's covered area, times
 * the opacity, becomes an integer weight that skips, overwrites or blends the pixel. Corners may
 * come in either order, and only pixels inside the view are visited.
 */
#include "framework/ui/fill.h"

#include <algorithm>
#include <cmath>

namespace framework {

void fillRectAntialiased(ImageView view, float x1, float y1, float x2, float y2, RGBA colour,
                         float opacity) noexcept {
    if (opacity == 0.0f || view.isEmpty()) return;
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    // Pixels touched by the rectangle, limited to the view.
    const int32_t px0 = std::max(0, int32_t(std::floor(left)));
    const int32_t py0 = std::max(0, int32_t(std::floor(top)));
    const int32_t px1 = std::min(view.width, int32_t(std::ceil(right)));
    const int32_t py1 = std::min(view.height, int32_t(std::ceil(bottom)));
    for (int32_t py = py0; py < py1; ++py) {
        const float cy = std::min(float(py + 1), bottom) - std::max(float(py), top);
        if (cy <= 0.0f) continue;
        RGBA* row = view.row(py);
        for (int32_t px = px0; px < px1; ++px) {
            const float cx = std::min(float(px + 1), right) - std::max(float(px), left);
            if (cx <= 0.0f) continue;
            const float c = cx * cy;
            // Example: a rectangle from x 0.5 to 2.0, at full height and opacity 1. Pixel 0 has c
            // = 0.5 and weight 128, so it is blended. Pixel 1 has c = 1 and weight 255.5,
            // truncated to 255, so it is stored.
            const float weight = c * opacity * 255.0f + 0.5f;
            const int32_t w = int32_t(weight);  // truncation toward zero
            if (w <= 0) continue;
            if (w >= 255) {
                row[px] = colour;
                continue;
            }
            row[px] = blendWeighted(colour, row[px], uint32_t(w));
        }
    }
}

}  // namespace framework
