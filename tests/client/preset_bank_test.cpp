#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
