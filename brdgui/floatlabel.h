#pragma once
// FloatLabel: a number with two decimals and a unit ("5.00 dB"), painted centred in the
// label's rectangle with no background. showValue formats the text (at most 9 characters)
// and queues a redraw; values below -96 show as " inf" and the unit. Nothing is drawn before
// the first showValue.

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/ui/element.h"
#include "framework/ui/font.h"
#include "framework/ui/image.h"

namespace brdgui {

class FloatLabel : public framework::UIElement {
public:
    static constexpr int32_t kTextBufferSize = 256;
    // snprintf writes at most this many bytes: 9 characters and the terminating zero.
    static constexpr int32_t kFormatSize = 10;

    // The font is shared, not owned; the unit must outlive the label (a constant text).
    FloatLabel(framework::UIContext& context, framework::Font& font, float textSize,
               framework::RGBA textColor, std::string_view unit, float letterSpacing = 0.5f);

    // "%4.2f %s" of x (below -96: positive infinity) and the unit, cut to 9 characters.
    virtual void showValue(float x);
    void drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) override;

    // The current text (empty until the first showValue).
    std::string_view text() const noexcept {
        return {textBuffer_, size_t(textLength_.load(std::memory_order_acquire))};
    }

private:
    framework::Font& font_;
    float textSize_;
    float letterSpacing_;
    framework::RGBA textColor_;
    std::string_view unit_;
    // The text is rewritten in place without a lock; its length never exceeds 9, so a paint
    // that overlaps a showValue on another thread never reads past the formatted part.
    std::atomic<int32_t> textLength_{0};
    char textBuffer_[kTextBufferSize] = {};
};

}  // namespace brdgui
