#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "client/state_chunk.h"
#include "../common/held_program_change.h"
#include "support.h"

namespace {

using namespace testing_support;

TEST(PresetBank, ANewBankHoldsThePresetsInOrderWithTheFirstCurrent) {
    DescribedClient client;
    const client::PresetBank& bank = client.presetBank();
    ASSERT_EQ(bank.presetCount(), 4);
    EXPECT_EQ(bank.currentIndex(), 0);
    const char* names[] = {"Default", "Soft Master", "4-Band Limit", "Low-End Control"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bank.presetAt(i).name, names[i]);
        EXPECT_EQ(bank.presetAt(i).values.size(), 29u);
    }
}

TEST(PresetBank, SwitchingOutsideTheListChangesNothing) {
    DescribedClient client;
    EventLog log;
    RecordingListener listener(log, "L");
    for (const auto& p : client.parameters()) p->addListener(listener);
    client.presetBank().switchToPreset(2);
    log.clear();
    for (int32_t bad : {-1, 4, 1000}) client.presetBank().switchToPreset(bad);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(client.presetBank().currentIndex(), 2);
    for (const auto& p : client.parameters()) p->removeListener(listener);
}

TEST(PresetBank, AnEditIsKeptInThePresetItWasMadeIn) {
    DescribedClient client;
    client::PresetBank& bank = client.presetBank();
    bank.switchToPreset(1);
    client.floatParam(plugin::kOutputGain).applyFromEditor(6.0);
    bank.switchToPreset(2);
    EXPECT_EQ(client.floatParam(plugin::kOutputGain).value(), 0.0);
    bank.switchToPreset(1);
    EXPECT_NEAR(client.floatParam(plugin::kOutputGain).value(), 6.0, 1e-5);
    EXPECT_EQ(bank.presetAt(1).values[plugin::kOutputGain], 0.75f);
}

TEST(PresetBank, SwitchingToTheCurrentPresetReappliesAndNotifiesEveryParameter) {
    DescribedClient client;
    EventLog log;
    RecordingListener listener(log, "L");
    for (const auto& p : client.parameters()) p->addListener(listener);
    client.floatParam(plugin::kF1).applyFromEditor(1000.0);
    log.clear();
    client.presetBank().switchToPreset(0);
    EXPECT_EQ(log.size(), 29u);
    EXPECT_NEAR(client.floatParam(plugin::kF1).value(), 1000.0, 0.01);
    for (const auto& p : client.parameters()) p->removeListener(listener);
}

TEST(PresetBank, ShortPresetsGiveDefaultsAndExtraValuesAreIgnored) {
    SmallClient client(3, {client::Preset("Start", {0.1f, 0.2f, 0.3f}), client::Preset("Short", {0.9f}),
                           client::Preset("Long", {0.7f, 0.7f, 0.7f, 0.7f, 0.7f})});
    client.presetBank().switchToPreset(1);
    EXPECT_EQ(normalizedValues(client), (std::vector<double>{0.9f, 0.5, 0.5}));
    client.presetBank().switchToPreset(2);
    EXPECT_EQ(normalizedValues(client), (std::vector<double>{0.7f, 0.7f, 0.7f}));
    EXPECT_EQ(client.presetBank().presetAt(2).values.size(), 5u);
    EXPECT_EQ(client.presetBank().presetAt(1).values, (std::vector<float>{0.9f}))
        << "capturing must not grow a short preset";
}

TEST(PresetBank, RenameReplacesOnlyTheCurrentName) {
    DescribedClient client;
    client.presetBank().switchToPreset(3);
    client.presetBank().renameCurrent("Mine");
    EXPECT_EQ(client.presetBank().presetAt(3).name, std::string("Mine"));
    EXPECT_EQ(client.presetBank().presetAt(3).name.size(), 4u);
    EXPECT_EQ(client.presetBank().presetAt(0).name, "Default");
    EXPECT_EQ(client.presetBank().presetAt(2).name, "4-Band Limit");
}

TEST(PresetBank, EmptyBankIgnoresSwitchRenameAndCapture) {
    SmallClient client(2, {});
    client.presetBank().switchToPreset(0);
    client.presetBank().renameCurrent("x");
    client.presetBank().captureCurrentValues();
    EXPECT_EQ(client.presetBank().presetCount(), 0);
}

