/*
 * Wraps one Effect as a VST 3 plug-in in which a single object answers as component, audio
 * processor, edit controller and unit info. Setup calls (setupProcessing, setBusArrangements,
 * setActive) only record rate, block size and channel counts and raise resetPending_. The next
 * process call consumes that flag and resets the effect before it applies any deferred program
 * switch or the block's parameter changes. Audio then runs in slices of at most kScratchFrames
 * through processSlice, which uses scratch_ for input copies and bypassed output. bypass_ is
 * shared by the audio thread, the controller calls and state restore, which is why it is atomic.
 */
#include "framework/vst3/component.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/core/sample_rate.h"
#include "framework/vst3/fpu_scope.h"
#include "framework/vst3/strings.h"
#include "framework/vst3/view.h"

namespace framework::vst3 {

using namespace abi;

namespace {

// Only mono and stereo are known; 0 marks any other arrangement, and setBusArrangements refuses an
// input that maps to 0.
int32_t channelsOf(SpeakerArrangement arr) {
    if (arr == kSpeakerArrMono) return 1;
    if (arr == kSpeakerArrStereo) return 2;
    return 0;
}

// Any count other than 1 is answered as stereo.
SpeakerArrangement arrangementFor(int32_t channels) {
    return channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
}

// Whether every one of count samples is finite: x - x is 0 for a finite x, NaN otherwise.
bool allFinite(const float* samples, int32_t count) {
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) sum += samples[i] - samples[i];
    // A sum of zeros stays 0, but one NaN or infinity makes it NaN, which never equals 0. For
    // example, with samples {1, inf}, 0 + (inf - inf) gives NaN, so the result is false. A count
    // of 0 gives true.
    return sum == 0.0f;
}

// The host's stream in the state container's terms.
class HostStream final : public StateStream {
public:
    // Holds the host's stream without adding a reference; it lives only for the one state call
    // that creates it.
    explicit HostStream(IBStream* s) : s_(s) {}
    int32_t write(const void* bytes, int32_t count) override {
        // The host's write takes a non-const buffer, hence the cast. No byte count is asked back,
        // so the host's result code is all the caller sees.
        return s_->write(const_cast<void*>(bytes), count, nullptr);
    }
    int32_t read(void* bytes, int32_t count) override { return s_->read(bytes, count, nullptr); }
    int32_t tell(int64_t* position) override { return s_->tell(position); }
    int32_t seek(int64_t position, int32_t mode, int64_t* result) override {
        return s_->seek(position, mode, result);
    }

private:
    IBStream* s_;
};

}  // namespace

// paramCount_ is read once here, and every parameter ID and count below is derived from it.
// scratch_ holds four runs of kScratchFrames: two input copies, then two client outputs.
AudioEffectComponent::AudioEffectComponent(std::unique_ptr<Effect> effect)
    : effect_(std::move(effect)), paramCount_(effect_->parameterCount()), scratch_(4 * kScratchFrames, 0.0f) {
    effect_->setEditSink(this);
}

// The sink is cleared before effect_ is destroyed, so the effect never keeps a pointer to this
// object. The reference taken in setComponentHandler is dropped.
AudioEffectComponent::~AudioEffectComponent() {
    effect_->setEditSink(nullptr);
    if (handler_) handler_->release();
}

// ---- FUnknown ---------------------------------------------------------------------------

tresult VST3_API AudioEffectComponent::queryInterface(const char* iid, void** obj) {
    if (!obj) return kInvalidArgument;
    void* found = nullptr;
    // FUnknown and IPluginBase resolve through IComponent, so those queries always give the same
    // pointer. Every success adds one reference, and a failure still writes null.
    if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IPluginBase) || sameUid(iid, iid::IComponent)) {
        found = static_cast<IComponent*>(this);
    } else if (sameUid(iid, iid::IAudioProcessor)) {
        found = static_cast<IAudioProcessor*>(this);
    } else if (sameUid(iid, iid::IProcessContextRequirements)) {
        found = static_cast<IProcessContextRequirements*>(this);
    } else if (sameUid(iid, iid::IEditController)) {
        found = static_cast<IEditController*>(this);
    } else if (sameUid(iid, iid::IUnitInfo)) {
        found = static_cast<IUnitInfo*>(this);
    }
    *obj = found;
    if (!found) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 VST3_API AudioEffectComponent::addRef() { return addReference(); }
