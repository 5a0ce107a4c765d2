/*
 * Implements the filmstrip knob, the filmstrip slider and the image switch. The filmstrip controls
 * map the parameter's normalized value to a frame index and draw that band of the strip. Edits
 * made while dragging run inside drag_.callOutFromStart or drag_.callOut, and endEdit is sent
 * whenever those report that the drag ended inside the callback. The knob only narrows hit testing
 * to a circle; the slider adds repaints while dragging and while settling. The switch changes its
 * value in onDragStart, within one begin/end pair.
 */
#include "framework/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace framework {

// ---- UIFilmstripControl ------------------------------------------------------------------------

UIFilmstripControl::UIFilmstripControl(UIContext& context, uint32_t flags, client::FloatParameter& parameter,
                                       const OwnedImage& strip, int32_t frameCount, float sensitivity)
    : UIElement(context, flags),
      parameter_(parameter),
      strip_(strip),
      frameCount_(std::max(1, frameCount)),
      frameHeight_(strip.height() / std::max(1, frameCount)),
      sensitivity_(sensitivity) {}

// Unregisters the listener that the editor added, so the parameter stops calling this widget.
UIFilmstripControl::~UIFilmstripControl() { parameter_.removeListener(*this); }

// With 64 frames and normalized 0.5, 63 x 0.5 = 31.5 rounds to frame 32. Values at or below zero
// give frame 0, and the min keeps values above 1 on the last frame.
int32_t UIFilmstripControl::currentFrame() const {
    const double n = parameter_.normalizedValue();
    const float f = std::roundf(float(double(frameCount_ - 1) * n));
    if (!(f > 0.0f)) return 0;  // also NaN
    return std::min(frameCount_ - 1, int32_t(f));
}

void UIFilmstripControl::drawRaw(ImageView view, std::span<const IntRect> dirty) {
    const int32_t frame = currentFrame();
    const IntRect frameArea{0, 0, strip_.width(), frameHeight_};
    // The strip is placed at y = -frame x frameHeight_, so for frame 3 of height 40 strip row 120
    // lands on widget row 0. Clipping each dirty rectangle to one frame keeps the neighbouring
    // frames out.
    for (const IntRect& r : dirty)
        blendImageAt(view, strip_.view(), 0, -frame * frameHeight_, r.intersected(frameArea));
}

bool UIFilmstripControl::onClick(int32_t, int32_t, MouseButton, bool isDoubleClick, const MouseState& state) {
    // The reset is only remembered here; onDragStart applies it inside the edit gesture.
    resetOnDragStart_ = state.alt || isDoubleClick;
    return true;
}

void UIFilmstripControl::onDragStart() {
    drag_.start();
    // The flag is cleared before the call-out, so a later drag cannot inherit it.
    const bool reset = resetOnDragStart_;
    resetOnDragStart_ = false;
    const bool ended = drag_.callOutFromStart([&] {
        parameter_.beginEdit();
        // beginEdit reaches the host first; if the host ended the drag during that call, no value
        // is touched and only endEdit follows.
        if (!drag_.active()) return;
        dragStart_ = parameter_.normalizedValue();
        dragTenths_ = 0;
        if (reset) {
            parameter_.applyFromEditor(parameter_.defaultValue());
            // After a reset the drag is measured from the default value.
            dragStart_ = parameter_.normalizedValue();
        }
    });
    if (ended) parameter_.endEdit();
}

void UIFilmstripControl::onDrag(int32_t, int32_t, int32_t, int32_t dy, const MouseState& state) {
    if (!drag_.active()) return;
    // endEdit is sent when the drag ended inside a host callback that dragBy caused.
    if (drag_.callOut([&] { dragBy(dy, state); })) parameter_.endEdit();
}

void UIFilmstripControl::dragBy(int32_t dy, const MouseState& state) {
    // Alt snaps to the default and rebases the drag, so movement after releasing Alt continues
    // from the default.
    if (state.alt) {
        parameter_.applyFromEditor(parameter_.defaultValue());
        dragStart_ = parameter_.normalizedValue();
        dragTenths_ = 0;
        return;
    }
    const int32_t h = height();
    // A zero height would divide by zero below.
    if (dy == 0 || h <= 0) return;
    // The movement is counted in tenths of a pixel so that a long drag lands exactly where
    // the sensitivity says (200 pixels x 0.25 / 50 = 1), in the fine mode too.
    dragTenths_ += -int64_t(dy) * ((state.ctrl || state.shift) ? 1 : 10);
    // With sensitivity 0.25 and height 50, Ctrl or Shift makes a 200-pixel upward drag count 200
    // tenths: 200 x 0.25 / 500 = 0.1.
    double n = dragStart_ + double(dragTenths_) * double(sensitivity_) / (10.0 * double(h));
    // n == n is false only for NaN. NaN goes to 0, and any value at or beyond an end is pinned
    // there.
    if (n >= 1.0 || n <= 0.0 || !(n == n)) {
        n = n >= 1.0 ? 1.0 : 0.0;
        dragStart_ = n;  // beyond an end, moving back changes the value at once
        dragTenths_ = 0;
    }
    // The computed normalized value is converted back to a plain value before it is applied.
    parameter_.applyFromEditor(parameter_.normalizedToValue(n));
}

