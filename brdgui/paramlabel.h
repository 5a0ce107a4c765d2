#pragma once
// UIParamLabel: the current value of one float parameter as a short text ("-3.00dB",
// "2000ms", "4.00 "), painted centred in the label's rectangle with no background. The text
// is rebuilt only when the value changes (the label registers itself as a listener of its
// parameter) and kept in a fixed buffer of the label; drawing formats nothing.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "client/float_parameter.h"
#include "framework/ui/element.h"
#include "framework/ui/font.h"
#include "framework/ui/image.h"

namespace brdgui {

class UIParamLabel : public framework::UIElement, public client::IParameterListener {
public:
    static constexpr int32_t kTextBufferSize = 256;

    // Takes `rect` as its position, registers with parameter.addListener, composes the first
    // text and queues a redraw. suffix is put between the number and the unit; it must
    // outlive the label (a constant text).
    UIParamLabel(framework::UIContext& context, client::FloatParameter& parameter, framework::Font& font,
                 framework::RGBA textColor, int32_t textSize, int32_t decimals, int32_t maxDigits,
                 std::string_view suffix = " ", const framework::IntRect& rect = {});
    ~UIParamLabel() override;

    // Builds the text of the parameter's current value into the text buffer and returns it
    // (the characters before the terminating zero): "%.*f%s%s" of the value narrowed to
    // float, with min(decimals, max(0, maxDigits - digitCount(trunc(value)))) decimals, the
    // suffix and the unit. Does not store it in text().
    virtual std::string_view composeText();
    // 0 for 0; otherwise the decimal digits of |n|, plus 1 when n is negative.
    virtual int32_t digitCount(int32_t n) const;

    // Recomposes the text and queues a redraw. The sender is not looked at.
    void onParamChange(client::Parameter& sender) override;
    void onParamEditStart(client::Parameter& sender) override;
    void onParamEditEnd(client::Parameter& sender) override;

    void animateSelf(double dt, double time) override;
    void drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) override;

    // Copies the current text (what drawRaw paints) into `out` and returns its length.
    int32_t copyText(char (&out)[kTextBufferSize]) const;

private:
    void refresh();

    client::FloatParameter& parameter_;
    framework::Font* font_;
    framework::RGBA textColor_;
    int32_t textSize_;
    int32_t decimals_;
    int32_t maxDigits_;
    std::string_view suffix_;
    // The text is composed on whichever thread changed the parameter (also the audio thread)
    // and drawn on the drawing threads, without a lock and without waiting:
    //  - one composer at a time writes textBuffer_: a composer that finds another one at work
    //    leaves a request (recompose_) and returns; the working one composes again before it
    //    finishes, so the last value always ends up in the text;
    //  - the finished text is published into shown_ under a sequence counter (odd while it is
    //    written); the drawing copies it out and retries if a publication overlapped, so it
    //    never reads past the text that was formatted.
    std::atomic<bool> recompose_{false};
    std::atomic<bool> composing_{false};
    char textBuffer_[kTextBufferSize] = {};
    std::atomic<uint32_t> sequence_{0};
    std::atomic<int32_t> shownLength_{0};
    std::atomic<char> shown_[kTextBufferSize] = {};
};

}  // namespace brdgui
