// Building the editor while the host changes parameters on another thread: every widget that
// listens to a parameter is already laid out when the first change reaches it. Run under
// ThreadSanitizer this shows a rectangle written while a change reads it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui_fixture.h"

namespace {

TEST(EditorBuildStress, HostChangesParametersWhileTheEditorIsBuilt) {
    for (int round = 0; round < 8; ++round) {
        guitest::ClientWithHost fixture;
        plugin::Vorlane& client = fixture.client;
        const int32_t count = client.parameterCount();
        std::atomic<bool> built{false};
        std::atomic<int> changes{0};
        std::thread host([&] {
            for (int i = 0; !built.load(); ++i) {
                client.applyHostParameter(i % count, (i % 7) / 6.0);
                changes.fetch_add(1);
            }
        });
        while (changes.load() == 0) std::this_thread::yield();
        const int before = changes.load();
        auto* editor = client.editor();
        const int during = changes.load() - before;
        built.store(true);
        host.join();
        ASSERT_NE(editor, nullptr);
        EXPECT_GT(during, 0) << "round " << round << ": no change overlapped the building";
    }
}

}  // namespace