uint32 VST3_API AudioEffectComponent::release() { return releaseReference(); }

// ---- IPluginBase, IComponent --------------------------------------------------------------

tresult VST3_API AudioEffectComponent::initialize(FUnknown*) { return kResultOk; }
tresult VST3_API AudioEffectComponent::terminate() { return kResultOk; }

tresult VST3_API AudioEffectComponent::getControllerClassId(char*) { return kNotImplemented; }
tresult VST3_API AudioEffectComponent::setIoMode(int32) { return kResultOk; }

int32 VST3_API AudioEffectComponent::getBusCount(int32 mediaType, int32 direction) {
    // There is one audio bus each way and no event buses.
    return (mediaType == kMediaAudio && (direction == kInput || direction == kOutput)) ? 1 : 0;
}

tresult VST3_API AudioEffectComponent::getBusInfo(int32 mediaType, int32 direction, int32 index,
                                                  BusInfo* bus) {
    if (!bus || mediaType != kMediaAudio || index != 0 || (direction != kInput && direction != kOutput))
        return kInvalidArgument;
    // Fields not set below are left zero.
    std::memset(bus, 0, sizeof(*bus));
    bus->mediaType = kMediaAudio;
    bus->direction = direction;
    // Reports the counts last accepted by setBusArrangements, which start at 2.
    bus->channelCount = direction == kInput ? numInputs_ : numOutputs_;
    copyToUtf16(direction == kInput ? "Input" : "Output", bus->name, 128);
    bus->busType = kMainBus;
    bus->flags = kBusDefaultActive;
    return kResultOk;
}

tresult VST3_API AudioEffectComponent::getRoutingInfo(RoutingInfo*, RoutingInfo*) { return kNotImplemented; }

tresult VST3_API AudioEffectComponent::activateBus(int32 mediaType, int32 direction, int32 index, TBool) {
    // The requested state is accepted but not stored; processSlice copes with a missing input bus
    // itself.
    return (mediaType == kMediaAudio && index == 0 && (direction == kInput || direction == kOutput))
               ? kResultOk
               : kInvalidArgument;
}

tresult VST3_API AudioEffectComponent::setActive(TBool state) {
    active_ = state != 0;
    // Only switching on asks for a reset, so the next process call starts the effect at the
    // current rate, block size and channels.
    if (active_) resetPending_.store(true);
    return kResultOk;
}

tresult AudioEffectComponent::setComponentStateFromHost(IBStream* state) {
    if (!state) return kInvalidArgument;
    HostStream s(state);
    try {
        // The effect reads into a copy of the bypass switch, which the switch takes only when the
        // whole state was accepted: a refused state changes nothing.
        std::atomic<bool> bypass{bypass_.load()};
        const tresult result = effect_->setState(s, bypass);
        // Exceptions are caught so none leaves through the host call.
        if (result == kResultOk) bypass_.exchange(bypass.load());
        return result;
    } catch (...) {
        return kResultFalse;
    }
}

tresult AudioEffectComponent::getComponentStateForHost(IBStream* state) {
    if (!state) return kInvalidArgument;
    HostStream s(state);
    try {
        // The effect writes its state together with the current bypass switch.
        return effect_->getState(s, bypass_);
    } catch (...) {
        return kResultFalse;
    }
}

// ---- IAudioProcessor ----------------------------------------------------------------------

tresult VST3_API AudioEffectComponent::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                          SpeakerArrangement* outputs, int32 numOuts) {
    // Exactly one arrangement per direction is accepted.
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs) return kResultFalse;
    const int32_t in = channelsOf(inputs[0]);
    const int32_t out = channelsOf(outputs[0]);
    const EffectDescription& d = describeEffect();
    // The first layout that matches both counts wins. For example, mono in with stereo out passes
    // only if some layout lists 1 in and 2 out. An unrecognized input (in == 0) never matches.
    for (int32_t i = 0; i < d.layoutCount; ++i) {
        if (in != 0 && d.layouts[i].numInputs == in && d.layouts[i].numOutputs == out) {
            // Re-sending the current arrangement does not reset the effect.
            if (in != numInputs_ || out != numOutputs_) resetPending_.store(true);
            numInputs_ = in;
            numOutputs_ = out;
            return kResultTrue;
        }
    }
    return kResultFalse;
}

