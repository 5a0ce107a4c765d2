// Repainting allocates nothing once every element has drawn once: the text, the buffered
// element's buffers, the drawing workers and the redraw queue reuse their memory.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "brdgui/bitmap.h"
#include "brdgui/paramlabel.h"
#include "framework/ui/widgets.h"
#include "framework/ui/window_backend.h"
#include "ui_test_support.h"

namespace {
// Counts every call to the global operator new below. Relaxed order is enough, since only the
// total is ever read.
std::atomic<long> gAllocations{0};
}  // namespace

// Replaces the global allocator for the whole test binary, so any allocation made through new
// during repainting is counted. A zero-byte request asks malloc for one byte, because malloc(0)
// may return null, which would be taken for failure.
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// Both forms release with free, to pair with the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
class Meter : public framework::UIBufferedElementRaw {
public:
    explicit Meter(framework::UIContext& c) : UIBufferedElementRaw(c, framework::kDrawRaw) {}
    void drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) override {
        framework::fillOpacity(opacity, 200);
        framework::fillImage(colour, {9, 99, 199, 255});
    }
};
}  // namespace

TEST(RepaintMemory, LaterRepaintsAllocateNothing) {
    client::LinearFloatParameter param{0, "Gain", "dB", -12, 12, 0};
    framework::OwnedImage strip(50, 3000), gloss(300, 200);
    strip.fill({1, 2, 3, 200});
    gloss.fill({255, 255, 255, 20});
    uitest::FlatEditor gui(300, 200);
    framework::HeadlessWindow window(gui);
    framework::UIContext& c = gui.uiContext();
    auto* meter = gui.addChild(std::make_unique<Meter>(c));
    meter->position = {0, 0, 300, 120};
    auto* knob = gui.addChild(std::make_unique<framework::UIFilmstripKnob>(c, param, strip, 60, 0.25f));
    knob->position = {10, 130, 60, 180};
    param.addListener(*knob);
    auto* label = gui.addChild(std::make_unique<brdgui::UIParamLabel>(
        c, param, uitest::boldFont(), framework::RGBA{0, 0, 0, 255}, 10, 2, 3, " "));
    label->position = {70, 140, 130, 170};
    gui.addChild(std::make_unique<brdgui::UIBitmap>(c, gloss))->position = {0, 0, 300, 200};
    window.render();  // first paint: buffers, glyph scratch

    const long before = gAllocations.load();
    ASSERT_GT(before, 0);  // the counting operator new is the one in use
    for (int i = 0; i < 20; ++i) {
        // Values 0.0 to 0.9 in steps of 0.1 change the label's text and the knob's frame on the
        // passes.
        param.applyFromHost(double(i % 10) / 10.0);  // new texts, new frames
        meter->markDirty(0);
        gui.invalidateAll();
        window.render(0.016);
        // The drag starts at (35,155), inside the knob at 10..60 by 130..180, so knob editing is
        // exercised too.
        window.drag(35, 155, 0, -3, 3);
    }
    // Not one allocation is allowed across all twenty passes.
    EXPECT_EQ(gAllocations.load() - before, 0);
}