std::vector<double> presetValues(const framework::Client& client, int32_t index) {
    const auto& values = client.presetBank().presetAt(index).values;
    return std::vector<double>(values.begin(), values.end());
}

std::vector<double> currentAsFloat(const framework::Client& client) {
    std::vector<double> values;
    for (double v : normalizedValues(client)) values.push_back(static_cast<float>(v));
    return values;
}

TEST(PresetBankThreads, TheAudioThreadsSwitchNeverWaitsAndIsMadeOnceTheBankIsFree) {
    DescribedClient client;
    client::PresetBank& bank = client.presetBank();
    {
        HeldProgramChange busy(client, [&] { bank.switchToPreset(1); });
        EXPECT_FALSE(bank.switchToPresetOrDefer(2)) << "made while another thread switches";
        EXPECT_FALSE(bank.switchToPresetOrDefer(3));  // the latest one is kept
        EXPECT_FALSE(bank.applyDeferredSwitch()) << "still busy";
        busy.release();
    }
    EXPECT_EQ(bank.currentIndex(), 1);
    EXPECT_TRUE(bank.hasDeferredSwitch());
    EXPECT_TRUE(bank.applyDeferredSwitch());
    EXPECT_EQ(bank.currentIndex(), 3);
    EXPECT_EQ(currentAsFloat(client), presetValues(client, 3));
    EXPECT_FALSE(bank.applyDeferredSwitch()) << "made once";

    // With the bank free the audio thread's switch happens at once.
    EXPECT_TRUE(bank.switchToPresetOrDefer(0));
    EXPECT_EQ(bank.currentIndex(), 0);
    EXPECT_FALSE(bank.switchToPresetOrDefer(7));
    EXPECT_FALSE(bank.hasDeferredSwitch()) << "an index outside the bank is not kept";
}

// What a thread that may wait does after the audio thread kept a switch: a switch to preset 2,
// or a restore of a state saved in preset 2.
std::vector<std::function<void(framework::Client&)>> laterChangesToPreset2() {
    DescribedClient source;
    source.presetBank().switchToPreset(2);
    const std::vector<uint8_t> chunk = source.chunk();
    return {
        [](framework::Client& c) { c.presetBank().switchToPreset(2); },
        [chunk](framework::Client& c) { c.presetBank().restoreStateChunk(chunk.data(), chunk.size()); },
    };
}

// A later switch or restore on a thread that may wait supersedes what the audio thread kept.
TEST(PresetBankThreads, ALaterSwitchOrRestoreDropsAKeptSwitch) {
    for (const auto& act : laterChangesToPreset2()) {
        DescribedClient client;
        client::PresetBank& bank = client.presetBank();
        {
            HeldProgramChange busy(client, [&] { bank.switchToPreset(1); });
            EXPECT_FALSE(bank.switchToPresetOrDefer(3));
        }
        act(client);
        EXPECT_FALSE(bank.applyDeferredSwitch());
        EXPECT_EQ(bank.currentIndex(), 2);
    }
}

TEST(PresetBankThreads, ARefusedRestoreKeepsTheSwitchTheAudioThreadLeft) {
    DescribedClient client;
    client::PresetBank& bank = client.presetBank();
    {
        HeldProgramChange busy(client, [&] { bank.switchToPreset(1); });
        EXPECT_FALSE(bank.switchToPresetOrDefer(3));
    }
    const uint8_t bad[] = {0x92, 0xBA, 0x20, 0x0B};
    EXPECT_THROW(bank.restoreStateChunk(bad, sizeof bad), client::StateChunkError);
    EXPECT_TRUE(bank.applyDeferredSwitch());
    EXPECT_EQ(bank.currentIndex(), 3);
}

// The audio thread's own order holds across a kept switch: a parameter change it makes after
// its program change (a host's effSetProgram then setParameter, or one process call's program
// and parameter queues) is not undone when the kept switch is made, nor stored into the preset
// that was current before the switch.
TEST(PresetBankThreads, AKeptSwitchKeepsTheAudioThreadsLaterParameterChange) {
    DescribedClient client;
    const DescribedClient factory;
    client::PresetBank& bank = client.presetBank();
    constexpr int32_t kParam = 1;
    const double later = 0.125;
    ASSERT_NE(static_cast<float>(later), factory.presetBank().presetAt(3).values[kParam]);
    ASSERT_NE(static_cast<float>(later), factory.presetBank().presetAt(1).values[kParam]);
    {
        HeldProgramChange busy(client, [&] { bank.switchToPreset(1); });
        EXPECT_FALSE(bank.switchToPresetOrDefer(3));  // the audio thread's program change...
    }                                                 // (the other thread's switch is done)
    bank.applyHostParameterOrKeep(kParam, later);     // ...then its parameter change
    bank.applyDeferredSwitch();                       // and its next processing call
    EXPECT_EQ(bank.currentIndex(), 3);
    EXPECT_EQ(static_cast<float>(client.parameterAt(kParam)->normalizedValue()), static_cast<float>(later))
        << "the kept switch undid a change the audio thread made after it";
    EXPECT_EQ(bank.presetAt(1).values, factory.presetBank().presetAt(1).values)
        << "a value set for the new program was stored into the one before it";
}