tresult VST3_API AudioEffectComponent::getBusArrangement(int32 direction, int32 index,
                                                         SpeakerArrangement* arr) {
    if (!arr || index != 0 || (direction != kInput && direction != kOutput)) return kInvalidArgument;
    *arr = arrangementFor(direction == kInput ? numInputs_ : numOutputs_);
    return kResultOk;
}

tresult VST3_API AudioEffectComponent::canProcessSampleSize(int32 size) {
    return size == kSample32 ? kResultTrue : kResultFalse;
}

uint32 VST3_API AudioEffectComponent::getLatencySamples() {
    FpuScope guard;
    // A negative latency from the effect is reported as 0.
    return static_cast<uint32>(std::max(0, effect_->latencySamples(sampleRate_)));
}

tresult VST3_API AudioEffectComponent::setupProcessing(ProcessSetup* setup) {
    FpuScope guard;
    // A rate the processing cannot run at (not a number, outside 1 Hz to 10 MHz) is refused; the
    // previous one stays.
    if (!setup || setup->symbolicSampleSize != kSample32 || !isUsableSampleRate(setup->sampleRate))
        return kResultFalse;
    // Only a changed rate or block size forces a reset; a repeated setup does not.
    if (setup->sampleRate != sampleRate_ || setup->maxSamplesPerBlock != maxBlock_) resetPending_.store(true);
    sampleRate_ = setup->sampleRate;
    maxBlock_ = setup->maxSamplesPerBlock;
    return kResultOk;
}

tresult VST3_API AudioEffectComponent::setProcessing(TBool) { return kResultOk; }

uint32 VST3_API AudioEffectComponent::getTailSamples() {
    // For example, 2.5 s at 48000 Hz rounds to 120000 samples.
    const double samples = std::round(effect_->tailSeconds() * sampleRate_);
    // This also catches NaN and negative tails, because every comparison with NaN is false.
    if (!(samples > 0.0)) return 0;
    // Tails at or above the uint32 range saturate to its maximum.
    return samples < 4294967295.0 ? static_cast<uint32>(samples) : 0xFFFFFFFFu;
}

uint32 VST3_API AudioEffectComponent::getProcessContextRequirements() { return 0; }

// With 4 presets there are 3 steps; with one or no preset there are 0.
int32_t AudioEffectComponent::programStepCount() const { return std::max(0, effect_->presetCount() - 1); }

int32_t AudioEffectComponent::programIndexFor(double normalized) const {
    if (std::isnan(normalized)) return -1;  // names no program
    const int32_t steps = programStepCount();
    const double v = std::clamp(normalized, 0.0, 1.0);
    // With 4 presets (steps 3), 0.5 * 4 gives index 2, and 1.0 * 4 = 4 is held to 3. With no
    // steps, every number maps to 0.
    return std::min(steps, static_cast<int32_t>(v * (steps + 1)));
}

double AudioEffectComponent::programNormalized() const {
    const int32_t steps = programStepCount();
    // This is the inverse of programIndexFor: index 2 of 3 steps gives 0.667, and 0.667 * 4 = 2.67
    // maps back to 2.
    return steps > 0 ? static_cast<double>(effect_->currentPreset()) / steps : 0.0;
}

void AudioEffectComponent::applyParameterChanges(IParameterChanges* changes, IParameterChanges* report) {
    if (!changes) return;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        IParamValueQueue* q = changes->getParameterData(i);
        if (!q) continue;
        const int32 points = q->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        // Only the last point is read, so its sample offset and any earlier points have no effect.
        if (points <= 0 || q->getPoint(points - 1, &offset, &value) != kResultOk) continue;
        // The block runs with the value the queue ends on. A value that is not a number names no
        // setting and is ignored.
        if (std::isnan(value)) continue;
        const ParamID id = q->getParameterId();
        if (id < static_cast<ParamID>(paramCount_)) {
            // After a program change this call could not make, kept until that change is made.
            effect_->applyFromProcessing(static_cast<int32_t>(id), std::clamp(value, 0.0, 1.0));
        } else if (id == bypassId()) {
            // Values of 0.5 and above turn bypass on.
            bypass_.exchange(value >= 0.5);
        } else if (id == programId()) {
            // The audio thread never waits for a program change or a state restore on another
            // thread: a change it cannot make now is made at the start of the next call.
            if (effect_->switchToPresetOrDefer(programIndexFor(value))) reportAllValues(report);
        }
    }
}

