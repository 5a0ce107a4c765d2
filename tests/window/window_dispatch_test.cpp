// The editor root between a window and its elements: drag movement taken from the screen (a
// window that moves under a still pointer changes nothing), extreme coordinates, keys that go
// on to the host, and the end of a drag when the editor goes.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/ui/element.h"
#include "framework/ui/graphics.h"
#include "framework/ui/widgets.h"
#include "framework/ui/window_backend.h"
#include "tests/ui/ui_test_support.h"

using framework::IntRect;
using framework::MouseButton;
using framework::MouseState;
using Log = std::vector<std::string>;

namespace {

// Logs what the root hands it; answers keys as told.
class Probe : public framework::UIElement {
public:
    Probe(framework::UIContext& c, Log& log, bool usesKeys = false)
        : UIElement(c, framework::kDrawRaw), log_(log), usesKeys_(usesKeys) {}
    ~Probe() override { log_.push_back("destroyed"); }
    bool onClick(int32_t x, int32_t y, MouseButton, bool, const MouseState&) override {
        log_.push_back("click(" + std::to_string(x) + "," + std::to_string(y) + ")");
        return true;
    }
    void onDragStart() override { log_.push_back("start"); }
    void onDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseState&) override {
        log_.push_back("drag(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(dx) +
                       "," + std::to_string(dy) + ")");
    }
    void onDragEnd() override { log_.push_back("end"); }
    bool onKeyPress(int32_t key, const MouseState&) override {
        log_.push_back("key(" + std::to_string(key) + ")");
        return usesKeys_;
    }
    bool onKeyRelease(int32_t key, const MouseState&) override {
        log_.push_back("keyup(" + std::to_string(key) + ")");
        return usesKeys_;
    }

private:
    Log& log_;
    bool usesKeys_;
};

struct Editor {
    Log log;
    std::unique_ptr<uitest::FlatEditor> gui = std::make_unique<uitest::FlatEditor>(100, 80);
    framework::HeadlessWindow window{*gui};
    Probe* add(IntRect r, bool usesKeys = false) {
        Probe* p = gui->addChild(std::make_unique<Probe>(gui->uiContext(), log, usesKeys));
        p->position = r;
        return p;
    }
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }
};

// A knob of 50 x 50 at (10, 10) on a parameter from 0 to 100 at 20, sensitivity 0.25.
struct KnobEditor {
    KnobEditor() { knob->position = {10, 10, 60, 60}; }
    client::LinearFloatParameter param{0, "Attack", "ms", 0.0, 100.0, 20.0};
    framework::OwnedImage strip = uitest::solidImage(50, 50 * 60, {1, 2, 3, 255});
    uitest::FlatEditor gui{300, 250};
    framework::HeadlessWindow window{gui};
    framework::UIFilmstripKnob* knob =
        gui.addChild(std::make_unique<framework::UIFilmstripKnob>(gui.uiContext(), param, strip, 60, 0.25f));
};

}  // namespace

// ---- Drag movement follows the pointer on the screen -------------------------------------------

struct MovedWindowRow {
    const char* name;
    int32_t windowLeft, windowTop;  // where the host puts the window after the press
    int32_t x, y;                   // the pointer's next position in window coordinates
    const char* drag;               // what the element hears
};
void PrintTo(const MovedWindowRow& row, std::ostream* out) { *out << row.name; }

class MovedWindow : public testing::TestWithParam<MovedWindowRow> {};

TEST_P(MovedWindow, MovementIsTheScreenMovementAndPositionsStayInTheWindow) {
    const MovedWindowRow& row = GetParam();
    Editor ed;
    ed.add({10, 20, 60, 70});
    ed.window.placeOnScreen(300, 200);
    ed.window.press(30, 40);
    ed.window.placeOnScreen(row.windowLeft, row.windowTop);
    ed.window.move(row.x, row.y);
    ed.window.release(row.x, row.y);
    EXPECT_EQ(ed.take(), (Log{"click(20,20)", "start", row.drag, "end"}));
}

INSTANTIATE_TEST_SUITE_P(
    Drag, MovedWindow,
    testing::Values(
        // The window moves down 100 pixels under a still pointer: the pointer is now 100 pixels
        // higher in the window, and nothing moved.
        MovedWindowRow{"window_down_pointer_still", 300, 300, 30, -60, "drag(20,-80,0,0)"},
        MovedWindowRow{"window_left_pointer_still", 180, 200, 150, 40, "drag(140,20,0,0)"},
        // Window and pointer both move: only the pointer's own movement counts.
        MovedWindowRow{"window_and_pointer_move", 330, 180, 5, 65, "drag(-5,45,5,5)"},
        // The window stays: the movement is the movement in the window, as always.
        MovedWindowRow{"window_stays", 300, 200, 33, 38, "drag(23,18,3,-2)"}),
    [](const testing::TestParamInfo<MovedWindowRow>& i) { return std::string(i.param.name); });

TEST(MovedWindow, AKnobKeepsItsValueWhileTheWindowMovesUnderAStillPointer) {
    KnobEditor ed;

    ed.window.press(35, 35);
    ed.window.move(35, 25);  // 10 pixels up: +0.05
    const double held = ed.param.normalizedValue();
    EXPECT_NEAR(held, 0.25, 1e-12);
    for (int32_t top : {100, -40, 7}) {  // the host moves the window; the pointer stays put
        ed.window.placeOnScreen(0, top);
        ed.window.move(35, 25 - top);
    }
    EXPECT_EQ(ed.param.normalizedValue(), held);
    ed.window.move(35, 15 - 7);  // then 10 pixels up again, in the window where it is now
    ed.window.release(35, 15 - 7);
    EXPECT_NEAR(ed.param.normalizedValue(), 0.3, 1e-12);
}

