#pragma once
// The editor root: GUIGraphics (window, raw layer, dirty-rectangle repaint, mouse dispatch,
// drawing worker pool) and FlatBackgroundGUI (a root with one background picture).
//
// Typical editor:
//   class MyEditor : public framework::FlatBackgroundGUI {
//     MyEditor() : FlatBackgroundGUI(800, 450, framework::kDrawRaw, decodeImageRgba(png, n)) {
//       setDirtyMargin(0);
//       auto* knob = addChild(std::make_unique<UIFilmstripKnob>(uiContext(), param, strip, 60, 0.25f));
//       knob->position = {85, 253, 135, 303};
//     }
//   };
// Tests and tools: HeadlessWindow w(editor); w.press(...); w.render(); w.writePng("x.png");

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/core/graphics.h"
#include "framework/ui/element.h"
#include "framework/ui/image.h"
#include "framework/ui/window_backend.h"

namespace framework {

// A pool of drawing threads: parallelFor splits a range of rows between the calling thread
// and the workers and returns when all parts are done. Not re-entrant: call it from one
// thread at a time (the repaint's thread).
class DrawWorkerPool {
public:
    // threadCount workers (0 makes a pool that runs everything on the calling thread).
    explicit DrawWorkerPool(int32_t threadCount);
    ~DrawWorkerPool();
    DrawWorkerPool(const DrawWorkerPool&) = delete;
    DrawWorkerPool& operator=(const DrawWorkerPool&) = delete;

    int32_t threadCount() const noexcept { return int32_t(threadsCount_); }

    // The editor's pool size: the number of processors, at most 2.
    static int32_t defaultThreadCount() noexcept;

    // Calls body(begin, end) for consecutive parts of [0, count) on the calling thread and
    // the workers; parts run concurrently. Ranges shorter than `minPerPart` per part run on
    // fewer threads. Allocates nothing.
    template <typename Body>
    void parallelFor(int32_t count, int32_t minPerPart, Body&& body) {
        run(count, minPerPart, &body, [](void* b, int32_t begin, int32_t end) {
            (*static_cast<std::remove_reference_t<Body>*>(b))(begin, end);
        });
    }

private:
    using Trampoline = void (*)(void*, int32_t, int32_t);
    void run(int32_t count, int32_t minPerPart, void* body, Trampoline fn);
    void workerLoop(int32_t index);

    static constexpr int32_t kMaxThreads = 2;
    std::thread threads_[kMaxThreads];
    size_t threadsCount_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    uint64_t generation_ = 0;
    int32_t pending_ = 0;
    bool stopping_ = false;
    // The current job.
    void* body_ = nullptr;
    Trampoline fn_ = nullptr;
    int32_t parts_ = 0;
    int32_t count_ = 0;
};

namespace detail {
// Holds the editor's UIContext so that it is built before the UIElement base uses it.
struct UIContextHolder {
    UIContext uiContext_;
};
}  // namespace detail

// The root of an editor. Its rectangle is the window (0, 0, width, height). It owns the raw
// layer (an RGBA image of the window size), the UIContext and the drawing worker pool
// (DrawWorkerPool::defaultThreadCount() threads, created with the editor).
class GUIGraphics : private detail::UIContextHolder, public UIElement, public IGraphics, public IWindowHost {
public:
    GUIGraphics(int32_t width, int32_t height, uint32_t flags);
    // A drag still running ends first (the element's onDragEnd, which closes its edit gesture
    // and gives back what it holds), then the window goes, then the elements.
    ~GUIGraphics() override;

    UIContext& uiContext() noexcept { return uiContext_; }
    DrawWorkerPool& drawPool() noexcept { return *pool_; }

    // Dirty rectangles are grown by `margin` pixels on every side before they are repainted
    // (0: repainted exactly). Default 0.
    void setDirtyMargin(int32_t margin) noexcept { dirtyMargin_ = margin; }
    int32_t dirtyMargin() const noexcept { return dirtyMargin_; }

    // IGraphics: opens the window through the window back-end factory (a headless window when
    // none is set), marks the whole editor dirty; closeWindow destroys the window only.
    bool openWindow(void* parent) override;
    void closeWindow() override;
    void windowSize(int& width, int& height) override;
    IWindowBackend* windowBackend() const noexcept { return backend_.get(); }

    // Repaints every queued rectangle into the raw layer: the rectangles are grown by the
    // margin, clipped to the window and merged (overlapping ones into their union); then this
    // root's drawRaw, then every child tree in child order. Returns the repainted area.
    // User-interface thread.
    IntRect repaint();
    // Queues the whole editor.
    void invalidateAll() override;

    // IWindowHost
    int32_t hostWidth() const override { return width_; }
    int32_t hostHeight() const override { return height_; }
    ConstImageView image() const override { return raw_.view(); }
    IntRect tick(double dtSeconds) override;
    // Element positions come from the window coordinates; the movement handed to onDrag comes
    // from the screen coordinates, so a window that moves under a still pointer changes no
    // value. Differences saturate at the int32 range.
    void mouseDown(const PointerPosition& at, MouseButton button, bool isDoubleClick,
                   const MouseState& state) override;
    void mouseMove(const PointerPosition& at, const MouseState& state) override;
    void mouseUp(const PointerPosition& at, MouseButton button, const MouseState& state) override;
    void mouseWheel(int32_t x, int32_t y, float delta, const MouseState& state) override;
    void captureLost() override;
    void pointerLeft() override;
    // To the focused element; false (not used) when there is none.
    bool keyDown(int32_t key, const MouseState& state) override;
    bool keyUp(int32_t key, const MouseState& state) override;

    // Seconds of animation time so far (sum of the tick steps).
    double animationTime() const noexcept { return time_; }

private:
    void endDrag();
    void setFocus(UIElement* element);
    void drawTree(UIElement& element, const IntRect* rects, int32_t count);
    void updateHover(UIElement& element, int32_t x, int32_t y, bool inside);

    int32_t width_;
    int32_t height_;
    int32_t dirtyMargin_ = 0;
    OwnedImage raw_;
    std::unique_ptr<DrawWorkerPool> pool_;
    std::unique_ptr<IWindowBackend> backend_;
    double time_ = 0.0;
    // Screen position of the previous pointer event.
    int32_t lastScreenX_ = 0;
    int32_t lastScreenY_ = 0;
    int32_t buttonsDown_ = 0;
    // Elements the pointer is over (for enter and leave), kept per element by pointer.
    GrowableArray<UIElement*> hovered_;
    // Scratch of the repaint (user-interface thread).
    IntRect rects_[UIContext::kQueueCapacity];
    IntRect local_[UIContext::kQueueCapacity];
};

// An editor root with one background picture, copied opaque into every dirty rectangle
// before any child draws.
class FlatBackgroundGUI : public GUIGraphics {
public:
    FlatBackgroundGUI(int32_t width, int32_t height, uint32_t flags, OwnedImage background);

    // Takes the rectangle as the root's position and limits the background to the part of
    // the picture that fits it. Children are not moved.
    void arrange(const IntRect& rect) override;
    void drawRaw(ImageView view, std::span<const IntRect> dirty) override;

    const OwnedImage& background() const noexcept { return background_; }

private:
    OwnedImage background_;
    IntRect backgroundArea_;
};

}  // namespace framework
