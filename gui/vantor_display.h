#pragma once
// VantorDisplay: the editor's band display. Across its width it shows the four bands between
// the crossover positions of F1, F2 and F3 (logarithmic, 40 to 20000 Hz): per band a meter
// column with the smoothed input and output level, the band's threshold as a line with end
// ticks, and a darkened strip at the bottom with the two levels in dB. The crossovers are
// round handles on the centre row; dragging one sets its frequency.
//
// Levels arrive from the audio thread (setInputLevels / setOutputLevels, once per processing
// call while the client holds its editor flag) and are smoothed over the last 50 hand-offs.
// The display listens to the four thresholds and the three crossovers: a change of any of
// them repaints it, so handles, bands and readouts follow a drag, the host's automation and
// presets also while no audio runs. Every repaint draws everything anew from the levels and
// the parameters, fully opaque.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "client/float_parameter.h"
#include "dsp/util/envelope.h"
#include "framework/core/reentrant_lock.h"
#include "framework/ui/drag_call_out.h"
#include "framework/ui/element.h"
#include "framework/ui/font.h"
#include "framework/ui/image.h"
#include "plugin/band_levels.h"

namespace gui {

class VantorDisplay : public framework::UIBufferedElementRaw,
                      public client::IParameterListener,
                      public plugin::IBandLevelSink {
public:
    static constexpr int32_t kBands = 4;
    static constexpr int32_t kCrossovers = 3;
    static constexpr int32_t kAverageWindow = 50;
    // Levels are limited to this range before the logarithm: -100 dB to +6.0 dB.
    static constexpr double kMinLevel = 1e-05;
    static constexpr double kMaxLevel = 1.996;
    // The meters span -36 dB (bottom) to 0 dB (the display's height).
    static constexpr float kMeterRangeDb = 36.0f;

    // The level every band reads until the first hand-off: below the meter, so "-inf".
    static constexpr float kSilentDb = -96.0f;

    static constexpr float kReadoutTextSize = 10.0f;
    static constexpr float kHandleTextSize = 12.0f;
    static constexpr float kTextSpacing = 0.5f;
    // Pixels kept free between a readout's text and the ends of its strip.
    static constexpr int32_t kReadoutPadding = 2;

    static constexpr framework::RGBA kBandColor{255, 80, 0, 255};
    static constexpr framework::RGBA kThresholdColor{0, 255, 242, 255};
    static constexpr framework::RGBA kAboveBarColor{0, 0, 0, 0};
    static constexpr framework::RGBA kReadoutShade{0, 0, 0, 100};
    static constexpr framework::RGBA kReadoutTextColor{230, 230, 230, 255};
    static constexpr framework::RGBA kHandleTextColor{200, 200, 200, 255};

    // Takes `rect` as its position and sets up every field, then registers with the four
    // thresholds and the three crossovers (a host may change one on another thread while the
    // editor is built, and the change reads the position). The parameters and the font outlive
    // the display.
    VantorDisplay(framework::UIContext& context, client::FloatParameter& f1, client::FloatParameter& f2,
                  client::FloatParameter& f3, client::FloatParameter& thresholdLow,
                  client::FloatParameter& thresholdLowMid, client::FloatParameter& thresholdHighMid,
                  client::FloatParameter& thresholdHigh, framework::Font& font,
                  const framework::IntRect& rect = {});
    ~VantorDisplay() override;

    // ---- Crossover dragging (user-interface thread) ----------------------------------------
    // Every press starts a drag: one edit gesture on F1, F2 and F3 from press to release. The
    // host may end the drag from inside one of its own callbacks (by closing the editor while
    // it is told that an edit begins, say): the host then hears nothing more of this drag but
    // the ends of the gestures it has seen begin, right after that callback returns.
    bool onClick(int32_t x, int32_t y, framework::MouseButton button, bool isDoubleClick,
                 const framework::MouseState& state) override;
    void onDragStart() override;
    // The first move within `tolerance` of a handle, near the centre row, grabs it; the held
    // handle then follows dx within about 2 x tolerance of its neighbours and the ends.
    void onDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const framework::MouseState& state) override;
    void onDragEnd() override;
    // Moves a crossover by dx / width in normalized terms, limited to [minX, maxX] / width;
    // stores nothing when the result equals the current value.
    void dragParameter(client::FloatParameter& parameter, int32_t x, int32_t dx, int32_t minX, int32_t maxX);
    // Sets a crossover from an x position by a linear mapping (not used by the drag).
    void setFrequencyFromX(client::FloatParameter& parameter, int32_t x);

