// With the editor open, what a parameter change sets off in the editor (value labels, knobs,
// sliders, switches, the band display and the redraw queue behind them) never waits for the
// drawing: a thread that changes programs and parameters and hands over levels, as a host's
// audio thread does, allocates nothing and takes no lock but the parameters' own, while another
// thread repaints the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/ui/window_backend.h"
#include "gui/vorlane_gui.h"
#include "plugin/vorlane.h"
#include "tests/realtime_probe.h"

namespace {

using namespace realtime_probe;

TEST(EditorNotificationProbe, SeesAllocationsAndOrdinaryLocksButNotReentrantOnes) {
    std::mutex plain;
    std::recursive_mutex reentrant;
    CountingScope scope;
    delete new int(3);
    { std::lock_guard<std::recursive_mutex> hold(reentrant); }
    EXPECT_EQ(gAllocations.load(), 1);
#if VORLANE_COUNT_LOCKS
    EXPECT_EQ(gPlainLocks.load(), 0);
    { std::lock_guard<std::mutex> hold(plain); }
    EXPECT_EQ(gPlainLocks.load(), 1);
#endif
}

TEST(EditorNotifications, ProgramChangesParametersAndLevelsNeverWaitForTheDrawing) {
    plugin::Vorlane client;
    auto* editor = dynamic_cast<gui::VorlaneGUI*>(client.editor());
    ASSERT_NE(editor, nullptr);
    framework::HeadlessWindow window(*editor);
    window.render();
    client.hostReset(48000.0, 256, 2, 2);
    std::vector<float> left(256, 0.25f), right(256, -0.25f);
    const float* in[] = {left.data(), right.data()};
    float* out[] = {left.data(), right.data()};
    client.hostProcess(in, out, 256, {});  // the processing's first call, outside the count

    std::atomic<bool> done{false};
    int allocations = -1, locks = -1;
    std::thread notifier([&] {
        {
            CountingScope scope;
            for (int round = 0; round < 20; ++round) {
                client.presetBank().switchToPresetOrDefer(round % client.presetBank().presetCount());
                for (int32_t i = 0; i < client.parameterCount(); ++i)
                    client.parameterAt(i)->applyFromHost(double((round * 7 + i) % 10) / 10.0);
                std::fill(left.begin(), left.end(), 0.25f);
                std::fill(right.begin(), right.end(), -0.25f);
                client.hostProcess(in, out, 256, {});  // hands the levels to the band display
            }
            allocations = gAllocations.load();
            locks = gPlainLocks.load();
        }
        done.store(true);
    });
    int frames = 0;
    while (!done.load() || frames < 10) {  // the editor repaints meanwhile
        window.render(0.016);
        ++frames;
    }
    notifier.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);

    // What was changed is shown: the queue kept the requests.
    window.render();
    const gui::VantorDisplay& display = *editor->bandDisplay();
    EXPECT_EQ(display.handleX(0),
              display.paramToX(*static_cast<client::FloatParameter*>(client.parameterAt(24))));
}

}  // namespace
