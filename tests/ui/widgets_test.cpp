// Filmstrip knob and slider, image switch: frames, drags, fine mode, defaults, hit tests,
// edit gestures, listener removal, the slider's animation.

#include <gtest/gtest.h>

#include <memory>

#include "framework/ui/widgets.h"
#include "framework/ui/window_backend.h"
#include "ui_test_support.h"

using framework::IntRect;
using framework::MouseButton;
using framework::MouseState;
using framework::RGBA;
using Log = std::vector<std::string>;

namespace {

// A strip of `frames` frames of w x h; every pixel of frame k is (k, 7, 9, 255).
framework::OwnedImage numberedStrip(int32_t w, int32_t h, int32_t frames) {
    // Frames are stacked vertically in one strip that is w wide and h * frames high, and the red
    // channel holds the frame index y / h. For example, with h = 50, row 120 belongs to frame 2.
    // The index is stored as uint8_t, so it stays distinct only while there are fewer than 256
    // frames.
    framework::OwnedImage strip(w, h * frames);
    for (int32_t y = 0; y < h * frames; ++y)
        for (int32_t x = 0; x < w; ++x) strip.at(x, y) = {uint8_t(y / h), 7, 9, 255};
    return strip;
}

// Only the three modifier flags are set here; every other MouseState field keeps its default.
MouseState with(bool ctrl, bool shift, bool alt) {
    MouseState m;
    m.ctrl = ctrl;
    m.shift = shift;
    m.alt = alt;
    return m;
}

// Members are built in declaration order and destroyed in reverse, so the window and the editor go
// first and the strips and parameter go last.
struct WidgetFixture : testing::Test {
    // Parameters and pictures outlive the editor, as in the plug-in.
    // 0 to 100, default 20: plain value = 100 x normalized.
    client::LinearFloatParameter param{0, "Attack", "ms", 0.0, 100.0, 20.0};
    uitest::RecordingListener heard;
    framework::OwnedImage knobStrip = numberedStrip(50, 50, 60);
    framework::OwnedImage sliderStrip = numberedStrip(24, 170, 60);
    uitest::FlatEditor gui{300, 250};
    // Presses, moves, releases and renders in these tests all go through this headless window
    // wrapped around gui.
    framework::HeadlessWindow window{gui};

    // The knob is registered before the recorder, so it hears each change first. With the default
    // sensitivity of 0.25 on a 50-pixel-high knob, one pixel moves the value by 0.25 / 50 = 0.005,
    // as the sweep rows assume.
    framework::UIFilmstripKnob* knob(IntRect r, float sensitivity = 0.25f) {
        auto* k = gui.addChild(
            std::make_unique<framework::UIFilmstripKnob>(gui.uiContext(), param, knobStrip, 60, sensitivity));
        k->position = r;
        param.addListener(*k);
        param.addListener(heard);
        return k;
    }
    framework::UIFilmstripSlider* slider(IntRect r) {
        auto* s = gui.addChild(
            std::make_unique<framework::UIFilmstripSlider>(gui.uiContext(), param, sliderStrip, 60, 1.4f));
        s->position = r;
        param.addListener(*s);
        param.addListener(heard);
        return s;
    }
    // The value is given normalized, from 0 to 1. With this parameter, 0.2 is the plain default of
    // 20.
    void setNormalized(double n) { param.applyFromHost(n); }
};

}  // namespace

struct FrameRow {
    double normalized;
    int32_t frame;
};

class FilmstripFrame : public WidgetFixture, public testing::WithParamInterface<FrameRow> {};

// The frame is the normalized value times 59, rounded. For example, 0.0085 * 59 = 0.5015 rounds to
// 1, 0.008 * 59 = 0.472 rounds to 0, and 0.5 * 59 = 29.5 rounds to 30.
TEST_P(FilmstripFrame, ShowsTheRoundedFrameBlendedAtTheTopLeft) {
    auto* k = knob({10, 10, 60, 60});
    setNormalized(GetParam().normalized);
    EXPECT_EQ(k->currentFrame(), GetParam().frame);
    const auto image = window.render();
    // The red channel equals the frame index, so this pixel shows which frame was drawn.
    EXPECT_EQ(image.at(10, 10), (RGBA{uint8_t(GetParam().frame), 7, 9, 255}));
    EXPECT_EQ(image.at(59, 59), (RGBA{uint8_t(GetParam().frame), 7, 9, 255}));
    // The rectangle's right and bottom edges are exclusive, so (59, 59) is its last pixel and (60,
    // 60) shows the editor background.
    EXPECT_EQ(image.at(60, 60), (RGBA{40, 50, 60, 255}));
}

