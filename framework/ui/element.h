#pragma once
// The element tree of the editor toolkit.
//
// Every widget is a UIElement with a position in WINDOW coordinates, owned by its parent's
// child list. The editor root (GUIGraphics) owns the UIContext that all its elements are
// built with. Elements queue redraws of rectangles (markDirty, markRectDirty) from any
// thread; the root repaints the queued rectangles on the user-interface thread: its own
// drawRaw first (the background), then its children in child order, each child's drawRaw
// given the raw layer cropped to the child's rectangle and the dirty rectangles in the
// child's own coordinates.
//
// Mouse events arrive on the user-interface thread (GUIGraphics dispatches them): a press is
// offered to the children in child order; the first whose containsPoint is true and whose
// onClick answers true takes it: the previous drag ends (onDragEnd), the element becomes the
// dragged one (onDragStart) and gets the keyboard focus. Pointer movement with a button down
// calls onDrag of the dragged element; release or capture loss calls onDragEnd once.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "framework/core/growable_array.h"
#include "framework/ui/image.h"

namespace framework {

class UIElement;
class DrawWorkerPool;

enum class MouseButton : int32_t { Left = 0, Right = 1, Middle = 2 };

// Modifier keys and buttons held at the time of a mouse event.
struct MouseState {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool leftDown = false;
    bool rightDown = false;
    bool middleDown = false;
};

// Element flags.
enum ElementFlags : uint32_t {
    kDrawRaw = 1u << 0,   // draws in the raw layer (drawRaw is called)
    kAnimated = 1u << 1,  // animateSelf runs on every timer tick
};

// Shared state of one editor: the redraw queue (thread-safe), the dragged and focused
// element, the drawing worker pool. Built by GUIGraphics; every element of the editor refers
// to it.
class UIContext {
public:
    // Capacity of the redraw queue. When it is full, further rectangles are merged into one
    // bounding rectangle, so queueing never allocates (safe on the audio thread).
    static constexpr int32_t kQueueCapacity = 128;

    UIContext() = default;
    UIContext(const UIContext&) = delete;
    UIContext& operator=(const UIContext&) = delete;

    // Queues a rectangle (window coordinates) for a redraw. Any thread, also the audio thread
    // and parameter listeners: takes no lock and never waits for the drawing; never allocates.
    // Empty rectangles are ignored. Coordinates are kept within the 16-bit range.
    void queueRedraw(const IntRect& windowRect) noexcept;

    // Moves the queued rectangles into `out` and empties the queue; when more are queued than
    // `out` holds, they come out as their bounding rectangle. A rectangle queued meanwhile is
    // either taken now or stays for the next call. User-interface thread (one caller at a
    // time). Returns the number of rectangles.
    int32_t takeQueued(IntRect (&out)[kQueueCapacity]) noexcept;
    bool hasQueued() const noexcept;

    // Element that receives onDrag (null when no drag runs) and the element with the keyboard
    // focus. User-interface thread only.
    UIElement* draggedElement = nullptr;
    UIElement* focusedElement = nullptr;

    // The drawing worker pool of the editor (null before the root has created it). Elements
    // may use it inside drawRaw / drawIntoBuffers to split large pixel loops.
    DrawWorkerPool* drawPool = nullptr;

private:
    // Each slot holds one rectangle packed into 64 bits (four 16-bit coordinates; 0 = free,
    // which no non-empty rectangle packs to). A producer claims a free slot by compare-and-swap,
    // the consumer empties each slot by exchange; a rectangle that finds every slot taken is
    // merged into `overflow_`. So no thread ever waits for another.
    std::atomic<uint64_t> slots_[kQueueCapacity] = {};
    std::atomic<uint64_t> overflow_{0};
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "the redraw queue must not lock");
};

class UIElement {
public:
    // The element starts at the rectangle (0, 0, 0, 0), with no parent and no children.
    UIElement(UIContext& context, uint32_t flags);
    // Destroys and frees every child, first to last. If the element is the dragged or the
    // focused one, the context forgets it.
    virtual ~UIElement();
    UIElement(const UIElement&) = delete;
    UIElement& operator=(const UIElement&) = delete;

    UIContext& context() const noexcept { return *context_; }
    uint32_t flags() const noexcept { return flags_; }
    void setFlags(uint32_t flags) noexcept { flags_ = flags; }
    bool isAnimated() const noexcept { return (flags_ & kAnimated) != 0; }

    // Position in window coordinates; written directly by the editor that lays it out.
    IntRect position;
    // Kept for editors that layer elements; every element of this toolkit's editors stays at
    // 0, and drawing and hit testing follow the child order.
    int32_t zOrder = 0;
    UIElement* parent = nullptr;

    int32_t width() const noexcept { return position.width(); }
    int32_t height() const noexcept { return position.height(); }

