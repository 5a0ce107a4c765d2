/*
 * Draws the editor's band display and handles dragging of its crossover handles. Level hand-offs
 * smooth each band's level over a moving average, turn it into dB and a bar height, and store both
 * in relaxed atomics that the drawing reads without a lock. Every repaint rebuilds the picture
 * from those atomics and the current parameter values: band columns first, then the handles, then
 * the readout strips on top. Any change of a threshold or crossover only marks the display dirty.
 * A drag runs from onDragStart to finishDrag under dragLock_, brackets F1 to F3 in edit gestures
 * and copes with the host ending it from inside a callback.
 */
#include "gui/vantor_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/assets.h"

namespace gui {

using framework::ImageView;
using framework::OpacityView;
using framework::RGBA;

namespace {

// Channel sums with the edge darkening can fall below 0; they are pinned to 0 rather than
// wrapping.
uint8_t clampChannel(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// x in [0, limit], NaN as 0, truncated toward zero.
template <typename T>
int32_t limitedToInt(T x, T limit) {
    // The negated comparison also catches NaN, which compares false with everything.
    if (!(x >= T(0))) return 0;
    if (x > limit) x = limit;
    return static_cast<int32_t>(x);
}

}  // namespace

VantorDisplay::VantorDisplay(framework::UIContext& context, client::FloatParameter& f1,
                             client::FloatParameter& f2, client::FloatParameter& f3,
                             client::FloatParameter& thresholdLow, client::FloatParameter& thresholdLowMid,
                             client::FloatParameter& thresholdHighMid, client::FloatParameter& thresholdHigh,
                             framework::Font& font, const framework::IntRect& rect)
    : UIBufferedElementRaw(context, framework::kDrawRaw), font_(font) {
    // The position is set before any listener is registered, because a change notification from
    // another thread reads it.
    position = rect;
    handleImage_ =
        framework::decodeImageRgba(assets::crossover_handle_png, assets::crossover_handle_png_size);

    crossovers_ = {&f1, &f2, &f3};
    thresholds_ = {&thresholdLow, &thresholdLowMid, &thresholdHighMid, &thresholdHigh};

    // Until levels arrive every band reads silence ("In: -inf Out: -inf").
    for (int32_t b = 0; b < kBands; ++b) {
        // -96 dB lies below the meter floor of -36 dB, so the readout shows "-inf" until the first
        // hand-off.
        inputDb_[b].store(kSilentDb, std::memory_order_relaxed);
        outputDb_[b].store(kSilentDb, std::memory_order_relaxed);
    }

    for (int32_t b = 0; b < kBands; ++b) {
        inputAverages_[b] = std::make_unique<Averager>(kAverageWindow);
        outputAverages_[b] = std::make_unique<Averager>(kAverageWindow);
    }

    dragLock_ = std::make_unique<framework::ReentrantLock>();

    // Registration comes last, once every field a notification could touch is set up.
    for (client::FloatParameter* threshold : thresholds_) threshold->addListener(*this);
    for (client::FloatParameter* crossover : crossovers_) crossover->addListener(*this);
}

VantorDisplay::~VantorDisplay() {
    // Unregisters so that no later parameter change calls back into a destroyed display.
    for (client::FloatParameter* threshold : thresholds_) threshold->removeListener(*this);
    for (client::FloatParameter* crossover : crossovers_) crossover->removeListener(*this);
}

// ---- Level hand-off ----------------------------------------------------------------------------

void VantorDisplay::handOff(const plugin::BandLevels& levels, const LevelSide& side) {
    const float h = static_cast<float>(height());
    for (int32_t b = 0; b < kBands; ++b) {
        // The averager returns the mean of the last kAverageWindow samples, including this one.
        const double mean = side.averages[b]->addSample(static_cast<double>(levels.level[b]));
        double v = mean;
        // Limiting to [1e-5, 1.996] keeps the logarithm finite: at most -100 dB and about +6 dB.
        if (v > kMaxLevel) v = kMaxLevel;
        if (!(v >= kMinLevel))  // also a NaN mean
            v = kMinLevel;
        const float level = static_cast<float>(v);
        const float db = static_cast<float>(20.0 * std::log10(static_cast<double>(level)));
        // Bar height scales -36..0 dB onto 0..h: with h = 100, -18 dB gives 100 x 0.5 = 50. It is
        // not limited, so -100 dB gives about -178 and +6 dB about 117.
        const int32_t bar = static_cast<int32_t>(std::roundf(h * ((db + kMeterRangeDb) / kMeterRangeDb)));
        side.db[b].store(db, std::memory_order_relaxed);
        side.bars[b].store(bar, std::memory_order_relaxed);
    }
    markDirty(0);
}

void VantorDisplay::setInputLevels(const plugin::BandLevels& levels) {
    // The same hand-off serves both sides; LevelSide only binds references to this side's
    // averagers and atomics.
    handOff(levels, {inputAverages_, inputDb_, inputBarHeights_});
}

void VantorDisplay::setOutputLevels(const plugin::BandLevels& levels) {
    handOff(levels, {outputAverages_, outputDb_, outputBarHeights_});
}

// ---- Listener -----------------------------------------------------------------------------------

void VantorDisplay::onParamChange(client::Parameter&) { markDirty(0); }

void VantorDisplay::onParamEditStart(client::Parameter&) {}

void VantorDisplay::onParamEditEnd(client::Parameter&) {}

// ---- Positions ----------------------------------------------------------------------------------

int32_t VantorDisplay::paramToX(const client::FloatParameter& parameter) const {
    // With width 770, a normalized value of 0.5 gives 0.5 x 769 = 384.5, truncated to 384.
    const double last = static_cast<double>(width() - 1);
    return limitedToInt(parameter.normalizedValue() * last, last);
}

int32_t VantorDisplay::normalizedToX(float normalized) const {
    const float last = static_cast<float>(width() - 1);
    return limitedToInt(normalized * last, last);
}

// ---- Drawing ------------------------------------------------------------------------------------

void VantorDisplay::drawIntoBuffers(ImageView colour, OpacityView opacity) {
    // Every pixel is made fully opaque; only the colour buffer carries the picture.
    framework::fillOpacity(opacity, 255);

    int32_t x[kCrossovers];
    for (int32_t k = 0; k < kCrossovers; ++k) {
        // Positions are recomputed from the parameters on each repaint and published for the drag
        // and for tests.
        x[k] = paramToX(*crossovers_[k]);
        handleX_[k].store(x[k], std::memory_order_relaxed);
    }
    // The readouts are divided at the crossovers as they are now; where the host has put them
    // out of order, a division is kept from lying left of the one before it, so the strips
    // never overlap.
    int32_t r[kCrossovers];
    // Example: x = {300, 200, 500} gives r = {300, 300, 500}; band 1's readout strip is then
    // empty, so it gets no shade and no text.
    for (int32_t k = 0; k < kCrossovers; ++k) r[k] = k == 0 ? x[0] : std::max(r[k - 1], x[k]);

    const int32_t w = width();
    const int32_t columnStart[kBands] = {0, x[0], x[1], x[2]};
    // Columns follow the raw positions; with crossovers out of order a column's end falls at or
    // before its start and drawBandColumn draws nothing for it.
    const int32_t columnEnd[kBands] = {x[0] - 1, x[1] - 1, x[2] - 1, w - 1};
    for (int32_t b = 0; b < kBands; ++b) {
        // The threshold value is used directly as dB on the meter scale.
        const float threshold = static_cast<float>(thresholds_[b]->value());
        drawBandColumn(colour, columnStart[b], columnEnd[b],
                       inputBarHeights_[b].load(std::memory_order_relaxed),
                       outputBarHeights_[b].load(std::memory_order_relaxed), threshold, kBandColor);
    }

    // Handles go after the columns so their image blends over the bars.
    for (int32_t k = 0; k < kCrossovers; ++k) drawHandle(colour, x[k], *crossovers_[k], handleHeld_[k]);

    const int32_t readoutStart[kBands] = {0, r[0], r[1], r[2]};
    const int32_t readoutEnd[kBands] = {r[0], r[1], r[2], w - 1};
    for (int32_t b = 0; b < kBands; ++b)
        drawReadout(colour, readoutStart[b], readoutEnd[b], inputDb_[b].load(std::memory_order_relaxed),
                    outputDb_[b].load(std::memory_order_relaxed));
}

void VantorDisplay::drawBandColumn(ImageView image, int32_t xStart, int32_t xEnd, int32_t inputBar,
                                   int32_t outputBar, float thresholdDb, RGBA color) {
    // H is the bottom row index; bar heights count upward from it.
    const int32_t H = height() - 1;
    if (H <= 0 || xEnd <= xStart) return;
    // With H = 100 and a threshold of -18 dB the line sits on row 100 - 50 = 50; thresholds below
    // -36 dB land below the buffer and draw no line.
    const int32_t thresholdRow =
        H - static_cast<int32_t>(
                std::roundf(static_cast<float>(H) * ((thresholdDb + kMeterRangeDb) / kMeterRangeDb)));
    const int32_t inputTop = H - inputBar;
    const int32_t outputTop = H - outputBar;
    const int32_t span = xEnd - xStart;
    // d, the distance from the column's middle, darkens each channel by one step per pixel,
    // shading the column toward its edges.
    const int32_t mid = span / 2;
    const int32_t dim = 100;  // the input-only part of the bar is this much darker

    // Columns and rows that lie in the buffer.
    const int32_t jBegin = std::max(0, -xStart);
    const int32_t jEnd = std::min(span, image.width - xStart);
    const int32_t rows = std::min(H, image.height);
    for (int32_t i = 0; i < rows; ++i) {
        RGBA* row = image.row(i);
        for (int32_t j = jBegin; j < jEnd; ++j) {
            const int32_t d = std::abs(j - mid);
            RGBA p;
            // Rows above the input's top are never bar, so the bar never rises above the input
            // level even when the output is higher.
            if (i < inputTop) {
                p = aboveBarColor_;
            } else if (i < outputTop) {
                p = {clampChannel(std::max(0, color.r - dim) - d),
                     clampChannel(std::max(0, color.g - dim) - d),
                     clampChannel(std::max(0, color.b - dim) - d), color.a};
            } else {
                p = {clampChannel(color.r - d), clampChannel(color.g - d), clampChannel(color.b - d),
                     color.a};
            }
            // At the strip's first and last column the threshold line is three rows tall, forming
            // the end ticks.
            const bool edge = j == 0 || j == span - 1;
            if (i == thresholdRow || (edge && (i == thresholdRow - 1 || i == thresholdRow + 1)))
                p = thresholdColor_;
            row[xStart + j] = p;
        }
    }
}

void VantorDisplay::drawHandle(ImageView image, int32_t x, client::FloatParameter& parameter, bool held) {
    // The handle image covers a 2T x 2T square with its corner at (x - T, centre - T).
    const int32_t T = tolerance_;
    const int32_t c = centreRow();
    const int32_t w = width();
    const int32_t left = x - T, top = c - T;
    for (int32_t y = top; y < c + T; ++y) {
        if (y < 0 || y >= image.height) continue;
        RGBA* row = image.row(y);
        for (int32_t X = left; X < x + T; ++X) {
            if (X < 0) continue;
            // Columns from w - 1 on, or past the buffer, end the row.
            if (X >= w - 1 || X >= image.width) break;
            row[X] = framework::blendPixel(handleImage_.at(X - left, y - top), row[X]);
        }
    }
    if (held) {
        const std::string_view text = handleText(parameter);
        // The frequency text is anchored 2T to the right of the handle.
        int32_t anchorX = std::clamp(x + 2 * T, 0, image.width);
        // Near an end of the display the text moves inwards until all of it shows.
        const framework::IntRect at = textColumns(text, kHandleTextSize, anchorX);
        // Example: a buffer 770 wide and text covering [760, 800) move the anchor 30 to the left.
        if (at.right > image.width)
            anchorX -= at.right - image.width;
        else if (at.left < 0)
            anchorX -= at.left;
        // The text sits 2T + 5 rows below the centre row, under the handle.
        const float anchorY = static_cast<float>(c + 2 * T + 5);
        framework::drawCentredText(image, font_, text, kHandleTextSize, kTextSpacing, kHandleTextColor,
                                   static_cast<float>(anchorX), anchorY);
    }
}

void VantorDisplay::drawReadout(ImageView image, int32_t xStart, int32_t xEnd, float inDb, float outDb) {
    const int32_t h = height();
    if (xEnd > xStart) {
        const int32_t x0 = std::max(xStart, 0), x1 = std::min(xEnd, image.width);
        // The shade covers the bottom 20 rows, clipped to the buffer.
        for (int32_t y = std::max(h - 20, 0); y < std::min(h, image.height); ++y) {
            RGBA* row = image.row(y);
            for (int32_t x = x0; x < x1; ++x) row[x] = framework::blendPixel(kReadoutShade, row[x]);
        }
    }

    // Which level reads -inf: the tests in this order, each strict (a NaN fails every one, so
    // it is shown as a number).
    const float floorDb = -kMeterRangeDb;
    enum Shown { Both, InOnly, OutOnly, Neither };
    Shown shown = Both;
    // Example: in = -96, out = -10 picks OutOnly, giving "In: -inf Out: -10.0dB"; a level of
    // exactly -36 counts as shown.
    if (outDb > floorDb && inDb < floorDb)
        shown = OutOnly;
    else if (outDb < floorDb && inDb > floorDb)
        shown = InOnly;
    else if (outDb < floorDb && inDb < floorDb)
        shown = Neither;

    // The forms from the longest to the shortest; the first that fits inside the strip, with
    // kReadoutPadding pixels to spare at either side, is drawn.
    struct Form {
        const char* both;     // two levels
        const char* inOnly;   // output silent
        const char* outOnly;  // input silent
        const char* neither;  // both silent
    };
    static constexpr Form kForms[] = {
        {"In: %.1fdB Out: %.1fdB", "In: %.1fdB Out: -inf", "In: -inf Out: %.1fdB", "In: -inf Out: -inf"},
        {"%.1f / %.1f", "%.1f / -inf", "-inf / %.1f", "-inf / -inf"},
        {"%.0f/%.0f", "%.0f/-inf", "-inf/%.0f", "-inf/-inf"},
    };
    const int32_t anchorX = xStart + (xEnd - xStart) / 2;
    const float anchorY = static_cast<float>(h - 10);
    const size_t size = sizeof readoutTextBuffer_;
    const double in = static_cast<double>(inDb), out = static_cast<double>(outDb);
    for (const Form& form : kForms) {
        int n;
        switch (shown) {
            case Both:
                // snprintf returns the length the full text would have, which can exceed the
                // buffer.
                n = std::snprintf(readoutTextBuffer_, size, form.both, in, out);
                break;
            case InOnly:
                n = std::snprintf(readoutTextBuffer_, size, form.inOnly, in);
                break;
            case OutOnly:
                n = std::snprintf(readoutTextBuffer_, size, form.outOnly, out);
                break;
            default:
                n = std::snprintf(readoutTextBuffer_, size, "%s", form.neither);
                break;
        }
        // The clamp keeps the view inside what snprintf wrote: a truncated text is cut at 99
        // characters and a negative return gives an empty view.
        const std::string_view text(readoutTextBuffer_,
                                    static_cast<size_t>(std::clamp(n, 0, static_cast<int>(size) - 1)));
        const framework::IntRect at = textColumns(text, kReadoutTextSize, anchorX);
        // A form that overlaps either padding falls through to the next, shorter one; when none
        // fits, only the shade is drawn.
        if (at.left >= xStart + kReadoutPadding && at.right <= xEnd - kReadoutPadding) {
            framework::drawCentredText(image, font_, text, kReadoutTextSize, kTextSpacing, kReadoutTextColor,
                                       static_cast<float>(anchorX), anchorY);
            return;
        }
    }
}

framework::IntRect VantorDisplay::textColumns(std::string_view text, float size, int32_t anchorX) {
    framework::IntRect box;
    {
        // Measuring needs the font's lock; the font is shared with the other labels.
        std::lock_guard<std::mutex> hold(font_.lock());
        box = font_.measureLocked(text, size, kTextSpacing);
    }
    // drawCentredText's centring of a whole-pixel anchor: halves truncate toward zero.
    const int32_t left = anchorX - (box.left + box.right) / 2 + box.left;
    return {left, 0, left + box.width(), 0};
}

void VantorDisplay::drawHorizontalLine(ImageView image, int32_t row, RGBA color) {
    const int32_t last = width() - 1;
    // A row outside the buffer or a display one pixel wide or less draws nothing.
    if (row < 0 || last <= 0 || image.width <= 0 || row >= image.height) return;
    RGBA* p = image.row(row);
    std::fill(p, p + std::min(image.width, last), color);
}

std::string_view VantorDisplay::handleText(client::FloatParameter& parameter) {
    constexpr size_t size = sizeof handleTextBuffer_;
    parameter.displayText(handleTextBuffer_, size);
    // strnlen is bounded by size - 1, so the blank written next always lands inside the buffer.
    const size_t length = strnlen(handleTextBuffer_, size - 1);
    handleTextBuffer_[length] = ' ';  // over the terminator
    // The view is not terminated and stays valid only until the next handleText call overwrites
    // the buffer.
    return {handleTextBuffer_, length + 1};
}

// ---- Crossover dragging -------------------------------------------------------------------------

bool VantorDisplay::onClick(int32_t, int32_t, framework::MouseButton, bool, const framework::MouseState&) {
    // Accepting every press lets each one start a drag.
    return true;
}

void VantorDisplay::onDragStart() {
    // The lock stays held across calls until finishDrag releases it.
    dragLock_->lock();
    drag_.start();
    gesturesBegun_ = 0;
    // The returned flag tells whether the host ended the drag inside the callback.
    const bool ended = drag_.callOutFromStart([&] {
        for (client::FloatParameter* f : crossovers_) {
            if (!drag_.active()) break;  // the drag ended inside the host's callback: begin nothing more
            // The count rises before beginEdit, so a drag ended inside that very call still gets
            // that gesture's endEdit.
            ++gesturesBegun_;
            f->beginEdit();
        }
    });
    if (ended) {
        finishDrag();
        return;
    }
    markDirty(0);
}

void VantorDisplay::onDrag(int32_t x, int32_t y, int32_t dx, int32_t, const framework::MouseState&) {
    const int32_t w = width();
    // Moves outside the open range (0, width), or after the drag ended, are ignored.
    if (!drag_.active() || x <= 0 || x >= w) return;

    const int32_t T = tolerance_;
    int32_t hx[kCrossovers];
    for (int32_t k = 0; k < kCrossovers; ++k) {
        hx[k] = paramToX(*crossovers_[k]);
        handleX_[k].store(hx[k], std::memory_order_relaxed);
    }

    // A handle is grabbed once per drag: only while none is held, and only within 2T rows of the
    // centre row.
    const bool anyHeld = handleHeld_[0] || handleHeld_[1] || handleHeld_[2];
    const int32_t c = centreRow();
    if (!anyHeld && y >= c - 2 * T && y <= c + 2 * T) {
        // Searching from F3 down means that where handles overlap, the higher crossover is taken.
        for (int32_t k = kCrossovers - 1; k >= 0; --k) {  // F3 first, then F2, then F1
            if (x >= hx[k] - T && x <= hx[k] + T) {
                handleHeld_[k] = true;
                markDirty(0);  // the held handle's frequency appears
                break;
            }
        }
    }

    // A moved handle repaints the display through the crossover's change notification.
    const int32_t minX[kCrossovers] = {T, hx[0] + 2 * T, hx[1] + 2 * T};
    const int32_t maxX[kCrossovers] = {hx[1] - 2 * T, hx[2] - 2 * T, w - 1 - T};
    // The parameter change inside may reach the host, which can end the drag there.
    const bool ended = drag_.callOut([&] {
        for (int32_t k = 0; k < kCrossovers; ++k)
            if (handleHeld_[k]) dragParameter(*crossovers_[k], x, dx, minX[k], maxX[k]);
    });
    if (ended) finishDrag();
}

void VantorDisplay::onDragEnd() {
    // finishDrag runs only when end() returns true, so a drag already finished inside a callback
    // is not finished twice.
    if (drag_.end()) finishDrag();
}

void VantorDisplay::finishDrag() {
    // The count is copied and cleared before any endEdit, so a reentrant finishDrag from a host
    // callback ends nothing twice.
    const int32_t begun = gesturesBegun_;
    gesturesBegun_ = 0;
    for (int32_t k = 0; k < begun; ++k) crossovers_[k]->endEdit();
    handleHeld_ = {};
    markDirty(0);
    // The unlock comes last and matches the lock taken in onDragStart.
    dragLock_->unlock();
}

void VantorDisplay::dragParameter(client::FloatParameter& parameter, int32_t, int32_t dx, int32_t minX,
                                  int32_t maxX) {
    const double w = static_cast<double>(width());
    const double n = parameter.normalizedValue();
    // The step is dx / width worked out in float: with width 770, dx = 7 moves about 0.00909.
    double t = n + static_cast<double>(static_cast<float>(dx) / static_cast<float>(width()));
    t = std::max(minX / w, t);
    t = std::min(maxX / w, t);
    // An unchanged value, such as a handle held at its limit, sends nothing to the host.
    if (t == n) return;
    parameter.applyFromEditor(parameter.normalizedToValue(t));
}

void VantorDisplay::setFrequencyFromX(client::FloatParameter& parameter, int32_t x) {
    // Example: width 770, x = 385 gives (7684600 + 19961) / 770 = 10005; x = 0 gives 25, raised to
    // 40.
    int32_t f = (x * 19960 + 19961) / width();
    f = std::min(f, 20000);
    f = std::max(f, 40);
    parameter.applyFromEditor(static_cast<double>(static_cast<float>(f)));
}

}  // namespace gui
