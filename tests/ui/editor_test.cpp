// The editor root: repaint order and dirty rectangles, buffered elements, mouse dispatch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/element.h"
#include "framework/ui/graphics.h"
#include "framework/ui/window_backend.h"
#include "ui_test_support.h"

using framework::IntRect;
using framework::MouseButton;
using framework::MouseState;
using framework::RGBA;

namespace {

// Opaque colour the editor clears to; untouched pixels are compared against it, and the blends in
// the expectations below use it as the lower colour.
constexpr RGBA kBackground{40, 50, 60, 255};

// Blends a translucent colour into every dirty rectangle (a second paint of a pixel in one
// repaint would show) and remembers the rectangles it was given.
class Tint : public framework::UIElement {
public:
    Tint(framework::UIContext& c, RGBA colour) : UIElement(c, framework::kDrawRaw), colour_(colour) {}
    // The view is cropped to the element, so lastViewSize always starts at 0,0 and only its right
    // and bottom carry the visible size. The dirty rectangles arrive in the same element-local
    // space that view.at indexes.
    void drawRaw(framework::ImageView view, std::span<const IntRect> dirty) override {
        ++draws;
        lastDirty.assign(dirty.begin(), dirty.end());
        lastViewSize = {0, 0, view.width, view.height};
        for (const IntRect& r : dirty)
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    view.at(x, y) = framework::blendPixel(colour_, view.at(x, y));
    }
    RGBA colour_;
    // Counts drawRaw calls, so a test can tell an element that was skipped from one that was
    // drawn.
    int draws = 0;
    // Replaced on each draw, so it holds only the rectangles of the latest repaint.
    std::vector<IntRect> lastDirty;
    IntRect lastViewSize;
};

// Member order matters: gui is declared before window, so gui is built first and window can bind
// to it in the initialiser list. The default 40 x 30 size is what the clipping examples below
// assume.
struct Editor {
    explicit Editor(int32_t w = 40, int32_t h = 30) : gui(w, h, kBackground), window(gui) {}
    template <typename T, typename... A>
    T* add(IntRect r, A&&... a) {
        // The element is built on the editor's UI context and handed to gui, which owns it; the
        // returned pointer stays usable while gui lives. In these tests the order of adding is
        // both paint order and hit-test order, and the position is in window coordinates.
        T* e = gui.addChild(std::make_unique<T>(gui.uiContext(), std::forward<A>(a)...));
        e->position = r;
        return e;
    }
    uitest::FlatEditor gui;
    framework::HeadlessWindow window;
};

}  // namespace

TEST(Repaint, BackgroundFirstThenChildrenInChildOrder) {
    Editor ed;
    // The two rectangles overlap on 10..20 in both axes, so (15,15) is painted by both, (5,5) by
    // the first only and (35,25) by neither.
    ed.add<Tint>({0, 0, 20, 20}, RGBA{255, 0, 0, 128});
    ed.add<Tint>({10, 10, 30, 30}, RGBA{0, 0, 255, 128});
    const auto image = ed.window.render();
    // The expected colours use the same blendPixel the element uses, so the test checks painting
    // order rather than blend arithmetic.
    const RGBA red = framework::blendPixel({255, 0, 0, 128}, kBackground);
    const RGBA blueOverRed = framework::blendPixel({0, 0, 255, 128}, red);
    EXPECT_EQ(image.at(5, 5), red);
    EXPECT_EQ(image.at(15, 15), blueOverRed);  // the later child lies over the earlier
    EXPECT_EQ(image.at(35, 25), kBackground);
}

