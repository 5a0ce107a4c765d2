// Writes one PNG picture that shows every widget of the widget library on a panel, each with
// a caption, so that a person can look at them:
//   vorlane_gallery gallery.png
// The editor is rendered with the headless window back end, exactly as a host window would
// show it.

#include <cstdio>
#include <memory>
#include <string_view>

#include "brdgui/bitmap.h"
#include "brdgui/box.h"
#include "brdgui/bravacompdisplay.h"
#include "brdgui/debugwindow.h"
#include "brdgui/displaypanel.h"
#include "brdgui/fftdisplay.h"
#include "brdgui/floatlabel.h"
#include "brdgui/imagelogo.h"
#include "brdgui/paramlabel.h"
#include "brdgui/paramlinker.h"
#include "client/float_parameter.h"
#include "framework/ui/font.h"
#include "framework/ui/graphics.h"
#include "framework/ui/image.h"
#include "framework/ui/window_backend.h"

namespace vera {
// These are embedded font bytes and their length, which main hands to framework::Font.
extern const unsigned char VeraBd_ttf[];
extern const unsigned int VeraBd_ttf_size;
}  // namespace vera

namespace {

using framework::IntRect;
using framework::OwnedImage;
using framework::RGBA;

// This size is both the editor size given to FlatBackgroundGUI and the size of the written
// picture.
constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 380;
constexpr RGBA kCaptionColour{170, 180, 190, 255};

// Captions are centred at (x, y). drawRaw converts that point into each dirty rectangle's
// coordinates.
struct Caption {
    std::string_view text;
    float x, y;
};

// Captions under the widgets (window coordinates).
constexpr Caption kCaptions[] = {
    {"UIParamLabel", 70, 62},    {"FloatLabel", 190, 62},
    {"ParamLinker", 290, 62},    {"UIBitmap", 370, 62},
    {"UIImageLogo", 490, 62},    {"DisplayPanel", 600, 62},
    {"UIBox", 680, 62},          {"FFTDisplay", 100, 360},
    {"SingleDisplay", 230, 360}, {"BravaCompDisplay", 360, 360},
    {"DebugWindow", 585, 360},
};

OwnedImage makeBackground() {
    OwnedImage image(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            image.at(x, y) = {uint8_t(28 + y / 24), uint8_t(32 + y / 24), uint8_t(40 + y / 20), 255};
    return image;
}

// A vertical gradient with alpha falling from opaque to transparent.
OwnedImage fadingGradient(int32_t w, int32_t h, RGBA top, RGBA bottom) {
    OwnedImage image(w, h);
    for (int32_t y = 0; y < h; ++y) {
        // t runs from 0 on the top row to 255 on the last. A one-row image uses t=0, so there is
        // no division by zero. For example, with h=32 and y=16, t=131, and alpha fading 255→0
        // gives 124.
        const int32_t t = h > 1 ? y * 255 / (h - 1) : 0;
        auto mix = [t](uint8_t a, uint8_t b) { return uint8_t((a * (255 - t) + b * t) / 255); };
        for (int32_t x = 0; x < w; ++x)
            image.at(x, y) = {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b),
                              mix(top.a, bottom.a)};
    }
    return image;
}

// A rounded badge: an opaque disc edge-to-edge with a lighter ring.
OwnedImage badge(int32_t size, RGBA fill, RGBA ring) {
    OwnedImage image(size, size);
    // Centring on the pixel indices makes the disc touch all four edges. Pixels within 3 px of its
    // rim take the ring colour, and corners outside the disc are left untouched.
    const float c = (float(size) - 1.0f) * 0.5f;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const float dx = float(x) - c, dy = float(y) - c;
            const float d2 = dx * dx + dy * dy;
            if (d2 <= c * c) image.at(x, y) = d2 >= (c - 3.0f) * (c - 3.0f) ? ring : fill;
        }
    return image;
}

OwnedImage textImage(framework::Font& font, int32_t w, int32_t h, std::string_view text, RGBA colour) {
    OwnedImage image(w, h);
    // A text height of h-2 leaves a margin, and the text is centred in the image.
    framework::drawCentredText(image.view(), font, text, float(h) - 2.0f, 0.5f, colour, float(w) * 0.5f,
                               float(h) * 0.5f);
    return image;
}

// A light sheen down the left third of the bar, transparent elsewhere.
OwnedImage barOverlay(int32_t w, int32_t h) {
    OwnedImage image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w / 3; ++x) image.at(x, y) = {255, 255, 255, 40};
    return image;
}

// What the widgets show: parameters and pictures. It outlives the editor, as a client's
// parameters outlive its editor.
struct Model {
    explicit Model(framework::Font& font)
        : logoImage(textImage(font, 120, 20, "VORLANE", {230, 230, 240, 255})) {}

    client::LinearFloatParameter threshold{0, "Threshold", "dB", -60.0, 0.0, -18.0};
    client::LinearFloatParameter ratio{1, "Ratio", "", 1.0, 20.0, 4.0};
    client::LinearFloatParameter knee{2, "Knee", "", 0.0, 1.0, 0.25};
    client::LinearFloatParameter level{3, "Level", "", 0.0, 1.0, 0.65};
    client::LinearFloatParameter mark{4, "Mark", "", 0.0, 1.0, 0.7};
    OwnedImage linkImage = badge(32, {70, 110, 200, 255}, {190, 210, 255, 255});
    OwnedImage bitmapImage = fadingGradient(80, 32, {250, 200, 60, 255}, {250, 60, 120, 0});
    OwnedImage logoImage;
    OwnedImage singleOverlay = barOverlay(20, 240);
};