// What the audio thread kept (a switch to 2, then parameter changes, the last one winning) goes
// with its switch: a newer switch it cannot make either replaces both, and one it can make comes
// after both, so that the change is kept in preset 2, where it was made.
TEST(PresetBankThreads, TheAudioThreadsNextSwitchComesAfterWhatItKept) {
    const DescribedClient factory;
    constexpr int32_t kParam = 1;
    const double edit = 0.125, earlier = 0.5;
    const float factoryValue = factory.presetBank().presetAt(2).values[kParam];
    ASSERT_NE(factoryValue, static_cast<float>(edit));
    ASSERT_NE(factoryValue, static_cast<float>(earlier));
    const struct {
        const char* name;
        bool bankStillBusy;
        float preset2Holds;
    } rows[] = {
        {"kept too: replaces the kept switch and its values", true, factoryValue},
        {"made at once: after the kept switch and its values", false, static_cast<float>(edit)},
    };
    for (const auto& row : rows) {
        DescribedClient client;
        client::PresetBank& bank = client.presetBank();
        {
            HeldProgramChange busy(client, [&] { bank.switchToPreset(1); });
            EXPECT_FALSE(bank.switchToPresetOrDefer(2));
            bank.applyHostParameterOrKeep(kParam, earlier);
            bank.applyHostParameterOrKeep(kParam, edit);
            if (row.bankStillBusy) {
                EXPECT_FALSE(bank.switchToPresetOrDefer(3));
            }
        }
        const bool made = row.bankStillBusy ? bank.applyDeferredSwitch() : bank.switchToPresetOrDefer(3);
        EXPECT_TRUE(made) << row.name;
        EXPECT_EQ(bank.currentIndex(), 3) << row.name;
        EXPECT_EQ(currentAsFloat(client), presetValues(client, 3)) << row.name;
        EXPECT_EQ(bank.presetAt(2).values[kParam], row.preset2Holds) << row.name;
        EXPECT_EQ(bank.presetAt(1).values, factory.presetBank().presetAt(1).values) << row.name;
        EXPECT_FALSE(bank.applyDeferredSwitch()) << row.name << ": nothing is left to make";
    }
}

// A switch or restore on a thread that may wait replaces the audio thread's kept switch and the
// values kept after it (it would overwrite them); from then on the audio thread's changes are
// made at once again.
TEST(PresetBankThreads, ALaterSwitchOrRestoreDropsTheValuesKeptAfterAKeptSwitch) {
    constexpr int32_t kParam = 1;
    const double edit = 0.125, next = 0.375;
    const float preset2Value = DescribedClient().presetBank().presetAt(2).values[kParam];
    ASSERT_NE(preset2Value, static_cast<float>(edit));
    for (const auto& act : laterChangesToPreset2()) {
        DescribedClient client;
        client::PresetBank& bank = client.presetBank();
        {
            HeldProgramChange busy(client, [&] { bank.switchToPreset(1); });
            EXPECT_FALSE(bank.switchToPresetOrDefer(3));
            bank.applyHostParameterOrKeep(kParam, edit);
        }
        act(client);
        EXPECT_FALSE(bank.applyDeferredSwitch());
        EXPECT_EQ(bank.currentIndex(), 2);
        EXPECT_EQ(static_cast<float>(client.parameterAt(kParam)->normalizedValue()), preset2Value)
            << "a value kept after the dropped switch was applied";
        bank.applyHostParameterOrKeep(kParam, next);
        EXPECT_EQ(static_cast<float>(client.parameterAt(kParam)->normalizedValue()), static_cast<float>(next))
            << "a change with nothing kept waits for a processing call";
    }
}

}  // namespace
