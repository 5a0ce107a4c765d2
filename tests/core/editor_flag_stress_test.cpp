// The audio thread's meter hand-off against the client's destruction: the editor must never
// be touched after it is gone, and destruction must finish once the hand-off gives the flag back.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "probe_client.h"

namespace {

class CountingEditor : public framework::IGraphics {
public:
    bool openWindow(void*) override { return true; }
    void closeWindow() override {}
    void windowSize(int& w, int& h) override {
        w = width;
        h = 450;
    }
    int width = 800;
};

class HandOffClient : public probe::ProbeClient {
public:
    HandOffClient() : ProbeClient(probe::ProbeConfig{}) {}
    framework::IGraphics* createEditor() override { return new CountingEditor; }
};

TEST(EditorFlagStress, HandOffRacesEditorCreationAndDestruction) {
    constexpr int kHandOffsPerRound = 50;
    for (int round = 0; round < 200; ++round) {
        auto* client = new HandOffClient;
        framework::Client* base = client;
        std::atomic<bool> holdingLast{false};
        std::atomic<int> badReads{0};

        // Audio thread: hand-offs until the last one, which it holds while destruction starts;
        // after giving that one back it never touches the client again.
        std::thread audio([&] {
            for (int done = 0; done < kHandOffsPerRound;) {
                if (!base->tryTakeEditorFlag()) {
                    std::this_thread::yield();
                    continue;
                }
                int w = 0, h = 0;
                base->existingEditor()->windowSize(w, h);
                if (w != 800) badReads.fetch_add(1);
                if (++done == kHandOffsPerRound) {
                    holdingLast.store(true);
                    std::this_thread::yield();
                    base->existingEditor()->windowSize(w, h);
                    if (w != 800) badReads.fetch_add(1);
                }
                base->giveBackEditorFlag();
            }
        });
        client->editor();  // created while the audio thread is already trying the flag
        while (!holdingLast.load()) std::this_thread::yield();
        std::thread destroyer([client] { delete client; });
        audio.join();
        destroyer.join();
        ASSERT_EQ(badReads.load(), 0) << "round " << round;
    }
}

}  // namespace
