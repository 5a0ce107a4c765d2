#pragma once
// VorlaneGUI: the editor root, an 800 x 450 editor with one embedded background picture.
//
// Its constructor decodes the embedded pictures and the font once, builds the 50 widgets,
// gives each its fixed rectangle and then binds it to its parameter (a host may change
// parameters on another thread meanwhile); after that nothing of the editor changes. Children in order (also
// the drawing and hit order): per band the threshold slider and the attack, release, ratio and gain knobs
// (20); per band the five value labels (20); the band display; the gloss overlay; the four solo switches; the
// auto-gain switch; the output-gain knob; its label; the logo. So the gloss lies over the band display and
// the band controls, and under the switches, the output-gain controls and the logo.
//
// The client creates it once (createEditor) and destroys it before its parameters. The
// client's meter hand-off reaches the band display through bandDisplay().

#include <array>
#include <cstdint>
#include <memory>

#include "brdgui/bitmap.h"
#include "brdgui/imagelogo.h"
#include "brdgui/paramlabel.h"
#include "framework/core/client.h"
#include "framework/ui/font.h"
#include "framework/ui/graphics.h"
#include "framework/ui/image.h"
#include "framework/ui/widgets.h"
#include "gui/vantor_display.h"

namespace gui {

class VorlaneGUI : public framework::FlatBackgroundGUI {
public:
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 450;
    static constexpr int32_t kBands = 4;
    static constexpr int32_t kFrames = 60;
    static constexpr float kKnobSensitivity = 0.25f;
    static constexpr float kSliderSensitivity = 1.4f;

    // The widgets of one band.
    struct BandWidgets {
        framework::UIFilmstripSlider* thresholdSlider = nullptr;
        framework::UIFilmstripKnob* attackKnob = nullptr;
        framework::UIFilmstripKnob* releaseKnob = nullptr;
        framework::UIFilmstripKnob* ratioKnob = nullptr;
        framework::UIFilmstripKnob* gainKnob = nullptr;
        brdgui::UIParamLabel* thresholdLabel = nullptr;
        brdgui::UIParamLabel* attackLabel = nullptr;
        brdgui::UIParamLabel* releaseLabel = nullptr;
        brdgui::UIParamLabel* ratioLabel = nullptr;
        brdgui::UIParamLabel* gainLabel = nullptr;
        framework::UIImageSwitch* soloSwitch = nullptr;
    };

    // `client` holds the plug-in's 29 parameters in index order; they outlive the editor.
    explicit VorlaneGUI(framework::Client* client);
    ~VorlaneGUI() override;

    framework::Client& ownerClient() const noexcept { return ownerClient_; }
    const BandWidgets& band(int32_t b) const noexcept { return bands_[b]; }
    framework::UIFilmstripKnob* outputGainKnob() const noexcept { return outputGainKnob_; }
    brdgui::UIParamLabel* outputGainLabel() const noexcept { return outputGainLabel_; }
    framework::UIImageSwitch* autoGainSwitch() const noexcept { return autoGainSwitch_; }
    VantorDisplay* bandDisplay() const noexcept { return bandDisplay_; }
    brdgui::UIBitmap* gloss() const noexcept { return gloss_; }
    brdgui::UIImageLogo* logo() const noexcept { return logo_; }

private:
    framework::Client& ownerClient_;
    std::array<BandWidgets, kBands> bands_{};
    framework::UIFilmstripKnob* outputGainKnob_ = nullptr;
    brdgui::UIParamLabel* outputGainLabel_ = nullptr;
    framework::UIImageSwitch* autoGainSwitch_ = nullptr;
    VantorDisplay* bandDisplay_ = nullptr;
    brdgui::UIBitmap* gloss_ = nullptr;
    brdgui::UIImageLogo* logo_ = nullptr;

    framework::OwnedImage knobStrip_;
    framework::OwnedImage sliderStrip_;
    framework::OwnedImage smallKnobStrip_;
    framework::OwnedImage logoImage_;
    // One on/off pair shared by the solo switches, one pair of its own for the auto-gain switch.
    framework::OwnedImage soloOnImage_;
    framework::OwnedImage soloOffImage_;
    framework::OwnedImage autoGainOnImage_;
    framework::OwnedImage autoGainOffImage_;
    framework::OwnedImage glossImage_;
    std::unique_ptr<framework::Font> font_;
};

}  // namespace gui
