#include "brdgui/bravacompdisplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brdgui/numeric.h"

namespace brdgui {

using detail::roundToInt32;
using detail::truncToInt32;
using framework::ImageView;
using framework::IntRect;
using framework::RGBA;

namespace {

bool inside(const ImageView& view, int64_t x, int64_t y) noexcept {
    return x >= 0 && y >= 0 && x < view.width && y < view.height;
}

// Tints column x from row y down to the bottom row: the existing pixel keeps the weight
// fill.a and the fill colour gets the rest. Nothing when (x, y) lies outside the view.
void shadeColumn(const ImageView& view, int64_t x, int64_t y, RGBA fill) noexcept {
    if (!inside(view, x, y)) return;
    for (int32_t row = int32_t(y); row < view.height; ++row) {
        RGBA& p = view.at(int32_t(x), row);
        p = framework::blendWeighted(p, fill, fill.a);
    }
}

void putPixel(const ImageView& view, int64_t x, int64_t y, RGBA colour) noexcept {
    if (inside(view, x, y)) view.at(int32_t(x), int32_t(y)) = colour;
}

struct CurvePoint {
    int32_t x;
    int32_t y;
};

// The Bezier point for t, in single precision and in this grouping:
// t^2 x p1 + (((1 - t) + (1 - t)) x t x c + (1 - t)^2 x p0).
CurvePoint curvePoint(float t, int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1,
                      int32_t y1) noexcept {
    const float u = 1.0f - t;
    const float tt = t * t;
    const float twoUt = (u + u) * t;
    const float uu = u * u;
    const float px = tt * float(x1) + (twoUt * float(cx) + uu * float(x0));
    const float py = tt * float(y1) + (twoUt * float(cy) + uu * float(y0));
    return {roundToInt32(px), roundToInt32(py)};
}

}  // namespace

void plotQuadraticCurve(ImageView view, int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1,
                        int32_t y1, RGBA lineColor, RGBA fillColor, int32_t xs) {
    const int32_t n = x1 - x0;
    if (n > 0) {
        for (int32_t k = 0; k < n; ++k) {
            const CurvePoint p = curvePoint(float(k) / float(n), x0, y0, cx, cy, x1, y1);
            putPixel(view, p.x, p.y, lineColor);
        }
    }
    if (xs >= x0) {
        const int32_t end = std::min(xs, x1);
        for (int32_t x = x0; x < end; ++x) {
            const CurvePoint p = curvePoint(float(x - x0) / float(n), x0, y0, cx, cy, x1, y1);
            shadeColumn(view, p.x, p.y, fillColor);
        }
    }
}

BravaCompDisplay::BravaCompDisplay(framework::UIContext& context, client::FloatParameter& threshold,
                                   client::Parameter& knee, client::FloatParameter& ratio)
    : UIElement(context, framework::kDrawRaw),
      thresholdParameter_(threshold),
      kneeParameter_(knee),
      ratioParameter_(ratio),
      levelMark_(std::numeric_limits<float>::quiet_NaN()) {
    thresholdParameter_.addListener(*this);
    kneeParameter_.addListener(*this);
    ratioParameter_.addListener(*this);
}

BravaCompDisplay::~BravaCompDisplay() {
    thresholdParameter_.removeListener(*this);
    kneeParameter_.removeListener(*this);
    ratioParameter_.removeListener(*this);
}

void BravaCompDisplay::onParamChange(client::Parameter&) { markDirty(0); }

void BravaCompDisplay::setLevelMark(float level) {
    levelMark_ = level;
    markDirty(0);
}

void BravaCompDisplay::drawRaw(ImageView view, std::span<const IntRect>) {
    const int32_t W = view.width;
    const int32_t H = view.height;
    const int32_t wmax = W - 1;
    const int32_t hmax = H - 1;
    const float wmaxF = float(wmax);
    const float hmaxF = float(hmax);

    // Threshold point: the threshold as a linear amplitude on both axes. Positions are kept
    // in 64 bits so that absurd thresholds or levels (converted to INT32_MIN) cannot overflow.
    const float thr = float(std::pow(10.0, thresholdParameter_.value() / 20.0));
    const int64_t kx = roundToInt32(wmaxF * thr);
    const int64_t ky = roundToInt32(hmaxF - thr * hmaxF);
    const float s = float(1.0 / ratioParameter_.value());
    const int64_t kw = truncToInt32(double(W) * kneeParameter_.normalizedValue());
    const int64_t hk = kw / 2;
    const int64_t lx = roundToInt32(wmaxF * levelMark_);
    const int64_t endY = hmax - int64_t(roundToInt32(float(wmax - kx) * s + float(kx)));

    // The knee: start, control point (the threshold point) and end.
    const int64_t p0x = kx - hk, p0y = ky + hk;
    const int64_t p2x = kx + hk;
    const int64_t p2y = hmax - int64_t(roundToInt32(float(hk) * s + float(kx))) - 1;

    // Columns left of 0 or right of the view are skipped by every straight-segment loop
    // below: their pixels lie outside the view, so they draw and shade nothing.

    // Lower segment: the diagonal from the bottom-left corner towards P0, P0 excluded.
    if (p0x > 0) {
        auto lowerY = [&](int64_t x) { return hmax + (x * (p0y - hmax)) / p0x; };
        const int64_t lineEnd = std::min<int64_t>(p0x, W);
        for (int64_t x = 0; x < lineEnd; ++x) putPixel(view, x, lowerY(x), kLineColor);
        if (lx >= 0) {
            const int64_t end = std::min({lx, p0x, int64_t(W)});
            for (int64_t x = 0; x < end; ++x) shadeColumn(view, x, lowerY(x), kShadeColor);
        }
    }

    if (kw > 0)
        plotQuadraticCurve(view, int32_t(p0x), int32_t(p0y), int32_t(kx), int32_t(ky), int32_t(p2x),
                           int32_t(p2y), kKneeColor, kShadeColor, int32_t(lx));

    if (p2x >= W - 2) return;

    // Upper segment: from P2 towards (wmax, endY - 2), the right-most column excluded.
    const int64_t n = wmax - p2x;
    const int64_t dy = (endY - 2) - p2y;
    auto upperY = [&](int64_t x) { return p2y + ((x - p2x) * dy) / n; };
    const int64_t start = std::max<int64_t>(p2x, 0);
    for (int64_t x = start; x < wmax; ++x) putPixel(view, x, upperY(x), kLineColor);
    if (lx >= p2x) {
        const int64_t end = std::min<int64_t>(lx, wmax);
        for (int64_t x = start; x < end; ++x) shadeColumn(view, x, upperY(x), kShadeColor);
    }
}

}  // namespace brdgui
