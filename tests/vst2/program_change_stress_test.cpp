// Program changes from a host's user-interface thread and from its audio thread at once: the
// presets must come through unchanged, and the processing thread never waits for the other
// thread's change. Run under ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/vst2/vst2_adapter.h"
#include "test_client.h"

namespace fv = framework::vst2;

namespace {

intptr_t VORLANE_VST2_CALL silentHost(fv::AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

std::unique_ptr<framework::Client> makeClient() { return std::make_unique<vst2test::TestClient>(); }

std::vector<std::vector<float>> presetValues(framework::Client& client) {
    std::vector<std::vector<float>> all;
    for (int32_t i = 0; i < client.presetBank().presetCount(); ++i)
        all.push_back(client.presetBank().presetAt(i).values);
    return all;
}

TEST(Vst2ProgramChangeStress, UserInterfaceAndAudioThreadLeaveThePresetsIntact) {
    fv::AEffect* effect = fv::createEffect(&silentHost, &makeClient);
    ASSERT_NE(effect, nullptr);
    framework::Client& client = *fv::clientOf(effect);
    const std::vector<std::vector<float>> factory = presetValues(*makeClient());
    const int32_t count = effect->numPrograms;
    constexpr int kRounds = 2000;
    std::atomic<bool> uiDone{false};

    std::thread audio([&] {
        std::vector<float> l(64, 0.1f), r(64, -0.1f);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {l.data(), r.data()};
        for (int i = 0; !uiDone.load() || i < kRounds; ++i) {
            effect->processReplacing(effect, in, out, 64);
            effect->dispatcher(effect, fv::effSetProgram, 0, (i * 2 + 1) % count, nullptr, 0.0f);
            (void)effect->getParameter(effect, i % effect->numParams);
        }
    });
    std::thread ui([&] {
        for (int i = 0; i < kRounds; ++i) {
            effect->dispatcher(effect, fv::effSetProgram, 0, i % count, nullptr, 0.0f);
            (void)effect->dispatcher(effect, fv::effGetProgram, 0, 0, nullptr, 0.0f);
        }
        uiDone.store(true);
    });
    ui.join();
    audio.join();

    EXPECT_EQ(presetValues(client), factory) << "a program change captured values another was applying";
    effect->dispatcher(effect, fv::effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
