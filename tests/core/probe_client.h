/*
 * Supplies a configurable framework::Client for tests. Each make* hook and maxFramesPerCall
 * appends its name to questions when it is asked, so tests can check which were asked and in what
 * order. resetProcessing and processBlock record their arguments in resets and slices and also
 * append to events, which gives one ordered trace of processing calls. When ProbeConfig carries a
 * destruction log or flag, the parameters, the editor and the client itself report their
 * destruction there.
 */
#pragma once
// A small client for exercising the client base: it records the construction questions,
// resets and processing slices, and can be given an editor whose lifetime it logs.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "client/float_parameter.h"
#include "client/preset_bank.h"
#include "framework/core/client.h"

namespace probe {

struct Slice {
    size_t numInputs;
    size_t numOutputs;
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
    int32_t frames;
    int64_t timeInSamples;
};

struct Reset {
    double sampleRate;
    int32_t maxFrames;
    int32_t numInputs;
    int32_t numOutputs;
};

// Appends to a shared event log when destroyed.
class LoggingParameter : public client::LinearFloatParameter {
public:
    // log_ is a reference, so the log must outlive every parameter created with it.
    LoggingParameter(int32_t index, std::vector<std::string>& log)
        : LinearFloatParameter(index, "P", "", 0.0, 1.0, 0.5), log_(log) {}
    ~LoggingParameter() override { log_.push_back("parameter " + std::to_string(paramIndex())); }

private:
    std::vector<std::string>& log_;
};

class LoggingEditor : public framework::IGraphics {
public:
    // Either pointer may be null; the destructor then skips that report.
    LoggingEditor(std::vector<std::string>* log, std::atomic<bool>* destroyed)
        : log_(log), destroyed_(destroyed) {}
    ~LoggingEditor() override {
        if (log_) log_->push_back("editor");
        if (destroyed_) destroyed_->store(true);
    }
    bool openWindow(void*) override { return true; }
    void closeWindow() override {}
    void windowSize(int& w, int& h) override {
        w = 800;
        h = 450;
    }

private:
    std::vector<std::string>* log_;
    std::atomic<bool>* destroyed_;
};

struct ProbeConfig {
    int32_t parameterCount = 3;
    int32_t maxFrames = 256;
    bool hasEditor = true;
    framework::ChannelLayoutList layouts{{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    std::vector<std::string>* destructionLog = nullptr;  // parameters, editor, own fields
    std::atomic<bool>* editorDestroyed = nullptr;
};

class ProbeClient : public framework::Client {
public:
    // config_ is set in the initializer list before initializeClient runs in the body, so any hook
    // it calls already sees the configuration.
    explicit ProbeClient(ProbeConfig config) : config_(std::move(config)) { initializeClient(); }
    ~ProbeClient() override {
        // This body runs before the framework::Client destructor and before config_ is destroyed,
        // so the log pointer is still usable here.
        if (config_.destructionLog) config_.destructionLog->push_back("own fields");
    }

    framework::PluginIdentity makePluginIdentity() override {
        questions.push_back("identity");
        framework::PluginIdentity id;
        id.hasEditor = config_.hasEditor;
        id.versionMajor = 1;
        return id;
    }
    framework::ChannelLayoutList makeChannelLayouts() override {
        questions.push_back("layouts");
        return config_.layouts;
    }
    framework::ParameterList makeParameterList() override {
        questions.push_back("parameters");
        framework::ParameterList list;
        // Each parameter takes its position as its index. With a destruction log it is a
        // LoggingParameter, so its deletion is recorded.
        for (int32_t i = 0; i < config_.parameterCount; ++i) {
            if (config_.destructionLog)
                list.push_back(std::make_unique<LoggingParameter>(i, *config_.destructionLog));
            else
                list.push_back(std::make_unique<client::LinearFloatParameter>(i, "P", "", 0.0, 1.0, 0.5));
        }
        return list;
    }
    client::PresetList makePresetList() override {
        questions.push_back("presets");
        // By the time presets are asked for, every parameter should report this client as its
        // owner; any that does not leaves a marker in questions.
        for (const auto& p : parameters())
            if (p->ownerClient() != this) questions.push_back("parameter not adopted");
        client::PresetList list;
        list.push_back(client::makeDefaultPreset(*this));
        return list;
    }
    int32_t maxFramesPerCall() override {
        questions.push_back("maxFrames");
        return config_.maxFrames;
    }
    void resetProcessing(double sampleRate, int32_t maxFrames, int32_t numInputs,
                         int32_t numOutputs) override {
        resets.push_back({sampleRate, maxFrames, numInputs, numOutputs});
        events.push_back("reset");
    }
    void processBlock(std::span<const float* const> inputs, std::span<float* const> outputs, int32_t frames,
                      const framework::TransportInfo& transport) override {
        // The spans only view the caller's pointer arrays, so the pointers are copied into vectors
        // that stay valid after the call returns.
        slices.push_back(
            {inputs.size(), outputs.size(), std::vector<const float*>(inputs.begin(), inputs.end()),
             std::vector<float*>(outputs.begin(), outputs.end()), frames, transport.timeInSamples});
        events.push_back("process");
    }
    framework::IGraphics* createEditor() override {
        ++editorsCreated;
        // editorsCreated counts calls, letting tests see whether the base asked for an editor more
        // than once.
        return new LoggingEditor(config_.destructionLog, config_.editorDestroyed);
    }

    std::vector<std::string> questions;
    std::vector<std::string> events;
    std::vector<Reset> resets;
    std::vector<Slice> slices;
    int editorsCreated = 0;

private:
    ProbeConfig config_;
};

}  // namespace probe
