/*
 * Runs the editor root. DrawWorkerPool splits a counted range of work between the calling thread
 * and up to kMaxThreads worker threads. GUIGraphics owns that pool, the raw RGBA layer, the window
 * back-end and the pointer state. A repaint takes the rectangles queued in the UIContext, grows,
 * clips and merges them, then walks the element tree and paints each kDrawRaw element into a view
 * of the raw layer cropped to it. Pointer events are routed by hit-testing the tree: a press picks
 * the dragged and focused element, moves reach the dragged element while a button is held and the
 * pointed one otherwise, and keys go to the focused element.
 */
#include "framework/ui/graphics.h"

#include <algorithm>

namespace framework {

// ---- DrawWorkerPool ----------------------------------------------------------------------------

DrawWorkerPool::DrawWorkerPool(int32_t threadCount) {
    // Negative counts become 0 and larger ones are capped, since threads_ is a fixed array of
    // kMaxThreads.
    const int32_t n = std::clamp(threadCount, 0, kMaxThreads);
    try {
        for (int32_t i = 0; i < n; ++i) {
            threads_[i] = std::thread([this, i] { workerLoop(i); });
            // threadsCount_ grows only after a thread has started, so the handler below joins
            // exactly the threads that exist.
            ++threadsCount_;
        }
    } catch (...) {
        {
            // If starting a thread throws, the started workers are stopped and joined before the
            // exception goes on, because destroying a still joinable std::thread ends the program.
            std::lock_guard<std::mutex> hold(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (size_t i = 0; i < threadsCount_; ++i) threads_[i].join();
        throw;
    }
}

// stopping_ is set under the lock, so a worker between its predicate check and its wait cannot
// miss the notification; each worker then returns and is joined.
DrawWorkerPool::~DrawWorkerPool() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (size_t i = 0; i < threadsCount_; ++i) threads_[i].join();
}

int32_t DrawWorkerPool::defaultThreadCount() noexcept {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0 when unknown, which gives 1; 8 processors give 2.
    return n == 0 ? 1 : int32_t(std::min(n, unsigned(kMaxThreads)));
}

// Publishes one job, wakes the workers, runs part 0 itself, then blocks until every worker part is
// done, so body stays valid throughout. The part count is the smaller of workers + 1 and count /
// minPerPart. With count 100 and minPerPart 64 there is 1 part, run inline without locking. With
// count 10, two workers and minPerPart 1 there are 3 parts: [0, 3) here, then [3, 6) and [6, 10)
// on the workers.
void DrawWorkerPool::run(int32_t count, int32_t minPerPart, void* body, Trampoline fn) {
    if (count <= 0) return;
    const int32_t byWork = std::max(1, count / std::max(1, minPerPart));
    const int32_t parts = std::min(int32_t(threadsCount_) + 1, byWork);
    if (parts <= 1) {
        fn(body, 0, count);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(mutex_);
        body_ = body;
        fn_ = fn;
        parts_ = parts;
        count_ = count;
        // Only parts - 1 workers take a part; the others see the new generation, skip it and leave
        // pending_ alone.
        pending_ = parts - 1;
        // The generation lets a worker tell a fresh job from one it has already done, so a
        // spurious wake-up reruns nothing.
        ++generation_;
    }
    wake_.notify_all();
    // The same count x part / parts formula the workers use, widened to 64 bits so the product
    // cannot overflow.
    fn(body, 0, int32_t(int64_t(count) / parts));
    std::unique_lock<std::mutex> wait(mutex_);
    done_.wait(wait, [this] { return pending_ == 0; });
}

// Worker index 0 takes part 1, because part 0 belongs to the caller of run. The job is copied
// under the lock and the lock is dropped while the body runs, so parts run concurrently; the last
// worker to finish wakes run.
void DrawWorkerPool::workerLoop(int32_t index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> wait(mutex_);
    while (true) {
        wake_.wait(wait, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        const int32_t part = index + 1;
        if (part >= parts_) continue;
        void* body = body_;
        Trampoline fn = fn_;
        const int32_t begin = int32_t(int64_t(count_) * part / parts_);
        const int32_t end = int32_t(int64_t(count_) * (part + 1) / parts_);
        wait.unlock();
        fn(body, begin, end);
        wait.lock();
        if (--pending_ == 0) done_.notify_one();
    }
}

// ---- GUIGraphics -------------------------------------------------------------------------------

GUIGraphics::GUIGraphics(int32_t width, int32_t height, uint32_t flags)
    : UIElement(uiContext_, flags), width_(width), height_(height), raw_(width, height) {
    position = {0, 0, width, height};
    raw_.fill(RGBA::fromU32(0xff000000u));
    pool_ = std::make_unique<DrawWorkerPool>(DrawWorkerPool::defaultThreadCount());
    // The destructor clears this pointer before the pool is freed.
    uiContext_.drawPool = pool_.get();
    // The first repaint covers the whole window.
    invalidateAll();
}

GUIGraphics::~GUIGraphics() {
    // The element tree is still whole here (the elements go with the UIElement base).
    captureLost();
    // The back-end goes before the pool, and the context stops pointing at the pool before the
    // pool is freed.
    backend_.reset();
    uiContext_.drawPool = nullptr;
    pool_.reset();
}

bool GUIGraphics::openWindow(void* parent) {
    // Reopening first releases any current window, ending a drag and sending pointer-leave to
    // hovered elements.
    closeWindow();
    arrange({0, 0, width_, height_});
    if (WindowBackendFactory factory = windowBackendFactory())
        backend_ = factory(parent, width_, height_, *this);
    else
        backend_ = std::make_unique<HeadlessWindow>(*this);
    invalidateAll();
    // A factory may return no window, and then this returns false.
    return backend_ != nullptr;
}

void GUIGraphics::closeWindow() {
    if (!backend_) return;
    captureLost();
    pointerLeft();
    backend_.reset();
}

void GUIGraphics::windowSize(int& width, int& height) {
    width = width_;
    height = height_;
}

void GUIGraphics::invalidateAll() { uiContext_.queueRedraw({0, 0, width_, height_}); }

IntRect GUIGraphics::tick(double dtSeconds) {
    // Time is the running sum of the steps: a step of 0.016 after 1.0 hands 1.016 to animateTree.
    time_ += dtSeconds;
    animateTree(dtSeconds, time_);
    return repaint();
}

IntRect GUIGraphics::repaint() {
    int32_t n = uiContext_.takeQueued(rects_);
    const IntRect window{0, 0, width_, height_};
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        // With margin 2, a queued {10, 10, 20, 20} becomes {8, 8, 22, 22} and is then clipped to
        // the window; rectangles left empty are dropped by compacting in place.
        const IntRect r = rects_[i].grown(dirtyMargin_).intersected(window);
        if (!r.isEmpty()) rects_[kept++] = r;
    }
    n = kept;
    // Merge overlapping rectangles into their union until none overlap, so that no pixel
    // is painted twice in one repaint.
    bool merged = true;
    while (merged) {
        merged = false;
        // After each merge the scan restarts, since the union may now overlap a rectangle already
        // passed. The last rectangle fills the freed slot, so order is not kept. For example, {0,
        // 0, 10, 10} and {5, 5, 20, 20} become {0, 0, 20, 20}.
        for (int32_t i = 0; i < n && !merged; ++i)
            for (int32_t j = i + 1; j < n; ++j)
                if (rects_[i].overlaps(rects_[j])) {
                    rects_[i] = rects_[i].united(rects_[j]);
                    rects_[j] = rects_[--n];
                    merged = true;
                    break;
                }
    }
    if (n == 0) return {};
    drawTree(*this, rects_, n);
    IntRect all{};
    // The result is the bounding box of the merged rectangles and can include pixels that were not
    // repainted.
    for (int32_t i = 0; i < n; ++i) all = all.united(rects_[i]);
    return all;
}

// Parent before children, so children paint over their parent; an element wholly outside the
// window is skipped with its whole subtree.
void GUIGraphics::drawTree(UIElement& element, const IntRect* rects, int32_t count) {
    const IntRect area = element.position.intersected({0, 0, width_, height_});
    if (area.isEmpty()) return;
    if (element.flags() & kDrawRaw) {
        int32_t m = 0;
        for (int32_t i = 0; i < count; ++i) {
            const IntRect r = rects[i].intersected(area);
            // Each dirty part is moved into the element's coordinates: dirty {0, 0, 50, 50} on an
            // element at {40, 40, 100, 100} becomes {0, 0, 10, 10}.
            if (!r.isEmpty()) local_[m++] = r.offset(-element.position.left, -element.position.top);
        }
        if (m > 0) element.drawRaw(raw_.view().cropped(element.position), {local_, size_t(m)});
    }
    for (UIElement* c : element.children()) drawTree(*c, rects, count);
}

// ---- Mouse dispatch ----------------------------------------------------------------------------

namespace {

// a - b, saturated at the int32 range.
int32_t difference(int32_t a, int32_t b) { return saturateToInt32(int64_t(a) - b); }

// The first element of the tree below `parent`, in child order (an element's own children
// before the element), that contains the point and takes the click.
UIElement* offerClick(UIElement& parent, int32_t x, int32_t y, MouseButton button, bool dbl,
                      const MouseState& state) {
    for (UIElement* c : parent.children()) {
        if (!c->containsPoint(x, y)) continue;
        if (UIElement* inner = offerClick(*c, x, y, button, dbl, state)) return inner;
        // The child gets coordinates relative to itself; if it declines, later siblings may still
        // take the click.
        if (c->onClick(difference(x, c->position.left), difference(y, c->position.top), button, dbl, state))
            return c;
    }
    return nullptr;
}

// Returns the deepest element under the point, following the first containing child at each level,
// without asking any element to accept.
UIElement* findPointed(UIElement& parent, int32_t x, int32_t y) {
    for (UIElement* c : parent.children()) {
        if (!c->containsPoint(x, y)) continue;
        if (UIElement* inner = findPointed(*c, x, y)) return inner;
        return c;
    }
    return nullptr;
}

}  // namespace

void GUIGraphics::endDrag() {
    UIElement* e = uiContext_.draggedElement;
    if (e == nullptr) return;
    // Cleared before onDragEnd, so a callback that reaches endDrag again, for instance through
    // captureLost, finds nothing to end.
    uiContext_.draggedElement = nullptr;
    e->onDragEnd();
}

void GUIGraphics::setFocus(UIElement* element) {
    UIElement* old = uiContext_.focusedElement;
    if (old == element) return;
    // Stored before the callbacks, so both see the new focus; the loss is sent before the gain.
    uiContext_.focusedElement = element;
    if (old != nullptr) old->onFocusLoss();
    if (element != nullptr) element->onFocusGain();
}

void GUIGraphics::mouseDown(const PointerPosition& at, MouseButton button, bool isDoubleClick,
                            const MouseState& state) {
    // Counted before hit-testing, so a captureLost during the callbacks resets it to 0, which the
    // check below detects.
    ++buttonsDown_;
    lastScreenX_ = at.screenX;
    lastScreenY_ = at.screenY;
    UIElement* hit = offerClick(*this, at.x, at.y, button, isDoubleClick, state);
    // A press that no element accepts changes neither the drag nor the focus.
    if (hit == nullptr) return;
    endDrag();
    // The end of the previous drag may have closed the window or lost the capture (a host that
    // closes the editor in its edit callback): then no release will come, so begin nothing.
    if (buttonsDown_ == 0) return;
    uiContext_.draggedElement = hit;
    hit->onDragStart();
    setFocus(hit);
}

void GUIGraphics::mouseMove(const PointerPosition& at, const MouseState& state) {
    const int32_t x = at.x, y = at.y;
    const int32_t dx = difference(at.screenX, lastScreenX_), dy = difference(at.screenY, lastScreenY_);
    lastScreenX_ = at.screenX;
    lastScreenY_ = at.screenY;
    // Hover is refreshed on every move, during drags too; only descendants of the root are
    // tracked.
    for (UIElement* c : children()) updateHover(*c, x, y, true);
    // While a button is held, only the dragged element hears of the move, and no element does when
    // no drag began.
    if (buttonsDown_ > 0) {
        if (UIElement* e = uiContext_.draggedElement)
            e->onDrag(difference(x, e->position.left), difference(y, e->position.top), dx, dy, state);
        return;
    }
    if (UIElement* e = findPointed(*this, x, y))
        e->onPointerMove(difference(x, e->position.left), difference(y, e->position.top), state);
}

void GUIGraphics::mouseUp(const PointerPosition& at, MouseButton, const MouseState&) {
    lastScreenX_ = at.screenX;
    lastScreenY_ = at.screenY;
    // Never drops below 0; any release ends the drag, even while other buttons are still counted.
    if (buttonsDown_ > 0) --buttonsDown_;
    endDrag();
}

void GUIGraphics::mouseWheel(int32_t x, int32_t y, float delta, const MouseState& state) {
    if (UIElement* e = findPointed(*this, x, y))
        e->onWheel(difference(x, e->position.left), difference(y, e->position.top), delta, state);
}

void GUIGraphics::captureLost() {
    buttonsDown_ = 0;
    endDrag();
}

void GUIGraphics::pointerLeft() {
    // A false pointerInWindow makes every hovered element leave, whatever the coordinates.
    for (UIElement* c : children()) updateHover(*c, 0, 0, false);
}

bool GUIGraphics::keyDown(int32_t key, const MouseState& state) {
    UIElement* e = uiContext_.focusedElement;
    return e != nullptr && e->onKeyPress(key, state);
}

bool GUIGraphics::keyUp(int32_t key, const MouseState& state) {
    UIElement* e = uiContext_.focusedElement;
    return e != nullptr && e->onKeyRelease(key, state);
}

// Sends onPointerEnter / onPointerLeave to every element whose containment of the pointer
// changed (every element independently, so an overlay does not hide the ones below it).
void GUIGraphics::updateHover(UIElement& element, int32_t x, int32_t y, bool pointerInWindow) {
    const bool inside = pointerInWindow && element.containsPoint(x, y);
    // hovered_ is searched by pointer, so each element is entered once and left once;
    // removeSwapLast does not keep the list order.
    const int32_t at = hovered_.indexOf(&element);
    if (inside && at < 0) {
        hovered_.append(&element);
        element.onPointerEnter();
    } else if (!inside && at >= 0) {
        hovered_.removeSwapLast(at);
        element.onPointerLeave();
    }
    for (UIElement* c : element.children()) updateHover(*c, x, y, pointerInWindow);
}

// ---- FlatBackgroundGUI -------------------------------------------------------------------------

FlatBackgroundGUI::FlatBackgroundGUI(int32_t width, int32_t height, uint32_t flags, OwnedImage background)
    : GUIGraphics(width, height, flags), background_(std::move(background)) {
    // Only the part of the window that the picture covers is copied: a 600 x 400 picture in an 800
    // x 450 window gives {0, 0, 600, 400}.
    backgroundArea_ = IntRect{0, 0, width, height}.intersected(background_.view().bounds());
}

void FlatBackgroundGUI::arrange(const IntRect& rect) {
    position = rect;
    // Recomputed from the new size in the root's own coordinates, which are also the coordinates
    // of the dirty rectangles that drawRaw receives.
    backgroundArea_ = IntRect{0, 0, rect.width(), rect.height()}.intersected(background_.view().bounds());
}

void FlatBackgroundGUI::drawRaw(ImageView view, std::span<const IntRect> dirty) {
    const ConstImageView picture = background_.view();
    // copyImage clips again to both views, so a dirty rectangle reaching past the picture copies
    // only the overlap.
    for (const IntRect& r : dirty) copyImage(view, picture, r.intersected(backgroundArea_));
}

}  // namespace framework