TEST(Repaint, OverlappingDirtyRectanglesPaintEachPixelOnceAndMatchAFullRepaint) {
    Editor ed;
    Tint* tint = ed.add<Tint>({0, 0, 40, 30}, RGBA{255, 255, 0, 100});
    // Copied because the renders below repaint the window's image in place.
    const framework::OwnedImage full = uitest::copyOf(ed.window.render());
    // Tint blends rather than overwrites, so the partial repaint matches the full one only if each
    // dirty pixel is first restored to the background and then blended exactly once.
    tint->markRectDirty({2, 2, 12, 12});
    tint->markRectDirty({8, 8, 20, 15});  // overlaps the first
    tint->markRectDirty({30, 0, 35, 5});
    // tick returns the bounding box of what it repainted: left min(2,8,30)=2, top min(2,8,0)=0,
    // right max(12,20,35)=35, bottom max(12,15,5)=15.
    const IntRect shown = ed.gui.tick(0.0);
    EXPECT_TRUE(uitest::sameView(ed.gui.image(), full.view()));
    EXPECT_EQ(shown, (IntRect{2, 0, 35, 15}));
    // Every pair of rectangles handed to one drawRaw call must be disjoint, otherwise their
    // overlap would be blended twice.
    for (size_t i = 0; i < tint->lastDirty.size(); ++i)
        for (size_t j = i + 1; j < tint->lastDirty.size(); ++j)
            EXPECT_FALSE(tint->lastDirty[i].overlaps(tint->lastDirty[j]));
}

TEST(Repaint, GivesEachElementItsCroppedViewAndLocalRectanglesOnlyWhereDirty) {
    Editor ed;
    // Fully transparent tints leave the picture unchanged; only the recorded calls and rectangles
    // matter here.
    Tint* a = ed.add<Tint>({5, 5, 15, 15}, RGBA{0, 0, 0, 0});
    Tint* b = ed.add<Tint>({30, 20, 50, 40}, RGBA{0, 0, 0, 0});  // reaches beyond the window
    ed.window.render();
    // b spans 30..50 by 20..40, but the window ends at 40 by 30, leaving a 10 x 10 visible part.
    EXPECT_EQ(b->lastViewSize, (IntRect{0, 0, 10, 10}));  // clipped to the 40 x 30 window
    a->draws = b->draws = 0;
    // The rectangle is in window coordinates. It meets a (5..15) on x 10..12 and y 5..15, and lies
    // wholly left of b, which starts at x 30.
    ed.gui.uiContext().queueRedraw({10, 0, 12, 40});  // crosses a, misses b
    ed.window.render();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 0);
    ASSERT_EQ(a->lastDirty.size(), 1u);
    // The window-space overlap {10,5,12,15}, shifted by a's origin (5,5), gives {5,0,7,10}.
    EXPECT_EQ(a->lastDirty[0], (IntRect{5, 0, 7, 10}));
    EXPECT_EQ(ed.gui.tick(0.0), IntRect{});  // nothing queued, nothing drawn
    EXPECT_EQ(a->draws, 1);
}

TEST(Repaint, DirtyMarginGrowsRectanglesAndZeroKeepsThemExact) {
    Editor ed;
    Tint* a = ed.add<Tint>({0, 0, 40, 30}, RGBA{0, 0, 0, 0});
    ed.window.render();
    a->markRectDirty({10, 10, 12, 12});
    ed.window.render();
    // With the default margin the element receives exactly the rectangle it marked. at throws if
    // no rectangle was passed at all.
    EXPECT_EQ(a->lastDirty.at(0), (IntRect{10, 10, 12, 12}));
    ed.gui.setDirtyMargin(3);
    a->markRectDirty({10, 10, 12, 12});
    ed.window.render();
    // A margin of 3 widens each side: 10-3=7 and 12+3=15.
    EXPECT_EQ(a->lastDirty.at(0), (IntRect{7, 7, 15, 15}));
}

