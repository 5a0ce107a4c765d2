// Repaint times of an editor shaped like the plug-in's: an 800 x 450 background, 17 knobs,
// 4 sliders, 21 value labels, 5 switches, a 770 x 175 buffered display, a full-window
// translucent overlay and a logo. Reported in milliseconds.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "brdgui/bitmap.h"
#include "brdgui/imagelogo.h"
#include "brdgui/paramlabel.h"
#include "client/discrete_parameters.h"
#include "client/float_parameter.h"
#include "framework/ui/font.h"
#include "framework/ui/graphics.h"
#include "framework/ui/widgets.h"

namespace uibench {
// The bytes and byte count of the TrueType font that Editor passes to framework::Font for every
// value label.
extern const unsigned char VeraBd_ttf[];
extern const unsigned int VeraBd_ttf_size;
}  // namespace uibench

namespace {

using framework::IntRect;
using framework::OwnedImage;
using framework::RGBA;

// Pixel (x, y) gets colour bytes x × 7, y × 3 and x ^ y, wrapped modulo 256, and alpha alphaBase +
// (x + y) % (alphaRange + 1). With (255, 0) every pixel is opaque; with (0, 255) alpha cycles 0 to
// 255 along diagonals, so (3, 4) gets alpha 7.
OwnedImage gradient(int32_t w, int32_t h, uint8_t alphaBase, uint8_t alphaRange) {
    OwnedImage image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.at(x, y) = {uint8_t(x * 7), uint8_t(y * 3), uint8_t(x ^ y),
                              uint8_t(alphaBase + (x + y) % (alphaRange + 1))};
    return image;
}

// Transparent except a faint sheen (opacity up to 38) over the display, like the editor's.
OwnedImage sheen() {
    // The written region, x 15 to 784 and y 50 to 224, is exactly the display's rectangle {15, 50,
    // 785, 225}; (x + y) % 39 keeps alpha between 0 and 38.
    OwnedImage image(800, 450);
    for (int32_t y = 50; y < 225; ++y)
        for (int32_t x = 15; x < 785; ++x) image.at(x, y) = {255, 255, 255, uint8_t((x + y) % 39)};
    return image;
}

// A display that paints its whole colour buffer and sets every opacity to 255, as the band
// display does, with a simple per-column pattern.
class Display : public framework::UIBufferedElementRaw {
public:
    explicit Display(framework::UIContext& c) : UIBufferedElementRaw(c, framework::kDrawRaw) {}
    // Rows above 91 are transparent black; from row 91 on, a ramp repeats every 64 columns, so x =
    // 70 gives x & 63 = 6 and colour {249, 74, 0}.
    void drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) override {
        framework::fillOpacity(opacity, 255);
        for (int32_t y = 0; y < colour.height - 1; ++y) {
            RGBA* row = colour.row(y);
            for (int32_t x = 0; x < colour.width - 1; ++x)
                row[x] =
                    y > 90 ? RGBA{uint8_t(255 - (x & 63)), uint8_t(80 - (x & 63)), 0, 255} : RGBA{0, 0, 0, 0};
        }
    }
};

