// Binds the VST 3 adapter to a framework::Client: the Effect of every instance owns one client
// made by createModuleClient(), and the plug-in's description comes from a short-lived client
// made on the first factory query. A module whose plug-in is a Client links this file's
// library; the module supplies the client.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>

#include "client/discrete_parameters.h"
#include "client/parameter.h"
#include "client/state_containers.h"
#include "framework/core/client.h"
#include "framework/core/host_command.h"
#include "framework/core/module_client.h"
#include "framework/vst3/effect.h"

#if defined(_WIN32)
#include "framework/ui/window_backend.h"
#include "framework/win32/child_window.h"
#endif

namespace framework::vst3 {

namespace {

// Indexes the texts by the enum's numeric value. Any value past the table, such as 14 or more,
// maps to "Fx".
std::string_view subCategoryOf(PluginCategory c) {
    static constexpr std::array<std::string_view, 14> kTexts = {
        "Fx|Analyzer",     "Fx|Delay",           "Fx|Distortion",    "Fx|Dynamics",     "Fx|EQ",
        "Fx|Spatial",      "Fx|Modulation",      "Fx|Pitch Shift",   "Fx|Reverb",       "Fx",
        "Instrument|Drum", "Instrument|Sampler", "Instrument|Synth", "Instrument|Synth"};
    const auto i = static_cast<size_t>(c);
    return i < kTexts.size() ? kTexts[i] : std::string_view("Fx");
}

// The description's texts, copied out of the short-lived client before it goes.
struct DescriptionStore {
    // snprintf truncates longer texts and always terminates them. The description holds pointers
    // into these arrays, so the store has to outlive it.
    char vendor[64], homepage[256], email[128], name[64], version[32];
    std::string_view subCategory;
    // At most eight layouts are kept; any beyond the eighth are dropped.
    EffectLayout layouts[8];
    EffectDescription description;
};

// Throws instead of returning null, so neither describeEffect nor createEffect continues without a
// client.
std::unique_ptr<Client> moduleClient() {
    std::unique_ptr<Client> client = createModuleClient();
    if (!client) throw std::runtime_error("the module made no client");
    return client;
}

// The client made here is destroyed when the function returns. Only the texts copied into s
// survive, and the description points at them.
void fillDescription(DescriptionStore& s) {
    const auto copy = [](std::string_view t, char* out, size_t size) {
        // "%.*s" takes the length from the view, because a string_view need not be terminated. The
        // text is cut to size - 1 characters.
        std::snprintf(out, size, "%.*s", static_cast<int>(t.size()), t.data());
    };
    const std::unique_ptr<Client> made = moduleClient();
    const Client& client = *made;
    const PluginIdentity& id = client.identity();
    copy(id.vendorName, s.vendor, sizeof s.vendor);
    copy(id.homepage, s.homepage, sizeof s.homepage);
    copy(id.supportEmail, s.email, sizeof s.email);
    copy(id.pluginName, s.name, sizeof s.name);
    // Versions are written as text, for example 2, 0, 7 as "2.0.7".
    std::snprintf(s.version, sizeof s.version, "%d.%d.%d", id.versionMajor, id.versionMinor, id.versionPatch);
    s.subCategory = subCategoryOf(id.category);
    int32_t n = 0;
    for (const ChannelLayout& l : client.channelLayouts()) {
        if (n == 8) break;
        s.layouts[n++] = EffectLayout{l.numInputs, l.numOutputs};
    }
    s.description = EffectDescription{s.vendor,      s.homepage, s.email, s.name,      s.version,
                                      s.subCategory, s.layouts,  n,       id.hasEditor};
}

// Adapts the effect's StateStream, whose calls take pointers for results, to the client's stream
// interface, which takes references.
class ByteStream final : public client::IByteStream {
public:
    explicit ByteStream(StateStream& s) : s_(s) {}
    int32_t write(const void* bytes, int32_t count) override { return s_.write(bytes, count); }
    int32_t read(void* bytes, int32_t count) override { return s_.read(bytes, count); }
    int32_t tell(int64_t& position) override { return s_.tell(&position); }
    int32_t seek(int64_t offset, int32_t mode, int64_t& newPosition) override {
        return s_.seek(offset, mode, &newPosition);
    }

private:
    StateStream& s_;
};

// The effect registers itself as the client's host command target, so edits the client reports
// reach the host through the edit sink.
class ClientEffect final : public Effect, private IHostCommand {
public:
    explicit ClientEffect(std::unique_ptr<Client> client) : client_(std::move(client)) {
        client_->setHostCommand(this);
    }
    // The editor is closed before the client is reset, so its window goes while the client that
    // holds it still exists.
    ~ClientEffect() override {
        closeEditor();
        client_.reset();
    }

    int32_t parameterCount() const override { return client_->parameterCount(); }