TEST(RedrawQueue, CollapsesIntoTheBoundingRectangleWhenFull) {
    framework::UIContext context;
    // Rectangles three pixels apart never touch, so none can merge with a neighbour. Queueing five
    // more than the capacity forces the overflow path.
    for (int32_t i = 0; i < framework::UIContext::kQueueCapacity + 5; ++i)
        context.queueRedraw({i * 3, 0, i * 3 + 1, 1});
    // Sized to the capacity, the most the test expects one takeQueued call to return.
    IntRect out[framework::UIContext::kQueueCapacity];
    const int32_t n = context.takeQueued(out);
    ASSERT_GE(n, 1);
    IntRect all{};
    // However the overflow collapses them, the union of what comes out must equal the bounding box
    // of everything queued. The last index is capacity+4, so the right edge is its x (last*3) plus
    // 1.
    for (int32_t i = 0; i < n; ++i) all = all.united(out[i]);
    const int32_t last = framework::UIContext::kQueueCapacity + 4;
    EXPECT_EQ(all, (IntRect{0, 0, last * 3 + 1, 1}));
    // Taking empties the queue, so a second take yields nothing.
    EXPECT_EQ(context.takeQueued(out), 0);
}

// name becomes the instantiation's suffix. queued is fed in order, and taken is the exact list, in
// order, that a single takeQueued must produce.
struct QueueCase {
    const char* name;
    std::vector<IntRect> queued;
    std::vector<IntRect> taken;
};

class RedrawQueueCase : public testing::TestWithParam<QueueCase> {};

TEST_P(RedrawQueueCase, TakesWhatWasQueued) {
    framework::UIContext context;
    for (const IntRect& r : GetParam().queued) context.queueRedraw(r);
    // Rectangles dropped on queueing do not count as queued, so hasQueued is false exactly when
    // nothing is expected back.
    EXPECT_EQ(context.hasQueued(), !GetParam().taken.empty());
    IntRect out[framework::UIContext::kQueueCapacity];
    const int32_t n = context.takeQueued(out);
    EXPECT_EQ(std::vector<IntRect>(out, out + n), GetParam().taken);
    EXPECT_FALSE(context.hasQueued());
}

// The rows check that order is kept, that duplicates and contained rectangles are dropped, and
// that zero-width and inverted rectangles are ignored. They also check that negative coordinates
// are kept and that coordinates outside -32768..32767 are clamped. A rectangle lying wholly past
// that range is ignored. The lambda turns each row's name into the parameter name, which
// GoogleTest requires to be made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, RedrawQueueCase,
    testing::Values(QueueCase{"two_in_order", {{0, 0, 5, 5}, {10, 0, 20, 5}}, {{0, 0, 5, 5}, {10, 0, 20, 5}}},
                    QueueCase{"same_twice_once", {{3, 4, 50, 60}, {3, 4, 50, 60}}, {{3, 4, 50, 60}}},
                    QueueCase{
                        "inside_a_queued_one", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
                    QueueCase{"empty_ignored", {{5, 5, 5, 9}, {7, 7, 3, 9}}, {}},
                    QueueCase{"negative_kept", {{-20, -30, -10, -5}}, {{-20, -30, -10, -5}}},
                    QueueCase{"beyond_16_bits_clamped", {{-70000, -5, 70000, 10}}, {{-32768, -5, 32767, 10}}},
                    QueueCase{"wholly_beyond_16_bits_ignored", {{40000, 0, 50000, 10}}, {}}),
    [](const testing::TestParamInfo<QueueCase>& i) { return std::string(i.param.name); });

// ---- Buffered elements --------------------------------------------------------------------------

namespace {
// Draws into its own colour and opacity buffers instead of the window; the tests below check how
// the editor composites the two onto the window.
class Buffered : public framework::UIBufferedElementRaw {
public:
    explicit Buffered(framework::UIContext& c) : UIBufferedElementRaw(c, framework::kDrawRaw) {}
    void drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) override {
        ++repaints;
        // The bottom-right pixel is read before anything is written, and the loop below never
        // writes it, so it shows what the buffers held on entry.
        clearedColour = colour.at(colour.width - 1, colour.height - 1);
        clearedOpacity = opacity.at(opacity.width - 1, opacity.height - 1);
        // Left column opaque red, next column red at opacity 128, the rest untouched (0).
        for (int32_t y = 0; y < colour.height; ++y) {
            colour.at(0, y) = {255, 0, 0, 255};
            opacity.at(0, y) = 255;
            colour.at(1, y) = {200, 201, 0, 255};
            opacity.at(1, y) = 128;
        }
        // The window pixel (4,1) under this element pixel must stay background, because its
        // opacity is left at the cleared 0.
        colour.at(2, 0) = {9, 9, 9, 9};  // colour without opacity never shows
    }
    int repaints = 0;
    RGBA clearedColour;
    // Starts at 99, so a 0 in the test proves the opacity buffer was read.
    uint8_t clearedOpacity = 99;
};
}  // namespace

