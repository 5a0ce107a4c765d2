// The bitmap and logo widgets: the exact blend, partial redraws, clicks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brdgui/bitmap.h"
#include "brdgui/imagelogo.h"
#include "framework/ui/open_url.h"
#include "framework/ui/window_backend.h"
#include "ui_test_support.h"

using framework::IntRect;
using framework::MouseButton;
using framework::RGBA;

namespace {
// The flat editor is filled with this opaque grey, and every pixel that a bitmap leaves alone must
// read back as exactly this value.
constexpr RGBA kGround{100, 100, 100, 255};

// Each channel varies with x and y and wraps through uint8_t, so neighbouring pixels differ and a
// drawing shifted by one column or row fails the comparisons. The alpha (37x + 11y) mod 256
// spreads over many values, including partial ones.
framework::OwnedImage pattern(int32_t w, int32_t h) {
    framework::OwnedImage image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.at(x, y) = {uint8_t(17 * x), uint8_t(200 - 9 * y), uint8_t(x * y),
                              uint8_t((x * 37 + y * 11) % 256)};
    return image;
}

// window is declared after gui, so gui is already built when the headless window is constructed
// from it.
struct BitmapEditor {
    uitest::FlatEditor gui{40, 30, kGround};
    framework::HeadlessWindow window{gui};
};
}  // namespace

TEST(Bitmap, BlendsEachImagePixelOverTheLayerUnscaledAtItsPosition) {
    framework::OwnedImage image(3, 1);
    image.at(0, 0) = {200, 200, 200, 128};  // s 200, a 128, d 100: 150; alpha (128*128 + 255*127)/255 = 191
    image.at(1, 0) = {9, 9, 9, 0};          // transparent: the layer stays, alpha included
    image.at(2, 0) = {1, 2, 3, 255};        // opaque: replaces all four channels
    BitmapEditor ed;
    auto* bitmap = ed.gui.addChild(std::make_unique<brdgui::UIBitmap>(ed.gui.uiContext(), image));
    // {5, 6, 8, 7} is a 3 by 1 area, the size of the image, so (8, 6) lies just past it and keeps
    // the ground.
    bitmap->position = {5, 6, 8, 7};
    const auto out = ed.window.render();
    EXPECT_EQ(out.at(5, 6), (RGBA{150, 150, 150, 191}));
    EXPECT_EQ(out.at(6, 6), kGround);
    EXPECT_EQ(out.at(7, 6), (RGBA{1, 2, 3, 255}));
    EXPECT_EQ(out.at(8, 6), kGround);
}

TEST(Bitmap, PartialRedrawsBlendExactlyThePixelsUnderThem) {
    const framework::OwnedImage image = pattern(30, 20);
    BitmapEditor ed;
    auto* bitmap = ed.gui.addChild(std::make_unique<brdgui::UIBitmap>(ed.gui.uiContext(), image));
    bitmap->position = {4, 3, 33, 22};  // one column and one row smaller than the image
    const framework::OwnedImage full = uitest::copyOf(ed.window.render());
    // The image is drawn unscaled from the area's corner and cut at its edge: layer pixel (32, 21)
    // shows image pixel (28, 18), and (33, 22) lies outside.
    EXPECT_EQ(full.at(4, 3), framework::blendPixel(image.at(0, 0), kGround));
    EXPECT_EQ(full.at(32, 21), framework::blendPixel(image.at(28, 18), kGround));
    EXPECT_EQ(full.at(33, 22), kGround);
    // After each dirty rectangle is redrawn, the layer must equal the full render exactly. Every
    // pixel under the rectangle must therefore be blended once over the ground, never twice, and
    // none may be skipped.
    for (const IntRect r : {IntRect{0, 0, 5, 5}, IntRect{10, 2, 29, 3}, IntRect{28, 18, 29, 19}}) {
        bitmap->markRectDirty(r);
        ed.window.render();
        ASSERT_TRUE(uitest::sameView(ed.gui.image(), full.view()));
    }
}

namespace {
// Taker counts each click it receives and returns true to claim it.
class Taker : public framework::UIElement {
public:
    using UIElement::UIElement;
    bool onClick(int32_t, int32_t, MouseButton, bool, const framework::MouseState&) override {
        ++clicks;
        return true;
    }
    int clicks = 0;
};

// A function-local static holds the addresses opened across tests, and the handler lambda reaches
// it through this function without any captures.
std::vector<std::string>& opened() {
    static std::vector<std::string> urls;
    return urls;
}
}  // namespace

TEST(Bitmap, TakesNoClicksSoElementsAfterItGetThem) {
    const framework::OwnedImage image = pattern(40, 30);
    BitmapEditor ed;
    // The bitmap covers the same area as the taker but was added first. The press still reaches
    // the taker, which then becomes the dragged element.
    ed.gui.addChild(std::make_unique<brdgui::UIBitmap>(ed.gui.uiContext(), image))->position = {0, 0, 40, 30};
    auto* taker = ed.gui.addChild(std::make_unique<Taker>(ed.gui.uiContext(), framework::kDrawRaw));
    taker->position = {0, 0, 40, 30};
    ed.window.press(10, 10);
    EXPECT_EQ(taker->clicks, 1);
    EXPECT_EQ(ed.gui.uiContext().draggedElement, taker);
}

TEST(ImageLogo, OpensItsAddressOnEveryPressWithAnyButton) {
    const framework::OwnedImage image = pattern(17, 5);
    framework::setOpenUrlHandler([](const char* url) { opened().push_back(url); });
    opened().clear();
    BitmapEditor ed;
    auto* logo = ed.gui.addChild(
        std::make_unique<brdgui::UIImageLogo>(ed.gui.uiContext(), image, "https://brd-audio.example/vantor"));
    logo->position = {20, 20, 37, 25};
    // The count is read as a difference because earlier code may already have opened addresses.
    const int32_t before = framework::openUrlCount();
    ed.window.press(21, 21);
    EXPECT_EQ(ed.gui.uiContext().draggedElement, logo);  // handled: the logo is dragged and focused
    ed.window.release(21, 21);
    ed.window.press(30, 22, MouseButton::Right);
    ed.window.release(30, 22, MouseButton::Right);
    ed.window.press(36, 24, MouseButton::Left, {}, true);  // the second press of a double click
    ed.window.release(36, 24);
    ed.window.press(5, 5);  // outside: nothing
    // Three presses inside the logo, with left, right and a double-click's second press, each open
    // the address once. The releases add nothing.
    EXPECT_EQ(opened(), (std::vector<std::string>(3, "https://brd-audio.example/vantor")));
    EXPECT_EQ(framework::openUrlCount() - before, 3);
    EXPECT_STREQ(framework::lastOpenedUrl(), "https://brd-audio.example/vantor");
    // The handler is cleared so that later code no longer pushes into opened().
    framework::setOpenUrlHandler(nullptr);
}
