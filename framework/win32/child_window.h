// The Win32 window back end of the editor: a child window of the host's window that shows the
// editor's composited picture and feeds it mouse, keyboard and timer events.
//
//   std::unique_ptr<IWindowBackend> w = win32::createChildWindow(parentHwnd, 800, 450, host);
//
// - Paints by device-independent bitmap: WM_PAINT converts the invalid part of host.image()
//   to 32-bit BGR pixels and copies them with SetDIBitsToDevice.
// - A 16 ms timer calls host.tick(dt) (animation and repaint of the dirty areas) and
//   invalidates the rectangle it returns.
// - Mouse presses take the capture, the last release gives it back; modifier keys come from
//   the message (MK_CONTROL, MK_SHIFT) and GetKeyState(VK_MENU); the cursor is the arrow.
//   Every mouse event carries the pointer's screen position too, so a drag does not follow
//   the window when the host moves or scrolls it.
// - Key-down and key-up go to the focused element; the keys it does not use, the system keys
//   and every character message (WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR ...) go on to the parent
//   window, where the host's shortcuts live.
// - Every message is handled under the floating-point guard.
// - Destroying the back end destroys the window (if the host has not already done so by
//   destroying its parent; then a drag still running ends). Use on the user-interface thread
//   only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/ui/window_backend.h"

namespace framework::win32 {

// Matches framework::WindowBackendFactory. Null when the window cannot be created.
std::unique_ptr<IWindowBackend> createChildWindow(void* parent, int32_t width, int32_t height,
                                                  IWindowHost& host);

}  // namespace framework::win32