    // ---- Drawing ------------------------------------------------------------------------------
    void drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) override;
    // Meter column over [xStart, xEnd) with the threshold line.
    void drawBandColumn(framework::ImageView image, int32_t xStart, int32_t xEnd, int32_t inputBar,
                        int32_t outputBar, float thresholdDb, framework::RGBA color);
    // The handle image centred on (x, centre row), and the frequency below and right of it when
    // held (moved left as far as needed to stay whole inside the display).
    void drawHandle(framework::ImageView image, int32_t x, client::FloatParameter& parameter, bool held);
    // The shaded strip at the bottom of [xStart, xEnd) and the level text centred on it: the
    // full text ("In: -3.0dB Out: -4.5dB") where it fits inside the strip, else the two levels
    // alone ("-3.0 / -4.5"), else in whole dB ("-3/-5"), else no text.
    void drawReadout(framework::ImageView image, int32_t xStart, int32_t xEnd, float inDb, float outDb);
    void drawHorizontalLine(framework::ImageView image, int32_t row, framework::RGBA color);

    // normalized value x (width - 1), limited to [0, width - 1] (NaN gives 0), truncated.
    int32_t paramToX(const client::FloatParameter& parameter) const;
    int32_t normalizedToX(float normalized) const;
    // The parameter's value text followed by one blank (in the display's own buffer).
    std::string_view handleText(client::FloatParameter& parameter);

    // ---- Listener of the thresholds (any thread) ------------------------------------------
    void onParamChange(client::Parameter& parameter) override;
    void onParamEditStart(client::Parameter& parameter) override;
    void onParamEditEnd(client::Parameter& parameter) override;

    // ---- Level hand-off (audio thread) ------------------------------------------------------
    void setInputLevels(const plugin::BandLevels& levels) override;
    void setOutputLevels(const plugin::BandLevels& levels) override;

    // ---- State, for tests and tools ----------------------------------------------------------
    int32_t tolerance() const noexcept { return tolerance_; }
    int32_t handleX(int32_t k) const noexcept { return handleX_[k].load(std::memory_order_relaxed); }
    bool handleHeld(int32_t k) const noexcept { return handleHeld_[k]; }
    float inputDb(int32_t b) const noexcept { return inputDb_[b].load(std::memory_order_relaxed); }
    float outputDb(int32_t b) const noexcept { return outputDb_[b].load(std::memory_order_relaxed); }
    int32_t inputBarHeight(int32_t b) const noexcept {
        return inputBarHeights_[b].load(std::memory_order_relaxed);
    }
    int32_t outputBarHeight(int32_t b) const noexcept {
        return outputBarHeights_[b].load(std::memory_order_relaxed);
    }
    // Held from the start to the end of a drag.
    framework::ReentrantLock& dragLock() noexcept { return *dragLock_; }

private:
    using Averager = dsp::MovingAverage<float>;
    struct LevelSide {
        std::array<std::unique_ptr<Averager>, kBands>& averages;
        std::array<std::atomic<float>, kBands>& db;
        std::array<std::atomic<int32_t>, kBands>& bars;
    };
    void handOff(const plugin::BandLevels& levels, const LevelSide& side);
    int32_t centreRow() const noexcept { return (height() - 1) / 2; }
    // Ends the edit gestures that were begun, clears the held handle and releases dragLock.
    void finishDrag();
    // The pixel columns [left, right) that drawCentredText paints for `text` at anchor x.
    framework::IntRect textColumns(std::string_view text, float size, int32_t anchorX);

    std::array<client::FloatParameter*, kCrossovers> crossovers_;
    std::array<client::FloatParameter*, kBands> thresholds_;
    framework::Font& font_;
    // Written by the drawing and by the drag; both recompute them from the parameters.
    std::array<std::atomic<int32_t>, kCrossovers> handleX_{};
    // Written by the audio thread, read by the drawing without a lock.
    std::array<std::atomic<int32_t>, kBands> inputBarHeights_{};
    std::array<std::atomic<int32_t>, kBands> outputBarHeights_{};
    std::array<std::atomic<float>, kBands> inputDb_{};
    std::array<std::atomic<float>, kBands> outputDb_{};
    framework::RGBA aboveBarColor_ = kAboveBarColor;
    framework::RGBA thresholdColor_ = kThresholdColor;
    std::array<bool, kCrossovers> handleHeld_{};
    // The drag (user-interface thread) and how many of F1, F2, F3 have had their beginEdit sent.
    framework::DragCallOut drag_;
    int32_t gesturesBegun_ = 0;
    char handleTextBuffer_[128] = {};
    char readoutTextBuffer_[100] = {};
    std::array<std::unique_ptr<Averager>, kBands> inputAverages_;
    std::array<std::unique_ptr<Averager>, kBands> outputAverages_;
    std::unique_ptr<framework::ReentrantLock> dragLock_;
    framework::OwnedImage handleImage_;
    int32_t tolerance_ = 11;
};

}  // namespace gui
