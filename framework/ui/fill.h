#pragma once
// Anti-aliased rectangle fill.

#include "framework/ui/image.h"

namespace framework {

// Fills the rectangle between the corners (x1, y1) and (x2, y2) (float pixels, in either
// order) with the colour. Every pixel that the rectangle covers by the part c (0 to 1) gets
// the weight w = trunc(c x opacity x 255 + 0.5), computed in single precision; w = 0 leaves
// the pixel, w = 255 stores the colour, otherwise each of the four channels becomes
// floor((colour x w + pixel x (255 - w)) / 255). An opacity of exactly 0 draws nothing.
// Parts of the rectangle outside the view are ignored.
void fillRectAntialiased(ImageView view, float x1, float y1, float x2, float y2, RGBA colour,
                         float opacity) noexcept;

}  // namespace framework
