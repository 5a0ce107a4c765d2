// The Win32 child window between the host's window and the editor: keys the editor does not
// use reach the parent window, a drag's pointer carries its screen position (a window moved
// under a still pointer adds no movement), the host destroying its window ends a drag.
// Needs a display (under Wine: Xvfb); CI runs it in the stage that starts one.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/window_backend.h"
#include "framework/win32/child_window.h"

using framework::IntRect;
using framework::MouseButton;
using framework::MouseState;
using framework::PointerPosition;

namespace {

// An editor stand-in that logs what the window hands it.
class LoggingHost final : public framework::IWindowHost {
public:
    std::vector<std::string> log;
    bool usesKeys = false;

    int32_t hostWidth() const override { return 100; }
    int32_t hostHeight() const override { return 80; }
    framework::ConstImageView image() const override { return image_.view(); }
    IntRect tick(double) override { return {}; }
    void invalidateAll() override {}
    void mouseDown(const PointerPosition& at, MouseButton, bool, const MouseState&) override {
        add("down", at);
    }
    void mouseMove(const PointerPosition& at, const MouseState&) override { add("move", at); }
    void mouseUp(const PointerPosition& at, MouseButton, const MouseState&) override { add("up", at); }
    void mouseWheel(int32_t, int32_t, float, const MouseState&) override {}
    void captureLost() override { log.push_back("captureLost"); }
    void pointerLeft() override {}
    bool keyDown(int32_t key, const MouseState&) override {
        log.push_back("keyDown " + std::to_string(key));
        return usesKeys;
    }
    bool keyUp(int32_t key, const MouseState&) override {
        log.push_back("keyUp " + std::to_string(key));
        return usesKeys;
    }

    std::vector<PointerPosition> pointers;

private:
    void add(const char* what, const PointerPosition& at) {
        log.push_back(std::string(what) + " " + std::to_string(at.x) + "," + std::to_string(at.y));
        pointers.push_back(at);
    }
    framework::OwnedImage image_{100, 80};
};

// The host's window: records the key messages that reach it and answers them with kAnswer.
struct Received {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    friend bool operator==(const Received&, const Received&) = default;
};
std::vector<Received> gReceived;
HWND gBounceTo = nullptr;                                           // sends every key message back there
std::unique_ptr<framework::IWindowBackend>* gCloseOnKey = nullptr;  // closes the editor on a key
constexpr LRESULT kAnswer = 0x5A5A;

bool isKeyMessage(UINT msg) { return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST); }

LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (isKeyMessage(msg)) {
        gReceived.push_back({msg, wp, lp});
        if (gBounceTo) SendMessageW(gBounceTo, msg, wp, lp);
        if (gCloseOnKey) gCloseOnKey->reset();
        return kAnswer;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A mouse message's position (signed 16-bit client coordinates).
LPARAM point(int x, int y) {
    return LPARAM(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}

class ChildWindow : public testing::Test {
protected:
    void SetUp() override {
        gReceived.clear();
        gBounceTo = nullptr;
        gCloseOnKey = nullptr;
        WNDCLASSW wc{};
        wc.lpfnWndProc = parentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ChildWindowTestHost";
        RegisterClassW(&wc);
        parent = CreateWindowW(L"ChildWindowTestHost", L"host", WS_POPUP, 40, 30, 300, 200, nullptr, nullptr,
                               wc.hInstance, nullptr);
        ASSERT_NE(parent, nullptr) << "no window: is there a display?";
        window = framework::win32::createChildWindow(parent, 100, 80, host);
        ASSERT_NE(window, nullptr);
        child = static_cast<HWND>(window->nativeHandle());
        ASSERT_EQ(GetParent(child), parent);
    }
    void TearDown() override {
        window.reset();
        if (parent) DestroyWindow(parent);
        gBounceTo = nullptr;
        gCloseOnKey = nullptr;
    }
    void moveParent(int x, int y) {
        SetWindowPos(parent, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    LoggingHost host;
    HWND parent = nullptr;
    HWND child = nullptr;
    std::unique_ptr<framework::IWindowBackend> window;
};

struct KeyRow {
    const char* name;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    const char* editorHears;  // "" when the editor is not asked
};
void PrintTo(const KeyRow& row, std::ostream* out) { *out << row.name; }

constexpr KeyRow kKeys[] = {
    {"key_down_space", WM_KEYDOWN, VK_SPACE, 0x00390001, "keyDown 32"},
    {"key_up_space", WM_KEYUP, VK_SPACE, LPARAM(0xC0390001u), "keyUp 32"},
    {"char_space", WM_CHAR, L' ', 0x00390001, ""},
    {"sys_key_down_alt_f", WM_SYSKEYDOWN, 'F', 0x20210001, ""},
    {"sys_key_up_alt_f", WM_SYSKEYUP, 'F', LPARAM(0xE0210001u), ""},
    {"sys_char_alt_f", WM_SYSCHAR, L'f', 0x20210001, ""},
    {"dead_char", WM_DEADCHAR, L'^', 0x00290001, ""},
};

class Keys : public ChildWindow, public testing::WithParamInterface<KeyRow> {};

}  // namespace

TEST_P(Keys, AKeyTheEditorDoesNotUseGoesToTheParentWithItsAnswer) {
    const KeyRow& k = GetParam();
    EXPECT_EQ(SendMessageW(child, k.msg, k.wp, k.lp), kAnswer);
    EXPECT_EQ(gReceived, (std::vector<Received>{{k.msg, k.wp, k.lp}}));
    const std::vector<std::string> heard =
        *k.editorHears ? std::vector<std::string>{k.editorHears} : std::vector<std::string>{};
    EXPECT_EQ(host.log, heard);
}

TEST_P(Keys, AKeyTheEditorUsesStaysWithIt) {
    const KeyRow& k = GetParam();
    host.usesKeys = true;
    SendMessageW(child, k.msg, k.wp, k.lp);
    // Only key-down and key-up are offered to the editor; everything else goes on regardless.
    EXPECT_EQ(gReceived.empty(), *k.editorHears != '\0');
}

INSTANTIATE_TEST_SUITE_P(Messages, Keys, testing::ValuesIn(kKeys),
                         [](const testing::TestParamInfo<KeyRow>& i) { return std::string(i.param.name); });

TEST_F(ChildWindow, AKeyTheParentHandsBackIsNotPassedOnAgain) {
    gBounceTo = child;
    SendMessageW(child, WM_KEYDOWN, VK_SPACE, 0x00390001);
    EXPECT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(host.log, (std::vector<std::string>{"keyDown 32", "keyDown 32"}));
    gBounceTo = nullptr;
    SendMessageW(child, WM_KEYUP, VK_SPACE, LPARAM(0xC0390001u));  // and the next key goes on again
    EXPECT_EQ(gReceived.size(), 2u);
}

TEST_F(ChildWindow, TheHostMayCloseTheEditorInItsKeyHandler) {
    gCloseOnKey = &window;
    SendMessageW(child, WM_CHAR, L' ', 0x00390001);
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(gReceived.size(), 1u);
}

TEST_F(ChildWindow, PointerCarriesItsScreenPositionSoAMovedWindowAddsNoMovement) {
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, point(10, 20));
    moveParent(40, 130);  // the host moves its window 100 pixels down under a still pointer
    SendMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, point(10, 20 - 100));
    moveParent(15, 130);  // then 25 pixels left, and the pointer moves (3, 4)
    SendMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, point(10 + 25 + 3, -80 + 4));
    SendMessageW(child, WM_LBUTTONUP, 0, point(38, -76));
    host.log.resize(std::min<size_t>(host.log.size(), 4));  // (giving the capture back may add captureLost)
    EXPECT_EQ(host.log, (std::vector<std::string>{"down 10,20", "move 10,-80", "move 38,-76", "up 38,-76"}));
    ASSERT_EQ(host.pointers.size(), 4u);
    EXPECT_EQ(host.pointers[0].screenX, origin.x + 10);
    EXPECT_EQ(host.pointers[0].screenY, origin.y + 20);
    EXPECT_EQ(host.pointers[1].screenX, origin.x + 10);
    EXPECT_EQ(host.pointers[1].screenY, origin.y + 20);
    EXPECT_EQ(host.pointers[2].screenX, origin.x + 13);
    EXPECT_EQ(host.pointers[2].screenY, origin.y + 24);
}

TEST_F(ChildWindow, TheHostDestroyingItsWindowEndsADrag) {
    SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, point(10, 20));
    ASSERT_EQ(GetCapture(), child);
    DestroyWindow(parent);
    parent = nullptr;
    EXPECT_FALSE(IsWindow(child));
    ASSERT_GE(host.log.size(), 2u);
    EXPECT_EQ(host.log.back(), "captureLost");
    window.reset();  // the back end outlives its window quietly
}