    // A boolean parameter gets 1 step, and an integer parameter gets max - min (a 0..10 range
    // gives 10, never below 0). Every other parameter gets 0, which marks it continuous.
    ParameterDescription parameter(int32_t index) const override {
        const client::Parameter* p = client_->parameterAt(index);
        int32_t steps = 0;
        if (dynamic_cast<const client::BoolParameter*>(p)) {
            steps = 1;
        } else if (const auto* ip = dynamic_cast<const client::IntegerParameter*>(p)) {
            steps = std::max(0, ip->maxValue() - ip->minValue());
        }
        return {p->paramName(), p->unitText(), steps, p->normalizedDefault(), p->automationAllowed()};
    }
    double normalizedValue(int32_t index) const override {
        return client_->parameterAt(index)->normalizedValue();
    }
    void applyFromHost(int32_t index, double normalized) override {
        client_->applyHostParameter(index, normalized);
    }
    void textForNormalized(int32_t index, double normalized, char* buffer, int32_t size) const override {
        client_->parameterAt(index)->textForNormalized(normalized, buffer, static_cast<size_t>(size));
    }
    bool parseNormalized(int32_t index, std::string_view text, double* normalized) const override {
        return client_->parameterAt(index)->parseNormalized(text, *normalized);
    }

    int32_t presetCount() const override { return client_->presetBank().presetCount(); }
    std::string_view presetName(int32_t index) const override {
        return client_->presetBank().presetAt(index).name;
    }
    int32_t currentPreset() const override { return client_->presetBank().currentIndex(); }
    void switchToPreset(int32_t index) override { client_->presetBank().switchToPreset(index); }
    bool switchToPresetOrDefer(int32_t index) override {
        return client_->presetBank().switchToPresetOrDefer(index);
    }
    bool applyDeferredPresetSwitch() override { return client_->presetBank().applyDeferredSwitch(); }
    // Host values seen during processing go through the preset bank's applyHostParameterOrKeep,
    // not straight to the client as in applyFromHost.
    void applyFromProcessing(int32_t index, double normalized) override {
        client_->presetBank().applyHostParameterOrKeep(index, normalized);
    }

    // Channel counts are clamped to 1..2, so 6 becomes 2 and 0 becomes 1. They are kept so
    // hostProcess passes the client spans of the same size.
    void hostReset(double sampleRate, int32_t maxFrames, int32_t numInputs, int32_t numOutputs) override {
        numInputs_ = std::clamp(numInputs, 1, 2);
        numOutputs_ = std::clamp(numOutputs, 1, 2);
        client_->hostReset(sampleRate, maxFrames, numInputs_, numOutputs_);
    }
    void hostProcess(const float* const* inputs, float* const* outputs, int32_t frames) override {
        client_->hostProcess(std::span<const float* const>(inputs, static_cast<size_t>(numInputs_)),
                             std::span<float* const>(outputs, static_cast<size_t>(numOutputs_)), frames,
                             transport_);
        // The sample position starts at 0 and grows by each block's frame count. No other
        // transport field is changed here.
        transport_.timeInSamples += frames;
    }
    int32_t latencySamples(double sampleRate) const override { return client_->reportedLatency(sampleRate); }
    double tailSeconds() const override { return client_->tailLength(); }

    // The bypass flag is passed through so the client's state format can store or restore it
    // alongside the client's data.
    int32_t getState(StateStream& stream, const std::atomic<bool>& bypass) override {
        ByteStream s(stream);
        return client::vst3GetState(*client_, s, bypass);
    }
    int32_t setState(StateStream& stream, std::atomic<bool>& bypass) override {
        ByteStream s(stream);
        return client::vst3SetState(*client_, s, bypass);
    }

    void setEditSink(EditSink* sink) override { sink_ = sink; }

    // On Windows the child-window backend is installed before the editor opens a window. A second
    // open while one is already open returns false.
    bool openEditor(void* parentWindow) override {
#if defined(_WIN32)
        setWindowBackendFactory(&win32::createChildWindow);
#endif
        IGraphics* editor = client_->editor();
        if (!editor || open_) return false;
        open_ = editor->openWindow(parentWindow);
        return open_;
    }
    void closeEditor() override {
        if (!open_) return;
        if (IGraphics* editor = client_->existingEditor()) editor->closeWindow();
        open_ = false;
    }
    void editorSize(int32_t* width, int32_t* height) const override {
        int w = 0, h = 0;
        if (IGraphics* editor = client_->editor()) editor->windowSize(w, h);
        *width = w;
        *height = h;
    }

private:
    // All three notifications do nothing until setEditSink has given a sink.
    void notifyEditStart(int32_t index) override {
        if (sink_) sink_->editStart(index);
    }
    void notifyAutomation(int32_t index, float normalized) override {
        if (sink_) sink_->editValue(index, normalized);
    }
    void notifyEditEnd(int32_t index) override {
        if (sink_) sink_->editEnd(index);
    }

    std::unique_ptr<Client> client_;
    EditSink* sink_ = nullptr;
    int32_t numInputs_ = 2;
    int32_t numOutputs_ = 2;
    TransportInfo transport_{};
    bool open_ = false;
};

}  // namespace

// Both statics are initialized once, on the first call. If fillDescription throws, the
// initialization did not complete and is tried again on the next call.
const EffectDescription& describeEffect() {
    static DescriptionStore store;
    static const bool filled = (fillDescription(store), true);
    (void)filled;
    return store.description;
}

// Each instance gets its own client, apart from the one describeEffect made and discarded.
std::unique_ptr<Effect> createEffect() { return std::make_unique<ClientEffect>(moduleClient()); }

}  // namespace framework::vst3
