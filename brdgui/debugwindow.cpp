/*
 * Shows a collapsible panel listing watched parameters with their current values. watchParameter
 * registers the window as a listener and stores the parameter and its label at the same index; the
 * destructor unregisters each one. Parameter changes and clicks mark the window dirty, and drawRaw
 * repaints everything: the panel, the corner box, the title and one row per watched parameter,
 * formatting each value through the shared buffer that parameterText fills.
 */
#include "brdgui/debugwindow.h"

#include <cstring>

#include "framework/ui/fill.h"

namespace brdgui {

using framework::ImageView;
using framework::IntRect;

namespace {
constexpr float kTitleSize = 20.0f;
constexpr float kRowTextSize = 10.0f;
constexpr float kLetterSpacing = 0.5f;
// Rows start at 3 x boxSize and lie this many pixels apart.
constexpr int32_t kRowPitch = 10;
}  // namespace

DebugWindow::DebugWindow(framework::UIContext& context, framework::Font& font, float opacity)
    : UIElement(context, framework::kDrawRaw), opacity_(opacity), font_(font) {}

DebugWindow::~DebugWindow() {
    for (client::Parameter* parameter : watched_) parameter->removeListener(*this);
}

void DebugWindow::watchParameter(client::Parameter& parameter, std::string_view label) {
    parameter.addListener(*this);
    watched_.append(&parameter);
    labels_.append(label);
}

// The display text is followed by a space and the unit in textBuffer_, so "-3.0" with "dB" gives
// "-3.0 dB", length 4 + 1 + 2 = 7; the view points into the buffer and stays valid only until the
// next call.
std::string_view DebugWindow::parameterText(client::Parameter& parameter) {
    parameter.displayText(textBuffer_, kValueTextSize);
    const size_t n = std::strlen(textBuffer_);
    textBuffer_[n] = ' ';
    const std::string_view unit = parameter.unitText();
    std::memcpy(textBuffer_ + n + 1, unit.data(), unit.size());
    return {textBuffer_, n + 1 + unit.size()};
}

void DebugWindow::fillBox(ImageView view, int32_t right, int32_t top, int32_t size) {
    framework::fillRectAntialiased(view, float(right - size), float(top), float(right), float(top + size),
                                   boxColor(), opacity_);
}

// Toggles collapsed_ only for clicks strictly inside the boxSize_ square at the top-right corner;
// any click still marks the window dirty and is reported as handled.
bool DebugWindow::onClick(int32_t x, int32_t y, framework::MouseButton, bool, const framework::MouseState&) {
    const int32_t w = width();
    if (w - boxSize_ < x && x < w && 0 < y && y < boxSize_) collapsed_ = !collapsed_;
    markDirty(0);
    return true;
}

void DebugWindow::onParamChange(client::Parameter&) { markDirty(0); }

void DebugWindow::drawRaw(ImageView view, std::span<const IntRect>) {
    const int32_t W = view.width;
    const int32_t H = view.height;
    // When collapsed, only the corner box is drawn, over whatever lies below.
    if (collapsed_) {
        fillBox(view, W, 0, kDrawnBoxSize);
        return;
    }
    framework::fillRectAntialiased(view, 0.0f, 0.0f, float(W), float(H), panelColor(), opacity_);
    fillBox(view, W, 0, kDrawnBoxSize);
    framework::drawCentredText(view, font_, kTitle, kTitleSize, kLetterSpacing, textColor(), float(W / 2),
                               float(boxSize_));
    // Labels are centred at a quarter of the width and values at three quarters, with integer
    // division: W = 201 gives 50 and 150.
    const float labelX = float(W / 4);
    const float valueX = float(W / 2 + W / 4);
    for (int32_t i = 0; i < labels_.size(); ++i) {
        // Row i is at 3 × boxSize_ + 10 × i, so with boxSize_ 20 the rows fall at 60, 70, 80.
        const float y = float(3 * boxSize_ + kRowPitch * i);
        framework::drawCentredText(view, font_, labels_[i], kRowTextSize, kLetterSpacing, textColor(), labelX,
                                   y);
        const std::string_view value = parameterText(*watched_[i]);
        framework::drawCentredText(view, font_, value, kRowTextSize, kLetterSpacing, textColor(), valueX, y);
    }
}

}  // namespace brdgui
