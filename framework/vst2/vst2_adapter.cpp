#include "framework/vst2/vst2_adapter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "framework/core/fp_guard.h"
#include "framework/core/sample_rate.h"

namespace framework::vst2 {
namespace {

// Frames the deprecated accumulating process() renders at a time into its own buffers.
constexpr int32_t kAccumulateChunk = 256;
constexpr int32_t kMaxAdapterChannels = 2;
// Before the host says otherwise.
constexpr int32_t kDefaultBlockSize = 1024;

// A number for the calling thread, never 0, found without allocating (the host makes the
// threads, so the thread library may not know them).
uintptr_t currentThread() noexcept {
#if defined(_WIN32)
    return static_cast<uintptr_t>(GetCurrentThreadId());
#else
    return static_cast<uintptr_t>(pthread_self());
#endif
}

// A host's sample position that converts to a frame count: finite and within +-2^62, so that
// counting on by the frames of a block (at most 2^31) stays within int64.
bool isSamplePosition(double position) noexcept {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    return position >= -kLimit && position < kLimit;
}

// Writes `text` into a host buffer of `size` bytes as snprintf does: at most size - 1
// characters, then a terminator.
void writeText(void* ptr, size_t size, std::string_view text) {
    if (ptr == nullptr || size == 0) return;
    std::snprintf(static_cast<char*>(ptr), size, "%.*s", static_cast<int>(text.size()), text.data());
}

// Effect name, product and vendor texts fit their fields; parameter names get a buffer of
// this size: the interface's nominal 8 bytes would cut "Threshold L" and "Threshold LM" to
// the same text, and hosts pass larger buffers for names.
constexpr size_t kParamNameBufferSize = 32;

class Effect final : public IHostCommand {
public:
    Effect(HostCallback host, std::unique_ptr<Client> client);
    ~Effect() override;

    AEffect* aeffect() noexcept { return &effect_; }
    Client* client() noexcept { return client_.get(); }

    static Effect* from(AEffect* e) noexcept {
        if (e == nullptr || e->magic != kEffectMagic || e->dispatcher != &dispatcherThunk) return nullptr;
        return static_cast<Effect*>(e->object);
    }

    // IHostCommand: a user's edit in the editor, reported to the host.
    void notifyEditStart(int32_t index) override { callHost(audioMasterBeginEdit, index, 0, nullptr, 0.0f); }
    void notifyAutomation(int32_t index, float normalized) override {
        callHost(audioMasterAutomate, index, 0, nullptr, normalized);
    }
    void notifyEditEnd(int32_t index) override { callHost(audioMasterEndEdit, index, 0, nullptr, 0.0f); }

    VORLANE_VST2_ENTRY static intptr_t VORLANE_VST2_CALL dispatcherThunk(AEffect* e, int32_t opcode,
                                                                         int32_t index, intptr_t value,
                                                                         void* ptr, float opt);
    VORLANE_VST2_ENTRY static void VORLANE_VST2_CALL processThunk(AEffect* e, float** inputs, float** outputs,
                                                                  int32_t frames);
    VORLANE_VST2_ENTRY static void VORLANE_VST2_CALL processReplacingThunk(AEffect* e, float** inputs,
                                                                           float** outputs, int32_t frames);
    VORLANE_VST2_ENTRY static void VORLANE_VST2_CALL setParameterThunk(AEffect* e, int32_t index,
                                                                       float value);
    VORLANE_VST2_ENTRY static float VORLANE_VST2_CALL getParameterThunk(AEffect* e, int32_t index);

private:
    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void processReplacing(float** inputs, float** outputs, int32_t frames);
    void processAccumulating(float** inputs, float** outputs, int32_t frames);
    TransportInfo queryTransport(int32_t frames);
    intptr_t callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    void requestReset();
    bool mayWait() const noexcept;
    void noteProcessingThread() noexcept;
    void changeProgram(int32_t index);
    void applyParameter(int32_t index, double normalized);
    intptr_t canDo(const char* text) const;
    intptr_t setSpeakerArrangement(const VstSpeakerArrangement* in, const VstSpeakerArrangement* out);
    void fillArrangement(VstSpeakerArrangement& arrangement, int32_t channels) const;
    intptr_t pinProperties(int32_t index, void* ptr, bool input) const;
    intptr_t editGetRect(void* ptr);
    intptr_t editOpen(void* parent);
    void editClose();

