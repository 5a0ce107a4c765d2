// Program changes from two threads at once, as a VST 3 host makes them (the controller's set on
// its user-interface thread, the process call's changes on the audio thread): the factory
// presets must come through unchanged, and the audio thread's switches never wait. Run under
// ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <algorithm>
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

// 3000 switches through the presets on a user-interface thread and, meanwhile and at least as
// often, processingCall(round) on an audio thread; then the audio thread's next call.
template <class ProcessingCall>
void switchOnTwoThreads(client::PresetBank& bank, ProcessingCall processingCall) {
    constexpr int kRounds = 3000;
    std::atomic<bool> uiDone{false};
    std::thread ui([&] {
        for (int i = 0; i < kRounds; ++i) bank.switchToPreset(i % bank.presetCount());
        uiDone.store(true);
    });
    std::thread audio([&] {
        for (int i = 0; !uiDone.load() || i < kRounds; ++i) processingCall(i);
    });
    ui.join();
    audio.join();
    bank.applyDeferredSwitch();
}

TEST(ProgramChangeStress, TwoThreadsSwitchingLeaveTheFactoryPresetsIntact) {
    DescribedClient client;
    const std::vector<std::vector<float>> factory = presetValues(DescribedClient());
    client::PresetBank& bank = client.presetBank();
    const int32_t count = bank.presetCount();
    std::atomic<int> applied{0}, deferred{0};

    switchOnTwoThreads(bank, [&](int i) {
        // As a processing call: a kept switch first, then the call's own program change,
        // then the processing reads the values without a lock.
        bank.applyDeferredSwitch();
        if (bank.switchToPresetOrDefer((i * 3 + 1) % count))
            applied.fetch_add(1);
        else
            deferred.fetch_add(1);
        for (const auto& p : client.parameters()) (void)p->normalizedValue();
    });

    EXPECT_EQ(presetValues(client), factory) << "a switch captured values another was applying";
    // The current preset's values are what the parameters hold.
    const std::vector<float>& current = bank.presetAt(bank.currentIndex()).values;
    for (int32_t i = 0; i < client.parameterCount(); ++i)
        EXPECT_EQ(static_cast<float>(client.parameterAt(i)->normalizedValue()),
                  current[static_cast<size_t>(i)])
            << "parameter " << i;
    RecordProperty("applied", applied.load());
    RecordProperty("deferred", deferred.load());
}

// The audio thread's parameter changes join in: made at once, or kept after a kept switch and
// made with it. A preset may then hold a value the host set, but never another preset's value.
TEST(ProgramChangeStress, TheAudioThreadsParameterChangesNeverMixPresets) {
    DescribedClient client;
    const std::vector<std::vector<float>> factory = presetValues(DescribedClient());
    client::PresetBank& bank = client.presetBank();
    const int32_t count = bank.presetCount();
    const int32_t hostSet[] = {plugin::kOutputGain, plugin::kF1};
    const double hostValues[] = {0.1875, 0.8125};
    // What a parameter holds after each host value, as a preset stores it.
    std::vector<std::vector<float>> allowed(static_cast<size_t>(client.parameterCount()));
    {
        DescribedClient scratch;
        for (int32_t p : hostSet) {
            for (double v : hostValues) {
                scratch.parameterAt(p)->applyFromHost(v);
                allowed[static_cast<size_t>(p)].push_back(
                    static_cast<float>(scratch.parameterAt(p)->normalizedValue()));
            }
        }
    }
    std::atomic<int> deferred{0};

    switchOnTwoThreads(bank, [&](int i) {
        // As a processing call: a kept switch and its values first, then the call's program
        // change and parameter changes, then the processing reads the values.
        bank.applyDeferredSwitch();
        if (!bank.switchToPresetOrDefer((i * 3 + 1) % count)) deferred.fetch_add(1);
        for (int32_t p : hostSet) bank.applyHostParameterOrKeep(p, hostValues[i % 2]);
        for (const auto& p : client.parameters()) (void)p->normalizedValue();
    });
    ASSERT_FALSE(bank.hasDeferredSwitch());

    const auto allows = [&](int32_t preset, int32_t p, float value) {
        const std::vector<float>& host = allowed[static_cast<size_t>(p)];
        return value == factory[static_cast<size_t>(preset)][static_cast<size_t>(p)] ||
               std::find(host.begin(), host.end(), value) != host.end();
    };
    for (int32_t k = 0; k < count; ++k)
        for (int32_t p = 0; p < client.parameterCount(); ++p)
            EXPECT_TRUE(allows(k, p, bank.presetAt(k).values[static_cast<size_t>(p)]))
                << "preset " << k << " parameter " << p << " holds another preset's value";
    // The parameters hold the current preset's values, or the host's.
    for (int32_t p = 0; p < client.parameterCount(); ++p)
        EXPECT_TRUE(
            allows(bank.currentIndex(), p, static_cast<float>(client.parameterAt(p)->normalizedValue())))
            << "parameter " << p;
    RecordProperty("deferred", deferred.load());
}

}  // namespace
