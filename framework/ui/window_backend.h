#pragma once
// The small interface between an editor (GUIGraphics) and the window that shows it.
//
// Two back ends implement IWindowBackend: the Win32 child window (framework/win32) and the
// headless window below (tests and tools). The editor implements IWindowHost, which is all a
// back end calls. Everything here runs on the user-interface thread.
//
// What a back end does:
//  - when created: makes a window of the given size as a child of `parent` (an HWND for the
//    Win32 back end; ignored by the headless one);
//  - on a timer (about 60 Hz): host.tick(seconds since the previous tick), which runs the
//    animation and repaints every queued dirty rectangle into host.image(); the returned
//    rectangle (window coordinates, empty when nothing changed) is what must be shown again
//    (Win32: InvalidateRect, then WM_PAINT copies that part of host.image());
//  - mouse: mouseDown / mouseMove / mouseUp with the pointer in window coordinates and on the
//    screen (Win32: ClientToScreen), the button, the double click flag (WM_xBUTTONDBLCLK) and
//    the modifier keys (MK_CONTROL, MK_SHIFT and GetKeyState(VK_MENU)); take the mouse capture
//    on a press and release it when the last button goes up; WM_CAPTURECHANGED ->
//    captureLost(); pointer leaving the window (WM_MOUSELEAVE) -> pointerLeft(); WM_MOUSEWHEEL
//    -> mouseWheel (delta in notches);
//  - keys: keyDown / keyUp with the Windows virtual-key code, to the focused element; a key the
//    editor does not use (the answer is false), and every character message, goes on to the
//    parent window, so that the host's shortcuts keep working while the editor has the focus;
//  - when destroyed: destroys the window. The host outlives its back end.

#include <cstdint>
#include <memory>

#include "framework/ui/element.h"
#include "framework/ui/image.h"

namespace framework {

// Where the pointer is: in window coordinates (what lies under it) and on the screen (how far
// it moved: a host may move or scroll the window under a pointer that stands still). Any
// frame that does not move with the window serves as the screen.
struct PointerPosition {
    int32_t x = 0;
    int32_t y = 0;
    int32_t screenX = 0;
    int32_t screenY = 0;
};

// v limited to the int32 range: pointer arithmetic on extreme coordinates saturates instead of
// overflowing (a wrapped movement would run the wrong way).
constexpr int32_t saturateToInt32(int64_t v) noexcept {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

class IWindowHost {
public:
    virtual ~IWindowHost() = default;
    // Size of the editor in pixels.
    virtual int32_t hostWidth() const = 0;
    virtual int32_t hostHeight() const = 0;
    // The composited picture (RGBA, straight alpha; show its r, g, b), valid until the host is
    // destroyed; it changes only inside tick().
    virtual ConstImageView image() const = 0;
    // Animation step and repaint. Returns the repainted area (window coordinates).
    virtual IntRect tick(double dtSeconds) = 0;
    // The whole window must be shown again (after the window was created or uncovered).
    virtual void invalidateAll() = 0;

    virtual void mouseDown(const PointerPosition& at, MouseButton button, bool isDoubleClick,
                           const MouseState& state) = 0;
    virtual void mouseMove(const PointerPosition& at, const MouseState& state) = 0;
    virtual void mouseUp(const PointerPosition& at, MouseButton button, const MouseState& state) = 0;
    virtual void mouseWheel(int32_t x, int32_t y, float delta, const MouseState& state) = 0;
    virtual void captureLost() = 0;
    virtual void pointerLeft() = 0;
    // True when the editor used the key; false passes it on to the host.
    virtual bool keyDown(int32_t key, const MouseState& state) = 0;
    virtual bool keyUp(int32_t key, const MouseState& state) = 0;
};

class IWindowBackend {
public:
    virtual ~IWindowBackend() = default;
    // Native handle of the window (HWND), or null for the headless back end.
    virtual void* nativeHandle() const = 0;
};

// Creates the back end for openWindow: a window of width x height, child of `parent`.
// Returns null on failure.
using WindowBackendFactory = std::unique_ptr<IWindowBackend> (*)(void* parent, int32_t width, int32_t height,
                                                                 IWindowHost& host);
// The factory that GUIGraphics::openWindow uses. Until one is set (the Windows host adapters
// set the Win32 one before they open an editor), openWindow makes a headless window.
void setWindowBackendFactory(WindowBackendFactory factory);
WindowBackendFactory windowBackendFactory();

// Converts the r, g, b of `area` of an RGBA view into 32-bit B, G, R, 0 pixels (the layout of
// a top-down 32-bit device-independent bitmap): destination pixel (x, y) of `area` at
// dest + (y - area.top) x destPitch + 4 x (x - area.left).
void convertToBgrx(ConstImageView source, const IntRect& area, uint8_t* dest, int32_t destPitch);

// The headless back end: the editor renders into its own image; tests and tools inject mouse
// events and read or save the picture. It can also be built directly on an editor without
// openWindow.
class HeadlessWindow final : public IWindowBackend {
public:
    explicit HeadlessWindow(IWindowHost& host);
    void* nativeHandle() const override { return nullptr; }

    // Runs one timer tick (animation + repaint) and returns the picture.
    ConstImageView render(double dtSeconds = 0.0);
    ConstImageView image() const { return host_.image(); }
    bool writePng(const char* path) const;

    // Mouse events in window coordinates. Buttons held are tracked for MouseState. The screen
    // position is the window position plus the window's place on the screen.
    void press(int32_t x, int32_t y, MouseButton button = MouseButton::Left, MouseState modifiers = {},
               bool isDoubleClick = false);
    void move(int32_t x, int32_t y, MouseState modifiers = {});
    void release(int32_t x, int32_t y, MouseButton button = MouseButton::Left, MouseState modifiers = {});
    void loseCapture();
    // press at (x, y), moves in `steps` equal steps to (x + dx, y + dy), release there.
    void drag(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t steps = 1, MouseState modifiers = {});
    // Places the window's top-left corner on the screen (0, 0 at first), as a host does that
    // moves or scrolls the window; no event is sent.
    void placeOnScreen(int32_t left, int32_t top);
    // Keys to the focused element; the answer says whether the editor used the key.
    bool keyDown(int32_t key, MouseState modifiers = {});
    bool keyUp(int32_t key, MouseState modifiers = {});

private:
    MouseState withButtons(MouseState m) const;
    PointerPosition at(int32_t x, int32_t y) const;
    IWindowHost& host_;
    bool left_ = false, right_ = false, middle_ = false;
    int32_t screenLeft_ = 0, screenTop_ = 0;
};

}  // namespace framework
