/*
 * Provides the Windows child window an editor draws into. createChildWindow builds a fixed-size
 * ChildWindow inside the host's window, and the window procedure routes each message to the
 * IWindowHost. A 16 ms timer passes the measured elapsed time to host_.tick and invalidates the
 * rectangle it returns; painting converts that part of host_.image() to 32-bit BGRX in pixels_ and
 * copies it to the window. Mouse presses hold the capture until every button is up, and key
 * messages the host does not take go to the parent window. The HWND's user data points at the
 * object and is cleared before either goes away, so late messages reach only the default
 * procedure.
 */
#include "framework/win32/child_window.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "framework/core/fp_guard.h"

namespace framework::win32 {

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMilliseconds = 16;
constexpr const wchar_t* kClassName = L"VorlaneEditorWindow";

// Finds the module holding this code from the address of this function, without changing its
// reference count. Class registration and window creation both use it, so they name the same
// module.
HINSTANCE moduleInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&moduleInstance), &module);
    return module;
}

class ChildWindow final : public IWindowBackend {
public:
    ChildWindow(IWindowHost& host, int32_t width, int32_t height)
        : host_(host),
          width_(width),
          height_(height),
          pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) {}

    ~ChildWindow() override {
        if (hwnd_) {
            KillTimer(hwnd_, kTimerId);
            // Cleared before DestroyWindow, so messages sent during destruction find no object and
            // go to DefWindowProcW.
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            DestroyWindow(hwnd_);
        }
    }

    bool create(HWND parent) {
        if (!registerClass()) return false;
        // this is the creation parameter that windowProc stores at WM_NCCREATE.
        hwnd_ = CreateWindowExW(0, kClassName, L"Vorlane", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                width_, height_, parent, nullptr, moduleInstance(), this);
        if (!hwnd_) return false;
        // The frequency and a starting count let the first tick measure its time from creation.
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&lastTick_);
        host_.invalidateAll();
        SetTimer(hwnd_, kTimerId, kTimerMilliseconds, nullptr);
        return true;
    }

    void* nativeHandle() const override { return hwnd_; }

