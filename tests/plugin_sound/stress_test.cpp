// Processing on one thread while others set parameters, switch presets, save and restore the
// state and open the editor; then the client is destroyed while the hand-off may be running.
// Built and run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "client/state_chunk.h"
#include "harness.h"

namespace {

using namespace sound_test;

TEST(VorlaneStress, ProcessingWhileParametersPresetsStateAndEditorChange) {
    for (int round = 0; round < 3; ++round) {
        auto client = std::make_unique<VorlaneWithLevelEditor>();
        client->hostReset(48000, 512, 2, 2);
        const Channels in = bandSignal(2, 512);
        std::atomic<bool> stop{false};
        std::atomic<int> processed{0};
        bool finite = true;

        std::thread audio([&] {
            Channels out(2, std::vector<float>(512));
            const float* inPtr[2] = {in[0].data(), in[1].data()};
            float* outPtr[2] = {out[0].data(), out[1].data()};
            const framework::TransportInfo transport;
            while (!stop.load()) {
                client->hostProcess(inPtr, outPtr, 512, transport);
                for (const auto& channel : out)
                    for (float v : channel) finite = finite && std::isfinite(v);
                processed.fetch_add(1);
            }
        });
        std::thread host([&] {
            uint32_t seed = 17u + static_cast<uint32_t>(round);
            for (int i = 0; i < 3000; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const int32_t index = static_cast<int32_t>(seed % plugin::kParameterCount);
                client->applyHostParameter(index, static_cast<double>(seed >> 8) / 16777216.0);
                if (i % 50 == 0) client->presetBank().switchToPreset(i / 50 % plugin::kFactoryPresetCount);
                if (i % 70 == 0) {
                    const auto chunk = client->presetBank().writeStateChunk();
                    client->presetBank().restoreStateChunk(chunk.data(), static_cast<size_t>(chunk.size()));
                }
                if (i % 500 == 0) client->hostReset(i % 1000 == 0 ? 44100 : 48000, 512, 2, 2);
            }
        });
        std::thread ui([&] {
            while (processed.load() < 5) std::this_thread::yield();
            client->editor();
        });
        host.join();
        ui.join();
        // The editor exists now: the blocks from here on hand their levels to it.
        const int enough = processed.load() + 50;
        while (processed.load() < enough) std::this_thread::yield();
        stop = true;
        audio.join();
        EXPECT_TRUE(finite);
        EXPECT_GT(client->levelEditor()->inputCalls.load(), 0);
        client.reset();
    }
}

// Destruction takes the editor flag and waits for a hand-off in progress.
TEST(VorlaneStress, DestructionWhileTheAudioThreadHandsOff) {
    for (int round = 0; round < 20; ++round) {
        auto client = std::make_unique<VorlaneWithLevelEditor>();
        client->hostReset(48000, 64, 2, 2);
        client->editor();
        const Channels in = bandSignal(2, 64);
        std::atomic<bool> started{false};
        std::atomic<bool> stop{false};
        std::thread audio([&] {
            Channels out(2, std::vector<float>(64));
            const float* inPtr[2] = {in[0].data(), in[1].data()};
            float* outPtr[2] = {out[0].data(), out[1].data()};
            const framework::TransportInfo transport;
            while (!stop.load()) {
                client->hostProcess(inPtr, outPtr, 64, transport);
                started = true;
            }
        });
        while (!started.load()) std::this_thread::yield();
        // A host stops processing before it destroys the instance; the flag makes the order
        // safe even when the last hand-off is still running.
        stop = true;
        audio.join();
        client.reset();
    }
}

}  // namespace
