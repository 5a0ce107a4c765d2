#include "brdgui/fftdisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "brdgui/numeric.h"

namespace brdgui {

using detail::truncToInt32;
using framework::IntRect;
using framework::RGBA;

// ---- FFTDisplay ----------------------------------------------------------------------------

FFTDisplay::FFTDisplay(framework::UIContext& context, client::FloatParameter& parameter)
    : UIElement(context, framework::kDrawRaw), parameter_(parameter) {
    parameter_.addListener(*this);
}

FFTDisplay::~FFTDisplay() { parameter_.removeListener(*this); }

void FFTDisplay::setSizeAndColor(int32_t width, int32_t height, RGBA color) {
    drawWidth_ = width;
    drawHeight_ = height;
    barColor_ = color;
    markDirty(0);
}

void FFTDisplay::setBars(std::span<const float> values) {
    std::copy_n(values.begin(), kBarCount, bars_);
    markDirty(0);
}

void FFTDisplay::setBar(int32_t index, float value) {
    bars_[index] = value;
    markDirty(0);
}

void FFTDisplay::pullParameter() {
    if (followParameter_) bars_[0] = float(parameter_.unlockedValue());
}

void FFTDisplay::onParamChange(client::Parameter&) { markDirty(0); }

void FFTDisplay::drawRaw(framework::ImageView view, std::span<const IntRect>) {
    pullParameter();
    // The bar width is the float product, not drawWidth / 8 in integers: with a width of 20
    // the bars are 3, 2, 3, 2, ... columns wide.
    const float barWidth = float(drawWidth_) * 0.125f;
    for (int32_t y = 0; y < drawHeight_; ++y) {
        RGBA* row = view.row(y);
        for (int32_t x = 0; x < drawWidth_; ++x) {
            const int32_t b = truncToInt32(float(x) / barWidth);
            const int32_t h = truncToInt32(float(drawHeight_) * bars_[b]);
            row[x] = y < drawHeight_ - h ? backgroundColor_ : barColor_;
        }
    }
}

// ---- SingleDisplay -------------------------------------------------------------------------

namespace {

// Readings and levels span -100 dB to 0 dB.
constexpr float kLevelFloor = 0.00001f;
constexpr float kLevelCeiling = 1.0f;
// The shaded part is the bar colour darkened by this much in r, g and b.
constexpr int kShadeDarkening = 100;

uint8_t clampChannel(int v) noexcept { return uint8_t(std::clamp(v, 0, 255)); }

RGBA bevel(RGBA k, int d) noexcept {
    return {clampChannel(k.r - d), clampChannel(k.g - d), clampChannel(k.b - d), k.a};
}

}  // namespace

SingleDisplay::LevelScale& SingleDisplay::sharedScale() {
    // Placement into static storage: the pointer's guarded initialisation runs on the first
    // call, and nothing is registered to run at unload.
    alignas(LevelScale) static unsigned char storage[sizeof(LevelScale)];
    static LevelScale* const scale = new (storage) LevelScale();
    return *scale;
}

SingleDisplay::SingleDisplay(framework::UIContext& context, client::Parameter& parameter,
                             const framework::OwnedImage& overlay)
    : UIBufferedElementRaw(context, framework::kDrawRaw),
      overlay_(overlay),
      parameter_(parameter),
      scale_(&sharedScale()) {}

void SingleDisplay::setSizeAndColor(int32_t width, int32_t height, RGBA color) {
    scale_->setRanges({kLevelFloor, kLevelCeiling}, {kLevelFloor, kLevelCeiling});
    drawWidth_ = width;
    drawHeight_ = height;
    barColor_ = color;
    shadeColor_ = {clampChannel(color.r - kShadeDarkening), clampChannel(color.g - kShadeDarkening),
                   clampChannel(color.b - kShadeDarkening), color.a};
    markDirty(0);
}

void SingleDisplay::setReading(float reading, float shade) {
    level_ = scale_->mapValue(reading);
    shadeAmount_ = shade;
    markDirty(0);
}

std::string_view SingleDisplay::levelText() {
    if (shadeAmount_ != 0.0f) {  // NaN counts as not 0
        char number[32];
        std::snprintf(number, sizeof number, "%.0f", double(shadeAmount_));
        // The text is cut to the buffer; a formatting failure leaves it empty.
        if (std::snprintf(levelBuffer_, sizeof levelBuffer_, "-%sdb", number) < 0) levelBuffer_[0] = '\0';
    }
    return "test";
}

void SingleDisplay::drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) {
    const int32_t half = drawWidth_ / 2;
    const int32_t litTop = drawHeight_ - truncToInt32(float(drawHeight_) * level_);
    const int32_t shadeEnd = truncToInt32(shadeAmount_ * float(litTop) + float(litTop));
    for (int32_t y = 0; y < drawHeight_; ++y) {
        RGBA* out = colour.row(y);
        uint8_t* alpha = opacity.row(y);
        const RGBA* over = overlay_.view().row(y);
        for (int32_t x = 0; x < drawWidth_; ++x) {
            // The marker follows the parameter as it is at this very pixel.
            const int64_t markRow = truncToInt32((1.0 - parameter_.normalizedValue()) * double(drawHeight_));
            const int d = std::abs(x - half);
            RGBA c;
            if (y < litTop)
                c = aboveBarColor_;
            else if (y < shadeEnd)
                c = bevel(shadeColor_, d);
            else
                c = bevel(barColor_, d);
            const bool onMarker =
                y >= markRow - 1 && y <= markRow + 1 && (x == 0 || x == drawWidth_ - 1 || y == markRow);
            const RGBA result = framework::blendPixel(over[x], onMarker ? markColor_ : c);
            out[x] = result;
            alpha[x] = result.a;
        }
    }
}

}  // namespace brdgui