INSTANTIATE_TEST_SUITE_P(Rule, FilmstripFrame,
                         testing::Values(FrameRow{0.0, 0}, FrameRow{1.0, 59}, FrameRow{0.5, 30},
                                         FrameRow{0.008, 0}, FrameRow{0.0085, 1}, FrameRow{0.99, 58}));

struct SweepRow {
    const char* name;
    bool isSlider;
    IntRect rect;
    // This is the number of one-pixel upward steps in the drag.
    int32_t pixels;  // upward
    MouseState modifiers;
    double expectedNormalized;
};

class FilmstripSweep : public WidgetFixture, public testing::WithParamInterface<SweepRow> {};

TEST_P(FilmstripSweep, DragChangesTheValueBySensitivityOverHeight) {
    const SweepRow& row = GetParam();
    if (row.isSlider)
        slider(row.rect);
    else
        knob(row.rect);
    // The value is reset before the log is cleared, so that host change stays out of the recorded
    // gesture.
    setNormalized(0.0);
    heard.events.clear();
    // For the rectangle {10, 10, 60, 60}, the centre is (35, 35).
    const int32_t cx = (row.rect.left + row.rect.right) / 2, cy = (row.rect.top + row.rect.bottom) / 2;
    window.press(cx, cy, MouseButton::Left, row.modifiers);
    // Each pixel is a separate move event, so the widget sees many small steps rather than one
    // jump.
    for (int32_t i = 1; i <= row.pixels; ++i) window.move(cx, cy - i, row.modifiers);
    window.release(cx, cy - row.pixels, MouseButton::Left, row.modifiers);
    EXPECT_NEAR(param.normalizedValue(), row.expectedNormalized, 1e-12) << row.name;
    // A gesture needs at least a start, one change and an end.
    ASSERT_GE(heard.events.size(), 3u);
    EXPECT_EQ(heard.events.front(), "start");
    EXPECT_EQ(heard.events.back(), "end");
}