// Builds the whole widget tree in the constructor and repaints it once, so the timed loops start
// after a first full paint.
struct Editor {
    Editor() {
        gui = std::make_unique<framework::FlatBackgroundGUI>(800, 450, framework::kDrawRaw,
                                                             gradient(800, 450, 255, 0));
        framework::UIContext& c = gui->uiContext();
        // Four bands 192 pixels apart, each with one slider and four 50 × 50 knobs: 4 sliders and
        // 16 of the 17 knobs.
        for (int32_t b = 0; b < 4; ++b) {
            const int32_t dx = 192 * b;
            add(std::make_unique<framework::UIFilmstripSlider>(c, *floatParam(), sliderStrip, 60, 1.4f),
                {34 + dx, 227, 58 + dx, 397});
            const IntRect knobs[] = {
                {85, 253, 135, 303}, {150, 253, 200, 303}, {85, 337, 135, 387}, {150, 337, 200, 387}};
            for (const IntRect& k : knobs)
                add(std::make_unique<framework::UIFilmstripKnob>(c, *floatParam(), knobStrip, 60, 0.25f),
                    k.offset(dx, 0));
        }
        // Five value labels per band give 20 of the 21 labels; the last one sits beside the small
        // knob.
        for (int32_t b = 0; b < 4; ++b) {
            const int32_t dx = 192 * b;
            const IntRect labels[] = {{23, 377, 71, 427},
                                      {87, 183, 135, 303},
                                      {152, 183, 202, 303},
                                      {87, 267, 135, 387},
                                      {152, 267, 202, 387}};
            for (const IntRect& l : labels)
                add(std::make_unique<brdgui::UIParamLabel>(c, *floatParam(), font, RGBA{0, 0, 0, 255}, 10, 2,
                                                           4, ""),
                    l.offset(dx, 0));
        }
        // Kept so the benchmarks can mark the display dirty on its own.
        display = add(std::make_unique<Display>(c), {15, 50, 785, 225});
        // Added after the display and spanning the whole window, so every repaint also blends this
        // overlay.
        add(std::make_unique<brdgui::UIBitmap>(c, gloss), {0, 0, 799, 449});
        // Four band switches plus the one below make the five switches.
        for (int32_t b = 0; b < 4; ++b)
            add(std::make_unique<framework::UIImageSwitch>(c, *boolParam(), switchOn, switchOff),
                {124 + 192 * b, 412, 157 + 192 * b, 426});
        add(std::make_unique<framework::UIImageSwitch>(c, *boolParam(), switchOn, switchOff),
            {710, 27, 744, 41});
        add(std::make_unique<framework::UIFilmstripKnob>(c, *floatParam(), smallKnobStrip, 60, 0.25f),
            {632, 15, 657, 40});
        add(std::make_unique<brdgui::UIParamLabel>(c, *floatParam(), font, RGBA{0, 0, 0, 255}, 10, 2, 3, " "),
            {574, 15, 624, 40});
        add(std::make_unique<brdgui::UIImageLogo>(c, logo, "https://brd-audio.example/vantor"),
            {612, 434, 782, 449});
        gui->repaint();
    }
    // The GUI takes ownership of the element; the returned raw pointer stays usable as long as gui
    // lives.
    template <typename T>
    T* add(std::unique_ptr<T> e, IntRect r) {
        T* raw = gui->addChild(std::move(e));
        raw->position = r;
        return raw;
    }
    // Each widget gets its own parameter, with id equal to its index, range -36 to 0 and default
    // -3; the vector holds unique_ptrs, so returned pointers stay valid as it grows.
    client::FloatParameter* floatParam() {
        floats.push_back(
            std::make_unique<client::LinearFloatParameter>(int32_t(floats.size()), "P", "dB", -36, 0, -3));
        return floats.back().get();
    }
    client::BoolParameter* boolParam() {
        bools.push_back(std::make_unique<client::BoolParameter>(int32_t(bools.size()), "S"));
        return bools.back().get();
    }

    framework::Font font{uibench::VeraBd_ttf, uibench::VeraBd_ttf_size};
    // Each strip holds 60 frames: 3000 / 50 for the knobs, 1500 / 25 for the small knob and 10200
    // / 60 = 170 rows for the slider, which is the slider rectangle's height, 397 - 227.
    OwnedImage knobStrip = gradient(50, 3000, 0, 255);
    OwnedImage smallKnobStrip = gradient(25, 1500, 0, 255);
    OwnedImage sliderStrip = gradient(24, 10200, 0, 255);
    OwnedImage switchOn = gradient(34, 14, 0, 255);
    OwnedImage switchOff = gradient(34, 14, 0, 255);
    OwnedImage gloss = sheen();
    OwnedImage logo = gradient(170, 15, 0, 255);
    std::vector<std::unique_ptr<client::FloatParameter>> floats;
    std::vector<std::unique_ptr<client::BoolParameter>> bools;
    // Declared after the images and parameters, so it is destroyed before the widgets' images and
    // parameters are.
    std::unique_ptr<framework::FlatBackgroundGUI> gui;
    Display* display = nullptr;
};

void BM_FullRepaint800x450(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) {
        editor.gui->invalidateAll();
        benchmark::DoNotOptimize(editor.gui->repaint());
    }
}
BENCHMARK(BM_FullRepaint800x450)->Unit(benchmark::kMillisecond)->UseRealTime();

// The display's buffers are repainted and composited; the labels and knobs inside the
// display's rectangle are not, but the overlay over it is.
void BM_BufferedDisplayRepaint770x175(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) {
        // Only the display is queued; the labels and knobs under it are not repainted, but the
        // overlay is.
        editor.display->markDirty(0);
        benchmark::DoNotOptimize(editor.gui->repaint());
    }
}
BENCHMARK(BM_BufferedDisplayRepaint770x175)->Unit(benchmark::kMillisecond)->UseRealTime();

// One value label's rectangle.
void BM_LabelRepaint(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) {
        // The rectangle of band 0's first knob label.
        editor.gui->uiContext().queueRedraw({87, 183, 135, 303});
        benchmark::DoNotOptimize(editor.gui->repaint());
    }
}
BENCHMARK(BM_LabelRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
