#include "gui/vorlane_gui.h"

#include "client/discrete_parameters.h"
#include "client/float_parameter.h"
#include "gui/assets.h"

namespace gui {

using framework::IntRect;
using framework::OwnedImage;

namespace {

OwnedImage decode(const unsigned char* data, unsigned int size) {
    return framework::decodeImageRgba(data, size);
}

// Parameter indices: band b's threshold, attack, release, ratio and gain are 5b to 5b + 4.
constexpr int32_t kParamsPerBand = 5;
constexpr int32_t kSoloLow = 20;
constexpr int32_t kF1 = 24;
constexpr int32_t kAutoGain = 27;
constexpr int32_t kOutputGain = 28;

// Layout: band b is shifted right by 192 x b pixels.
constexpr int32_t kBandShift = 192;
constexpr IntRect kThresholdSliderRect{34, 227, 58, 397};
constexpr IntRect kAttackKnobRect{85, 253, 135, 303};
constexpr IntRect kReleaseKnobRect{150, 253, 200, 303};
constexpr IntRect kRatioKnobRect{85, 337, 135, 387};
constexpr IntRect kGainKnobRect{150, 337, 200, 387};
// The low band's threshold label has a rectangle of its own; both centre the text on the
// same value box within a pixel.
constexpr IntRect kLowThresholdLabelRect{23, 395, 73, 410};
constexpr IntRect kThresholdLabelRect{23, 377, 71, 427};
// The value labels reach down over their knobs; they take no clicks.
constexpr IntRect kAttackLabelRect{87, 183, 135, 303};
constexpr IntRect kReleaseLabelRect{152, 183, 202, 303};
constexpr IntRect kRatioLabelRect{87, 267, 135, 387};
constexpr IntRect kGainLabelRect{152, 267, 202, 387};
// 33 pixels wide for 34-pixel switch images: their last column is never shown.
constexpr IntRect kSoloSwitchRect{124, 412, 157, 426};

constexpr IntRect kBandDisplayRect{15, 50, 785, 225};
// 799 x 449 of the 800 x 450 gloss image.
constexpr IntRect kGlossRect{0, 0, 799, 449};
constexpr IntRect kAutoGainSwitchRect{710, 27, 744, 41};
constexpr IntRect kOutputGainKnobRect{632, 15, 657, 40};
constexpr IntRect kOutputGainLabelRect{574, 15, 624, 40};
constexpr IntRect kLogoRect{612, 434, 782, 449};

// Value labels: black text of size 10 with 2 decimals; kind A (threshold, attack, release)
// has a budget of 4 digits and no suffix, kind B (ratio, gain, output gain) 3 digits and a
// blank before the unit.
constexpr framework::RGBA kLabelColour{0, 0, 0, 255};
constexpr int32_t kLabelTextSize = 10;
constexpr int32_t kLabelDecimals = 2;
constexpr int32_t kKindADigits = 4;
constexpr int32_t kKindBDigits = 3;

}  // namespace

VorlaneGUI::VorlaneGUI(framework::Client* client)
    : FlatBackgroundGUI(kWidth, kHeight, framework::kDrawRaw,
                        decode(assets::background_png, assets::background_png_size)),
      ownerClient_(*client) {
    setDirtyMargin(0);
    font_ = std::make_unique<framework::Font>(assets::VeraBd_ttf, assets::VeraBd_ttf_size);
    knobStrip_ = decode(assets::knob_png, assets::knob_png_size);
    smallKnobStrip_ = decode(assets::knob_small_png, assets::knob_small_png_size);
    sliderStrip_ = decode(assets::slider_png, assets::slider_png_size);
    logoImage_ = decode(assets::logo_png, assets::logo_png_size);

    framework::UIContext& ctx = uiContext();
    auto floatParam = [this](int32_t index) -> client::FloatParameter& {
        return static_cast<client::FloatParameter&>(*ownerClient_.parameterAt(index));
    };
    auto boolParam = [this](int32_t index) -> client::BoolParameter& {
        return static_cast<client::BoolParameter&>(*ownerClient_.parameterAt(index));
    };
    // A control listens to its parameter from the moment it is built, and a host may change
    // the parameter on another thread meanwhile: the change queues a redraw of the control's
    // rectangle. So each widget takes its rectangle before it listens.
    auto bind = [&](auto widget, client::Parameter& p, const IntRect& rect) {
        auto* w = addChild(std::move(widget));
        w->position = rect;
        p.addListener(*w);
        return w;
    };
    auto slider = [&](int32_t index, const IntRect& rect) {
        client::FloatParameter& p = floatParam(index);
        return bind(
            std::make_unique<framework::UIFilmstripSlider>(ctx, p, sliderStrip_, kFrames, kSliderSensitivity),
            p, rect);
    };
    auto knob = [&](int32_t index, const OwnedImage& strip, const IntRect& rect) {
        client::FloatParameter& p = floatParam(index);
        return bind(std::make_unique<framework::UIFilmstripKnob>(ctx, p, strip, kFrames, kKnobSensitivity), p,
                    rect);
    };
    auto toggle = [&](int32_t index, const OwnedImage& on, const OwnedImage& off, const IntRect& rect) {
        client::BoolParameter& p = boolParam(index);
        return bind(std::make_unique<framework::UIImageSwitch>(ctx, p, on, off), p, rect);
    };
    auto label = [&](int32_t index, int32_t maxDigits, std::string_view suffix, const IntRect& rect) {
        return addChild(std::make_unique<brdgui::UIParamLabel>(ctx, floatParam(index), *font_, kLabelColour,
                                                               kLabelTextSize, kLabelDecimals, maxDigits,
                                                               suffix, rect));
    };
    auto labelA = [&](int32_t index, const IntRect& rect) { return label(index, kKindADigits, "", rect); };
    auto labelB = [&](int32_t index, const IntRect& rect) { return label(index, kKindBDigits, " ", rect); };

    for (int32_t b = 0; b < kBands; ++b) {
        const int32_t p = kParamsPerBand * b;
        const int32_t dx = kBandShift * b;
        BandWidgets& w = bands_[b];
        w.thresholdSlider = slider(p, kThresholdSliderRect.offset(dx, 0));
        w.attackKnob = knob(p + 1, knobStrip_, kAttackKnobRect.offset(dx, 0));
        w.releaseKnob = knob(p + 2, knobStrip_, kReleaseKnobRect.offset(dx, 0));
        w.ratioKnob = knob(p + 3, knobStrip_, kRatioKnobRect.offset(dx, 0));
        w.gainKnob = knob(p + 4, knobStrip_, kGainKnobRect.offset(dx, 0));
    }
    for (int32_t b = 0; b < kBands; ++b) {
        const int32_t p = kParamsPerBand * b;
        const int32_t dx = kBandShift * b;
        BandWidgets& w = bands_[b];
        w.thresholdLabel = labelA(p, b == 0 ? kLowThresholdLabelRect : kThresholdLabelRect.offset(dx, 0));
        w.attackLabel = labelA(p + 1, kAttackLabelRect.offset(dx, 0));
        w.releaseLabel = labelA(p + 2, kReleaseLabelRect.offset(dx, 0));
        w.ratioLabel = labelB(p + 3, kRatioLabelRect.offset(dx, 0));
        w.gainLabel = labelB(p + 4, kGainLabelRect.offset(dx, 0));
    }

    bandDisplay_ = addChild(std::make_unique<VantorDisplay>(
        ctx, floatParam(kF1), floatParam(kF1 + 1), floatParam(kF1 + 2), floatParam(0), floatParam(5),
        floatParam(10), floatParam(15), *font_, kBandDisplayRect));

    soloOnImage_ = decode(assets::switch_on_png, assets::switch_on_png_size);
    soloOffImage_ = decode(assets::switch_off_png, assets::switch_off_png_size);
    glossImage_ = decode(assets::gloss_png, assets::gloss_png_size);
    gloss_ = addChild(std::make_unique<brdgui::UIBitmap>(ctx, glossImage_));
    gloss_->position = kGlossRect;

    for (int32_t b = 0; b < kBands; ++b) {
        bands_[b].soloSwitch =
            toggle(kSoloLow + b, soloOnImage_, soloOffImage_, kSoloSwitchRect.offset(kBandShift * b, 0));
    }

    autoGainOnImage_ = decode(assets::switch_on_png, assets::switch_on_png_size);
    autoGainOffImage_ = decode(assets::switch_off_png, assets::switch_off_png_size);
    autoGainSwitch_ = toggle(kAutoGain, autoGainOnImage_, autoGainOffImage_, kAutoGainSwitchRect);

    outputGainKnob_ = knob(kOutputGain, smallKnobStrip_, kOutputGainKnobRect);
    outputGainLabel_ = labelB(kOutputGain, kOutputGainLabelRect);
    logo_ =
        addChild(std::make_unique<brdgui::UIImageLogo>(ctx, logoImage_, ownerClient_.identity().homepage));
    logo_->position = kLogoRect;
}

VorlaneGUI::~VorlaneGUI() = default;

}  // namespace gui
