/*
 * Supplies a framework client whose identity, channel layouts, parameters and presets are fixed,
 * so the adapter tests can read them back through the effect record and the dispatcher. The
 * constructor stores the options before it calls initializeClient. resetProcessing clears the
 * per-channel filter memory that processBlock then carries from call to call, so output depends on
 * every earlier sample and any misplaced slice changes it. The public fields are written by the
 * adapter-facing hooks and only read by tests. FakeEditor stands in for the window side of the
 * editor and counts what the adapter does with it.
 */
#pragma once
// A small client for driving the VST 2.4 adapter: three parameters of the kinds the plug-in
// uses, three presets, the plug-in's four layouts and a one-pole low-pass per channel, so
// that slicing mistakes show in the output. It records what the adapter asked of it.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "client/discrete_parameters.h"
#include "client/float_parameter.h"
#include "client/preset_bank.h"
#include "framework/core/client.h"
#include "framework/core/fp_guard.h"

namespace vst2test {

// Reports success only for a non-null parent window and remembers the last parent, so a test can
// check that the host's window pointer arrives unchanged. Its fixed 800 by 450 size is what the
// editor rectangle is expected to show.
class FakeEditor final : public framework::IGraphics {
public:
    bool openWindow(void* parent) override {
        lastParent = parent;
        ++opens;
        return parent != nullptr;
    }
    void closeWindow() override { ++closes; }
    void windowSize(int& width, int& height) override {
        width = 800;
        height = 450;
    }
    void* lastParent = nullptr;
    int opens = 0;
    int closes = 0;
};

// Makes processBlock throw a runtime_error and createEditor throw bad_alloc, so tests can check
// that no exception crosses back into the host.
struct TestClientOptions {
    bool throwInProcess = false;
    bool throwInEditor = false;
};

class TestClient final : public framework::Client {
public:
    // options_ is set in the initializer list, so it already holds the caller's choice when
    // initializeClient runs in the body.
    explicit TestClient(TestClientOptions options = {}) : options_(options) { initializeClient(); }

    framework::PluginIdentity makePluginIdentity() override {
        framework::PluginIdentity id;
        id.vendorName = "BRD";
        id.vendorId = framework::fourCharLowFirst("BRDK");
        id.pluginName = "Vantor Multiband Compressor";
        id.pluginId = framework::fourCharLowFirst("brdv");
        // Major 2, minor 0 and patch 7 are expected back as the version number 2070.
        id.versionMajor = 2;
        id.versionMinor = 0;
        id.versionPatch = 7;
        id.hasEditor = true;
        id.category = framework::PluginCategory::Dynamics;
        return id;
    }
    framework::ChannelLayoutList makeChannelLayouts() override { return {{1, 1}, {1, 2}, {2, 1}, {2, 2}}; }
    framework::ParameterList makeParameterList() override {
        framework::ParameterList list;
        list.push_back(
            std::make_unique<client::LinearFloatParameter>(0, "Threshold L", "dB", -36.0, 0.0, -3.0));
        // Logarithmic from 40 to 20000 Hz, so the normalized midpoint 0.5 is the geometric mean,
        // about 894.43 Hz.
        list.push_back(std::make_unique<client::LogFloatParameter>(1, "F3", "Hz", 40.0, 20000.0, 4260.0));
        list.push_back(std::make_unique<client::BoolParameter>(2, "Solo Low-mid"));
        return list;
    }
    client::PresetList makePresetList() override {
        client::PresetList presets;
        presets.push_back(client::makeDefaultPreset(*this));
        // Preset values are normalized and in parameter order; 0.25 puts the threshold at -27 dB.
        presets.push_back(
            std::make_unique<client::Preset>("Soft Master", std::vector<float>{0.25f, 1.0f, 1.0f}));
        presets.push_back(
            std::make_unique<client::Preset>("Low-End Control", std::vector<float>{0.5f, 0.0f, 0.0f}));
        return presets;
    }
    // Host blocks longer than this reach processBlock in slices of at most 256 frames, and a
    // larger host block size is reported to resetProcessing as 256.
    int32_t maxFramesPerCall() override { return 256; }

    void resetProcessing(double sampleRate, int32_t maxFrames, int32_t, int32_t) override {
        ++resets;
        lastResetRate = sampleRate;
        lastResetMaxFrames = maxFrames;
        // Clearing the filter memory makes a reset instance sound like a new one.
        state_[0] = state_[1] = 0.0f;
    }
    void processBlock(std::span<const float* const> inputs, std::span<float* const> outputs, int32_t frames,
                      const framework::TransportInfo& transport) override {
        if (options_.throwInProcess) throw std::runtime_error("processing failed");
        mxcsrInProcess = framework::FloatingPointGuard::currentMxcsr();
        largestSlice = std::max(largestSlice, frames);
        lastTransport = transport;
        lastInputCount = static_cast<int32_t>(inputs.size());
        lastOutputCount = static_cast<int32_t>(outputs.size());
        // Two at most, because state_ holds only two channels of memory.
        const size_t n = std::min<size_t>({inputs.size(), outputs.size(), 2});
        for (size_t c = 0; c < n; ++c)
            for (int32_t i = 0; i < frames; ++i) {
                // One-pole low-pass: from rest with a constant input of 1 the output runs 0.25,
                // 0.4375, 0.578. The input sample is read before the output is written, so it also
                // works when input and output are the same buffer.
                state_[c] += 0.25f * (inputs[c][i] - state_[c]);
                outputs[c][i] = state_[c];
            }
        // Outputs with no matching input are filled with silence rather than left holding host
        // data.
        for (size_t c = n; c < outputs.size(); ++c) std::fill_n(outputs[c], frames, 0.0f);
    }
    framework::IGraphics* createEditor() override {
        if (options_.throwInEditor) throw std::bad_alloc();
        auto* editor = new FakeEditor();
        // A copy of the pointer is kept so tests can inspect the editor the adapter opened.
        createdEditor = editor;
        return editor;
    }

    int resets = 0;
    double lastResetRate = 0.0;
    int32_t lastResetMaxFrames = 0;
    int32_t largestSlice = 0;
    int32_t lastInputCount = 0;
    int32_t lastOutputCount = 0;
    uint32_t mxcsrInProcess = 0;
    framework::TransportInfo lastTransport{};
    FakeEditor* createdEditor = nullptr;

private:
    TestClientOptions options_;
    // Filter memory for the first two channels, carried between processBlock calls until the next
    // reset.
    float state_[2] = {0.0f, 0.0f};
};

}  // namespace vst2test
