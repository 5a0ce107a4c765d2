#pragma once
// Bar displays.
//
// FFTDisplay: eight vertical bars side by side over a drawWidth x drawHeight area at the
// element's top-left corner, each filled from the bottom to bars[b] x drawHeight (bars are
// fractions, 1 = full height). Bar 0 can follow a float parameter's plain value. The colours
// are stored unblended into the raw layer; every paint covers the whole area.
//
// SingleDisplay: one level bar with a bevel (the centre column brightest, one step darker per
// column towards the edges), a darker shaded part at the top of its lit part, a marker line at
// the height of a parameter's normalized value and an overlay image laid over everything.
// Readings map onto the bar through a logarithmic scale shared by every SingleDisplay
// (0.00001 to 1, that is -100 dB to 0 dB).

#include <cstdint>
#include <span>
#include <string_view>

#include "client/float_parameter.h"
#include "client/parameter.h"
#include "dsp/util/scale.h"
#include "framework/ui/element.h"
#include "framework/ui/image.h"

namespace brdgui {

class FFTDisplay : public framework::UIElement, public client::IParameterListener {
public:
    static constexpr int32_t kBarCount = 8;

    // Registers with parameter.addListener; the destructor removes it again. The parameter
    // must outlive the display.
    FFTDisplay(framework::UIContext& context, client::FloatParameter& parameter);
    ~FFTDisplay() override;

    // drawWidth, drawHeight and barColor; backgroundColor stays. Queues a redraw.
    virtual void setSizeAndColor(int32_t width, int32_t height, framework::RGBA color);
    // Copies the first eight values (the span must hold at least eight). Queues a redraw.
    virtual void setBars(std::span<const float> values);
    virtual void setBar(int32_t index, float value);
    // When following the parameter: bars[0] = its plain value (no lock), narrowed to float.
    virtual void pullParameter();

    void onParamChange(client::Parameter& sender) override;
    void onParamEditStart(client::Parameter&) override {}
    void onParamEditEnd(client::Parameter&) override {}

    // Pulls the parameter, then paints the whole area whatever the dirty rectangles.
    void drawRaw(framework::ImageView view, std::span<const framework::IntRect> dirty) override;

    void setFollowParameter(bool follow) noexcept { followParameter_ = follow; }
    bool followParameter() const noexcept { return followParameter_; }
    void setBackgroundColor(framework::RGBA color) noexcept { backgroundColor_ = color; }
    float bar(int32_t index) const noexcept { return bars_[index]; }

private:
    client::FloatParameter& parameter_;
    float bars_[kBarCount] = {0.1f, 0.3f, 0.4f, 0.2f, 0.5f, 0.9f, 0.8f, 1.0f};
    framework::RGBA barColor_{40, 224, 59, 255};
    framework::RGBA backgroundColor_{0, 0, 0, 0};
    int32_t drawWidth_ = 0;
    int32_t drawHeight_ = 0;
    bool followParameter_ = false;
};

class SingleDisplay : public framework::UIBufferedElementRaw {
public:
    using LevelScale = dsp::LogToLinearScale<float>;

    // The parameter places the marker line; the overlay (not owned) must hold at least
    // drawWidth x drawHeight pixels. Both must outlive the display.
    SingleDisplay(framework::UIContext& context, client::Parameter& parameter,
                  const framework::OwnedImage& overlay);

    // Sets the shared scale's ranges, the size and the bar colour; the shade colour is the bar
    // colour darkened by 100 in r, g and b. Queues a redraw.
    virtual void setSizeAndColor(int32_t width, int32_t height, framework::RGBA color);
    // level = the scale's mapping of the reading; shadeAmount = shade. Queues a redraw.
    virtual void setReading(float reading, float shade);
    // Always "test".
    virtual std::string_view levelText();

    // Paints the drawWidth x drawHeight area of the colour buffer; the opacity of each painted
    // pixel is the alpha of its colour, so the bar shows where it is opaque and the part above
    // it (alpha 0 by default) lets the editor show through.
    void drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) override;

    float level() const noexcept { return level_; }
    framework::RGBA shadeColor() const noexcept { return shadeColor_; }
    void setAboveBarColor(framework::RGBA color) noexcept { aboveBarColor_ = color; }
    void setMarkColor(framework::RGBA color) noexcept { markColor_ = color; }

    // The scale every SingleDisplay maps its readings with, made on first use and never
    // destroyed (nothing runs when the library is loaded or unloaded).
    static LevelScale& sharedScale();

private:
    float level_ = 0.0f;
    float shadeAmount_ = 0.0f;
    framework::RGBA barColor_{40, 224, 59, 255};
    framework::RGBA aboveBarColor_{0, 0, 0, 0};
    framework::RGBA shadeColor_{196, 0, 0, 255};
    framework::RGBA markColor_{0, 255, 242, 255};
    int32_t drawWidth_ = 0;
    int32_t drawHeight_ = 0;
    const framework::OwnedImage& overlay_;
    client::Parameter& parameter_;
    LevelScale* scale_;
    // Written by levelText and read by nobody.
    char levelBuffer_[5] = {};
};

}  // namespace brdgui