// The host learns the values a program change set through the output changes of the same call
// (the audio thread may not call the component handler).
void AudioEffectComponent::reportAllValues(IParameterChanges* report) {
    if (!report) return;
    // IDs 0 to paramCount_ + 1 cover every parameter, the bypass and the program. Each gets one
    // point at offset 0 holding its value after the change.
    for (int32_t i = 0; i < paramCount_ + 2; ++i) {
        const ParamID id = static_cast<ParamID>(i);
        int32 index = 0;
        IParamValueQueue* q = report->addParameterData(&id, &index);
        if (q) q->addPoint(0, getParamNormalized(id), &index);
    }
}

// offset indexes the host's buffers; frames is at most kScratchFrames, the size of each scratch
// run.
void AudioEffectComponent::processSlice(ProcessData& data, int32_t offset, int32_t frames) {
    // A host may leave the input bus out (deactivated): the client then hears silence.
    const AudioBusBuffers* inBus = data.numInputs > 0 && data.inputs ? &data.inputs[0] : nullptr;
    float* const* inChannels = inBus ? inBus->channelBuffers32 : nullptr;
    AudioBusBuffers& outBus = data.outputs[0];
    // Channels are limited both by the accepted layout and by what the host's buffers hold.
    const int32_t inCh = inBus ? std::min<int32_t>(numInputs_, inBus->numChannels) : 0;
    const int32_t outCh = std::min<int32_t>(numOutputs_, outBus.numChannels);
    const bool bypassed = bypass_.load();

    float* in[2] = {scratch_.data(), scratch_.data() + kScratchFrames};
    float* clientOut[2] = {scratch_.data() + 2 * kScratchFrames, scratch_.data() + 3 * kScratchFrames};
    for (int32_t c = 0; c < 2; ++c) {
        // Missing channels become zeros, so a mono input leaves in[1] silent.
        const float* src = (c < inCh && inChannels && inChannels[c]) ? inChannels[c] + offset : nullptr;
        // The input is copied before hostProcess writes to the host output.
        if (src)
            std::memcpy(in[c], src, sizeof(float) * frames);
        else
            std::memset(in[c], 0, sizeof(float) * frames);
    }
    // While bypassed, and for any output channel the host did not give, the client writes into
    // scratch and leaves the host buffers alone.
    float* out[2] = {clientOut[0], clientOut[1]};
    if (!bypassed) {
        for (int32_t c = 0; c < outCh && c < 2; ++c) {
            if (outBus.channelBuffers32[c]) out[c] = outBus.channelBuffers32[c] + offset;
        }
    }
    // The client runs while bypassed too, so its band state follows the signal and switching the
    // bypass off does not click.
    effect_->hostProcess(in, out, frames);
    if (bypassed) {
        // The input goes back as it came, unless a sample of it is not finite: such a slice is
        // silent instead, as the client's own output would be.
        const int32_t sources = std::clamp(inCh, 1, 2);
        bool finite = true;
        // Only the channels that will actually be copied out are checked.
        for (int32_t c = 0; c < std::min(sources, outCh); ++c) finite = finite && allFinite(in[c], frames);
        for (int32_t c = 0; c < outCh; ++c) {
            float* dst = outBus.channelBuffers32[c];
            if (!dst) continue;
            if (finite)
                std::memcpy(dst + offset, in[std::min(c, sources - 1)], sizeof(float) * frames);
            else
                std::memset(dst + offset, 0, sizeof(float) * frames);
        }
    }
}

