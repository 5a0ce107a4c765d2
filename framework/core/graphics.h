#pragma once
// The editor as the host adapters see it. The client base creates it once, on the first
// request, and destroys it when the client is destroyed.

namespace framework {

class IGraphics {
public:
    virtual ~IGraphics() = default;
    // Opens the editor window as a child of the host's window (an HWND on Windows).
    virtual bool openWindow(void* parent) = 0;
    virtual void closeWindow() = 0;
    // Size of the editor window in pixels.
    virtual void windowSize(int& width, int& height) = 0;
};

}  // namespace framework