TEST(BufferedElement, ClearsThenCompositesWithRounding) {
    Editor ed(10, 4);
    // The element sits at (2,1), so its column 0 lands on window x 2, column 1 on x 3 and column 2
    // on x 4.
    auto* b = ed.add<Buffered>({2, 1, 6, 4});
    const auto image = ed.window.render();
    // The test expects the buffers to be cleared to this colour and to zero opacity before
    // drawIntoBuffers runs.
    EXPECT_EQ(b->clearedColour, RGBA::fromU32(0xff000000u));
    EXPECT_EQ(b->clearedOpacity, 0);
    EXPECT_EQ(image.at(2, 1), (RGBA{255, 0, 0, 255}));
    // (200*128 + 40*127 + 127)/255 = 120.8 -> 120; (201*128 + 50*127 + 127)/255 = 126.3 -> 126;
    // b (0 + 60*127 + 127)/255 = 30.4 -> 30; a 255.
    EXPECT_EQ(image.at(3, 1), (RGBA{120, 126, 30, 255}));
    EXPECT_EQ(image.at(4, 1), kBackground);
}

TEST(BufferedElement, RepaintsItsBuffersOnlyAfterARedrawRequestOrAResize) {
    Editor ed(10, 4);
    auto* b = ed.add<Buffered>({2, 1, 6, 4});
    ed.window.render();
    EXPECT_EQ(b->repaints, 1);
    ed.gui.invalidateAll();  // the window needs repainting, the element's buffers do not
    ed.window.render();
    EXPECT_EQ(b->repaints, 1);
    // Even a one-pixel dirty mark reruns drawIntoBuffers for the whole buffer.
    b->markRectDirty({0, 0, 1, 1});
    ed.window.render();
    EXPECT_EQ(b->repaints, 2);
    // The width grows from 4 to 6, so the next repaint resizes the buffers and draws them again
    // without any dirty mark.
    b->position = {2, 1, 8, 4};
    ed.gui.invalidateAll();
    ed.window.render();
    EXPECT_EQ(b->repaints, 3);
    // 8 - 2 = 6, the new width of the position rectangle.
    EXPECT_EQ(b->colourBuffer().width, 6);
}

// ---- Mouse dispatch ---------------------------------------------------------------------------

namespace {
// Appends each callback it receives to a shared log as name.event(...), so the tests compare whole
// sequences.
class Recorder : public framework::UIElement {
public:
    Recorder(framework::UIContext& c, std::string name, std::vector<std::string>& log, bool accepts)
        : UIElement(c, framework::kDrawRaw), name_(std::move(name)), log_(log), accepts_(accepts) {}
    // Coordinates are element-local. The button is logged as its integer value, and the flags are
    // appended in a fixed order (dbl, ctrl, shift, alt), each only when set. The return value
    // decides acceptance: a refused press passes on to the next element under the pointer.
    bool onClick(int32_t x, int32_t y, MouseButton b, bool dbl, const MouseState& s) override {
        log_.push_back(name_ + ".click(" + std::to_string(x) + "," + std::to_string(y) + "," +
                       std::to_string(int(b)) + (dbl ? ",dbl" : "") + (s.ctrl ? ",ctrl" : "") +
                       (s.shift ? ",shift" : "") + (s.alt ? ",alt" : "") + ")");
        return accepts_;
    }
    void onDragStart() override { log_.push_back(name_ + ".start"); }
    void onDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseState&) override {
        log_.push_back(name_ + ".drag(" + std::to_string(x) + "," + std::to_string(y) + "," +
                       std::to_string(dx) + "," + std::to_string(dy) + ")");
    }
    void onDragEnd() override { log_.push_back(name_ + ".end"); }
    void onPointerEnter() override { log_.push_back(name_ + ".enter"); }
    void onPointerLeave() override { log_.push_back(name_ + ".leave"); }
    void onFocusGain() override { log_.push_back(name_ + ".focus"); }
    void onFocusLoss() override { log_.push_back(name_ + ".blur"); }

private:
    std::string name_;
    // Held by reference, so the log must outlive the element.
    std::vector<std::string>& log_;
    bool accepts_;
};