class Gallery : public framework::FlatBackgroundGUI {
public:
    Gallery(framework::Font& font, Model& m)
        : FlatBackgroundGUI(kWidth, kHeight, framework::kDrawRaw, makeBackground()), font_(font) {
        // The editor lays itself out over the whole window before any widget is placed.
        setDirtyMargin(0);
        arrange({0, 0, kWidth, kHeight});
        framework::UIContext& ui = uiContext();

        place(std::make_unique<brdgui::UIParamLabel>(ui, m.threshold, font_, RGBA{255, 255, 255, 255}, 14, 2,
                                                     4, ""),
              {20, 20, 120, 44});
        auto* floatLabel =
            place(std::make_unique<brdgui::FloatLabel>(ui, font_, 14.0f, RGBA{120, 230, 140, 255}, "dB"),
                  {140, 20, 240, 44});
        // Showing a fixed value gives the label a reading in the picture.
        floatLabel->showValue(-4.5f);
        auto* linker = place(std::make_unique<brdgui::ParamLinker>(ui, m.linkImage), {274, 16, 306, 48});
        // A left click at local (1,1) is sent so the picture shows the state a click produces.
        linker->onClick(1, 1, framework::MouseButton::Left, false, {});
        place(std::make_unique<brdgui::UIBitmap>(ui, m.bitmapImage), {330, 16, 410, 48});
        place(std::make_unique<brdgui::UIImageLogo>(ui, m.logoImage, "https://vorlane.example"),
              {430, 22, 550, 42});
        place(std::make_unique<brdgui::DisplayPanel>(ui, RGBA{200, 90, 40, 255}), {570, 16, 630, 48});
        place(std::make_unique<brdgui::UIBox>(ui, RGBA{60, 140, 240, 160}), {650, 16, 710, 48});

        auto* bars = place(std::make_unique<brdgui::FFTDisplay>(ui, m.level), {20, 180, 180, 340});
        // This size matches the 160×160 rectangle it was placed in.
        bars->setSizeAndColor(160, 160, RGBA{40, 224, 59, 255});
        bars->setBackgroundColor({16, 20, 26, 255});
        bars->setFollowParameter(true);

        auto* single =
            place(std::make_unique<brdgui::SingleDisplay>(ui, m.mark, m.singleOverlay), {220, 100, 240, 340});
        // 20×240 matches both the placed rectangle and singleOverlay.
        single->setSizeAndColor(20, 240, RGBA{40, 224, 59, 255});
        single->setReading(0.05f, 0.15f);

        auto* curve = place(std::make_unique<brdgui::BravaCompDisplay>(ui, m.threshold, m.knee, m.ratio),
                            {280, 180, 440, 340});
        curve->setLevelMark(0.6f);

        auto* console = place(std::make_unique<brdgui::DebugWindow>(ui, font_, 0.6f), {460, 100, 710, 340});
        console->watchParameter(m.threshold, "Threshold");
        console->watchParameter(m.ratio, "Ratio");
        console->watchParameter(m.knee, "Knee");
        console->watchParameter(m.level, "Level");
    }

    void drawRaw(framework::ImageView view, std::span<const IntRect> dirty) override {
        // The base class draws the background and widgets first, so captions land on top.
        FlatBackgroundGUI::drawRaw(view, dirty);
        // Each view is cropped to a dirty rectangle, and caption centres are shifted by its
        // top-left corner. Text therefore stays in window coordinates but is clipped to that
        // rectangle.
        for (const IntRect& r : dirty)
            for (const Caption& c : kCaptions)
                framework::drawCentredText(view.cropped(r), font_, c.text, 11.0f, 0.5f, kCaptionColour,
                                           c.x - float(r.left), c.y - float(r.top));
    }

private:
    template <typename T>
    T* place(std::unique_ptr<T> widget, IntRect position) {
        // Position is set before handing ownership to the parent. The returned pointer stays valid
        // while the editor owns the widget.
        widget->position = position;
        return addChild(std::move(widget));
    }
    // This is a reference, so the Font must outlive the editor, as main's does.
    framework::Font& font_;
};

}  // namespace

int main(int argc, char** argv) {
    // The output path is argv[1], or gallery.png when no argument is given.
    const char* path = argc > 1 ? argv[1] : "gallery.png";
    framework::Font font(vera::VeraBd_ttf, vera::VeraBd_ttf_size);
    if (!font.isValid()) {
        std::fprintf(stderr, "the embedded font cannot be read\n");
        return 1;
    }
    // model is declared before gallery, so it is destroyed after the editor whose widgets refer to
    // its parameters.
    Model model(font);
    Gallery gallery(font, model);
    framework::HeadlessWindow window(gallery);
    // Marking the whole window dirty makes render redraw every pixel.
    gallery.invalidateAll();
    // A window shows r, g and b only: the picture is written opaque.
    const framework::ConstImageView shown = window.render();
    // The render is a const view, so it is copied into an owned image whose alpha can be
    // rewritten.
    OwnedImage picture(shown.width, shown.height);
    framework::copyImage(picture.view(), shown, shown.bounds());
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) picture.at(x, y).a = 255;
    // Both failures exit with status 1 after a message on stderr.
    if (!framework::writePng(path, picture.view())) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("wrote %s\n", path);
    return 0;
}
