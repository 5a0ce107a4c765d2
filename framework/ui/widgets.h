#pragma once
// The framework's parameter widgets: filmstrip knob, filmstrip slider and image switch.
//
// Each is an IParameterListener of its parameter. The widget does NOT register itself: the
// editor calls parameter.addListener(*widget) right after building it; the widget's
// destructor removes it with removeListener. onParamChange repaints the whole widget.
// Every change a widget makes goes through the parameter's applyFromEditor inside an edit
// gesture (beginEdit ... endEdit).

#include <cstdint>

#include "client/discrete_parameters.h"
#include "client/float_parameter.h"
#include "framework/ui/drag_call_out.h"
#include "framework/ui/element.h"
#include "framework/ui/image.h"

namespace framework {

// A float parameter shown as one frame of a filmstrip (frames stacked from top to bottom,
// frame 0 = minimum at the top, frame size = strip width x strip height / frameCount),
// alpha-blended over what lies below at the widget's top-left corner. The frame shown is
// max(0, roundf((frameCount - 1) x normalized)), at most frameCount - 1.
//
// Dragging: a vertical movement of dy pixels (downward positive) changes the normalized value
// by -dy x sensitivity / widget height, a tenth of that with Ctrl or Shift held; with Alt
// held the parameter goes to its default. An Alt-click or a double click also sets the
// default. beginEdit at the drag start, endEdit at its end. When the drag ends inside a host
// callback that the drag caused (the host closes the editor), the end is sent as soon as that
// callback returns, and nothing else of the drag is.
class UIFilmstripControl : public UIElement, public client::IParameterListener {
public:
    UIFilmstripControl(UIContext& context, uint32_t flags, client::FloatParameter& parameter,
                       const OwnedImage& strip, int32_t frameCount, float sensitivity);
    ~UIFilmstripControl() override;

    // Accepts every press (the hit test is containsPoint) and remembers whether it resets.
    bool onClick(int32_t x, int32_t y, MouseButton button, bool isDoubleClick,
                 const MouseState& state) override;
    void onDragStart() override;
    void onDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseState& state) override;
    void onDragEnd() override;
    void drawRaw(ImageView view, std::span<const IntRect> dirty) override;

    void onParamChange(client::Parameter& parameter) override;
    void onParamEditStart(client::Parameter& parameter) override;
    void onParamEditEnd(client::Parameter& parameter) override;

    // The frame shown for the parameter's current normalized value.
    int32_t currentFrame() const;
    client::FloatParameter& parameter() const noexcept { return parameter_; }
    bool isDragging() const noexcept { return drag_.active(); }

protected:
    client::FloatParameter& parameter_;
    const OwnedImage& strip_;
    int32_t frameCount_;
    int32_t frameHeight_;
    float sensitivity_;
    DragCallOut drag_;
    bool resetOnDragStart_ = false;
    double dragStart_ = 0.0;  // normalized value where the drag (or its last reset) began
    int64_t dragTenths_ = 0;  // vertical movement since then, in tenths of a pixel, upward positive

private:
    void dragBy(int32_t dy, const MouseState& state);
};

// A knob: takes a click only inside the circle inscribed in its rectangle.
class UIFilmstripKnob : public UIFilmstripControl {
public:
    UIFilmstripKnob(UIContext& context, client::FloatParameter& parameter, const OwnedImage& strip,
                    int32_t frameCount, float sensitivity);
    bool containsPoint(int32_t x, int32_t y) const override;
};

// A slider: takes a click anywhere in its rectangle. Flagged as animated: it repaints
// itself on every tick while it is dragged and for kSettleSeconds afterwards.
class UIFilmstripSlider : public UIFilmstripControl {
public:
    static constexpr double kSettleSeconds = 0.25;
    UIFilmstripSlider(UIContext& context, client::FloatParameter& parameter, const OwnedImage& strip,
                      int32_t frameCount, float sensitivity);
    void onDragEnd() override;
    void animateSelf(double dt, double time) override;

private:
    double settleLeft_ = 0.0;
};

// A boolean parameter shown as the on image (while true) or the off image, alpha-blended at
// the widget's top-left corner. A click with any button inverts the parameter (an Alt-click
// sets its default), inside beginEdit ... endEdit, as the press starts its drag (onDragStart).
// Repaints when the pointer enters or leaves.
class UIImageSwitch : public UIElement, public client::IParameterListener {
public:
    UIImageSwitch(UIContext& context, client::BoolParameter& parameter, const OwnedImage& onImage,
                  const OwnedImage& offImage);
    ~UIImageSwitch() override;

    bool onClick(int32_t x, int32_t y, MouseButton button, bool isDoubleClick,
                 const MouseState& state) override;
    void onDragStart() override;
    void onDragEnd() override;
    void onPointerEnter() override;
    void onPointerLeave() override;
    void drawRaw(ImageView view, std::span<const IntRect> dirty) override;

    void onParamChange(client::Parameter& parameter) override;
    void onParamEditStart(client::Parameter& parameter) override;
    void onParamEditEnd(client::Parameter& parameter) override;

    client::BoolParameter& parameter() const noexcept { return parameter_; }
    bool isPointerInside() const noexcept { return pointerInside_; }

private:
    client::BoolParameter& parameter_;
    const OwnedImage& onImage_;
    const OwnedImage& offImage_;
    bool pointerInside_ = false;
    bool altClick_ = false;  // the press that starts the drag held Alt
    bool pressed_ = false;   // from onDragStart until the drag ends
};

}  // namespace framework
