// The plug-in's editor in a window that the host moves during a drag, and an editor destroyed
// while one of its controls is held: what the host is told.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "framework/ui/window_backend.h"
#include "gui/vorlane_gui.h"
#include "tests/gui/gui_fixture.h"

using guitest::HostEvent;

namespace {

// A press on a control and a drag along the axis it follows.
struct ControlRow {
    const char* name;
    int32_t x, y;    // press, window coordinates
    int32_t dx, dy;  // first movement, which changes the value
    int32_t param;
    int32_t gestures;  // parameters whose edit gesture a press opens
};
void PrintTo(const ControlRow& row, std::ostream* out) { *out << row.name; }

constexpr ControlRow kControls[] = {
    {"attack_knob", 110, 278, 0, -12, 1, 1},
    {"threshold_slider", 46, 300, 0, 20, 0, 1},
    {"output_gain_knob", 644, 27, 0, -8, 28, 1},
    {"crossover_handle", 400, 137, 10, 0, 25, 3},  // F2's handle: every press opens F1 to F3
};

class EditorWindow : public testing::TestWithParam<ControlRow>, protected guitest::ClientWithHost {
protected:
    EditorWindow() { window->placeOnScreen(120, 90); }
    std::unique_ptr<gui::VorlaneGUI> editor = std::make_unique<gui::VorlaneGUI>(&client);
    std::unique_ptr<framework::HeadlessWindow> window = std::make_unique<framework::HeadlessWindow>(*editor);
};

}  // namespace

// The host moves (or scrolls) the window by 100 pixels along the control's axis, then across
// it, while the pointer stands still on the screen; then the pointer moves across the axis
// only. None of it may change the value; moving along the axis again does.
TEST_P(EditorWindow, MovingTheWindowUnderAStillPointerChangesNothing) {
    const ControlRow& c = GetParam();
    client::Parameter& p = *client.parameterAt(c.param);
    window->press(c.x, c.y);
    int32_t x = c.x + c.dx, y = c.y + c.dy;
    window->move(x, y);
    const double held = p.normalizedValue();
    ASSERT_NE(held, p.normalizedDefault());
    const int32_t automations = host.count(HostEvent::Automation);

    const bool horizontal = c.dx != 0;
    int32_t left = 120, top = 90;
    const int32_t shifts[][2] = {{horizontal ? 100 : 0, horizontal ? 0 : 100},
                                 {horizontal ? 0 : 60, horizontal ? 60 : 0},
                                 {horizontal ? -250 : 0, horizontal ? 0 : -250}};
    for (const auto& s : shifts) {
        left += s[0];
        top += s[1];
        x -= s[0];
        y -= s[1];
        window->placeOnScreen(left, top);
        window->move(x, y);
    }
    window->move(x + (horizontal ? 0 : 7), y + (horizontal ? 7 : 0));
    EXPECT_EQ(p.normalizedValue(), held);
    EXPECT_EQ(host.count(HostEvent::Automation), automations);

    // Back along the axis: the value follows the pointer again.
    window->move(x - c.dx, y + (horizontal ? 7 : 0) - c.dy);
    window->release(x - c.dx, y - c.dy);
    EXPECT_NE(p.normalizedValue(), held);
    EXPECT_EQ(host.count(HostEvent::Begin), c.gestures);
    EXPECT_EQ(host.count(HostEvent::End), c.gestures);
}

// The editor is destroyed while the control is held (a direct user of the editor; the host
// adapters close the window first): the control's own drag end closes every gesture it
// opened, and nothing follows.
TEST_P(EditorWindow, DestroyingTheEditorDuringADragEndsTheGesture) {
    const ControlRow& c = GetParam();
    window->press(c.x, c.y);
    window->move(c.x + c.dx, c.y + c.dy);
    ASSERT_EQ(host.count(HostEvent::Begin), c.gestures);
    ASSERT_EQ(host.count(HostEvent::End), 0);
    const size_t before = host.events.size();

    window.reset();
    editor.reset();
    EXPECT_EQ(host.count(HostEvent::End), c.gestures);
    for (size_t i = before; i < host.events.size(); ++i) EXPECT_EQ(host.events[i].kind, HostEvent::End);
    if (c.gestures == 3) {
        EXPECT_EQ(std::vector<HostEvent>(host.events.begin() + long(before), host.events.end()),
                  guitest::crossoverGesture(HostEvent::End));
    }
    // A new editor of the same client takes drags as before.
    editor = std::make_unique<gui::VorlaneGUI>(&client);
    window = std::make_unique<framework::HeadlessWindow>(*editor);
    window->drag(c.x, c.y, c.dx, c.dy);
    EXPECT_EQ(host.count(HostEvent::Begin), 2 * c.gestures);
    EXPECT_EQ(host.count(HostEvent::End), 2 * c.gestures);
}

INSTANTIATE_TEST_SUITE_P(Controls, EditorWindow, testing::ValuesIn(kControls),
                         [](const testing::TestParamInfo<ControlRow>& i) {
                             return std::string(i.param.name);
                         });