// ---- Extreme coordinates -----------------------------------------------------------------------

// Differences that do not fit an int32 saturate, keeping their sign: a drag never runs the
// wrong way. (Built with the undefined-behaviour sanitizer in CI, an overflow fails the test.)
TEST(ExtremeCoordinates, SaturateInsteadOfWrapping) {
    Editor ed;
    ed.add({10, 20, 60, 70});
    ed.window.press(30, 40);
    ed.window.move(INT32_MIN, INT32_MIN);
    ed.window.move(INT32_MAX, INT32_MAX);
    ed.window.release(INT32_MAX, INT32_MAX);
    EXPECT_EQ(ed.take(),
              (Log{"click(20,20)", "start", "drag(-2147483648,-2147483648,-2147483648,-2147483648)",
                   "drag(2147483637,2147483627,2147483647,2147483647)", "end"}));

    // A window at the end of the screen: its screen positions saturate too.
    ed.window.placeOnScreen(INT32_MAX, INT32_MIN);
    ed.window.press(30, 40);
    ed.window.move(25, 45);
    EXPECT_EQ(ed.take(), (Log{"click(20,20)", "start", "drag(15,25,0,5)"}));
}

TEST(ExtremeCoordinates, AKnobDraggedFarDownGoesToItsMinimum) {
    KnobEditor ed;
    ed.window.press(35, 35);
    ed.window.move(35, INT32_MIN);  // far up
    EXPECT_EQ(ed.param.normalizedValue(), 1.0);
    ed.window.move(35, INT32_MAX);  // far down: a wrapped movement would point up again
    EXPECT_EQ(ed.param.normalizedValue(), 0.0);
    ed.window.release(35, INT32_MAX);
}

// ---- Keys ----------------------------------------------------------------------------------------

TEST(Keys, GoToTheFocusedElementAndOnlyAUsedKeyIsKeptFromTheHost) {
    Editor ed;
    ed.add({0, 0, 50, 80}, false);
    ed.add({50, 0, 100, 80}, true);
    EXPECT_FALSE(ed.window.keyDown(32));  // no focus yet: nobody hears it
    EXPECT_FALSE(ed.window.keyUp(32));
    EXPECT_TRUE(ed.take().empty());

    // The element that took the last press has the focus; the answer is its own.
    const struct {
        int32_t pressX, key;
        bool used;
    } rows[] = {{10, 32, false}, {60, 65, true}};
    for (const auto& row : rows) {
        ed.window.press(row.pressX, 10);
        ed.window.release(row.pressX, 10);
        ed.take();
        EXPECT_EQ(ed.window.keyDown(row.key), row.used);
        EXPECT_EQ(ed.window.keyUp(row.key), row.used);
        const std::string key = std::to_string(row.key);
        EXPECT_EQ(ed.take(), (Log{"key(" + key + ")", "keyup(" + key + ")"}));
    }
}

TEST(Keys, NoWidgetOfTheToolkitUsesAKey) {
    KnobEditor ed;
    ed.window.press(35, 35);
    ed.window.release(35, 35);
    ASSERT_EQ(ed.gui.uiContext().focusedElement, ed.knob);
    for (int32_t key : {0x20, 0x25, 0x26, 0x0D, 0x1B}) {  // space, arrows, return, escape
        EXPECT_FALSE(ed.window.keyDown(key)) << key;
        EXPECT_FALSE(ed.window.keyUp(key)) << key;
    }
    EXPECT_EQ(ed.param.normalizedValue(), 0.2);
}

// ---- The editor goes while a drag runs -----------------------------------------------------------

TEST(Destruction, EndsTheRunningDragOnceBeforeTheElementsGo) {
    Editor ed;
    ed.add({0, 0, 50, 80});
    ed.add({50, 0, 100, 80});
    ed.window.press(60, 10);
    ed.window.move(61, 10);
    ed.take();
    ed.gui.reset();
    EXPECT_EQ(ed.take(), (Log{"end", "destroyed", "destroyed"}));
}

TEST(Destruction, AfterTheDragEndedNothingMoreIsHeard) {
    Editor ed;
    ed.add({0, 0, 50, 80});
    ed.window.press(10, 10);
    ed.window.release(10, 10);
    ed.take();
    ed.gui.reset();
    EXPECT_EQ(ed.take(), (Log{"destroyed"}));
}

TEST(Destruction, ClosingTheWindowEndsTheDragAsTheEditorStays) {
    Editor ed;
    ed.add({0, 0, 50, 80});
    ASSERT_TRUE(ed.gui->openWindow(nullptr));
    auto* window = static_cast<framework::HeadlessWindow*>(ed.gui->windowBackend());
    window->press(10, 10);
    ed.take();
    ed.gui->closeWindow();
    EXPECT_EQ(ed.take(), (Log{"end"}));
    ed.gui->mouseMove({12, 10, 12, 10}, {});  // a late event of the old window: no drag
    EXPECT_TRUE(ed.take().empty());
}