tresult VST3_API AudioEffectComponent::process(ProcessData* data) {
    FpuScope guard;
    if (!data) return kInvalidArgument;
    if (data->symbolicSampleSize != kSample32) return kResultFalse;
    // The reset comes first, so the deferred switch and this block's changes land on an effect
    // already set to the current rate, block size and channels.
    if (resetPending_.exchange(false)) effect_->hostReset(sampleRate_, maxBlock_, numInputs_, numOutputs_);
    // The deferred switch precedes the block's own changes, so a value the host sends in the same
    // call overrides the preset's.
    if (effect_->applyDeferredPresetSwitch()) reportAllValues(data->outputParameterChanges);
    applyParameterChanges(data->inputParameterChanges, data->outputParameterChanges);
    if (data->numSamples <= 0 || data->numOutputs < 1 || !data->outputs ||
        !data->outputs[0].channelBuffers32) {
        // No audio is produced, but the parameter changes above have already been applied.
        return kResultOk;  // a parameter flush
    }
    AudioBusBuffers& outBus = data->outputs[0];
    // For example, 600 samples run as slices of 256, 256 and 88.
    for (int32_t offset = 0; offset < data->numSamples; offset += kScratchFrames) {
        processSlice(*data, offset, std::min(kScratchFrames, data->numSamples - offset));
    }
    // Channels beyond the layout get silence; every channel's silence flag tells the truth.
    uint64 silence = 0;
    for (int32_t c = 0; c < outBus.numChannels; ++c) {
        float* ch = outBus.channelBuffers32[c];
        if (!ch) continue;
        // The full block is cleared for these channels, since processSlice never writes them.
        if (c >= numOutputs_) std::memset(ch, 0, sizeof(float) * data->numSamples);
        bool silent = true;
        // The scan stops at the first nonzero sample.
        for (int32_t i = 0; i < data->numSamples && silent; ++i) silent = ch[i] == 0.0f;
        // Only the first 64 channels fit in the flag word; later ones are never marked silent.
        if (silent && c < 64) silence |= uint64{1} << c;
    }
    outBus.silenceFlags = silence;
    return kResultOk;
}

// ---- IEditController ----------------------------------------------------------------------

tresult VST3_API AudioEffectComponent::setComponentState(IBStream*) { return kNotImplemented; }

// The count is the plug-in's parameters plus bypass and program.
int32 VST3_API AudioEffectComponent::getParameterCount() { return paramCount_ + 2; }

tresult VST3_API AudioEffectComponent::getParameterInfo(int32 index, ParameterInfo* info) {
    // The index doubles as the parameter ID.
    if (!info || index < 0 || index >= paramCount_ + 2) return kInvalidArgument;
    std::memset(info, 0, sizeof(*info));
    info->id = static_cast<ParamID>(index);
    info->unitId = kRootUnitId;
    if (index < paramCount_) {
        const ParameterDescription p = effect_->parameter(index);
        copyToUtf16(p.name, info->title, 128);
        copyToUtf16(p.name, info->shortTitle, 128);
        copyToUtf16(p.unit, info->units, 128);
        info->stepCount = p.stepCount;
        info->defaultNormalizedValue = p.defaultNormalized;
        info->flags = p.automatable ? kParamCanAutomate : 0;
    } else if (static_cast<ParamID>(index) == bypassId()) {
        copyToUtf16("Bypass", info->title, 128);
        copyToUtf16("Bypass", info->shortTitle, 128);
        info->stepCount = 1;
        info->defaultNormalizedValue = 0.0;
        info->flags = kParamCanAutomate | kParamIsBypass;
    } else {
        // The program change is not automatable: the parameters it sets are.
        copyToUtf16("Program", info->title, 128);
        copyToUtf16("Program", info->shortTitle, 128);
        // The program is a list with one entry per preset.
        info->stepCount = programStepCount();
        info->defaultNormalizedValue = 0.0;
        info->flags = kParamIsProgramChange | kParamIsList;
    }
    return kResultOk;
}

tresult VST3_API AudioEffectComponent::getParamStringByValue(ParamID id, ParamValue v, char16* string) {
    // Every ID up to programId falls into one of the three branches below.
    if (!string || id > programId()) return kInvalidArgument;
    if (std::isnan(v)) return kResultFalse;  // names no value
    if (id < static_cast<ParamID>(paramCount_)) {
        char text[128];
        effect_->textForNormalized(static_cast<int32_t>(id), std::clamp(v, 0.0, 1.0), text, sizeof text);
        copyToUtf16(text, string, 128);
    } else if (id == bypassId()) {
        copyToUtf16(v >= 0.5 ? "On" : "Off", string, 128);
    } else if (id == programId()) {
        const int32_t index = programIndexFor(v);
        // This rejects index 0 when there are no presets.
        if (index < 0 || index >= effect_->presetCount()) return kResultFalse;
        copyToUtf16(effect_->presetName(index), string, 128);
    }
    return kResultOk;
}

