// Redraw requests and value changes from another thread while the editor repaints (run under
// ThreadSanitizer in the tsan build): the queue, the label's text, the buffered element's
// redraw flag and the drawing workers must not race, and the picture must settle on the
// final state.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "brdgui/bitmap.h"
#include "brdgui/paramlabel.h"
#include "framework/ui/widgets.h"
#include "framework/ui/window_backend.h"
#include "ui_test_support.h"

using framework::IntRect;
using framework::RGBA;

namespace {

// A level meter fed from another thread, like the band display.
class Meter : public framework::UIBufferedElementRaw {
public:
    explicit Meter(framework::UIContext& c) : UIBufferedElementRaw(c, framework::kDrawRaw) {}
    // May be called from any thread: the level is atomic, and markDirty(0) asks for the buffers to
    // be redrawn on a later repaint.
    void setLevel(int32_t rows) {
        level.store(rows, std::memory_order_relaxed);
        markDirty(0);
    }
    void drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) override {
        // Read once, so the whole frame uses one level even if the host changes it mid-draw.
        const int32_t rows = level.load(std::memory_order_relaxed);
        for (int32_t y = 0; y < colour.height; ++y)
            for (int32_t x = 0; x < colour.width; ++x) {
                // The bottom rows are lit: with a height of 120 and rows of 30, y 90..119 are lit,
                // and rows of 0 lights none.
                colour.at(x, y) = y >= colour.height - rows ? RGBA{255, 80, 0, 255} : RGBA{0, 0, 0, 255};
                opacity.at(x, y) = 255;
            }
    }
    std::atomic<int32_t> level{0};
};

struct Scene {
    // The label registers itself with p, while the knob is added as a listener here. The gloss
    // bitmap is added last and so is drawn over everything. gui is declared before window, so
    // window(gui) binds to an editor that is already built.
    explicit Scene(client::LinearFloatParameter& p, const framework::OwnedImage& strip,
                   const framework::OwnedImage& gloss)
        : window(gui) {
        framework::UIContext& c = gui.uiContext();
        meter = gui.addChild(std::make_unique<Meter>(c));
        meter->position = {0, 0, 240, 120};
        knob = gui.addChild(std::make_unique<framework::UIFilmstripKnob>(c, p, strip, 60, 0.25f));
        knob->position = {10, 130, 60, 180};
        p.addListener(*knob);
        label = gui.addChild(std::make_unique<brdgui::UIParamLabel>(c, p, uitest::boldFont(),
                                                                    RGBA{0, 0, 0, 255}, 10, 2, 4, ""));
        label->position = {70, 140, 130, 170};
        gui.addChild(std::make_unique<brdgui::UIBitmap>(c, gloss))->position = {0, 0, 240, 200};
    }
    uitest::FlatEditor gui{240, 200};
    framework::HeadlessWindow window;
    Meter* meter = nullptr;
    framework::UIFilmstripKnob* knob = nullptr;
    brdgui::UIParamLabel* label = nullptr;
};

}  // namespace

