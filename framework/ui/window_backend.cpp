/*
 * Holds the factory used to create window back ends, the BGRX pixel conversion and the headless
 * window. HeadlessWindow forwards each call to its IWindowHost; render runs one tick and then
 * returns the host's picture. The mouse helpers keep their own button-held flags and a screen
 * offset, so every event carries a matching MouseState and PointerPosition.
 */
#include "framework/ui/window_backend.h"

namespace framework {
namespace {
constinit WindowBackendFactory gFactory = nullptr;
}  // namespace

void setWindowBackendFactory(WindowBackendFactory factory) { gFactory = factory; }
WindowBackendFactory windowBackendFactory() { return gFactory; }

void convertToBgrx(ConstImageView source, const IntRect& area, uint8_t* dest, int32_t destPitch) {
    // Only the part of area inside the source is written, but destination positions stay relative
    // to area's corner, so dest bytes of clipped-out pixels are left untouched.
    const IntRect r = area.intersected(source.bounds());
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const RGBA* s = source.row(y);
        uint8_t* d = dest + ptrdiff_t(y - area.top) * destPitch + 4 * ptrdiff_t(r.left - area.left);
        for (int32_t x = r.left; x < r.right; ++x, d += 4) {
            d[0] = s[x].b;
            d[1] = s[x].g;
            d[2] = s[x].r;
            // The fourth byte is written as zero whatever the source alpha.
            d[3] = 0;
        }
    }
}

HeadlessWindow::HeadlessWindow(IWindowHost& host) : host_(host) {}

ConstImageView HeadlessWindow::render(double dtSeconds) {
    host_.tick(dtSeconds);
    return host_.image();
}

bool HeadlessWindow::writePng(const char* path) const { return framework::writePng(path, host_.image()); }

MouseState HeadlessWindow::withButtons(MouseState m) const {
    m.leftDown = left_;
    m.rightDown = right_;
    m.middleDown = middle_;
    return m;
}

PointerPosition HeadlessWindow::at(int32_t x, int32_t y) const {
    // Summed in 64 bits and saturated: x = INT32_MAX with screenLeft_ 10 gives INT32_MAX rather
    // than a negative value.
    return {x, y, saturateToInt32(int64_t(x) + screenLeft_), saturateToInt32(int64_t(y) + screenTop_)};
}

void HeadlessWindow::press(int32_t x, int32_t y, MouseButton button, MouseState modifiers,
                           bool isDoubleClick) {
    (button == MouseButton::Left ? left_ : button == MouseButton::Right ? right_ : middle_) = true;
    // The flag is set before the call, so the press event already reports the button as down;
    // release clears its flag first for the same reason.
    host_.mouseDown(at(x, y), button, isDoubleClick, withButtons(modifiers));
}

void HeadlessWindow::move(int32_t x, int32_t y, MouseState modifiers) {
    host_.mouseMove(at(x, y), withButtons(modifiers));
}

void HeadlessWindow::release(int32_t x, int32_t y, MouseButton button, MouseState modifiers) {
    (button == MouseButton::Left ? left_ : button == MouseButton::Right ? right_ : middle_) = false;
    host_.mouseUp(at(x, y), button, withButtons(modifiers));
}

void HeadlessWindow::placeOnScreen(int32_t left, int32_t top) {
    screenLeft_ = left;
    screenTop_ = top;
}

bool HeadlessWindow::keyDown(int32_t key, MouseState modifiers) { return host_.keyDown(key, modifiers); }

bool HeadlessWindow::keyUp(int32_t key, MouseState modifiers) { return host_.keyUp(key, modifiers); }

void HeadlessWindow::loseCapture() {
    // All buttons count as up after losing capture, so later events carry no stale held state.
    left_ = right_ = middle_ = false;
    host_.captureLost();
}

void HeadlessWindow::drag(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t steps, MouseState modifiers) {
    // At least one move is sent, so the pointer reaches the end point before the release.
    if (steps < 1) steps = 1;
    press(x, y, MouseButton::Left, modifiers);
    // Each step is computed from the start rather than added up, so rounding does not drift: dx 10
    // in 3 steps moves to x+3, x+6 and x+10.
    for (int32_t i = 1; i <= steps; ++i)
        move(saturateToInt32(x + int64_t(dx) * i / steps), saturateToInt32(y + int64_t(dy) * i / steps),
             modifiers);
    release(saturateToInt32(int64_t(x) + dx), saturateToInt32(int64_t(y) + dy), MouseButton::Left, modifiers);
}

}  // namespace framework
