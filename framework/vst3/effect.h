// What the VST 3 adapter needs of one plug-in instance, and of the plug-in's description.
//
// The adapter speaks the host protocol; an Effect speaks the plug-in's own terms (parameter
// indices, normalized values, presets, the state stream of the client library). The module
// that instantiates the plug-in supplies describeEffect() and createEffect(): for a plug-in that
// is a framework::Client, client_effect.cpp supplies them around the module's client
// (framework/core/module_client.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

namespace framework::vst3 {

struct EffectLayout {
    int32_t numInputs;
    int32_t numOutputs;
};

// The plug-in as the factory and the adapter describe it to the host.
struct EffectDescription {
    std::string_view vendor;
    std::string_view homepage;
    std::string_view email;
    std::string_view name;
    std::string_view version;      // "major.minor.patch"
    std::string_view subCategory;  // e.g. "Fx|Dynamics"
    const EffectLayout* layouts;   // legal (inputs, outputs) pairs
    int32_t layoutCount;
    bool hasEditor;
};

struct ParameterDescription {
    std::string_view name;
    std::string_view unit;
    int32_t stepCount;  // 0 continuous, n: n + 1 discrete values
    double defaultNormalized;
    bool automatable;
};

// The stream a host hands in for the component state, in the terms of the state container:
// each call answers 0 on success.
class StateStream {
public:
    virtual int32_t write(const void* bytes, int32_t count) = 0;
    virtual int32_t read(void* bytes, int32_t count) = 0;
    virtual int32_t tell(int64_t* position) = 0;
    virtual int32_t seek(int64_t position, int32_t mode, int64_t* result) = 0;

protected:
    ~StateStream() = default;
};

// Receives the edit gestures of the plug-in's editor (index = parameter index).
class EditSink {
public:
    virtual void editStart(int32_t index) = 0;
    virtual void editValue(int32_t index, double normalized) = 0;
    virtual void editEnd(int32_t index) = 0;

protected:
    ~EditSink() = default;
};

class Effect {
public:
    virtual ~Effect() = default;

    virtual int32_t parameterCount() const = 0;
    virtual ParameterDescription parameter(int32_t index) const = 0;
    virtual double normalizedValue(int32_t index) const = 0;
    virtual void applyFromHost(int32_t index, double normalized) = 0;
    // Text for a normalized value, written as snprintf would into buffer[size].
    virtual void textForNormalized(int32_t index, double normalized, char* buffer, int32_t size) const = 0;
    virtual bool parseNormalized(int32_t index, std::string_view text, double* normalized) const = 0;

    virtual int32_t presetCount() const = 0;
    virtual std::string_view presetName(int32_t index) const = 0;
    virtual int32_t currentPreset() const = 0;
    // A program change on a thread that may wait for one in progress on another thread.
    virtual void switchToPreset(int32_t index) = 0;
    // Audio thread: never waits. When another thread is changing the program or the state, the
    // change is kept for applyDeferredPresetSwitch. True when the program changed now.
    virtual bool switchToPresetOrDefer(int32_t index) = 0;
    // Audio thread, at the start of a processing call: applies a kept change if it can now; true
    // when it did.
    virtual bool applyDeferredPresetSwitch() = 0;
    // Audio thread: a parameter change that came with a processing call. Never waits. While a
    // program change is kept, the value is kept with it and applied right after it.
    virtual void applyFromProcessing(int32_t index, double normalized) = 0;

    // Audio thread. hostReset is deferred by the client to its next processing call.
    virtual void hostReset(double sampleRate, int32_t maxFrames, int32_t numInputs, int32_t numOutputs) = 0;
    virtual void hostProcess(const float* const* inputs, float* const* outputs, int32_t frames) = 0;
    virtual int32_t latencySamples(double sampleRate) const = 0;
    virtual double tailSeconds() const = 0;

    // State container: the leading byte, the bypass switch, the state chunk.
    virtual int32_t getState(StateStream& stream, const std::atomic<bool>& bypass) = 0;
    virtual int32_t setState(StateStream& stream, std::atomic<bool>& bypass) = 0;

    virtual void setEditSink(EditSink* sink) = 0;
    // The editor in a host window (an HWND on Windows). The editor itself is made on first open
    // and lives as long as the effect; closing only takes the window down.
    virtual bool openEditor(void* parentWindow) = 0;
    virtual void closeEditor() = 0;
    virtual void editorSize(int32_t* width, int32_t* height) const = 0;
};

// Supplied by the module that instantiates the plug-in.
const EffectDescription& describeEffect();
std::unique_ptr<Effect> createEffect();

}  // namespace framework::vst3
