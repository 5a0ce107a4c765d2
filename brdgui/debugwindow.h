#pragma once
// DebugWindow: a console inside the editor that shows the current values of chosen
// parameters: a translucent dark panel with a title and one row per watched parameter (label
// on the left, value text and unit on the right). A click in the small square at the top
// right collapses the console to that square and expands it again. The console listens to
// every watched parameter and redraws when one of them changes.

#include <cstdint>
#include <span>
#include <string_view>

#include "client/parameter.h"
#include "framework/core/growable_array.h"
#include "framework/ui/element.h"
#include "framework/ui/font.h"
#include "framework/ui/image.h"

namespace brdgui {

class DebugWindow : public framework::UIElement, public client::IParameterListener {
public:
    static constexpr std::string_view kTitle = "~DEBUG CONSOLE V1.0~";
    static constexpr int32_t kTextBufferSize = 256;
    // displayText gets this many bytes: at most 127 characters and the terminating zero.
    static constexpr int32_t kValueTextSize = 128;
    // Side of the square that is drawn (the click test uses boxSize).
    static constexpr int32_t kDrawnBoxSize = 15;

    // The font is shared, not owned. opacity scales the panel and square fills (0 draws
    // neither; the texts are drawn whatever it is).
    DebugWindow(framework::UIContext& context, framework::Font& font, float opacity);
    // Leaves the listener lists of every watched parameter, in order.
    ~DebugWindow() override;

    // Adds a row: registers with the parameter, then appends it and the label. The label's
    // characters are not copied (a constant text). Rows are never removed.
    void watchParameter(client::Parameter& parameter, std::string_view label);
    // The value text, one blank and the unit, in the console's text buffer (overwritten by the
    // next call).
    virtual std::string_view parameterText(client::Parameter& parameter);
    // The square from (right - size, top) to (right, top + size) in the square colour at
    // `opacity`.
    virtual void fillBox(framework::ImageView view, int32_t right, int32_t top, int32_t size);

    // Toggles `collapsed` for a click strictly inside the top-right square; always queues a
    // redraw and answers true.
    bool onClick(int32_t x, int32_t y, framework::MouseButton button, bool isDoubleClick,
                 const framework::MouseState& state) override;
    void drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) override;

    void onParamChange(client::Parameter& sender) override;
    void onParamEditStart(client::Parameter&) override {}
    void onParamEditEnd(client::Parameter&) override {}

    bool collapsed() const noexcept { return collapsed_; }
    int32_t rowCount() const noexcept { return watched_.size(); }
    uint8_t alpha() const noexcept { return alpha_; }
    int32_t boxSize() const noexcept { return boxSize_; }

private:
    framework::RGBA panelColor() const noexcept { return {0, 0, 0, alpha_}; }
    framework::RGBA boxColor() const noexcept { return {200, 200, 200, alpha_}; }
    framework::RGBA textColor() const noexcept { return {200, 200, 200, alpha_}; }

    uint8_t alpha_ = 130;
    int32_t boxSize_ = 15;
    framework::GrowableArray<client::Parameter*> watched_;
    framework::GrowableArray<std::string_view> labels_;
    float opacity_;
    framework::Font& font_;
    char textBuffer_[kTextBufferSize] = {};
    bool collapsed_ = false;
};

}  // namespace brdgui