// In a 100 x 50 editor, a covers x 0..50, the refuser 40..60 and b 50..100, all at full height. So
// a and the refuser share 40..50, and the refuser and b share 50..60. Members initialise in
// declaration order, so ed exists before the elements are added.
struct DispatchFixture : testing::Test {
    std::vector<std::string> log;  // outlives the editor, whose elements write to it
    Editor ed{100, 50};
    Recorder* a = ed.add<Recorder>({0, 0, 50, 50}, "a", log, true);
    Recorder* refuser = ed.add<Recorder>({40, 0, 60, 50}, "r", log, false);
    Recorder* b = ed.add<Recorder>({50, 0, 100, 50}, "b", log, true);
    // Returns the log without hover entries but clears all of it, hover entries included, so each
    // call sees only what happened since the last one.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        for (const std::string& s : log)
            if (s.find("enter") == std::string::npos && s.find("leave") == std::string::npos)
                out.push_back(s);
        log.clear();
        return out;
    }
};
using Log = std::vector<std::string>;
}  // namespace

TEST_F(DispatchFixture, PressMovesReleaseGiveOneDragWithRelativePositionsAndDeltas) {
    ed.window.press(10, 20);
    ed.window.move(13, 18);
    ed.window.move(70, 60);  // beyond the element and the window: still dragged
    ed.window.release(70, 60);
    ed.window.move(20, 20);  // no button: no drag
    // A press logs click, then start, then focus. Each drag reports the position and the change
    // since the previous event: (13,18)-(10,20) gives (3,-2), and (70,60)-(13,18) gives (57,42).
    EXPECT_EQ(take(), (Log{"a.click(10,20,0)", "a.start", "a.focus", "a.drag(13,18,3,-2)",
                           "a.drag(70,60,57,42)", "a.end"}));
    // Releasing clears the dragged element but leaves focus on a.
    EXPECT_EQ(ed.gui.uiContext().draggedElement, nullptr);
    EXPECT_EQ(ed.gui.uiContext().focusedElement, a);
}

TEST_F(DispatchFixture, HitTestFollowsChildOrderAndSkipsRefusingElements) {
    ed.window.press(45, 5);  // inside a and the refuser: a comes first
    ed.window.release(45, 5);
    ed.window.press(55, 5);  // refuser first (refuses), then b
    ed.window.release(55, 5);
    // At (45,5) a wins because it comes first, and the refuser never sees that press. At (55,5) a
    // does not contain the point; the refuser gets local (15,5) and refuses, then b gets (5,5).
    // The old focus is blurred before b gains focus.
    EXPECT_EQ(take(), (Log{"a.click(45,5,0)", "a.start", "a.focus", "a.end", "r.click(15,5,0)",
                           "b.click(5,5,0)", "b.start", "a.blur", "b.focus", "b.end"}));
}

TEST_F(DispatchFixture, ASecondAcceptedPressEndsTheFirstDragBeforeStartingTheNext) {
    ed.window.press(10, 10, MouseButton::Left);
    // b starts at x 50, so this right press reaches it as (10,10), logged as button 1.
    ed.window.press(60, 10, MouseButton::Right);
    ed.window.move(61, 10);
    ed.window.release(61, 10, MouseButton::Right);
    ed.window.release(61, 10, MouseButton::Left);
    // The new click is logged on b before a's drag ends and before b's drag starts. The delta
    // (1,0) is measured from the press at 60. Releasing the left button after its drag has ended
    // logs nothing.
    EXPECT_EQ(take(), (Log{"a.click(10,10,0)", "a.start", "a.focus", "b.click(10,10,1)", "a.end", "b.start",
                           "a.blur", "b.focus", "b.drag(11,10,1,0)", "b.end"}));
}