void UIFilmstripControl::onDragEnd() {
    if (drag_.end()) parameter_.endEdit();
}

void UIFilmstripControl::onParamChange(client::Parameter&) { markDirty(0); }
// Edit-gesture notifications change nothing that is drawn.
void UIFilmstripControl::onParamEditStart(client::Parameter&) {}
void UIFilmstripControl::onParamEditEnd(client::Parameter&) {}

// ---- UIFilmstripKnob ---------------------------------------------------------------------------

UIFilmstripKnob::UIFilmstripKnob(UIContext& context, client::FloatParameter& parameter,
                                 const OwnedImage& strip, int32_t frameCount, float sensitivity)
    : UIFilmstripControl(context, kDrawRaw, parameter, strip, frameCount, sensitivity) {}

bool UIFilmstripKnob::containsPoint(int32_t x, int32_t y) const {
    // For a 40 x 30 rectangle at (0, 0), the centre is (20, 15) and the radius 15. Pixel (5, 15)
    // is offset by (-14.5, 0.5), and 210.5 <= 225, so it hits.
    if (!position.contains(x, y)) return false;
    // The pixel's centre must lie inside the circle inscribed in the rectangle.
    const double cx = position.left + position.width() * 0.5;
    const double cy = position.top + position.height() * 0.5;
    const double r = std::min(position.width(), position.height()) * 0.5;
    const double px = x + 0.5 - cx, py = y + 0.5 - cy;
    return px * px + py * py <= r * r;
}

// ---- UIFilmstripSlider -------------------------------------------------------------------------

UIFilmstripSlider::UIFilmstripSlider(UIContext& context, client::FloatParameter& parameter,
                                     const OwnedImage& strip, int32_t frameCount, float sensitivity)
    : UIFilmstripControl(context, kDrawRaw | kAnimated, parameter, strip, frameCount, sensitivity) {}

void UIFilmstripSlider::onDragEnd() {
    // Read before the base class ends the drag, so the settle time starts only after a real drag.
    const bool was = isDragging();
    UIFilmstripControl::onDragEnd();
    if (was) settleLeft_ = kSettleSeconds;
}

void UIFilmstripSlider::animateSelf(double dt, double) {
    // Each tick subtracts dt; the tick that brings settleLeft_ to zero or below still repaints
    // once.
    if (isDragging()) {
        markDirty(0);
    } else if (settleLeft_ > 0.0) {
        settleLeft_ -= dt;
        markDirty(0);
    }
}

// ---- UIImageSwitch -----------------------------------------------------------------------------

UIImageSwitch::UIImageSwitch(UIContext& context, client::BoolParameter& parameter, const OwnedImage& onImage,
                             const OwnedImage& offImage)
    : UIElement(context, kDrawRaw), parameter_(parameter), onImage_(onImage), offImage_(offImage) {}

UIImageSwitch::~UIImageSwitch() { parameter_.removeListener(*this); }

bool UIImageSwitch::onClick(int32_t, int32_t, MouseButton, bool, const MouseState& state) {
    // Only Alt is remembered; the button and the double-click flag do not change what the switch
    // does.
    altClick_ = state.alt;
    return true;
}

// The click's edit runs once the switch is the dragged element, so that a host that closes the
// editor while it is told that the edit begins (which ends the drag) gets no change, only the
// end of the gesture it saw begin.
void UIImageSwitch::onDragStart() {
    pressed_ = true;
    parameter_.beginEdit();
    // pressed_ is checked again because beginEdit may end the drag, and onDragEnd clears it. The
    // value is then left alone, but endEdit still pairs the beginEdit.
    if (pressed_) parameter_.applyFromEditor(altClick_ ? parameter_.defaultValue() : !parameter_.value());
    parameter_.endEdit();
}

void UIImageSwitch::onDragEnd() { pressed_ = false; }

void UIImageSwitch::onPointerEnter() {
    pointerInside_ = true;
    markDirty(0);
}

void UIImageSwitch::onPointerLeave() {
    pointerInside_ = false;
    markDirty(0);
}

void UIImageSwitch::drawRaw(ImageView view, std::span<const IntRect> dirty) {
    // The image is chosen from the current value at draw time.
    const OwnedImage& image = parameter_.value() ? onImage_ : offImage_;
    for (const IntRect& r : dirty) blendImage(view, image.view(), r);
}

void UIImageSwitch::onParamChange(client::Parameter&) { markDirty(0); }
void UIImageSwitch::onParamEditStart(client::Parameter&) {}
void UIImageSwitch::onParamEditEnd(client::Parameter&) {}

}  // namespace framework
