#include "framework/ui/element.h"

#include <cstring>

namespace framework {

// ---- UIContext ---------------------------------------------------------------------------------

void UIContext::queueRedraw(const IntRect& windowRect) noexcept {
    if (windowRect.isEmpty()) return;
    std::lock_guard<std::mutex> hold(queueLock_);
    // The same rectangle again (a widget marked dirty twice) or one inside a queued one adds
    // nothing.
    for (int32_t i = 0; i < queued_; ++i)
        if (queue_[i].contains(windowRect)) return;
    if (queued_ == kQueueCapacity) {
        IntRect all = queue_[0];
        for (int32_t i = 1; i < queued_; ++i) all = all.united(queue_[i]);
        queue_[0] = all;
        queued_ = 1;
        if (all.contains(windowRect)) return;
    }
    queue_[queued_++] = windowRect;
}

int32_t UIContext::takeQueued(IntRect (&out)[kQueueCapacity]) noexcept {
    std::lock_guard<std::mutex> hold(queueLock_);
    const int32_t n = queued_;
    for (int32_t i = 0; i < n; ++i) out[i] = queue_[i];
    queued_ = 0;
    return n;
}

bool UIContext::hasQueued() const noexcept {
    std::lock_guard<std::mutex> hold(queueLock_);
    return queued_ > 0;
}

// ---- UIElement ---------------------------------------------------------------------------------

UIElement::UIElement(UIContext& context, uint32_t flags) : context_(&context), flags_(flags) {}

UIElement::~UIElement() {
    for (UIElement* c : children_) delete c;
    children_.clear();
    if (context_->draggedElement == this) context_->draggedElement = nullptr;
    if (context_->focusedElement == this) context_->focusedElement = nullptr;
}

void UIElement::adoptChild(UIElement* child) {
    try {
        children_.append(child);
    } catch (...) {
        delete child;
        throw;
    }
    child->parent = this;
}

void UIElement::arrange(const IntRect& rect) { position = rect; }

bool UIElement::onClick(int32_t, int32_t, MouseButton, bool, const MouseState&) { return false; }
void UIElement::onWheel(int32_t, int32_t, float, const MouseState&) {}
void UIElement::onPointerMove(int32_t, int32_t, const MouseState&) {}
void UIElement::onDragStart() {}
void UIElement::onDrag(int32_t, int32_t, int32_t, int32_t, const MouseState&) {}
void UIElement::onDragEnd() {}
void UIElement::onPointerEnter() {}
void UIElement::onPointerLeave() {}
void UIElement::onFocusGain() {}
void UIElement::onFocusLoss() {}
bool UIElement::onKeyPress(int32_t, const MouseState&) { return false; }
bool UIElement::onKeyRelease(int32_t, const MouseState&) { return false; }

bool UIElement::containsPoint(int32_t x, int32_t y) const { return position.contains(x, y); }

void UIElement::animateTree(double dt, double time) {
    if (isAnimated()) animateSelf(dt, time);
    for (UIElement* c : children_) c->animateTree(dt, time);
}

void UIElement::markDirty(uint32_t) { context_->queueRedraw(position); }

void UIElement::markRectDirty(const IntRect& localRect, uint32_t) {
    const IntRect r = localRect.offset(position.left, position.top).intersected(position);
    context_->queueRedraw(r);
}

void UIElement::drawRaw(ImageView, std::span<const IntRect>) {}
void UIElement::animateSelf(double, double) {}

// ---- UIBufferedElementRaw ----------------------------------------------------------------------

UIBufferedElementRaw::UIBufferedElementRaw(UIContext& context, uint32_t flags)
    : UIElement(context, flags) {}

UIBufferedElementRaw::~UIBufferedElementRaw() = default;

void UIBufferedElementRaw::markDirty(uint32_t layers) {
    redraw_.store(true, std::memory_order_release);
    UIElement::markDirty(layers);
}

void UIBufferedElementRaw::markRectDirty(const IntRect& localRect, uint32_t layers) {
    redraw_.store(true, std::memory_order_release);
    UIElement::markRectDirty(localRect, layers);
}

void UIBufferedElementRaw::drawRaw(ImageView view, std::span<const IntRect> dirty) {
    const int32_t w = position.width(), h = position.height();
    if (w <= 0 || h <= 0) return;
    const bool resized = colour_.width() != w || colour_.height() != h;
    if (resized) {
        colour_ = OwnedImage(w, h);
        opacity_ = std::make_unique<uint8_t[]>(size_t(w) * size_t(h));
        opacityWidth_ = w;
        opacityHeight_ = h;
    }
    // Taking the flag before painting: a request that arrives during the paint is kept for
    // the next repaint.
    if (redraw_.exchange(false, std::memory_order_acq_rel) || resized) {
        fillImage(colour_.view(), RGBA::fromU32(0xff000000u));
        const OpacityView opacity{w, h, w, opacity_.get()};
        fillOpacity(opacity, 0);
        drawIntoBuffers(colour_.view(), opacity);
    }
    // The view may be smaller than the element where the window clips it; the view's (0, 0)
    // is the element's top-left corner in either case.
    const ConstImageView colour = colour_.view();
    for (const IntRect& d : dirty) {
        const IntRect r = d.intersected(view.bounds()).intersected(colour.bounds());
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const RGBA* c = colour.row(y);
            const uint8_t* a = opacity_.get() + size_t(y) * size_t(w);
            RGBA* dst = view.row(y);
            int32_t x = r.left;
            while (x < r.right) {
                const uint32_t A = a[x];
                if (A == 255) {
                    // A run of full opacity gives the colour exactly: copied as it is.
                    int32_t end = x + 1;
                    uint64_t eight;
                    while (end + 8 <= r.right && (std::memcpy(&eight, a + end, 8), eight == ~uint64_t(0))) end += 8;
                    while (end < r.right && a[end] == 255) ++end;
                    std::memcpy(dst + x, c + x, size_t(end - x) * sizeof(RGBA));
                    x = end;
                    continue;
                }
                if (A != 0) dst[x] = compositeRounded(c[x], dst[x], A);  // A = 0 leaves it
                ++x;
            }
        }
    }
}

}  // namespace framework
