// The plug-in client: a four-band compressor for one or two channels. Each channel is split by
// three Linkwitz-Riley crossovers (F1 < F2 < F3 in normal use) into low, low-mid, high-mid and
// high bands, each compressed by a stereo-linked VantrisCompressor, then summed (or only the
// soloed bands), scaled by the output gain; eight meters follow the bands' levels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "client/discrete_parameters.h"
#include "client/float_parameter.h"
#include "dsp/filter/allpass.h"
#include "dsp/filter/highpass.h"
#include "dsp/filter/lowpass.h"
#include "dsp/util/envelope.h"
#include "framework/core/client.h"
#include "plugin/vantriscompressor.h"

namespace plugin {

class Vorlane : public framework::Client {
public:
    // The crossover filters never receive a frequency at or above this fraction of the sample
    // rate (0.98 of half the rate): their formulas become unstable at half the rate, and the
    // crossover parameters reach 20 kHz. Frequencies below the limit pass unchanged, so at
    // 44.1 kHz and above every setting reaches the filters as it is.
    static constexpr float kCrossoverLimitOfRate = 0.49f;

    Vorlane();
    ~Vorlane() override;

    framework::PluginIdentity makePluginIdentity() override;
    framework::ChannelLayoutList makeChannelLayouts() override;
    framework::ParameterList makeParameterList() override;
    client::PresetList makePresetList() override;
    int32_t maxFramesPerCall() override { return 256; }
    void resetProcessing(double sampleRate, int32_t maxFrames, int32_t numInputs,
                         int32_t numOutputs) override;
    void processBlock(std::span<const float* const> inputs, std::span<float* const> outputs, int32_t frames,
                      const framework::TransportInfo& transport) override;
    framework::IGraphics* createEditor() override;

    // Read-only views of the graph, for the tools and tests.
    const dsp::PeakDetector<float>& inputMeter(int band) const { return *inputMeters[band]; }
    const dsp::PeakDetector<float>& outputMeter(int band) const { return *outputMeters[band]; }
    const VantrisCompressor& compressor(int band, int channel) const;
    const dsp::Allpass<float>& allpassOf(int which, int channel) const;
    // which: 0 lowpass1, 1 highpass1, 2 lowpass2, 3 highpass2, 4 lowpass3, 5 highpass3.
    const dsp::BiQuad<float>& biquadOf(int which, int channel) const;
    // The crossover frequency a filter actually receives for a parameter value f (Hz).
    float safeCrossover(float f) const { return f < crossoverLimit_ ? f : crossoverLimit_; }

private:
    template <typename T>
    using Owned = std::vector<std::unique_ptr<T>>;
    using LP = dsp::LinkwitzRileyLP<float>;
    using HP = dsp::LinkwitzRileyHP<float>;
    using AP = dsp::Allpass<float>;
    using Peak = dsp::PeakDetector<float>;

    void applyParameters();
    // After the frames of a call: silences the processed outputs when any of their samples is
    // an infinity or not a number, and restores the reset state when that happened or when
    // the graph's state is no longer finite.
    void guardAgainstNonFinite(std::span<float* const> outputs, int n, int32_t frames);
    bool graphIsFinite() const;
    void restoreResetState();
    void handOffLevels();
    VantrisCompressor& compressorOf(int band, int channel);

    Owned<Peak> inputMeters;
    Owned<Peak> outputMeters;
    Owned<LP> lowpass1;
    Owned<HP> highpass1;
    Owned<AP> allpass1;
    Owned<AP> allpass2;
    Owned<AP> allpass3;
    Owned<LP> lowpass2;
    Owned<HP> highpass2;
    Owned<LP> lowpass3;
    Owned<HP> highpass3;
    Owned<VantrisCompressor> compressor1;
    Owned<VantrisCompressor> compressor2;
    Owned<VantrisCompressor> compressor3;
    Owned<VantrisCompressor> compressor4;

    // The parameters processing reads without a lock, by kind.
    struct BandParameters {
        const client::FloatParameter* threshold;
        const client::FloatParameter* attack;
        const client::FloatParameter* release;
        const client::FloatParameter* ratio;
        const client::FloatParameter* gain;
        const client::BoolParameter* solo;
    };
    std::array<BandParameters, 4> bandParameters_{};
    std::array<const client::FloatParameter*, 3> crossoverParameters_{};
    const client::BoolParameter* autoGainParameter_ = nullptr;
    const client::FloatParameter* outputGainParameter_ = nullptr;

    float crossoverLimit_;
    // The sample rate of the last reset, as the host gave it.
    double resetRate_ = kDefaultSampleRate;
};

}  // namespace plugin