TEST(Dispatch, ARefusedPressKeepsTheRunningDrag) {
    // Built without the fixture, so hover entries stay in the log.
    std::vector<std::string> log;
    Editor ed(100, 50);
    ed.add<Recorder>({0, 0, 20, 20}, "o", log, true);
    ed.add<Recorder>({30, 0, 50, 20}, "n", log, false);
    ed.window.press(5, 5);
    ed.window.press(35, 5, MouseButton::Right);
    ed.window.move(36, 5);
    // The refused press leaves o as the dragged element. The move's delta (1,0), however, is
    // measured from the refused press at 35, not from o's press at 5. The press passing over n
    // also logs n.enter.
    EXPECT_EQ(log,
              (Log{"o.click(5,5,0)", "o.start", "o.focus", "n.click(5,5,1)", "n.enter", "o.drag(36,5,1,0)"}));
}

TEST_F(DispatchFixture, CaptureLossEndsTheDragOnceAndLaterMovesDoNothing) {
    ed.window.press(10, 10);
    // Losing capture ends the drag at once. The move and release after it reach no element, and no
    // blur is logged, so focus stays on a.
    ed.window.loseCapture();
    ed.window.move(12, 10);
    ed.window.release(12, 10);
    EXPECT_EQ(take(), (Log{"a.click(10,10,0)", "a.start", "a.focus", "a.end"}));
}

TEST_F(DispatchFixture, ModifiersAndDoubleClicksReachOnClick) {
    MouseState m;
    m.ctrl = true;
    m.alt = true;
    // Middle is logged as 2, and shift is unset and so absent. The last argument marks the press
    // as a double click.
    ed.window.press(1, 2, MouseButton::Middle, m, true);
    EXPECT_EQ(take().at(0), "a.click(1,2,2,dbl,ctrl,alt)");
}

TEST_F(DispatchFixture, PointerEnterAndLeaveFollowEachElementIndependently) {
    ed.window.move(10, 10);
    ed.window.move(45, 10);  // now also over the refuser, still over a
    ed.window.move(70, 10);
    ed.gui.pointerLeft();
    Log hover;
    for (const std::string& s : log)
        if (s.find("enter") != std::string::npos || s.find("leave") != std::string::npos) hover.push_back(s);
    // At 45 the pointer enters the refuser without leaving a. At 70 it leaves both, a first in
    // child order, and enters b; pointerLeft then leaves b.
    EXPECT_EQ(hover, (Log{"a.enter", "r.enter", "a.leave", "r.leave", "b.enter", "b.leave"}));
}

TEST(Window, OpensHeadlessWithoutAFactoryAndReportsItsSize) {
    uitest::FlatEditor gui(80, 45);
    int w = 0, h = 0;
    gui.windowSize(w, h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 45);
    // A null factory still opens a window, which is the headless path.
    ASSERT_TRUE(gui.openWindow(nullptr));
    EXPECT_NE(gui.windowBackend(), nullptr);
    // The first tick after opening repaints the whole 80 x 45 window.
    EXPECT_EQ(gui.tick(0.0), (IntRect{0, 0, 80, 45}));
    gui.closeWindow();
    EXPECT_EQ(gui.windowBackend(), nullptr);
    ASSERT_TRUE(gui.openWindow(nullptr));  // reopening repaints everything
    EXPECT_EQ(gui.tick(0.0), (IntRect{0, 0, 80, 45}));
}

TEST(Window, ConvertsToBgrxForDeviceIndependentBitmaps) {
    framework::OwnedImage image(3, 2);
    image.at(1, 1) = {10, 20, 30, 40};
    uint8_t out[2 * 8] = {};
    // The source rectangle covers pixels (1,1) and (2,1). Each output row holds 8 bytes, four per
    // pixel, and starts at the rectangle's top-left, so out[0..3] come from pixel (1,1).
    framework::convertToBgrx(image.view(), {1, 1, 3, 2}, out, 8);
    // The bytes go blue, green, red, then a zero fourth byte; the source alpha of 40 is not
    // copied.
    EXPECT_EQ(out[0], 30);
    EXPECT_EQ(out[1], 20);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[3], 0);
}