    AEffect effect_{};
    HostCallback host_;
    std::unique_ptr<Client> client_;

    double sampleRate_ = kDefaultSampleRate;
    int32_t blockSize_ = kDefaultBlockSize;
    // The layout the host chose by its speaker arrangement; the largest one until then.
    std::atomic<int32_t> activeInputs_{0};
    std::atomic<int32_t> activeOutputs_{0};
    int64_t ownSamplePosition_ = 0;  // used when the host gives no time information
    // The thread that created the effect, and whether it has run a block since (see mayWait).
    const uintptr_t creatorThread_ = currentThread();
    std::atomic<bool> creatorProcesses_{false};

    VstSpeakerArrangement inputArrangement_{};
    VstSpeakerArrangement outputArrangement_{};
    ERect editorRect_{};
    bool editorOpen_ = false;

    std::array<std::array<float, kAccumulateChunk>, kMaxAdapterChannels> accumulateBuffers_{};
};

Effect::Effect(HostCallback host, std::unique_ptr<Client> client) : host_(host), client_(std::move(client)) {
    const PluginIdentity& identity = client_->identity();
    const int32_t inputs = std::min(client_->largestInputCount(), kMaxAdapterChannels);
    const int32_t outputs = std::min(client_->largestOutputCount(), kMaxAdapterChannels);
    activeInputs_.store(inputs);
    activeOutputs_.store(outputs);

    effect_.magic = kEffectMagic;
    effect_.dispatcher = &dispatcherThunk;
    effect_.process = &processThunk;
    effect_.setParameter = &setParameterThunk;
    effect_.getParameter = &getParameterThunk;
    effect_.numPrograms = client_->presetBank().presetCount();
    effect_.numParams = client_->parameterCount();
    effect_.numInputs = inputs;
    effect_.numOutputs = outputs;
    effect_.flags = effFlagsCanReplacing;
#if defined(_WIN32)
    // Only the Windows builds have a window back end for the editor.
    if (identity.hasEditor) effect_.flags |= effFlagsHasEditor;
#endif
    if (identity.isSynth) effect_.flags |= effFlagsIsSynth;
    effect_.initialDelay = client_->reportedLatency(sampleRate_);
    effect_.object = this;
    effect_.uniqueID = vst2UniqueId(identity.pluginId);
    effect_.version = vst2Version(identity);
    effect_.processReplacing = &processReplacingThunk;
    effect_.processDoubleReplacing = nullptr;

    client_->setHostCommand(this);
    requestReset();
}

Effect::~Effect() {
    if (editorOpen_) editClose();
    client_.reset();
}

intptr_t Effect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    if (host_ == nullptr) return 0;
    FloatingPointGuard guard;
    return host_(&effect_, opcode, index, value, ptr, opt);
}

void Effect::requestReset() {
    client_->hostReset(sampleRate_, blockSize_, activeInputs_.load(), activeOutputs_.load());
}

// Hosts set programs and parameters from their user-interface thread and from the audio side,
// and hosts with a pool of audio threads run an effect's blocks, and the calls made for them,
// on whichever thread is free, so a thread new to the effect may be an audio thread. The one
// thread known not to be is the one that created the effect (creating it allocates, which no
// audio thread does): only it may wait for another thread's program change, and only until it
// runs a block itself.
bool Effect::mayWait() const noexcept {
    return currentThread() == creatorThread_ && !creatorProcesses_.load(std::memory_order_relaxed);
}

void Effect::noteProcessingThread() noexcept {
    if (currentThread() == creatorThread_) creatorProcesses_.store(true, std::memory_order_relaxed);
}

// A switch that must not wait is, when the bank is busy, made at the start of the next
// processing call; parameter changes made after it on such a thread follow it.
void Effect::changeProgram(int32_t index) {
    client::PresetBank& bank = client_->presetBank();
    if (mayWait())
        bank.switchToPreset(index);
    else
        bank.switchToPresetOrDefer(index);
}

void Effect::applyParameter(int32_t index, double normalized) {
    if (mayWait())
        client_->applyHostParameter(index, normalized);
    else
        client_->presetBank().applyHostParameterOrKeep(index, normalized);
}

// --- Entry points ----------------------------------------------------------------------------

intptr_t VORLANE_VST2_CALL Effect::dispatcherThunk(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                                   void* ptr, float opt) {
    FloatingPointGuard guard;
    Effect* self = from(e);
    if (self == nullptr) return 0;
    try {
        if (opcode == effClose) {
            delete self;
            return 1;
        }
        return self->dispatch(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void VORLANE_VST2_CALL Effect::processThunk(AEffect* e, float** inputs, float** outputs, int32_t frames) {
    FloatingPointGuard guard;
    if (Effect* self = from(e)) {
        try {
            self->processAccumulating(inputs, outputs, frames);
        } catch (...) {}
    }
}

void VORLANE_VST2_CALL Effect::processReplacingThunk(AEffect* e, float** inputs, float** outputs,
                                                     int32_t frames) {
    FloatingPointGuard guard;
    if (Effect* self = from(e)) {
        try {
            self->processReplacing(inputs, outputs, frames);
        } catch (...) {}
    }
}

void VORLANE_VST2_CALL Effect::setParameterThunk(AEffect* e, int32_t index, float value) {
    FloatingPointGuard guard;
    if (Effect* self = from(e)) {
        try {
            // A value that is not a number names no setting: it is ignored rather than stored
            // (it would show as "nan" and travel into the host's project and automation).
            if (index >= 0 && index < self->client_->parameterCount() && !std::isnan(value))
                self->applyParameter(index, static_cast<double>(value));
        } catch (...) {}
    }
}

float VORLANE_VST2_CALL Effect::getParameterThunk(AEffect* e, int32_t index) {
    FloatingPointGuard guard;
    if (Effect* self = from(e)) {
        try {
            if (const client::Parameter* parameter = self->client_->parameterAt(index))
                return static_cast<float>(parameter->valueForHost());
        } catch (...) {}
    }
    return 0.0f;
}

// --- Processing ------------------------------------------------------------------------------

TransportInfo Effect::queryTransport(int32_t frames) {
    TransportInfo transport;
    const intptr_t answer = callHost(audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f);
    if (answer != 0) {
        const auto* time = reinterpret_cast<const VstTimeInfo*>(answer);
        if ((time->flags & kVstTempoValid) != 0 && std::isfinite(time->tempo) && time->tempo > 0.0)
            transport.tempo = time->tempo;
        // A position that is no frame count (not finite, beyond int64): the adapter's own count.
        transport.timeInSamples =
            isSamplePosition(time->samplePos) ? static_cast<int64_t>(time->samplePos) : ownSamplePosition_;
        transport.hostIsPlaying = (time->flags & kVstTransportPlaying) != 0;
    } else {
        transport.timeInSamples = ownSamplePosition_;
    }
    ownSamplePosition_ += frames;
    return transport;
}

void Effect::processReplacing(float** inputs, float** outputs, int32_t frames) {
    noteProcessingThread();
    client_->presetBank().applyDeferredSwitch();
    const TransportInfo transport = queryTransport(frames);
    const int32_t numIn = activeInputs_.load(std::memory_order_relaxed);
    const int32_t numOut = activeOutputs_.load(std::memory_order_relaxed);
    // A missing channel array stands for null channels; the client base reads silence for a
    // null input and writes a null output into a buffer of its own.
    std::array<const float*, kMaxAdapterChannels> in{};
    std::array<float*, kMaxAdapterChannels> out{};
    for (int32_t c = 0; c < numIn; ++c) in[c] = inputs != nullptr ? inputs[c] : nullptr;
    for (int32_t c = 0; c < numOut; ++c) out[c] = outputs != nullptr ? outputs[c] : nullptr;
    client_->hostProcess(std::span<const float* const>(in.data(), static_cast<size_t>(numIn)),
                         std::span<float* const>(out.data(), static_cast<size_t>(numOut)), frames, transport);
    // Pins beyond the chosen layout are silent.
    if (outputs == nullptr) return;
    for (int32_t c = numOut; c < effect_.numOutputs; ++c)
        if (outputs[c] != nullptr) std::fill_n(outputs[c], std::max(frames, 0), 0.0f);
}

void Effect::processAccumulating(float** inputs, float** outputs, int32_t frames) {
    noteProcessingThread();
    client_->presetBank().applyDeferredSwitch();
    TransportInfo transport = queryTransport(frames);
    const int32_t numIn = activeInputs_.load(std::memory_order_relaxed);
    const int32_t numOut = activeOutputs_.load(std::memory_order_relaxed);
    std::array<const float*, kMaxAdapterChannels> in{};
    std::array<float*, kMaxAdapterChannels> out{};
    for (int32_t c = 0; c < numOut; ++c) out[c] = accumulateBuffers_[c].data();
    for (int32_t done = 0; done < frames;) {
        const int32_t count = std::min(kAccumulateChunk, frames - done);
        for (int32_t c = 0; c < numIn; ++c)
            in[c] = inputs != nullptr && inputs[c] != nullptr ? inputs[c] + done : nullptr;
        client_->hostProcess(std::span<const float* const>(in.data(), numIn),
                             std::span<float* const>(out.data(), numOut), count, transport);
        for (int32_t c = 0; c < numOut; ++c) {
            if (outputs == nullptr || outputs[c] == nullptr) continue;
            float* target = outputs[c] + done;
            for (int32_t i = 0; i < count; ++i) target[i] += out[c][i];
        }
        transport.timeInSamples += count;
        done += count;
    }
}

// --- Dispatcher ------------------------------------------------------------------------------

intptr_t Effect::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    client::PresetBank& bank = client_->presetBank();
    const PluginIdentity& identity = client_->identity();
    switch (opcode) {
        case effOpen:
            return 0;

        // Programs: the presets of the bank.
        case effSetProgram:
            // The bank ignores numbers outside its presets; keep wide values from wrapping into them.
            if (value >= INT32_MIN && value <= INT32_MAX) changeProgram(static_cast<int32_t>(value));
            return 0;
        case effGetProgram:
            return bank.currentIndex();
        case effSetProgramName: {
            if (ptr == nullptr) return 0;
            char name[kMaxProgNameLen + 1] = {};
            const char* text = static_cast<const char*>(ptr);
            std::memcpy(name, text, strnlen(text, kMaxProgNameLen));
            bank.renameCurrent(name);
            return 0;
        }
        case effGetProgramName: {
            const int32_t current = bank.currentIndex();
            if (current < 0 || current >= bank.presetCount()) {
                writeText(ptr, kMaxProgNameLen, "");
                return 0;
            }
            writeText(ptr, kMaxProgNameLen, bank.presetAt(current).name);
            return 0;
        }
        case effGetProgramNameIndexed:
            if (index < 0 || index >= bank.presetCount()) return 0;
            writeText(ptr, kMaxProgNameLen, bank.presetAt(index).name);
            return 1;

        // Parameters.
        case effGetParamLabel:
            if (const client::Parameter* p = client_->parameterAt(index))
                writeText(ptr, kMaxParamStrLen, p->unitText());
            return 0;
        case effGetParamDisplay:
            if (const client::Parameter* p = client_->parameterAt(index); p != nullptr && ptr != nullptr)
                p->displayText(static_cast<char*>(ptr), kMaxParamStrLen);
            return 0;
        case effGetParamName:
            if (const client::Parameter* p = client_->parameterAt(index))
                writeText(ptr, kParamNameBufferSize, p->paramName());
            return 0;
        case effCanBeAutomated: {
            const client::Parameter* p = client_->parameterAt(index);
            return p != nullptr && p->automationAllowed() ? 1 : 0;
        }
        case effString2Parameter: {
            client::Parameter* p = client_->parameterAt(index);
            if (p == nullptr || ptr == nullptr) return 0;
            const char* text = static_cast<const char*>(ptr);
            double normalized = 0.0;
            if (!p->parseNormalized(std::string_view(text, std::strlen(text)), normalized) ||
                std::isnan(normalized))
                return 0;
            applyParameter(index, normalized);
            return 1;
        }

        // Set-up; the reset runs at the start of the next processing call.
        case effSetSampleRate:
            // A rate the processing cannot run at (not a number, outside 1 Hz to 10 MHz) is
            // refused: the previous rate stays and nothing is reset.
            if (!isUsableSampleRate(static_cast<double>(opt))) return 0;
            sampleRate_ = static_cast<double>(opt);
            requestReset();
            return 0;
        case effSetBlockSize:
            if (value > 0 && value <= INT32_MAX) blockSize_ = static_cast<int32_t>(value);
            requestReset();
            return 0;
        case effMainsChanged:
            if (value != 0) requestReset();
            return 0;
        case effStartProcess:
        case effStopProcess:
            return 0;

        // Channels.
        case effGetInputProperties:
            return pinProperties(index, ptr, true);
        case effGetOutputProperties:
            return pinProperties(index, ptr, false);
        case effSetSpeakerArrangement:
            return setSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangement*>(value),
                                         static_cast<const VstSpeakerArrangement*>(ptr));
        case effGetSpeakerArrangement: {
            if (value == 0 || ptr == nullptr) return 0;
            fillArrangement(inputArrangement_, activeInputs_.load());
            fillArrangement(outputArrangement_, activeOutputs_.load());
            *reinterpret_cast<VstSpeakerArrangement**>(value) = &inputArrangement_;
            *static_cast<VstSpeakerArrangement**>(ptr) = &outputArrangement_;
            return 1;
        }

        // Identity.
        case effGetPlugCategory:
            return identity.isSynth ? kPlugCategSynth : kPlugCategEffect;
        case effGetEffectName:
            writeText(ptr, kMaxEffectNameLen, identity.pluginName);
            return 1;
        case effGetVendorString:
            writeText(ptr, kMaxVendorStrLen, identity.vendorName);
            return 1;
        case effGetProductString:
            if (ptr != nullptr)
                std::snprintf(static_cast<char*>(ptr), kMaxProductStrLen, "%.*s %.*s",
                              static_cast<int>(identity.vendorName.size()), identity.vendorName.data(),
                              static_cast<int>(identity.pluginName.size()), identity.pluginName.data());
            return 1;
        case effGetVendorVersion:
            return vst2Version(identity);
        case effGetVstVersion:
            return kVstVersion;
        case effCanDo:
            return canDo(static_cast<const char*>(ptr));
        case effGetTailSize:
            return 0;  // not reported: the host uses its default
        case effGetNumMidiInputChannels:
        case effGetNumMidiOutputChannels:
            return 0;

        // Editor.
        case effEditGetRect:
            return editGetRect(ptr);
        case effEditOpen:
            return editOpen(ptr);
        case effEditClose:
            editClose();
            return 1;
        case effEditIdle:
            return 0;  // the editor window runs on its own timer

        default:
            return 0;
    }
}

intptr_t Effect::canDo(const char* text) const {
    if (text == nullptr) return 0;
    const std::string_view what(text);
    if (what == "receiveVstTimeInfo") return 1;
    if (what == "plugAsChannelInsert") return 1;
    if (what == "sendVstEvents" || what == "sendVstMidiEvent" || what == "receiveVstEvents" ||
        what == "receiveVstMidiEvent" || what == "receiveVstSysexEvent" || what == "midiProgramNames" ||
        what == "offline" || what == "bypass" || what == "MPE" || what == "plugAsSend" ||
        what == "mixDryWet" || what == "noRealTime" || what == "multipass" || what == "metapass")
        return -1;
    // "<n>in<m>out": the legal channel layouts.
    int numIn = 0, numOut = 0, consumed = 0;
    if (std::sscanf(text, "%din%dout%n", &numIn, &numOut, &consumed) == 2 &&
        static_cast<size_t>(consumed) == what.size())
        return client_->isLayoutSupported(numIn, numOut) ? 1 : -1;
    return 0;
}

void Effect::fillArrangement(VstSpeakerArrangement& arrangement, int32_t channels) const {
    arrangement = VstSpeakerArrangement{};
    arrangement.numChannels = channels;
    if (channels == 1) {
        arrangement.type = kSpeakerArrMono;
        arrangement.speakers[0].type = kSpeakerM;
        writeText(arrangement.speakers[0].name, sizeof arrangement.speakers[0].name, "M");
    } else {
        arrangement.type = kSpeakerArrStereo;
        arrangement.speakers[0].type = kSpeakerL;
        arrangement.speakers[1].type = kSpeakerR;
        writeText(arrangement.speakers[0].name, sizeof arrangement.speakers[0].name, "L");
        writeText(arrangement.speakers[1].name, sizeof arrangement.speakers[1].name, "R");
    }
}

intptr_t Effect::setSpeakerArrangement(const VstSpeakerArrangement* in, const VstSpeakerArrangement* out) {
    if (in == nullptr || out == nullptr) return 0;
    if (!client_->isLayoutSupported(in->numChannels, out->numChannels) ||
        in->numChannels > effect_.numInputs || out->numChannels > effect_.numOutputs)
        return 0;
    activeInputs_.store(in->numChannels);
    activeOutputs_.store(out->numChannels);
    return 1;
}

intptr_t Effect::pinProperties(int32_t index, void* ptr, bool input) const {
    const int32_t pins = input ? effect_.numInputs : effect_.numOutputs;
    if (ptr == nullptr || index < 0 || index >= pins) return 0;
    const int32_t active = input ? activeInputs_.load() : activeOutputs_.load();
    auto* pin = static_cast<VstPinProperties*>(ptr);
    *pin = VstPinProperties{};
    char label[kMaxLabelLen];
    std::snprintf(label, sizeof label, "%s %d", input ? "Input" : "Output", index + 1);
    writeText(pin->label, sizeof pin->label, label);
    std::snprintf(label, sizeof label, "%s%d", input ? "In" : "Out", index + 1);
    writeText(pin->shortLabel, sizeof pin->shortLabel, label);
    pin->flags = kVstPinUseSpeaker;
    if (index < active) pin->flags |= kVstPinIsActive;
    if (active == 2) pin->flags |= kVstPinIsStereo;
    pin->arrangementType = active == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    return 1;
}

// --- Editor ----------------------------------------------------------------------------------

intptr_t Effect::editGetRect(void* ptr) {
    if (ptr == nullptr) return 0;
    auto** out = static_cast<ERect**>(ptr);
    *out = nullptr;
#if defined(_WIN32)
    IGraphics* editor = client_->editor();
    if (editor == nullptr) return 0;
    int width = 0, height = 0;
    editor->windowSize(width, height);
    editorRect_ = ERect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    *out = &editorRect_;
    return 1;
#else
    return 0;
#endif
}

intptr_t Effect::editOpen(void* parent) {
#if defined(_WIN32)
    if (parent == nullptr) return 0;
    IGraphics* editor = client_->editor();
    if (editor == nullptr) return 0;
    if (editorOpen_) editor->closeWindow();
    editorOpen_ = editor->openWindow(parent);
    return editorOpen_ ? 1 : 0;
#else
    (void)parent;
    return 0;
#endif
}

void Effect::editClose() {
    if (!editorOpen_) return;
    editorOpen_ = false;
    if (IGraphics* editor = client_->existingEditor()) editor->closeWindow();
}

}  // namespace

AEffect* createEffect(HostCallback host, ClientFactory factory) noexcept {
    FloatingPointGuard guard;
    if (host == nullptr || factory == nullptr) return nullptr;
    try {
        std::unique_ptr<Client> client = factory();
        if (!client) return nullptr;
        auto* effect = new Effect(host, std::move(client));
        return effect->aeffect();
    } catch (...) {
        return nullptr;
    }
}

Client* clientOf(AEffect* effect) noexcept {
    Effect* self = Effect::from(effect);
    return self != nullptr ? self->client() : nullptr;
}

}  // namespace framework::vst2
