// Parameters under concurrent use: one thread writes values as the editor and the host do,
// one reads them as the processing (no lock) and the widgets (under the lock) do, and one
// saves and restores the state. Run under ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "client/state_containers.h"
#include "support.h"

namespace {

using namespace testing_support;

class NullHostCommand : public framework::IHostCommand {
public:
    void notifyEditStart(int32_t) override { edits.fetch_add(1, std::memory_order_relaxed); }
    void notifyAutomation(int32_t, float) override { automations.fetch_add(1, std::memory_order_relaxed); }
    void notifyEditEnd(int32_t) override {}
    std::atomic<int> edits{0}, automations{0};
};

TEST(ParameterStress, WritersReadersAndStateSavesRunTogether) {
    DescribedClient client;
    NullHostCommand host;
    client.setHostCommand(&host);
    CountingListener listener;
    for (const auto& p : client.parameters()) p->addListener(listener);

    constexpr int kRounds = 4000;
    std::atomic<bool> writersDone{false};
    std::atomic<int> outOfRange{0};

    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i) {
            auto& threshold = client.floatParam(plugin::kThresholdL);
            threshold.beginEdit();
            threshold.applyFromEditor(-36.0 + (i % 37));
            threshold.endEdit();
            client.boolParam(plugin::kSoloLow).applyFromEditor(i % 2 == 0);
            client.parameterAt(plugin::kF2)->applyFromHost((i % 100) / 100.0);
            client.applyHostParameter(plugin::kOutputGain, (i % 10) / 10.0);
        }
        writersDone.store(true);
    });

    std::thread reader([&] {
        while (!writersDone.load()) {
            const double t = client.floatParam(plugin::kThresholdL).unlockedValue();
            const double f = client.floatParam(plugin::kF2).unlockedValue();
            const double locked = client.floatParam(plugin::kOutputGain).value();
            (void)client.boolParam(plugin::kSoloLow).unlockedValue();
            if (t < -36.0 || t > 0.0 || f < 40.0 || f > 20000.001 || locked < -12.0 || locked > 12.0)
                outOfRange.fetch_add(1);
            char text[16];
            client.parameterAt(plugin::kF2)->displayText(text, sizeof text);
        }
    });

    std::thread state([&] {
        std::atomic<bool> bypass{false};
        while (!writersDone.load()) {
            MemoryStream stream;
            ASSERT_EQ(client::vst3GetState(client, stream, bypass), 0);
            ASSERT_EQ(client::vst3SetState(client, stream, bypass), 0);
            const auto chunk = client.presetBank().writeStateChunk();
            client.presetBank().restoreStateChunk(chunk.data(), static_cast<size_t>(chunk.size()));
        }
    });

    writer.join();
    reader.join();
    state.join();
    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_EQ(host.edits.load(), kRounds);
    EXPECT_GE(host.automations.load(), 2 * kRounds);
    EXPECT_GE(listener.changes.load(), 4 * kRounds);
    for (const auto& p : client.parameters()) p->removeListener(listener);
}

// A host may change a parameter on its own thread while the editor is being built there and
// its widgets register: the walk over the listeners must never see freed storage or a
// half-written entry, and every listener registered before a change hears it.
TEST(ParameterStress, HostChangesWhileListenersRegister) {
    DescribedClient client;
    auto& threshold = client.floatParam(plugin::kThresholdL);
    constexpr int kListeners = 200;
    std::vector<CountingListener> listeners(kListeners);
    std::atomic<bool> done{false};
    std::thread host([&] {
        while (!done.load(std::memory_order_acquire)) threshold.applyFromHost(0.5);
    });
    for (auto& l : listeners) threshold.addListener(l);
    done.store(true, std::memory_order_release);
    host.join();
    threshold.applyFromHost(0.25);
    for (const auto& l : listeners) EXPECT_GE(l.changes.load(), 1);
    EXPECT_EQ(threshold.listenerCount(), kListeners);
    for (auto& l : listeners) threshold.removeListener(l);
    EXPECT_EQ(threshold.listenerCount(), 0);
}

}  // namespace
