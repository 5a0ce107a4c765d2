/*
 * Implements a lock-free redraw queue and the base element behaviour. Any thread calls
 * queueRedraw, which puts each rectangle as a packed 64-bit word into a free slot, drops it when a
 * queued slot already contains it, or merges it into the overflow word; takeQueued drains slots
 * and overflow for drawing. The buffered element repaints its own colour and opacity buffers only
 * after its redraw flag was set or its size changed, then composites them into each dirty
 * rectangle.
 */
#include "framework/ui/element.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace framework {

// ---- UIContext ---------------------------------------------------------------------------------

namespace {

// Each coordinate is clamped to the int16 range and kept as its 16-bit pattern: left in bits 0 to
// 15, top 16 to 31, right 32 to 47, bottom 48 to 63. A left of -70000 is stored as -32768.
uint64_t packRect(const IntRect& r) noexcept {
    const auto field = [](int32_t v, int shift) {
        return uint64_t(uint16_t(int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)))) << shift;
    };
    return field(r.left, 0) | field(r.top, 16) | field(r.right, 32) | field(r.bottom, 48);
}

// Sign-extends each field back, so unpackRect(packRect(r)) is r with clamped coordinates.
IntRect unpackRect(uint64_t p) noexcept {
    const auto field = [p](int shift) { return int32_t(int16_t(uint16_t(p >> shift))); };
    return {field(0), field(16), field(32), field(48)};
}

}  // namespace

void UIContext::queueRedraw(const IntRect& windowRect) noexcept {
    const uint64_t packed = packRect(windowRect);
    // The clamped rectangle is the one tested and compared, so containment checks match what a
    // slot holds.
    const IntRect rect = unpackRect(packed);
    if (rect.isEmpty()) return;
    // The release half of each successful exchange below hands what the caller changed before
    // queueing to the drawing, which takes the slot with acquire.
    for (std::atomic<uint64_t>& slot : slots_) {
        uint64_t held = slot.load(std::memory_order_acquire);
        if (held == 0) {
            if (slot.compare_exchange_strong(held, packed, std::memory_order_acq_rel)) return;
            // Another thread took the slot first: `held` is now its rectangle.
        }
        // The same rectangle again (a widget marked dirty twice) or one inside a queued one adds
        // nothing, provided that one is still queued when we look (rewritten in place).
        if (held != 0 && unpackRect(held).contains(rect) &&
            slot.compare_exchange_strong(held, held, std::memory_order_acq_rel))
            return;
    }
    // Every slot is taken and none contains the rectangle. The loop retries until no other thread
    // changed the word between load and exchange, so concurrent merges are not lost.
    uint64_t merged = overflow_.load(std::memory_order_relaxed);
    while (!overflow_.compare_exchange_weak(merged, packRect(unpackRect(merged).united(rect)),
                                            std::memory_order_acq_rel, std::memory_order_relaxed)) {}
}

// `all` collects the slots' bounding rectangle for when the output is full. Example: 128 taken
// slots plus a non-empty overflow come out as one rectangle covering all 129.
int32_t UIContext::takeQueued(IntRect (&out)[kQueueCapacity]) noexcept {
    int32_t n = 0;
    IntRect all{};
    for (std::atomic<uint64_t>& slot : slots_) {
        // A slot found free is skipped; a rectangle queued there right afterwards stays for the
        // next call.
        if (slot.load(std::memory_order_relaxed) == 0) continue;
        const uint64_t held = slot.exchange(0, std::memory_order_acq_rel);
        if (held == 0) continue;
        out[n] = unpackRect(held);
        all = all.united(out[n]);
        ++n;
    }
    if (overflow_.load(std::memory_order_relaxed) != 0) {
        const IntRect more = unpackRect(overflow_.exchange(0, std::memory_order_acq_rel));
        if (!more.isEmpty()) {
            if (n < kQueueCapacity) {
                out[n++] = more;
            } else {
                out[0] = all.united(more);
                n = 1;
            }
        }
    }
    return n;
}

// Only looks: true when any slot or the overflow is non-zero, taking nothing.
bool UIContext::hasQueued() const noexcept {
    for (const std::atomic<uint64_t>& slot : slots_)
        if (slot.load(std::memory_order_acquire) != 0) return true;
    return overflow_.load(std::memory_order_acquire) != 0;
}

// ---- UIElement ---------------------------------------------------------------------------------

UIElement::UIElement(UIContext& context, uint32_t flags) : context_(&context), flags_(flags) {}

// Children go first, so each clears its own dragged or focused pointer before this element clears
// its own.
UIElement::~UIElement() {
    for (UIElement* c : children_) delete c;
    children_.clear();
    if (context_->draggedElement == this) context_->draggedElement = nullptr;
    if (context_->focusedElement == this) context_->focusedElement = nullptr;
}

// addChild has already released the child from its unique_ptr, so a failed append deletes it
// before rethrowing; parent is set only once the child is in the list.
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

// The bool handlers answer false, so the press or key is not taken.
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

// An element animates before its children, and the children go in child order.
void UIElement::animateTree(double dt, double time) {
    if (isAnimated()) animateSelf(dt, time);
    for (UIElement* c : children_) c->animateTree(dt, time);
}

// layers is ignored; the whole window-space position is queued.
void UIElement::markDirty(uint32_t) { context_->queueRedraw(position); }

// Example: position (100, 50, 200, 150) and local (90, 0, 150, 20) give (190, 50, 250, 70),
// clipped to (190, 50, 200, 70).
void UIElement::markRectDirty(const IntRect& localRect, uint32_t) {
    const IntRect r = localRect.offset(position.left, position.top).intersected(position);
    context_->queueRedraw(r);
}

void UIElement::drawRaw(ImageView, std::span<const IntRect>) {}
void UIElement::animateSelf(double, double) {}

// ---- UIBufferedElementRaw ----------------------------------------------------------------------

UIBufferedElementRaw::UIBufferedElementRaw(UIContext& context, uint32_t flags) : UIElement(context, flags) {}

UIBufferedElementRaw::~UIBufferedElementRaw() = default;

// The flag is set before queueing, so a repaint that takes this rectangle also finds the flag.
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
    // New buffers hold no picture, so a resize forces the repaint below without the flag.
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
        // Limited to the view and the buffer, so every row and column indexes both in range.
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
                    // Runs are scanned eight opacity bytes at a time, then byte by byte. Example:
                    // A = 255 at x 10 to 29, r.right 40: end goes 11, 19, 27; the block from 27
                    // holds byte 30, so bytes 27 to 29 finish at 30 and 20 pixels are copied.
                    while (end + 8 <= r.right && (std::memcpy(&eight, a + end, 8), eight == ~uint64_t(0)))
                        end += 8;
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
