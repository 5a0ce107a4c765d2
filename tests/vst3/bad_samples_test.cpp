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

template <class T>
T* query(abi::FUnknown* obj, const abi::Uid& iid) {
    void* p = nullptr;
    if (obj->queryInterface(reinterpret_cast<const char*>(iid.bytes), &p) != abi::kResultOk) return nullptr;
    obj->release();  // one reference for all interfaces of the object
    return static_cast<T*>(p);
}

// The normalized value of a plain parameter value, as the plug-in maps it.
double normalizedOf(int32_t index, double plain) {
    static const plugin::Vorlane probe;
    return dynamic_cast<const client::FloatParameter&>(*probe.parameterAt(index)).valueToNormalized(plain);
}

// A new instance set up as a host does, fed in[.][from...] through process calls.
Channels runThroughVst3(const Channels& in, Layout layout, int from, int block) {
    void* obj = nullptr;
    EXPECT_EQ(GetPluginFactory()->createInstance(
                  reinterpret_cast<const char*>(framework::vst3::kEffectClassId.bytes),
                  reinterpret_cast<const char*>(abi::iid::IComponent.bytes), &obj),
              abi::kResultOk);
    if (obj == nullptr) return {};
    auto* component = static_cast<abi::IComponent*>(obj);
    auto* processor = query<abi::IAudioProcessor>(component, abi::iid::IAudioProcessor);
    auto* controller = query<abi::IEditController>(component, abi::iid::IEditController);
    EXPECT_EQ(component->initialize(nullptr), abi::kResultOk);

    for (int band = 0; band < plugin::kBandCount; ++band)
        controller->setParamNormalized(plugin::bandThreshold(band),
                                       normalizedOf(plugin::bandThreshold(band), -24));
    controller->setParamNormalized(plugin::kAutoGain, 1.0);
    abi::SpeakerArrangement inArrangement =
        layout.inputs == 1 ? abi::kSpeakerArrMono : abi::kSpeakerArrStereo;
    abi::SpeakerArrangement outArrangement =
        layout.outputs == 1 ? abi::kSpeakerArrMono : abi::kSpeakerArrStereo;
    EXPECT_EQ(processor->setBusArrangements(&inArrangement, 1, &outArrangement, 1), abi::kResultTrue);
    abi::ProcessSetup setup{0, abi::kSample32, block, 48000.0};
    EXPECT_EQ(processor->setupProcessing(&setup), abi::kResultOk);
    EXPECT_EQ(component->setActive(1), abi::kResultOk);
    processor->setProcessing(1);

    const Channels out =
        feedInHostBlocks(in, from, layout.outputs, block, [&](float** inputs, float** outputs, int frames) {
            vst3test::ProcessCall call(inputs, layout.inputs, outputs, layout.outputs, frames, nullptr);
            EXPECT_EQ(processor->process(&call.data), abi::kResultOk);
        });
    processor->setProcessing(0);
    component->setActive(0);
    component->terminate();
    component->release();
    return out;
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
            void* obj = nullptr;
            ASSERT_EQ(GetPluginFactory()->createInstance(
                          reinterpret_cast<const char*>(framework::vst3::kEffectClassId.bytes),
                          reinterpret_cast<const char*>(abi::iid::IComponent.bytes), &obj),
                      abi::kResultOk);
            auto* component = static_cast<abi::IComponent*>(obj);
            auto* processor = query<abi::IAudioProcessor>(component, abi::iid::IAudioProcessor);
            auto* controller = query<abi::IEditController>(component, abi::iid::IEditController);
            component->initialize(nullptr);
            abi::SpeakerArrangement inArr =
                layout.inputs == 1 ? abi::kSpeakerArrMono : abi::kSpeakerArrStereo;
            abi::SpeakerArrangement outArr =
                layout.outputs == 1 ? abi::kSpeakerArrMono : abi::kSpeakerArrStereo;
            ASSERT_EQ(processor->setBusArrangements(&inArr, 1, &outArr, 1), abi::kResultTrue);
            abi::ProcessSetup setup{0, abi::kSample32, kBlock, 48000.0};
            ASSERT_EQ(processor->setupProcessing(&setup), abi::kResultOk);
            component->setActive(1);
            processor->setProcessing(1);
            const auto bypassId = static_cast<abi::ParamID>(plugin::kParameterCount);
            ASSERT_EQ(controller->setParamNormalized(bypassId, 1.0), abi::kResultOk);

            // The bad sample in the first host block; the second is clean and comes back unchanged.
            Channels in(static_cast<size_t>(layout.inputs), std::vector<float>(2 * kBlock, 0.25f));
            for (auto& channel : in) channel[kBlock / 2] = bad.value;
            const Channels out = feedInHostBlocks(
                in, 0, layout.outputs, kBlock, [&](float** inputs, float** outputs, int frames) {
                    vst3test::ProcessCall call(inputs, layout.inputs, outputs, layout.outputs, frames,
                                               nullptr);
                    EXPECT_EQ(processor->process(&call.data), abi::kResultOk);
                });
            EXPECT_EQ(firstNonFinite(out), -1);
            for (const auto& channel : out)
                EXPECT_EQ(std::vector<float>(channel.begin() + kBlock, channel.end()),
                          std::vector<float>(kBlock, 0.25f));

            processor->setProcessing(0);
            component->setActive(0);
            component->terminate();
            component->release();
        }
    }
}

}  // namespace
