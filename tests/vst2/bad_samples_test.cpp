// The plug-in behind the VST 2.4 adapter, fed samples that are not finite or overflow its
// filters: the host gets finite output back and, from its next block on, the sound of a new
// instance.

#include <gtest/gtest.h>

#include <memory>

#include "../plugin_sound/bad_samples.h"
#include "framework/vst2/vst2_adapter.h"
#include "plugin/vorlane.h"

namespace fv = framework::vst2;
using namespace sound_test;

namespace {

intptr_t VORLANE_VST2_CALL silentHost(fv::AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

std::unique_ptr<framework::Client> makeVorlane() { return std::make_unique<plugin::Vorlane>(); }

intptr_t dispatch(fv::AEffect* effect, int32_t opcode, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
}

// A new instance set up as a host does, fed in[.][from...] through processReplacing.
Channels runThroughVst2(const Channels& in, Layout layout, int from, int block) {
    fv::AEffect* effect = fv::createEffect(&silentHost, &makeVorlane);
    EXPECT_NE(effect, nullptr);
    if (effect == nullptr) return {};
    framework::Client& client = *fv::clientOf(effect);
    compressHard(client);
    setPlain(client, plugin::kAutoGain, 1);

    dispatch(effect, fv::effSetSampleRate, 0, nullptr, 48000.0f);
    dispatch(effect, fv::effSetBlockSize, block);
    fv::VstSpeakerArrangement inArrangement{}, outArrangement{};
    inArrangement.type = layout.inputs == 1 ? fv::kSpeakerArrMono : fv::kSpeakerArrStereo;
    inArrangement.numChannels = layout.inputs;
    outArrangement.type = layout.outputs == 1 ? fv::kSpeakerArrMono : fv::kSpeakerArrStereo;
    outArrangement.numChannels = layout.outputs;
    EXPECT_EQ(dispatch(effect, fv::effSetSpeakerArrangement, reinterpret_cast<intptr_t>(&inArrangement),
                       &outArrangement),
              1);
    dispatch(effect, fv::effMainsChanged, 1);

    const Channels out =
        feedInHostBlocks(in, from, layout.outputs, block, [&](float** inputs, float** outputs, int frames) {
            effect->processReplacing(effect, inputs, outputs, frames);
        });
    dispatch(effect, fv::effClose);
    return out;
}

TEST(Vst2BadSamples, OutputStaysFiniteAndTheNextBlockSoundsAsANewInstance) {
    constexpr int kBlock = 200;
    expectRecoveryFromTheNextHostBlock(
        [](const Channels& in, Layout layout, int from) { return runThroughVst2(in, layout, from, kBlock); },
        kBlock);
}

}  // namespace
