#pragma once
// BravaCompDisplay: a compressor's static transfer curve, output against input on linear
// amplitude scales. Below the threshold the curve is the diagonal, around it a quadratic
// Bezier curve forms the soft knee, above it a line rises with slope 1/ratio. A level mark
// (a fraction of the width) shades the area under the curve from the left edge up to it.
// The curve is recomputed from the three parameters at every paint; the widget listens to
// all three and redraws when any of them changes.

#include <cstdint>
#include <span>

#include "client/float_parameter.h"
#include "client/parameter.h"
#include "framework/ui/element.h"
#include "framework/ui/image.h"

namespace brdgui {

// Draws the quadratic Bezier curve from (x0, y0) with control point (cx, cy) towards (x1, y1):
// one point per column step (t = k / n, k = 0 to n - 1 with n = x1 - x0; the end point is not
// drawn), stored as lineColor. Then, for the columns x0 to min(xs, x1) - 1, the curve point at
// t = (x - x0) / n is shaded down to the bottom row with fillColor (the existing pixel keeps
// the weight fillColor.a). Points outside the view are skipped.
void plotQuadraticCurve(framework::ImageView view, int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1,
                        int32_t y1, framework::RGBA lineColor, framework::RGBA fillColor, int32_t xs);

class BravaCompDisplay : public framework::UIElement, public client::IParameterListener {
public:
    static constexpr framework::RGBA kLineColor{255, 255, 255, 255};
    static constexpr framework::RGBA kKneeColor{50, 255, 105, 255};
    static constexpr framework::RGBA kShadeColor{66, 134, 244, 150};

    // threshold: plain value in dB; knee: normalized value x view width = knee width in
    // pixels; ratio: plain value, positive. Registers with all three; they must outlive the
    // widget, whose destruction removes it again.
    BravaCompDisplay(framework::UIContext& context, client::FloatParameter& threshold,
                     client::Parameter& knee, client::FloatParameter& ratio);
    ~BravaCompDisplay() override;

    void onParamChange(client::Parameter& sender) override;
    void onParamEditStart(client::Parameter&) override {}
    void onParamEditEnd(client::Parameter&) override {}
    // The shaded level as a fraction of the width (NaN, the start value, shades nothing).
    virtual void setLevelMark(float level);

    // Draws the whole curve and its shading, whatever the dirty rectangles.
    void drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) override;

    float levelMark() const noexcept { return levelMark_; }

private:
    client::FloatParameter& thresholdParameter_;
    client::Parameter& kneeParameter_;
    client::FloatParameter& ratioParameter_;
    float levelMark_;
};

}  // namespace brdgui
