// The audio thread's side of the preset bank, counted: keeping a program change and parameter
// changes while another thread holds the bank, and making them later, allocates nothing and
// takes no lock but a try-lock and the parameters' own.
#include <gtest/gtest.h>

#include "../common/held_program_change.h"
#include "support.h"
#include "tests/realtime_probe.h"

namespace {

using namespace realtime_probe;
using namespace testing_support;

TEST(PresetBankRealtime, KeepingAndMakingTheAudioThreadsChangesNeitherAllocatesNorLocks) {
    DescribedClient client;
    client::PresetBank& bank = client.presetBank();
    int allocations = 0, locks = 0;
    const auto count = [&] {
        allocations += gAllocations.load();
        locks += gPlainLocks.load();
    };
    {
        HeldProgramChange busy(client, [&] { bank.switchToPreset(1); });
        CountingScope scope;
        EXPECT_FALSE(bank.switchToPresetOrDefer(3));
        for (int32_t i = 0; i < client.parameterCount(); ++i) bank.applyHostParameterOrKeep(i, 0.25);
        EXPECT_FALSE(bank.applyDeferredSwitch());
        count();
    }
    {
        CountingScope scope;
        EXPECT_TRUE(bank.applyDeferredSwitch());     // the kept switch and values
        bank.applyHostParameterOrKeep(0, 0.5);       // made at once
        EXPECT_TRUE(bank.switchToPresetOrDefer(2));  // made at once
        count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(bank.currentIndex(), 2);
    EXPECT_EQ(bank.presetAt(3).values[0], 0.5f);
}

}  // namespace
