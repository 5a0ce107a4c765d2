// The plug-in behind the VST 3 adapter, fed samples that are not finite or overflow its
// filters: the host gets finite output back and, from its next block on, the sound of a new
// instance.
#include <gtest/gtest.h>

#include "../plugin_sound/bad_samples.h"
#include "framework/vst3/abi.h"
#include "framework/vst3/factory.h"
#include "host_objects.h"

extern "C" framework::vst3::abi::IPluginFactory* VST3_API GetPluginFactory();

namespace {

namespace abi = framework::vst3::abi;
using namespace sound_test;
using vst3test::query;

// The normalized value of a plain parameter value, as the plug-in maps it.
double normalizedOf(int32_t index, double plain) {
    static const plugin::Vorlane probe;
    return dynamic_cast<const client::FloatParameter&>(*probe.parameterAt(index)).valueToNormalized(plain);
}

// An instance of the plug-in through the VST 3 adapter, initialized; released when it goes.
class Vst3Instance {
public:
    Vst3Instance() {
        void* obj = nullptr;
        EXPECT_EQ(GetPluginFactory()->createInstance(
                      reinterpret_cast<const char*>(framework::vst3::kEffectClassId.bytes),
                      reinterpret_cast<const char*>(abi::iid::IComponent.bytes), &obj),
                  abi::kResultOk);
        if (obj == nullptr) return;
        component = static_cast<abi::IComponent*>(obj);
        processor = query<abi::IAudioProcessor>(component, abi::iid::IAudioProcessor);
        controller = query<abi::IEditController>(component, abi::iid::IEditController);
        EXPECT_EQ(component->initialize(nullptr), abi::kResultOk);
    }
    ~Vst3Instance() {
        if (component == nullptr) return;
        if (active_) {
            processor->setProcessing(0);
            component->setActive(0);
        }
        component->terminate();
        component->release();
    }
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    // Set up as a host does for the layout and blocks of up to `block` frames at 48 kHz, then
    // activated and processing.
    void activate(Layout layout, int block) {
        abi::SpeakerArrangement in = layout.inputs == 1 ? abi::kSpeakerArrMono : abi::kSpeakerArrStereo;
        abi::SpeakerArrangement out = layout.outputs == 1 ? abi::kSpeakerArrMono : abi::kSpeakerArrStereo;
        EXPECT_EQ(processor->setBusArrangements(&in, 1, &out, 1), abi::kResultTrue);
        abi::ProcessSetup setup{0, abi::kSample32, block, 48000.0};
        EXPECT_EQ(processor->setupProcessing(&setup), abi::kResultOk);
        EXPECT_EQ(component->setActive(1), abi::kResultOk);
        processor->setProcessing(1);
        active_ = true;
        layout_ = layout;
    }

    // in[.][from...] fed through process calls of `block` frames at most.
    Channels feed(const Channels& in, int from, int block) {
        return feedInHostBlocks(
            in, from, layout_.outputs, block, [&](float** inputs, float** outputs, int frames) {
                vst3test::ProcessCall call(inputs, layout_.inputs, outputs, layout_.outputs, frames, nullptr);
                EXPECT_EQ(processor->process(&call.data), abi::kResultOk);
            });
    }

    abi::IComponent* component = nullptr;
    abi::IAudioProcessor* processor = nullptr;
    abi::IEditController* controller = nullptr;

private:
    bool active_ = false;
    Layout layout_{};
};

// A new instance set up as a host does, fed in[.][from...] through process calls.
Channels runThroughVst3(const Channels& in, Layout layout, int from, int block) {
    Vst3Instance instance;
    if (instance.component == nullptr) return {};
    for (int band = 0; band < plugin::kBandCount; ++band)
        instance.controller->setParamNormalized(plugin::bandThreshold(band),
                                                normalizedOf(plugin::bandThreshold(band), -24));
    instance.controller->setParamNormalized(plugin::kAutoGain, 1.0);
    instance.activate(layout, block);
    return instance.feed(in, from, block);
}

TEST(Vst3BadSamples, OutputStaysFiniteAndTheNextBlockSoundsAsANewInstance) {
    constexpr int kBlock = 160;
    expectRecoveryFromTheNextHostBlock(
        [](const Channels& in, Layout layout, int from) { return runThroughVst3(in, layout, from, kBlock); },
        kBlock);
}

// With the bypass switch on, the host gets its input back; a sample that is not finite must not
// be handed back with it, in any layout, and the clean block after it passes unchanged.
TEST(Vst3BadSamples, BypassedOutputStaysFinite) {
    constexpr int kBlock = 64;
    const Layout layouts[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (const Layout layout : layouts) {
        for (const BadSample& bad : kBadSamples) {
            if (std::isfinite(bad.value)) continue;  // a finite sample passes bypass as it is
            SCOPED_TRACE(std::string(bad.name) + ", " + std::to_string(layout.inputs) + " in " +
                         std::to_string(layout.outputs) + " out");
            Vst3Instance instance;
            ASSERT_NE(instance.component, nullptr);
            instance.activate(layout, kBlock);
            const auto bypassId = static_cast<abi::ParamID>(plugin::kParameterCount);
            ASSERT_EQ(instance.controller->setParamNormalized(bypassId, 1.0), abi::kResultOk);

            // The bad sample in the first host block; the second is clean and comes back unchanged.
            Channels in(static_cast<size_t>(layout.inputs), std::vector<float>(2 * kBlock, 0.25f));
            for (auto& channel : in) channel[kBlock / 2] = bad.value;
            const Channels out = instance.feed(in, 0, kBlock);
            EXPECT_EQ(firstNonFinite(out), -1);
            for (const auto& channel : out)
                EXPECT_EQ(std::vector<float>(channel.begin() + kBlock, channel.end()),
                          std::vector<float>(kBlock, 0.25f));
        }
    }
}

}  // namespace