    // Takes ownership of `child`: sets its parent and appends it to the child list (which
    // grows to twice the needed count when full). Returns the child.
    template <typename T>
    T* addChild(std::unique_ptr<T> child) {
        T* raw = child.get();
        adoptChild(child.release());
        return raw;
    }
    int32_t childCount() const noexcept { return children_.size(); }
    UIElement* child(int32_t i) const noexcept { return children_[i]; }
    const GrowableArray<UIElement*>& children() const noexcept { return children_; }

    // ---- Layout ------------------------------------------------------------------------------
    // Called by the framework with the element's rectangle; stores it as the position.
    virtual void arrange(const IntRect& rect);

    // ---- Input (user-interface thread) ------------------------------------------------------
    // Coordinates are relative to the element's top-left corner.
    virtual bool onClick(int32_t x, int32_t y, MouseButton button, bool isDoubleClick,
                         const MouseState& state);
    virtual void onWheel(int32_t x, int32_t y, float delta, const MouseState& state);
    // Pointer movement over the element with no drag running.
    virtual void onPointerMove(int32_t x, int32_t y, const MouseState& state);
    virtual void onDragStart();
    // Position relative to the element (not limited to it) and movement since the previous
    // pointer event.
    virtual void onDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseState& state);
    virtual void onDragEnd();
    virtual void onPointerEnter();
    virtual void onPointerLeave();
    virtual void onFocusGain();
    virtual void onFocusLoss();
    // Keys while the element has the focus; true when it used the key (the default uses none,
    // and an unused key goes on to the host).
    virtual bool onKeyPress(int32_t key, const MouseState& state);
    virtual bool onKeyRelease(int32_t key, const MouseState& state);
    // Hit test in WINDOW coordinates; the element's rectangle by default.
    virtual bool containsPoint(int32_t x, int32_t y) const;

    // ---- Animation (user-interface thread, every timer tick) ---------------------------------
    // Calls animateSelf when the element is flagged as animated, then animateTree of every
    // child. dt and time in seconds.
    virtual void animateTree(double dt, double time);

    // ---- Redraw requests (any thread) --------------------------------------------------------
    // Queues the whole rectangle. `layers` 0 means the layers that the flags name (the raw
    // layer is the only one).
    virtual void markDirty(uint32_t layers = 0);
    // Queues a rectangle given in element coordinates (clipped to the element).
    virtual void markRectDirty(const IntRect& localRect, uint32_t layers = 0);

    // ---- Drawing (user-interface thread or a drawing worker) ---------------------------------
    // `view` is the raw layer cropped to the element's rectangle (clipped to the window):
    // its pixel (0, 0) is the element's top-left corner. `dirty` holds the rectangles to
    // repaint, in element coordinates, each clipped to the view and none empty; it is called
    // only when at least one remains. Draw only inside them: what lies below has been
    // repainted there, outside them the layer holds the previous picture.
    virtual void drawRaw(ImageView view, std::span<const IntRect> dirty);
    virtual void animateSelf(double dt, double time);

private:
    void adoptChild(UIElement* child);

    UIContext* context_;
    uint32_t flags_;
    GrowableArray<UIElement*> children_;
};

// An element that paints into buffers of its own size: an RGBA colour buffer and an 8-bit
// opacity buffer. Before the element is composited, and only when markDirty/markRectDirty
// has set the redraw flag since the last repaint (or the size changed), the buffers are
// cleared (colour to opaque black 0xff000000, opacity to 0) and drawIntoBuffers repaints
// them. The colour buffer is then blended into every dirty rectangle where the opacity A is
// not 0: each channel becomes floor((colour x A + destination x (255 - A) + 127) / 255).
class UIBufferedElementRaw : public UIElement {
public:
    UIBufferedElementRaw(UIContext& context, uint32_t flags);
    ~UIBufferedElementRaw() override;

    // Both also set the redraw flag (any thread).
    void markDirty(uint32_t layers = 0) override;
    void markRectDirty(const IntRect& localRect, uint32_t layers = 0) override;
    // Repaints the buffers when needed, then composites them into the dirty rectangles.
    void drawRaw(ImageView view, std::span<const IntRect> dirty) override;

    // Both views cover the whole element (width x height of its position).
    virtual void drawIntoBuffers(ImageView colour, OpacityView opacity) = 0;

    // The buffers as last painted (for tests and tools).
    ConstImageView colourBuffer() const noexcept { return colour_.view(); }
    ConstOpacityView opacityBuffer() const noexcept {
        return {opacityWidth_, opacityHeight_, opacityWidth_, opacity_.get()};
    }

private:
    std::atomic<bool> redraw_{true};
    OwnedImage colour_;
    std::unique_ptr<uint8_t[]> opacity_;
    int32_t opacityWidth_ = 0;
    int32_t opacityHeight_ = 0;
};

}  // namespace framework
