// Program changes from two threads at once, as a VST 3 host makes them (the controller's set on
// its user-interface thread, the process call's changes on the audio thread): the factory
// presets must come through unchanged, and the audio thread's switches never wait. Run under
// ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support.h"

namespace {

using namespace testing_support;

std::vector<std::vector<float>> presetValues(const framework::Client& client) {
    std::vector<std::vector<float>> all;
    for (int32_t i = 0; i < client.presetBank().presetCount(); ++i)
        all.push_back(client.presetBank().presetAt(i).values);
    return all;
}

TEST(ProgramChangeStress, TwoThreadsSwitchingLeaveTheFactoryPresetsIntact) {
    DescribedClient client;
    const std::vector<std::vector<float>> factory = presetValues(DescribedClient());
    client::PresetBank& bank = client.presetBank();
    const int32_t count = bank.presetCount();
    constexpr int kRounds = 3000;
    std::atomic<bool> uiDone{false};
    std::atomic<int> applied{0}, deferred{0};

    std::thread ui([&] {
        for (int i = 0; i < kRounds; ++i) bank.switchToPreset(i % count);
        uiDone.store(true);
    });
    std::thread audio([&] {
        for (int i = 0; !uiDone.load() || i < kRounds; ++i) {
            // As a processing call: a kept switch first, then the call's own program change,
            // then the processing reads the values without a lock.
            bank.applyDeferredSwitch();
            if (bank.switchToPresetOrDefer((i * 3 + 1) % count)) applied.fetch_add(1);
            else deferred.fetch_add(1);
            for (const auto& p : client.parameters()) (void)p->normalizedValue();
        }
    });
    ui.join();
    audio.join();
    bank.applyDeferredSwitch();

    EXPECT_EQ(presetValues(client), factory) << "a switch captured values another was applying";
    // The current preset's values are what the parameters hold.
    const std::vector<float>& current = bank.presetAt(bank.currentIndex()).values;
    for (int32_t i = 0; i < client.parameterCount(); ++i)
        EXPECT_EQ(static_cast<float>(client.parameterAt(i)->normalizedValue()), current[static_cast<size_t>(i)])
            << "parameter " << i;
    RecordProperty("applied", applied.load());
    RecordProperty("deferred", deferred.load());
}

}  // namespace