private:
    static bool registerClass() {
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        // A class already registered under this name for this module is reused, so only the first
        // window registers it.
        if (GetClassInfoExW(moduleInstance(), kClassName, &existing)) return true;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // Without CS_DBLCLKS the window would never receive the double-click messages handled
        // below.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &ChildWindow::windowProc;
        wc.hInstance = moduleInstance();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        // The guard covers every message, including the editor code that handle calls.
        FloatingPointGuard guard;
        // WM_NCCREATE is where the creation parameter arrives; storing it here lets this message
        // and all later ones reach handle.
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        }
        auto* self = reinterpret_cast<ChildWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
        try {  // no exception may unwind through the system's message dispatch
            return self->handle(hwnd, msg, wp, lp);
        } catch (...) {
            return DefWindowProcW(hwnd, msg, wp, lp);
        }
    }

    static MouseState stateOf(WPARAM wp) {
        MouseState s;
        s.ctrl = (wp & MK_CONTROL) != 0;
        s.shift = (wp & MK_SHIFT) != 0;
        // Mouse messages carry no Alt flag, so Alt is read from the keyboard state, where the high
        // bit 0x8000 marks a key as down.
        s.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        s.leftDown = (wp & MK_LBUTTON) != 0;
        s.rightDown = (wp & MK_RBUTTON) != 0;
        s.middleDown = (wp & MK_MBUTTON) != 0;
        return s;
    }

    // For key messages all modifiers come from the keyboard state, and no button is reported down.
    static MouseState keyState() {
        MouseState s;
        s.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        s.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        s.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        return s;
    }

    // The pointer of a mouse message, in client coordinates and on the screen (where the window
    // is now: a drag follows the pointer, not the window).
    static PointerPosition pointerAt(HWND hwnd, LPARAM lp) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // If ClientToScreen fails, the screen position keeps the client coordinates.
        PointerPosition at{p.x, p.y, p.x, p.y};
        if (ClientToScreen(hwnd, &p)) {
            at.screenX = p.x;
            at.screenY = p.y;
        }
        return at;
    }

    void press(HWND hwnd, LPARAM lp, WPARAM wp, MouseButton b, bool dbl) {
        // Capture keeps mouse messages coming to this window while a button is held outside it, so
        // a drag goes on past the window's edges.
        if (GetCapture() != hwnd) SetCapture(hwnd);
        host_.mouseDown(pointerAt(hwnd, lp), b, dbl, stateOf(wp));
    }

    // The release ends a drag, which reports the end of an edit to the host; a host may close
    // the editor right there, so nothing of this object is touched after the call.
    void release(HWND hwnd, LPARAM lp, WPARAM wp, MouseButton b) {
        host_.mouseUp(pointerAt(hwnd, lp), b, stateOf(wp));
        // wp lists the buttons still down after this one; capture is let go only when none is
        // left. Example: releasing left while right is held keeps the capture.
        if ((wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && GetCapture() == hwnd) ReleaseCapture();
    }

    // A key or character message the editor does not use goes to the parent window, where the
    // host's shortcuts live, and the parent's answer is ours. A parent that hands key messages
    // back to its focused child would bounce them forever: a message that arrives while one is
    // being passed on stops here. The host may close the editor in its handler, so nothing of
    // this object is touched after the call (the depth is per thread, not per window).
    static LRESULT passToParent(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        static thread_local int passing = 0;
        const HWND parent = GetParent(hwnd);
        if (!parent || passing > 0) return DefWindowProcW(hwnd, msg, wp, lp);
        ++passing;
        // The destructor lowers the depth on every exit, including an exception thrown from the
        // parent's handler.
        struct Done {
            ~Done() { --passing; }
        } done;
        return SendMessageW(parent, msg, wp, lp);
    }

    void paint(HWND hwnd) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The update region is clipped to the image, so nothing outside width_ by height_ is read,
        // and a region wholly outside gives an empty area that is skipped.
        IntRect area{std::max<int32_t>(0, ps.rcPaint.left), std::max<int32_t>(0, ps.rcPaint.top),
                     std::min<int32_t>(width_, ps.rcPaint.right),
                     std::min<int32_t>(height_, ps.rcPaint.bottom)};
        if (!area.isEmpty()) {
            const int32_t w = area.width(), h = area.height();
            // Rows are packed at w * 4 bytes, matching the bitmap width set below.
            convertToBgrx(host_.image(), area, pixels_.data(), w * 4);
            BITMAPINFO bmi{};
            bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi.bmiHeader.biWidth = w;
            bmi.bmiHeader.biHeight = -h;  // top-down
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = 32;
            bmi.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, area.left, area.top, w, h, 0, 0, 0, h, pixels_.data(), &bmi,
                              DIB_RGB_COLORS);
        }
        // EndPaint runs for an empty area too, which validates the region so WM_PAINT does not
        // repeat.
        EndPaint(hwnd, &ps);
    }

    void tick(HWND hwnd) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // Elapsed seconds since the last tick: frequency 10000000 and a difference of 160000 give
        // 0.016. A zero frequency falls back to the nominal 0.016.
        const double dt = frequency_.QuadPart > 0 ? static_cast<double>(now.QuadPart - lastTick_.QuadPart) /
                                                        static_cast<double>(frequency_.QuadPart)
                                                  : kTimerMilliseconds / 1000.0;
        lastTick_ = now;
        const IntRect r = host_.tick(dt);
        if (!r.isEmpty()) {
            RECT rc{r.left, r.top, r.right, r.bottom};
            // Only the rectangle the host returned is invalidated, without erasing.
            InvalidateRect(hwnd, &rc, FALSE);
        }
    }

    LRESULT handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
            case WM_TIMER:
                if (wp == kTimerId) tick(hwnd);
                return 0;
            case WM_PAINT:
                paint(hwnd);
                return 0;
            case WM_ERASEBKGND:
                // Answering 1 skips background erasing; paint covers the area with the image.
                return 1;
            case WM_LBUTTONDOWN:
                press(hwnd, lp, wp, MouseButton::Left, false);
                return 0;
            case WM_LBUTTONDBLCLK:
                press(hwnd, lp, wp, MouseButton::Left, true);
                return 0;
            case WM_RBUTTONDOWN:
                press(hwnd, lp, wp, MouseButton::Right, false);
                return 0;
            case WM_RBUTTONDBLCLK:
                press(hwnd, lp, wp, MouseButton::Right, true);
                return 0;
            case WM_MBUTTONDOWN:
                press(hwnd, lp, wp, MouseButton::Middle, false);
                return 0;
            case WM_MBUTTONDBLCLK:
                press(hwnd, lp, wp, MouseButton::Middle, true);
                return 0;
            case WM_LBUTTONUP:
                release(hwnd, lp, wp, MouseButton::Left);
                return 0;
            case WM_RBUTTONUP:
                release(hwnd, lp, wp, MouseButton::Right);
                return 0;
            case WM_MBUTTONUP:
                release(hwnd, lp, wp, MouseButton::Middle);
                return 0;
            case WM_MOUSEMOVE: {
                // Leave tracking is requested once per entry; WM_MOUSELEAVE clears tracking_ so
                // the next move asks again.
                if (!tracking_) {
                    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, 0};
                    tracking_ = TrackMouseEvent(&t) != 0;
                }
                host_.mouseMove(pointerAt(hwnd, lp), stateOf(wp));
                return 0;
            }
            case WM_MOUSELEAVE:
                tracking_ = false;
                host_.pointerLeft();
                return 0;
            case WM_CAPTURECHANGED:
                // lp names the window taking the capture, or is null when it is released. Any
                // window but this one counts as a lost capture, which includes the ReleaseCapture
                // after the last button.
                if (reinterpret_cast<HWND>(lp) != hwnd) host_.captureLost();
                return 0;
            case WM_MOUSEWHEEL: {
                // Wheel messages carry screen coordinates, so they are turned into client ones.
                // The delta is counted in notches: 240 over WHEEL_DELTA gives 2.0.
                POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                ScreenToClient(hwnd, &p);
                host_.mouseWheel(p.x, p.y, static_cast<float>(GET_WHEEL_DELTA_WPARAM(wp)) / WHEEL_DELTA,
                                 stateOf(GET_KEYSTATE_WPARAM(wp)));
                return 0;
            }
            case WM_KEYDOWN:
                // Only a key the host handles stops here.
                if (host_.keyDown(static_cast<int32_t>(wp), keyState())) return 0;
                return passToParent(hwnd, msg, wp, lp);
            case WM_KEYUP:
                if (host_.keyUp(static_cast<int32_t>(wp), keyState())) return 0;
                return passToParent(hwnd, msg, wp, lp);
            // System keys and character messages are always passed to the parent.
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP:
            case WM_CHAR:
            case WM_SYSCHAR:
            case WM_DEADCHAR:
            case WM_SYSDEADCHAR:
            case WM_UNICHAR:
                return passToParent(hwnd, msg, wp, lp);
            case WM_SETCURSOR:
                // The arrow is set only over the client area; elsewhere the default procedure
                // picks the cursor.
                if (LOWORD(lp) == HTCLIENT) {
                    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
                    return TRUE;
                }
                break;
            case WM_DESTROY: {
                // The host destroyed its window (and ours with it) first. A drag still running ends
                // now; the host may close the editor in its edit callback, so this object is done
                // with before that.
                KillTimer(hwnd, kTimerId);
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
                hwnd_ = nullptr;
                // The host reference is taken into a local, so nothing of this object is read
                // around the call.
                IWindowHost& host = host_;
                host.captureLost();
                return 0;
            }
            default:
                break;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    // Every handler reports to this host, so it must outlive the window.
    IWindowHost& host_;
    const int32_t width_;
    const int32_t height_;
    // Null once the window is destroyed, which keeps the destructor from destroying it a second
    // time.
    HWND hwnd_ = nullptr;
    bool tracking_ = false;
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER lastTick_{};
    std::vector<uint8_t> pixels_;
};

}  // namespace

std::unique_ptr<IWindowBackend> createChildWindow(void* parent, int32_t width, int32_t height,
                                                  IWindowHost& host) {
    // A zero or negative size gives no window. A failed registration or creation also returns
    // null, and the unique_ptr frees the object.
    if (width <= 0 || height <= 0) return nullptr;
    auto window = std::make_unique<ChildWindow>(host, width, height);
    if (!window->create(static_cast<HWND>(parent))) return nullptr;
    return window;
}

}  // namespace framework::win32