TEST(DrawWorkerPool, CoversTheRangeExactlyOnceInParts) {
    framework::DrawWorkerPool pool(2);
    std::vector<int> hits(1000, 0);
    for (int round = 0; round < 50; ++round)
        pool.parallelFor(1000, 10, [&](int32_t begin, int32_t end) {
            for (int32_t i = begin; i < end; ++i) ++hits[size_t(i)];
        });
    for (int h : hits) ASSERT_EQ(h, 50);
    // The test expects the default to be between one and two threads.
    EXPECT_LE(framework::DrawWorkerPool::defaultThreadCount(), 2);
    EXPECT_GE(framework::DrawWorkerPool::defaultThreadCount(), 1);
}

namespace {
// Opacity runs of every kind (0, 255, in between) across each row.
class Runs : public framework::UIBufferedElementRaw {
public:
    explicit Runs(framework::UIContext& c) : UIBufferedElementRaw(c, framework::kDrawRaw) {}
    void drawIntoBuffers(framework::ImageView colour, framework::OpacityView opacity) override {
        for (int32_t y = 0; y < colour.height; ++y)
            for (int32_t x = 0; x < colour.width; ++x) {
                // The casts stay in range: on this 28 x 8 element x runs to 27 and y to 7, so x*9
                // is at most 243 and 200+x at most 227.
                colour.at(x, y) = {uint8_t(x * 9), uint8_t(y * 20), uint8_t(x + y), uint8_t(200 + x)};
                const int32_t k = (x + 3 * y) % 7;
                // k of 0 to 2 gives full opacity, 3 or 4 gives none, and 5 or 6 gives 200 or 240.
                // For example, x=5, y=0 gives k=5 and opacity 200, while x=0, y=1 gives k=3 and
                // opacity 0.
                opacity.at(x, y) = k < 3 ? 255 : k < 5 ? 0 : uint8_t(40 * k);
            }
    }
};
}  // namespace

TEST(BufferedElement, EveryPixelOfAPartialRectangleFollowsTheRoundedRule) {
    Editor ed(30, 10);
    auto* runs = ed.add<Runs>({1, 1, 29, 9});
    ed.window.render();
    runs->markRectDirty({3, 2, 20, 6});  // repaints the buffers, composites only this part
    // Queueing the whole window afterwards makes this render composite every pixel, so the check
    // below covers the freshly drawn buffers everywhere.
    ed.gui.uiContext().queueRedraw({0, 0, 30, 10});
    const auto image = ed.window.render();
    const auto colour = runs->colourBuffer();
    const auto opacity = runs->opacityBuffer();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 28; ++x) {
            const uint32_t A = opacity.at(x, y);
            const RGBA expected =
                A == 0 ? kBackground : framework::compositeRounded(colour.at(x, y), kBackground, A);
            ASSERT_EQ(image.at(x + 1, y + 1), expected) << x << "," << y;
        }
}

TEST(FlatBackground, CopiesThePictureOpaqueAndOnlyThePartThatFits) {
    // A 6 x 4 picture with translucent pixels in a 10 x 5 editor: copied unchanged (alpha
    // included, no blending), the rest of the window keeps the cleared layer.
    framework::OwnedImage picture(6, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            picture.at(x, y) = {uint8_t(x * 40), uint8_t(y * 60), 7, uint8_t(10 * x + y)};
    framework::FlatBackgroundGUI gui(10, 5, framework::kDrawRaw, uitest::copyOf(picture.view()));
    framework::HeadlessWindow window(gui);
    const auto image = window.render();
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(image.at(x, y), (x < 6 && y < 4) ? picture.at(x, y) : RGBA::fromU32(0xff000000u))
                << x << "," << y;
}
