// The band display while the audio thread hands it levels and changes programs (as a VST 3
// host's process call may): the client's processing feeds the editor it created and every
// widget hears the program's new values on the audio thread, while the user-interface thread
// repaints, moves a threshold and drags a crossover. Run under ThreadSanitizer this shows any
// unguarded sharing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "framework/ui/graphics.h"
#include "framework/ui/window_backend.h"
#include "gui/vorlane_gui.h"
#include "gui_fixture.h"

namespace {

TEST(LevelHandOffStress, ProcessingFeedsTheDisplayWhileTheEditorRepaintsAndEdits) {
    guitest::ClientWithHost fixture;
    plugin::Vorlane& client = fixture.client;
    auto* editor = dynamic_cast<gui::VorlaneGUI*>(client.editor());
    ASSERT_NE(editor, nullptr);
    framework::HeadlessWindow window(*editor);
    client.hostReset(48000.0, 512, 2, 2);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(512), right(512);
        double phase = 0.0;
        while (!stop.load()) {
            for (size_t i = 0; i < left.size(); ++i) {
                left[i] = right[i] = 0.5f * float(std::sin(phase));
                phase += 2.0 * 3.14159265358979 * 1000.0 / 48000.0;
            }
            const float* in[] = {left.data(), right.data()};
            float* out[] = {left.data(), right.data()};
            client.hostProcess(in, out, 512, {});
            const int done = blocks.fetch_add(1) + 1;
            if (done % 8 == 0)
                client.presetBank().switchToPreset((done / 8) % client.presetBank().presetCount());
        }
    });

    // User-interface thread: repaints, host-like threshold changes and crossover drags.
    for (int i = 0; i < 60 || blocks.load() < 50; ++i) {
        fixture.floatParam(5 * (i % 4)).applyFromHost((i % 10) / 10.0);
        window.press(400, 137);
        window.move(405, 137);
        window.render();
        window.release(405, 137);
        window.render();
    }
    stop.store(true);
    audio.join();

    // The 1 kHz tone lies in one band or another depending on the program: the loudest band
    // reads it.
    const gui::VantorDisplay* display = editor->bandDisplay();
    float loudest = -200.0f;
    for (int32_t b = 0; b < 4; ++b) {
        EXPECT_LT(display->inputDb(b), 6.1f);
        loudest = std::max(loudest, display->inputDb(b));
    }
    EXPECT_GT(loudest, -40.0f);
    fixture.host.events.clear();
}

}  // namespace