TEST(EditorStress, RedrawRequestsFromAnotherThreadWhileRepainting) {
    client::LinearFloatParameter param{0, "Attack", "ms", 1, 2000, 20};
    framework::OwnedImage strip(50, 3000);
    for (int32_t y = 0; y < 3000; ++y)
        for (int32_t x = 0; x < 50; ++x) strip.at(x, y) = {uint8_t(y / 50), uint8_t(x), 9, uint8_t(128 + x)};
    framework::OwnedImage gloss(240, 200);
    gloss.fill({255, 255, 255, 30});
    Scene scene(param, strip, gloss);

    std::atomic<bool> stop{false};
    // Acts as the host. Each step advances a linear congruential generator and uses its top 24
    // bits (seed >> 8) as a normalised value in [0,1). It uses seed % 120 as the meter level,
    // which fits the meter's 120 rows.
    std::thread host([&] {
        uint32_t seed = 7;
        // Stops early if the render loop finishes first.
        for (int i = 0; i < 4000 && !stop.load(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            param.applyFromHost(double(seed >> 8) / double(1u << 24));
            scene.meter->setLevel(int32_t(seed % 120));
            if (i % 8 == 0) std::this_thread::yield();
        }
    });
    for (int frame = 0; frame < 300; ++frame) {
        // The knob at 10..60 by 130..180 contains (35,155), so these drags edit the parameter on
        // the render thread while the host thread also writes it.
        if (frame % 10 == 0) scene.window.drag(35, 155, 0, -5, 5);  // edits on this thread meanwhile
        scene.window.render(0.016);
    }
    stop.store(true);
    host.join();
    // After the host thread has joined, a known final state is set on this thread, so the settled
    // picture is deterministic.
    scene.meter->setLevel(60);
    param.applyFromHost(0.25);
    const framework::OwnedImage settled = uitest::copyOf(scene.window.render());

    // A new editor built on the final state paints the same picture.
    Scene fresh(param, strip, gloss);
    fresh.meter->setLevel(60);
    EXPECT_TRUE(uitest::sameView(fresh.window.render(), settled.view()));
    char text[brdgui::UIParamLabel::kTextBufferSize];
    scene.label->copyText(text);
    EXPECT_STREQ(text, "500.8ms");  // 1 + 0.25 x 1999 = 500.75
}

TEST(EditorStress, ConcurrentValueChangesLeaveTheLabelShowingTheLastValue) {
    client::LinearFloatParameter param{0, "Release", "ms", 1, 2000, 40};
    uitest::FlatEditor gui(100, 40);
    framework::HeadlessWindow window(gui);
    auto* label = gui.addChild(std::make_unique<brdgui::UIParamLabel>(
        gui.uiContext(), param, uitest::boldFont(), RGBA{0, 0, 0, 255}, 10, 2, 4, ""));
    label->position = {0, 0, 100, 40};
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> go{false};
        // Each changer spins until go is set, so both start together and their writes interleave.
        // Each sweeps normalised values from base to base+0.099.
        auto changer = [&](double base) {
            while (!go.load()) {}
            for (int i = 0; i < 300; ++i) param.applyFromHost(base + 0.001 * (i % 100));
        };
        std::thread a(changer, 0.1), b(changer, 0.6);
        go.store(true);
        for (int i = 0; i < 20; ++i) window.render();  // drawing copies the text meanwhile
        a.join();
        b.join();
        char expected[64];
        // The expected text repeats the rule for 4 digits and 2 decimals: values of 1000 and above
        // get no decimals, 100 and above one, and anything else two. The value is narrowed to
        // float first. Whichever thread wrote last, the label must show param's final value.
        std::snprintf(expected, sizeof expected, "%.*f%s",
                      param.value() >= 1000  ? 0
                      : param.value() >= 100 ? 1
                                             : 2,
                      double(float(param.value())), "ms");
        char shown[brdgui::UIParamLabel::kTextBufferSize];
        label->copyText(shown);
        ASSERT_STREQ(shown, expected) << "round " << round;
    }
}

// Widgets queue their redraws from the host's threads and the audio thread while the drawing
// takes the queue: however the two interleave, and also when the queue overflows, every queued
// rectangle is covered by one that the drawing takes.
TEST(EditorStress, NoQueuedRedrawIsLost) {
    // kRows = 4 x (4000 / 200) = 80. Each thread owns 20 rows of the 200-wide grid, so all 16000
    // queued pixels are distinct.
    constexpr int32_t kThreads = 4, kEach = 4000, kWidth = 200, kRows = kThreads * (kEach / kWidth);
    framework::UIContext context;
    std::atomic<int32_t> producing{kThreads};
    std::vector<std::thread> producers;
    for (int32_t t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int32_t i = 0; i < kEach; ++i) {
                const int32_t x = i % kWidth, y = t * (kEach / kWidth) + i / kWidth;
                context.queueRedraw({x, y, x + 1, y + 1});  // one pixel, every one different
                if (i % 64 == 0) std::this_thread::yield();
            }
            producing.fetch_sub(1);
        });

    std::vector<uint8_t> covered(size_t(kWidth) * kRows, 0);
    IntRect taken[framework::UIContext::kQueueCapacity];
    auto take = [&] {
        const int32_t n = context.takeQueued(taken);
        for (int32_t k = 0; k < n; ++k) {
            // Clipped to the grid, because a rectangle collapsed on overflow can be the bounding
            // box of many pixels.
            const IntRect r = taken[k].intersected({0, 0, kWidth, kRows});
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) covered[size_t(y) * kWidth + size_t(x)] = 1;
        }
    };
    while (producing.load() > 0) take();
    for (std::thread& p : producers) p.join();
    // A last take after the joins catches rectangles queued after the previous take.
    take();
    EXPECT_FALSE(context.hasQueued());
    int32_t lost = 0;
    // Counts the pixels that no taken rectangle covered.
    for (uint8_t c : covered) lost += c == 0;
    EXPECT_EQ(lost, 0);
}