// The knob rows follow sensitivity over height. On the 25-pixel knob, 100 px * 0.25 / 25 = 1.0.
// Ctrl or shift gives a tenth, so 2000 px * 0.0005 = 1.0. On the slider, 122 * 1.4 / 170 = 1.0047,
// which is held at 1.0.
INSTANTIATE_TEST_SUITE_P(
    Table, FilmstripSweep,
    testing::Values(SweepRow{"knob200", false, {10, 10, 60, 60}, 200, {}, 1.0},
                    SweepRow{"knob100Half", false, {10, 10, 60, 60}, 100, {}, 0.5},
                    SweepRow{"smallKnob100", false, {10, 10, 35, 35}, 100, {}, 1.0},
                    SweepRow{"knobCtrlTenth", false, {10, 10, 60, 60}, 200, with(true, false, false), 0.1},
                    SweepRow{"knobShiftTenth", false, {10, 10, 60, 60}, 200, with(false, true, false), 0.1},
                    SweepRow{"knobCtrl2000", false, {10, 10, 60, 60}, 2000, with(true, false, false), 1.0},
                    // 121 pixels x 1.4 / 170 = 0.99647; 122 reach the end.
                    SweepRow{"slider121", true, {30, 40, 54, 210}, 121, {}, 121 * double(1.4f) / 170},
                    SweepRow{"slider122", true, {30, 40, 54, 210}, 122, {}, 1.0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(WidgetFixture, DraggingDownLowersAndStopsAtTheEndsThenFollowsAtOnce) {
    knob({10, 10, 60, 60});
    setNormalized(0.5);
    window.press(35, 35);
    window.move(35, 45);  // 10 down: -0.05
    EXPECT_NEAR(param.normalizedValue(), 0.45, 1e-12);
    // This is 200 pixels below the press: 0.45 - 1.0 is held at the minimum of 0.0.
    window.move(35, 235);  // far beyond the minimum
    EXPECT_EQ(param.normalizedValue(), 0.0);
    // The 4 pixels are measured from the previous pointer position, not from where the value hit
    // the end: 4 * 0.005 = 0.02.
    window.move(35, 231);  // 4 up: moves at once from the end
    EXPECT_NEAR(param.normalizedValue(), 0.02, 1e-12);
    window.move(38, 231);  // horizontal only: no change is sent
    window.release(38, 231);
}

TEST_F(WidgetFixture, HorizontalMovementSendsNothing) {
    knob({10, 10, 60, 60});
    heard.events.clear();
    window.drag(35, 35, 30, 0, 5);
    EXPECT_EQ(heard.events, (Log{"start", "end"}));
}

TEST_F(WidgetFixture, AltClickDoubleClickAndAltDragSetTheDefault) {
    knob({10, 10, 60, 60});
    struct Case {
        const char* name;
        MouseState modifiers;
        bool doubleClick;
    } cases[] = {{"alt", with(false, false, true), false}, {"double", {}, true}};
    for (const Case& c : cases) {
        setNormalized(0.9);
        heard.events.clear();
        // The last argument marks the press as a double click.
        window.press(35, 35, MouseButton::Left, c.modifiers, c.doubleClick);
        window.release(35, 35);
        EXPECT_DOUBLE_EQ(param.value(), 20.0) << c.name;
        EXPECT_EQ(heard.events, (Log{"start", "change", "end"})) << c.name;
    }
    setNormalized(0.9);
    window.press(35, 35);
    // 5 up from 0.9 gives 0.925, then the alt move resets the value to the default 0.2. The next
    // 10 up add 10 * 0.005 = 0.05, which gives 0.25.
    window.move(35, 30);
    window.move(35, 20, with(false, false, true));
    EXPECT_DOUBLE_EQ(param.value(), 20.0);
    window.move(35, 10);  // dragging on continues from the default
    EXPECT_NEAR(param.normalizedValue(), 0.25, 1e-12);
    window.release(35, 10);
}

// The circle has centre (35, 35) and radius 25. (10, 35) lies exactly on it and (59, 35) is 24
// away, so both are taken. (14, 14) is about 29.7 away, and (60, 35) is outside the rectangle.
TEST_F(WidgetFixture, KnobTakesClicksOnlyInsideItsInscribedCircle) {
    knob({10, 10, 60, 60});
    struct Point {
        int32_t x, y;
        bool taken;
    } points[] = {{35, 35, true},  {10, 35, true},  {59, 35, true},  {35, 10, true},
                  {10, 10, false}, {59, 59, false}, {14, 14, false}, {60, 35, false}};
    for (const Point& p : points) {
        window.press(p.x, p.y);
        // A non-null dragged element means the press was taken by the knob.
        EXPECT_EQ(gui.uiContext().draggedElement != nullptr, p.taken) << p.x << "," << p.y;
        window.release(p.x, p.y);
    }
}

TEST_F(WidgetFixture, SliderTakesClicksAnywhereInItsRectangle) {
    slider({30, 40, 54, 210});
    window.press(30, 40);
    EXPECT_NE(gui.uiContext().draggedElement, nullptr);
    window.release(30, 40);
    window.press(53, 209);
    EXPECT_NE(gui.uiContext().draggedElement, nullptr);
    window.release(53, 209);
}

// tick returns the region to repaint. The slider reports its own rectangle while it is held and
// for three 0.1 s ticks after release, then nothing.
TEST_F(WidgetFixture, SliderRepaintsWhileDraggedAndForAMomentAfter) {
    slider({30, 40, 54, 210});
    window.render();
    const IntRect sliderRect{30, 40, 54, 210};
    // Rendering first leaves nothing pending, so this tick is expected to be empty.
    EXPECT_EQ(gui.tick(0.016), IntRect{});
    window.press(40, 100);
    EXPECT_EQ(gui.tick(0.016), sliderRect);
    EXPECT_EQ(gui.tick(0.016), sliderRect);
    window.release(40, 100);
    EXPECT_EQ(gui.tick(0.1), sliderRect);
    EXPECT_EQ(gui.tick(0.1), sliderRect);
    EXPECT_EQ(gui.tick(0.1), sliderRect);
    EXPECT_EQ(gui.tick(0.1), IntRect{});
}

TEST_F(WidgetFixture, ValueChangesFromTheHostRepaintTheWidget) {
    knob({10, 10, 60, 60});
    window.render();
    setNormalized(1.0);
    // A host change alone marks the knob's rectangle for repaint. Red 59 at its top-left corner is
    // frame 59.
    EXPECT_EQ(gui.tick(0.0), (IntRect{10, 10, 60, 60}));
    EXPECT_EQ(gui.image().at(10, 10).r, 59);
}

TEST(FilmstripLifetime, DestructionRemovesTheWidgetFromItsParameter) {
    client::LinearFloatParameter param{0, "Gain", "dB", -12, 12, 0};
    client::BoolParameter flag{1, "Solo"};
    framework::OwnedImage strip = numberedStrip(10, 10, 60);
    // These 4 x 4 images serve only as the switch's on and off pictures.
    framework::OwnedImage on(4, 4), off(4, 4);
    {
        uitest::FlatEditor gui(50, 50);
        auto* k = gui.addChild(
            std::make_unique<framework::UIFilmstripKnob>(gui.uiContext(), param, strip, 60, 0.25f));
        auto* s = gui.addChild(
            std::make_unique<framework::UIFilmstripSlider>(gui.uiContext(), param, strip, 60, 1.4f));
        auto* w = gui.addChild(std::make_unique<framework::UIImageSwitch>(gui.uiContext(), flag, on, off));
        param.addListener(*k);
        param.addListener(*s);
        flag.addListener(*w);
        EXPECT_EQ(param.listenerCount(), 2);
        EXPECT_EQ(flag.listenerCount(), 1);
    }
    EXPECT_EQ(param.listenerCount(), 0);
    EXPECT_EQ(flag.listenerCount(), 0);
}

// ---- Image switch -------------------------------------------------------------------------------

struct SwitchFixture : testing::Test {
    client::BoolParameter solo{20, "Solo Low", {}, false};
    uitest::RecordingListener heard;
    framework::OwnedImage onImage = uitest::solidImage(34, 14, {0, 255, 0, 255});
    // The off image is half transparent, so it is blended over the background rather than copied.
    framework::OwnedImage offImage = uitest::solidImage(34, 14, {255, 0, 0, 128});
    uitest::FlatEditor gui{100, 40};
    framework::HeadlessWindow window{gui};
    framework::UIImageSwitch* sw = nullptr;
    void SetUp() override {
        sw = gui.addChild(
            std::make_unique<framework::UIImageSwitch>(gui.uiContext(), solo, onImage, offImage));
        // The right edge is exclusive: columns 10 to 42 show 33 of the image's 34 columns.
        sw->position = {10, 10, 43, 24};  // 33 wide for a 34-wide image
        solo.addListener(*sw);
        solo.addListener(heard);
    }
};

TEST_F(SwitchFixture, ClickWithAnyButtonInvertsInsideAnEditGesture) {
    window.press(20, 15);
    window.release(20, 15);
    EXPECT_TRUE(solo.value());
    EXPECT_EQ(heard.events, (Log{"start", "change", "end"}));
    window.press(20, 15, MouseButton::Right);
    window.release(20, 15, MouseButton::Right);
    EXPECT_FALSE(solo.value());
    // There is no release before this press. The double-click flag still leads to another
    // inversion.
    window.press(20, 15, MouseButton::Left, {}, true);  // each press of a double click inverts
    EXPECT_TRUE(solo.value());
}

TEST_F(SwitchFixture, AltClickSetsTheDefault) {
    // A normalized 1.0 sets the switch to true, which differs from its default of false.
    solo.applyFromHost(1.0);
    window.press(20, 15, MouseButton::Left, with(false, false, true));
    EXPECT_FALSE(solo.value());
    window.release(20, 15);
    window.press(20, 15, MouseButton::Left, with(false, false, true));
    EXPECT_FALSE(solo.value());  // already the default: stays
}

TEST_F(SwitchFixture, ShowsTheOnImageWhileTrueAndTheOffImageBlendedWhileFalse) {
    auto image = window.render();
    // Half-transparent red over the background gives the blended value that blendPixel computes.
    EXPECT_EQ(image.at(10, 10), framework::blendPixel({255, 0, 0, 128}, {40, 50, 60, 255}));
    EXPECT_EQ(image.at(43, 10), (RGBA{40, 50, 60, 255}));  // the image's last column is not shown
    solo.applyFromHost(1.0);
    image = window.render();
    // (42, 23) is the last pixel inside the rectangle {10, 10, 43, 24}.
    EXPECT_EQ(image.at(42, 23), (RGBA{0, 255, 0, 255}));
}

TEST_F(SwitchFixture, RepaintsWhenThePointerEntersAndLeaves) {
    window.render();
    // (5, 5) is outside the switch, so the pointer has not entered and nothing needs repainting.
    window.move(5, 5);
    EXPECT_EQ(gui.tick(0.0), IntRect{});
    window.move(20, 15);
    EXPECT_TRUE(sw->isPointerInside());
    EXPECT_EQ(gui.tick(0.0), (IntRect{10, 10, 43, 24}));
    window.move(50, 15);
    EXPECT_FALSE(sw->isPointerInside());
    EXPECT_EQ(gui.tick(0.0), (IntRect{10, 10, 43, 24}));
}
