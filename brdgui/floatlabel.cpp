/*
 * showValue formats the number and unit into the label's buffer and then stores the length with
 * release order. drawRaw reads the text through that length and paints it centred in each dirty
 * rectangle.
 */
#include "brdgui/floatlabel.h"

#include <cstdio>
#include <limits>

namespace brdgui {

using framework::IntRect;

namespace {
// Readings below this print as infinity (a meter's floor).
constexpr float kInfinityBelow = -96.0f;
}  // namespace

FloatLabel::FloatLabel(framework::UIContext& context, framework::Font& font, float textSize,
                       framework::RGBA textColor, std::string_view unit, float letterSpacing)
    : UIElement(context, framework::kDrawRaw),
      font_(font),
      textSize_(textSize),
      letterSpacing_(letterSpacing),
      textColor_(textColor),
      unit_(unit) {}

void FloatLabel::showValue(float x) {
    if (x < kInfinityBelow) x = std::numeric_limits<float>::infinity();
    const int written =
        std::snprintf(textBuffer_, kFormatSize, "%4.2f %.*s", double(x), int(unit_.size()), unit_.data());
    // snprintf returns the length it wanted to write, so a negative result gives an empty text and
    // a longer one is cut to the 9 characters actually written. For example, 1000 with unit "dB"
    // wants "1000.00 dB" (10 characters) and shows "1000.00 d".
    int32_t length = written < 0 ? 0 : written;
    if (length > kFormatSize - 1) length = kFormatSize - 1;
    textLength_.store(length, std::memory_order_release);
    markDirty(0);
}

void FloatLabel::drawRaw(framework::ImageView view, std::span<const IntRect> dirty) {
    const std::string_view current = text();
    for (const IntRect& r : dirty) {
        // The label's centre, moved into the coordinates of the cropped view, so every rectangle
        // puts the text at the same spot.
        const float x = float(width()) * 0.5f - float(r.left);
        const float y = float(height()) * 0.5f - float(r.top);
        framework::drawCentredText(view.cropped(r), font_, current, textSize_, letterSpacing_, textColor_, x,
                                   y);
    }
}

}  // namespace brdgui
