#include "brdgui/paramlabel.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace brdgui {

UIParamLabel::UIParamLabel(framework::UIContext& context, client::FloatParameter& parameter,
                           framework::Font& font, framework::RGBA textColor, int32_t textSize,
                           int32_t decimals, int32_t maxDigits, std::string_view suffix,
                           const framework::IntRect& rect)
    : UIElement(context, framework::kDrawRaw),
      parameter_(parameter),
      font_(&font),
      textColor_(textColor),
      textSize_(textSize),
      decimals_(decimals),
      maxDigits_(maxDigits),
      suffix_(suffix) {
    // Every field, the position included, is set before the label registers: a host may
    // change the parameter on another thread while the editor is being built, and that change
    // composes the text and queues a redraw of the label's rectangle.
    position = rect;
    parameter_.addListener(*this);
    refresh();
}

UIParamLabel::~UIParamLabel() { parameter_.removeListener(*this); }

int32_t UIParamLabel::digitCount(int32_t n) const {
    if (n == 0) return 0;
    int64_t m = n < 0 ? -int64_t(n) : int64_t(n);
    int32_t digits = 0;
    while (m > 0) {
        m /= 10;
        ++digits;
    }
    return n < 0 ? digits + 1 : digits;
}

std::string_view UIParamLabel::composeText() {
    const std::string_view unit = parameter_.unitText();
    const double value = parameter_.value();  // the parameter's lock is held for this read only
    const float v = float(value);
    // Truncation toward zero; out of the 32-bit range (or not a number) counts as INT_MIN.
    const int32_t n = (v >= -2147483648.0f && v < 2147483648.0f) ? int32_t(v) : INT32_MIN;
    const int32_t g = digitCount(n);
    const int32_t precision = g + decimals_ < maxDigits_ ? decimals_ : std::max(0, maxDigits_ - g);
    const int written = std::snprintf(textBuffer_, sizeof textBuffer_, "%.*f%.*s%.*s", precision, double(v),
                                      int(suffix_.size()), suffix_.data(), int(unit.size()), unit.data());
    // A text longer than the buffer is cut to its 255 characters.
    const size_t length = written < 0 ? 0 : std::min<size_t>(size_t(written), sizeof textBuffer_ - 1);
    return {textBuffer_, length};
}

void UIParamLabel::refresh() {
    recompose_.store(true);
    while (true) {
        if (composing_.exchange(true)) break;  // another thread composes and will see the request
        while (recompose_.exchange(false)) {
            const std::string_view text = composeText();
            // Publish: odd sequence while the characters change.
            const uint32_t s = sequence_.load(std::memory_order_relaxed);
            sequence_.store(s + 1, std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_release);
            for (size_t i = 0; i < text.size(); ++i) shown_[i].store(text[i], std::memory_order_relaxed);
            shownLength_.store(int32_t(text.size()), std::memory_order_relaxed);
            sequence_.store(s + 2, std::memory_order_release);
        }
        composing_.store(false);
        // A request that arrived after the last recomposition but before the release above
        // found the composer busy: take it over.
        if (!recompose_.load()) break;
    }
    markDirty(0);
}

void UIParamLabel::onParamChange(client::Parameter&) { refresh(); }
void UIParamLabel::onParamEditStart(client::Parameter&) {}
void UIParamLabel::onParamEditEnd(client::Parameter&) {}
void UIParamLabel::animateSelf(double, double) { refresh(); }

int32_t UIParamLabel::copyText(char (&out)[kTextBufferSize]) const {
    while (true) {
        const uint32_t before = sequence_.load(std::memory_order_acquire);
        if (before & 1u) continue;  // a publication is being written
        const int32_t length = std::min(shownLength_.load(std::memory_order_relaxed), kTextBufferSize - 1);
        for (int32_t i = 0; i < length; ++i) out[i] = shown_[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) {
            out[length] = '\0';
            return length;
        }
    }
}

void UIParamLabel::drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) {
    char text[kTextBufferSize];
    const int32_t length = copyText(text);
    const float halfWidth = float(position.width()) * 0.5f;
    const float halfHeight = float(position.height()) * 0.5f;
    for (const framework::IntRect& r : dirty) {
        // The label's centre in the coordinates of the cropped view: every rectangle places
        // the text at the same spot.
        const float x = halfWidth - float(r.left);
        const float y = halfHeight - float(r.top);
        framework::drawCentredText(view.cropped(r), *font_, {text, size_t(length)}, float(textSize_), 0.5f,
                                   textColor_, x, y);
    }
}

}  // namespace brdgui
