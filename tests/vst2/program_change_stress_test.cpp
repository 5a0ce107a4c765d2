// Program changes from a host's user-interface thread and from its audio thread at once: the
// presets must come through unchanged, and the processing thread never waits for the other
// thread's change. Run under ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <algorithm>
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

// An effect on the test client, closed at the end, and the factory presets a fresh client has.
class Vst2ProgramChangeStress : public ::testing::Test {
protected:
    void SetUp() override {
        effect = fv::createEffect(&silentHost, &makeClient);
        ASSERT_NE(effect, nullptr);
        count = effect->numPrograms;
    }
    void TearDown() override {
        if (effect != nullptr) effect->dispatcher(effect, fv::effClose, 0, 0, nullptr, 0.0f);
    }
    framework::Client& client() { return *fv::clientOf(effect); }

    fv::AEffect* effect = nullptr;
    int32_t count = 0;
    const std::vector<std::vector<float>> factory = presetValues(*makeClient());
};

TEST_F(Vst2ProgramChangeStress, UserInterfaceAndAudioThreadLeaveThePresetsIntact) {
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

    EXPECT_EQ(presetValues(client()), factory) << "a program change captured values another was applying";
}

// A host with a pool of audio threads: each block, and the program and parameter changes made
// for it, on whichever of two threads is free, one block at a time; the user-interface thread
// (the one that created the effect, so it waits for a change in progress) changes programs and
// a parameter meanwhile. A preset may then hold a value the host set, but never another
// preset's value.
TEST_F(Vst2ProgramChangeStress, APoolOfAudioThreadsAndTheUserInterfaceNeverMixPresets) {
    framework::Client& client = this->client();
    const float audioValues[] = {0.125f, 0.75f};  // parameter 0, from the audio side
    const float uiValues[] = {0.3f, 0.6f};        // parameter 1, from the user interface
    // What a parameter holds after each host value, as a preset stores it.
    std::vector<std::vector<float>> allowed(static_cast<size_t>(client.parameterCount()));
    {
        const std::unique_ptr<framework::Client> scratch = makeClient();
        const auto note = [&](int32_t p, float v) {
            scratch->parameterAt(p)->applyFromHost(v);
            allowed[static_cast<size_t>(p)].push_back(
                static_cast<float>(scratch->parameterAt(p)->normalizedValue()));
        };
        for (float v : audioValues) note(0, v);
        for (float v : uiValues) note(1, v);
    }
    constexpr int kRounds = 2000;
    std::atomic<int> block{0};
    std::atomic<bool> uiDone{false};

    const auto poolThread = [&](int me) {
        std::vector<float> l(64, 0.1f), r(64, -0.1f);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {l.data(), r.data()};
        for (;;) {
            const int n = block.load();
            if (n >= kRounds && uiDone.load()) return;
            if (n % 2 != me) {
                std::this_thread::yield();
                continue;
            }
            effect->dispatcher(effect, fv::effSetProgram, 0, (n * 2 + 1) % count, nullptr, 0.0f);
            effect->setParameter(effect, 0, audioValues[(n / 2) % 2]);
            effect->processReplacing(effect, in, out, 64);
            block.store(n + 1);
        }
    };
    std::thread first(poolThread, 0), second(poolThread, 1);
    for (int i = 0; i < kRounds; ++i) {
        effect->dispatcher(effect, fv::effSetProgram, 0, i % count, nullptr, 0.0f);
        effect->setParameter(effect, 1, uiValues[i % 2]);
        (void)effect->dispatcher(effect, fv::effGetProgram, 0, 0, nullptr, 0.0f);
    }
    uiDone.store(true);
    first.join();
    second.join();

    const client::PresetBank& bank = client.presetBank();
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t p = 0; p < client.parameterCount(); ++p) {
            const float value = bank.presetAt(k).values[static_cast<size_t>(p)];
            const std::vector<float>& host = allowed[static_cast<size_t>(p)];
            EXPECT_TRUE(value == factory[static_cast<size_t>(k)][static_cast<size_t>(p)] ||
                        std::find(host.begin(), host.end(), value) != host.end())
                << "preset " << k << " parameter " << p << " holds another preset's value";
        }
    }
}

}  // namespace