tresult VST3_API AudioEffectComponent::getParamValueByString(ParamID id, char16* string, ParamValue* out) {
    if (!string || !out) return kInvalidArgument;
    char text[128];
    const std::string_view t = copyFromUtf16(string, text, sizeof text);
    if (id < static_cast<ParamID>(paramCount_)) {
        double v = 0.0;
        if (!effect_->parseNormalized(static_cast<int32_t>(id), t, &v) || std::isnan(v)) return kResultFalse;
        *out = v;
        return kResultOk;
    }
    if (id == bypassId()) {
        // Only these exact spellings are accepted.
        if (t == "On" || t == "on" || t == "1")
            *out = 1.0;
        else if (t == "Off" || t == "off" || t == "0")
            *out = 0.0;
        else
            return kResultFalse;
        return kResultOk;
    }
    if (id == programId()) {
        // The first preset with a matching name wins, and its value is computed the same way as in
        // programNormalized.
        const int32_t steps = programStepCount();
        for (int32_t i = 0; i < effect_->presetCount(); ++i) {
            if (effect_->presetName(i) == t) {
                *out = steps > 0 ? static_cast<double>(i) / steps : 0.0;
                return kResultOk;
            }
        }
        return kResultFalse;
    }
    // IDs beyond the program name no parameter.
    return kInvalidArgument;
}

