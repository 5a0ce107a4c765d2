// The VST 3 audio-effect object: one object is the component, its audio processor, its edit
// controller and the unit information with the "Factory Presets" program list. Hosts find the
// controller by asking the component for it; getControllerClassId answers not-implemented so
// that no host builds a second, unconnected controller.
//
// Parameter IDs: 0 to N-1 are the plug-in's parameters by index, N the bypass switch, N + 1 the
// program change (N = the plug-in's parameter count).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/vst3/abi.h"
#include "framework/vst3/effect.h"
#include "framework/core/sample_rate.h"
#include "framework/vst3/ref_counted.h"

namespace framework::vst3 {

namespace detail {
// Give the component's and the controller's state calls (same names, same signatures in the
// protocol) separate bodies in one class.
class ComponentStateCalls : public abi::IComponent {
public:
    abi::tresult VST3_API setState(abi::IBStream* state) final { return setComponentStateFromHost(state); }
    abi::tresult VST3_API getState(abi::IBStream* state) final { return getComponentStateForHost(state); }
    virtual abi::tresult setComponentStateFromHost(abi::IBStream* state) = 0;
    virtual abi::tresult getComponentStateForHost(abi::IBStream* state) = 0;

protected:
    ~ComponentStateCalls() = default;
};

class ControllerStateCalls : public abi::IEditController {
public:
    // Only the component state carries the plug-in's state.
    abi::tresult VST3_API setState(abi::IBStream*) final { return abi::kNotImplemented; }
    abi::tresult VST3_API getState(abi::IBStream*) final { return abi::kNotImplemented; }

protected:
    ~ControllerStateCalls() = default;
};
}  // namespace detail

class EditorView;

class AudioEffectComponent final : public detail::ComponentStateCalls,
                                   public abi::IAudioProcessor,
                                   public abi::IProcessContextRequirements,
                                   public detail::ControllerStateCalls,
                                   public abi::IUnitInfo,
                                   private EditSink,
                                   private RefCounted<AudioEffectComponent> {
public:
    static constexpr int32_t kProgramListId = 1;

    explicit AudioEffectComponent(std::unique_ptr<Effect> effect);

    // FUnknown (one implementation for every interface of the object)
    abi::tresult VST3_API queryInterface(const char* iid, void** obj) override;
    abi::uint32 VST3_API addRef() override;
    abi::uint32 VST3_API release() override;

    // IPluginBase
    abi::tresult VST3_API initialize(abi::FUnknown* context) override;
    abi::tresult VST3_API terminate() override;

    // IComponent
    abi::tresult VST3_API getControllerClassId(char* classId) override;
    abi::tresult VST3_API setIoMode(abi::int32 mode) override;
    abi::int32 VST3_API getBusCount(abi::int32 mediaType, abi::int32 direction) override;
    abi::tresult VST3_API getBusInfo(abi::int32 mediaType, abi::int32 direction, abi::int32 index,
                                     abi::BusInfo* bus) override;
    abi::tresult VST3_API getRoutingInfo(abi::RoutingInfo* inInfo, abi::RoutingInfo* outInfo) override;
    abi::tresult VST3_API activateBus(abi::int32 mediaType, abi::int32 direction, abi::int32 index,
                                      abi::TBool state) override;
    abi::tresult VST3_API setActive(abi::TBool state) override;
    abi::tresult setComponentStateFromHost(abi::IBStream* state) override;
    abi::tresult getComponentStateForHost(abi::IBStream* state) override;

    // IAudioProcessor
    abi::tresult VST3_API setBusArrangements(abi::SpeakerArrangement* inputs, abi::int32 numIns,
                                             abi::SpeakerArrangement* outputs, abi::int32 numOuts) override;
    abi::tresult VST3_API getBusArrangement(abi::int32 direction, abi::int32 index,
                                            abi::SpeakerArrangement* arr) override;
    abi::tresult VST3_API canProcessSampleSize(abi::int32 symbolicSampleSize) override;
    abi::uint32 VST3_API getLatencySamples() override;
    abi::tresult VST3_API setupProcessing(abi::ProcessSetup* setup) override;
    abi::tresult VST3_API setProcessing(abi::TBool state) override;
    abi::tresult VST3_API process(abi::ProcessData* data) override;
    abi::uint32 VST3_API getTailSamples() override;

    // IProcessContextRequirements
    abi::uint32 VST3_API getProcessContextRequirements() override;

    // IEditController
    abi::tresult VST3_API setComponentState(abi::IBStream* state) override;
    abi::int32 VST3_API getParameterCount() override;
    abi::tresult VST3_API getParameterInfo(abi::int32 paramIndex, abi::ParameterInfo* info) override;
    abi::tresult VST3_API getParamStringByValue(abi::ParamID id, abi::ParamValue valueNormalized,
                                                abi::char16* string) override;
    abi::tresult VST3_API getParamValueByString(abi::ParamID id, abi::char16* string,
                                                abi::ParamValue* valueNormalized) override;
    abi::ParamValue VST3_API normalizedParamToPlain(abi::ParamID id,
                                                    abi::ParamValue valueNormalized) override;
    abi::ParamValue VST3_API plainParamToNormalized(abi::ParamID id, abi::ParamValue plainValue) override;
    abi::ParamValue VST3_API getParamNormalized(abi::ParamID id) override;
    abi::tresult VST3_API setParamNormalized(abi::ParamID id, abi::ParamValue value) override;
    abi::tresult VST3_API setComponentHandler(abi::IComponentHandler* handler) override;
    abi::IPlugView* VST3_API createView(const char* name) override;

    // IUnitInfo
    abi::int32 VST3_API getUnitCount() override;
    abi::tresult VST3_API getUnitInfo(abi::int32 unitIndex, abi::UnitInfo* info) override;
    abi::int32 VST3_API getProgramListCount() override;
    abi::tresult VST3_API getProgramListInfo(abi::int32 listIndex, abi::ProgramListInfo* info) override;
    abi::tresult VST3_API getProgramName(abi::int32 listId, abi::int32 programIndex,
                                         abi::char16* name) override;
    abi::tresult VST3_API getProgramInfo(abi::int32 listId, abi::int32 programIndex, const char* attributeId,
                                         abi::char16* attributeValue) override;
    abi::tresult VST3_API hasProgramPitchNames(abi::int32 listId, abi::int32 programIndex) override;
    abi::tresult VST3_API getProgramPitchName(abi::int32 listId, abi::int32 programIndex,
                                              abi::int16 midiPitch, abi::char16* name) override;
    abi::int32 VST3_API getSelectedUnit() override;
    abi::tresult VST3_API selectUnit(abi::int32 unitId) override;
    abi::tresult VST3_API getUnitByBus(abi::int32 type, abi::int32 dir, abi::int32 busIndex,
                                       abi::int32 channel, abi::int32* unitId) override;
    abi::tresult VST3_API setUnitProgramData(abi::int32 listOrUnitId, abi::int32 programIndex,
                                             abi::IBStream* data) override;

    Effect& effect() { return *effect_; }

private:
    friend class RefCounted<AudioEffectComponent>;
    ~AudioEffectComponent();

    // EditSink: the editor's gestures, reported through the host's component handler.
    void editStart(int32_t index) override;
    void editValue(int32_t index, double normalized) override;
    void editEnd(int32_t index) override;

    abi::ParamID bypassId() const { return static_cast<abi::ParamID>(paramCount_); }
    abi::ParamID programId() const { return static_cast<abi::ParamID>(paramCount_ + 1); }
    int32_t programStepCount() const;
    // The steps the host is told of for an ID (the plug-in's parameters, bypass, program); 0 for a
    // continuous parameter or an ID that names none.
    int32_t stepCountOf(abi::ParamID id) const;
    int32_t programIndexFor(double normalized) const;
    double programNormalized() const;
    void applyParameterChanges(abi::IParameterChanges* changes, abi::IParameterChanges* report);
    void reportAllValues(abi::IParameterChanges* report);
    void processSlice(abi::ProcessData& data, int32_t offset, int32_t frames);

    std::unique_ptr<Effect> effect_;
    const int32_t paramCount_;
    std::atomic<bool> bypass_{false};
    abi::IComponentHandler* handler_ = nullptr;

    int32_t numInputs_ = 2;
    int32_t numOutputs_ = 2;
    double sampleRate_ = kDefaultSampleRate;
    int32_t maxBlock_ = 1024;
    bool active_ = false;
    std::atomic<bool> resetPending_{true};

    // Per channel: the host's input copied before processing (input and output buffers may be
    // the same memory), and where the client writes while the bypass switch is on.
    static constexpr int32_t kScratchFrames = 256;
    std::vector<float> scratch_;
};

}  // namespace framework::vst3