namespace {
// A host's number taken into [0, 1]; a NaN names no value and becomes 0.
double unitRange(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
}  // namespace

int32_t AudioEffectComponent::stepCountOf(ParamID id) const {
    if (id < static_cast<ParamID>(paramCount_)) return effect_->parameter(static_cast<int32_t>(id)).stepCount;
    if (id == bypassId()) return 1;
    if (id == programId()) return programStepCount();
    return 0;
}

// Plain values are what the host shows on its own generic controls: the step index for
// discrete parameters, the normalized value otherwise (the texts carry the units). Both
// conversions answer only values in range, whatever the host passes.
ParamValue VST3_API AudioEffectComponent::normalizedParamToPlain(ParamID id, ParamValue v) {
    const int32_t steps = stepCountOf(id);
    if (steps <= 0) return unitRange(v);
    // With 4 steps, 0.6 gives floor(0.6 * 5) = 3, and 1.0 gives 5, which is held to 4.
    return std::min<double>(steps, std::floor(unitRange(v) * (steps + 1)));
}

ParamValue VST3_API AudioEffectComponent::plainParamToNormalized(ParamID id, ParamValue plain) {
    const int32_t steps = stepCountOf(id);
    if (steps <= 0) return unitRange(plain);
    // A plain 3 of 4 steps gives 0.75, which converts back to floor(3.75) = 3. Plain values beyond
    // the range are clamped.
    return unitRange(plain / steps);
}

ParamValue VST3_API AudioEffectComponent::getParamNormalized(ParamID id) {
    if (id < static_cast<ParamID>(paramCount_)) return effect_->normalizedValue(static_cast<int32_t>(id));
    if (id == bypassId()) return bypass_.load() ? 1.0 : 0.0;
    if (id == programId()) return programNormalized();
    // IDs outside the range read as 0.
    return 0.0;
}

tresult VST3_API AudioEffectComponent::setParamNormalized(ParamID id, ParamValue value) {
    // IDs beyond the program are rejected.
    if (id > programId()) return kInvalidArgument;
    // A value that is not a number names no setting: everything keeps its value.
    if (std::isnan(value)) return kResultFalse;
    const double v = std::clamp(value, 0.0, 1.0);
    if (id < static_cast<ParamID>(paramCount_)) {
        effect_->applyFromHost(static_cast<int32_t>(id), v);
    } else if (id == bypassId()) {
        bypass_.exchange(v >= 0.5);
    } else if (id == programId()) {
        const int32_t index = programIndexFor(v);
        // This is computed before the switch, since the switch changes currentPreset.
        const bool changed = index != effect_->currentPreset();
        // The switch runs even when the index is unchanged; only the restart depends on a change.
        effect_->switchToPreset(index);
        // The host re-reads the values the preset set; only on a real change, so a host that
        // answers by setting the program again does not loop.
        if (changed && handler_) handler_->restartComponent(kRestartParamValuesChanged);
    }
    return kResultOk;
}

tresult VST3_API AudioEffectComponent::setComponentHandler(IComponentHandler* handler) {
    // The object holds one reference to the handler. It is dropped on replacement or in the
    // destructor, and setting the same handler again changes nothing.
    if (handler == handler_) return kResultOk;
    if (handler) handler->addRef();
    if (handler_) handler_->release();
    handler_ = handler;
    return kResultOk;
}

IPlugView* VST3_API AudioEffectComponent::createView(const char* name) {
    // A view exists only for the name "editor", and only when both the build and the effect's
    // description allow an editor.
    if (!kHasEditorWindow || !name || std::strcmp(name, "editor") != 0 || !describeEffect().hasEditor)
        return nullptr;
    // A failed allocation gives null rather than an exception.
    return new (std::nothrow) EditorView(this);
}

void AudioEffectComponent::editStart(int32_t index) {
    // The editor's parameter index is used directly as the ID. Gestures are dropped while no
    // handler is set.
    if (handler_) handler_->beginEdit(static_cast<ParamID>(index));
}
void AudioEffectComponent::editValue(int32_t index, double normalized) {
    if (handler_) handler_->performEdit(static_cast<ParamID>(index), normalized);
}
void AudioEffectComponent::editEnd(int32_t index) {
    if (handler_) handler_->endEdit(static_cast<ParamID>(index));
}

// ---- IUnitInfo ----------------------------------------------------------------------------

int32 VST3_API AudioEffectComponent::getUnitCount() { return 1; }

tresult VST3_API AudioEffectComponent::getUnitInfo(int32 unitIndex, UnitInfo* info) {
    // There is a single root unit, and it carries the one program list.
    if (!info || unitIndex != 0) return kInvalidArgument;
    std::memset(info, 0, sizeof(*info));
    info->id = kRootUnitId;
    info->parentUnitId = kNoParentUnitId;
    copyToUtf16("Root", info->name, 128);
    info->programListId = kProgramListId;
    return kResultOk;
}

int32 VST3_API AudioEffectComponent::getProgramListCount() { return 1; }

tresult VST3_API AudioEffectComponent::getProgramListInfo(int32 listIndex, ProgramListInfo* info) {
    if (!info || listIndex != 0) return kInvalidArgument;
    std::memset(info, 0, sizeof(*info));
    info->id = kProgramListId;
    copyToUtf16("Factory Presets", info->name, 128);
    // There is one program per preset, matching the program parameter's stepCount + 1 when presets
    // exist.
    info->programCount = effect_->presetCount();
    return kResultOk;
}

tresult VST3_API AudioEffectComponent::getProgramName(int32 listId, int32 programIndex, char16* name) {
    // The index must lie within the presets.
    if (!name || listId != kProgramListId || programIndex < 0 || programIndex >= effect_->presetCount())
        return kInvalidArgument;
    copyToUtf16(effect_->presetName(programIndex), name, 128);
    return kResultOk;
}

tresult VST3_API AudioEffectComponent::getProgramInfo(int32, int32, const char*, char16*) {
    return kResultFalse;
}
tresult VST3_API AudioEffectComponent::hasProgramPitchNames(int32, int32) { return kResultFalse; }
tresult VST3_API AudioEffectComponent::getProgramPitchName(int32, int32, int16, char16*) {
    return kResultFalse;
}
int32 VST3_API AudioEffectComponent::getSelectedUnit() { return kRootUnitId; }
tresult VST3_API AudioEffectComponent::selectUnit(int32 unitId) {
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}
// Every bus and channel belongs to the root unit.
tresult VST3_API AudioEffectComponent::getUnitByBus(int32, int32, int32, int32, int32* unitId) {
    if (!unitId) return kInvalidArgument;
    *unitId = kRootUnitId;
    return kResultOk;
}
tresult VST3_API AudioEffectComponent::setUnitProgramData(int32, int32, IBStream*) { return kNotImplemented; }

}  // namespace framework::vst3
