// The Vorlane client: graph reset, block processing, solo and output gain, layouts, block-size
// independence, the crossover's summed response, the crossover limit and the meter hand-off.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "../dsp/tone_probe.h"
#include "dsp/filter/allpass.h"
#include "dsp/filter/highpass.h"
#include "dsp/filter/lowpass.h"
#include "harness.h"

namespace {

using namespace sound_test;
using plugin::Vorlane;

// Length of most test signals: 12000 frames, a quarter second at 48 kHz.
constexpr int kFrames = 12000;

// --- reset ----------------------------------------------------------------------------------

TEST(VorlaneReset, CompressorsHoldPlaceholdersUntilTheNextCall) {
    auto client = std::make_unique<Vorlane>();
    client->hostReset(48000, 512, 2, 2);
    // runPendingReset returns true, so hostReset left a reset waiting; the checks below see the
    // compressors straight after it and before any processing call.
    ASSERT_TRUE(client->runPendingReset());
    plugin::VantrisCompressor reference;
    // Built with the settings the client's compressors are expected to hold after the reset:
    // threshold -20, ratio 10 and makeup 0, matching the checks below. The third argument is the
    // one that sets the release, as the re-initialisations in the loop show.
    reference.initialize(48000, 10, 10, -20, 10, 0);
    for (int channel = 0; channel < 2; ++channel) {
        for (int band = 0; band < 4; ++band) {
            const auto& c = client->compressor(band, channel);
            EXPECT_EQ(c.threshold(), -20.0f);
            EXPECT_EQ(c.ratio(), 10.0f);
            EXPECT_EQ(c.makeupGain(), 0.0f);
            EXPECT_EQ(c.envelope(), 0.0f);
            EXPECT_EQ(c.attackCoefficient(), reference.attackCoefficient());
            // Band 3 is expected to have the release coefficient of a third argument of 200, the
            // other bands that of 10. The reference is rebuilt with the band's value only for this
            // check and restored afterwards, so the next attack comparison again uses the 10/10
            // reference.
            reference.initialize(48000, 10, band == 3 ? 200 : 10, -20, 10, 0);
            EXPECT_EQ(c.releaseCoefficient(), reference.releaseCoefficient()) << "band " << band;
            reference.initialize(48000, 10, 10, -20, 10, 0);
        }
    }
    // One call of a single frame is enough for the compressors to take their parameter values in
    // place of the reset values. The three checks sample different bands and both channels.
    run(*client, bandSignal(2, 1), 2, 1);
    EXPECT_EQ(client->compressor(0, 0).threshold(), -3.0f);
    EXPECT_EQ(client->compressor(3, 1).ratio(), 4.0f);
    EXPECT_EQ(client->compressor(2, 0).makeupGain(), 1.0f);
}

TEST(VorlaneReset, OnlyTheSampleRateCounts) {
    const Channels in = bandSignal(2, 3000);
    auto a = std::make_unique<Vorlane>();
    auto b = std::make_unique<Vorlane>();
    a->hostReset(48000, 64, 1, 1);
    b->hostReset(48000, 4096, 2, 2);
    // Both clients run the same stereo signal in 100-frame blocks. Equal output shows that the
    // block size and channel counts passed to hostReset leave no trace in the output, even a reset
    // for one channel.
    EXPECT_EQ(run(*a, in, 2, 100), run(*b, in, 2, 100));
}

TEST(VorlaneReset, AllpassesKeepTheOldRateUntilTheNextCall) {
    auto client = makeClient(48000);
    run(*client, bandSignal(2, 10), 2, 10);
    const float before = client->allpassOf(0, 0).b0();
    client->hostReset(96000, 512, 2, 2);
    client->runPendingReset();
    // Applying the pending reset alone does not recompute the all-pass: its b0 still has the 48
    // kHz value.
    EXPECT_EQ(client->allpassOf(0, 0).b0(), before);
    run(*client, bandSignal(2, 10), 2, 10);
    dsp::Allpass<float> expected;
    expected.setSampleRate(96000);
    // allpassOf(0, 0) is expected to be tuned to the F2 parameter, the same frequency
    // crossoverGain gives its first all-pass. After one processing call it must equal a fresh
    // all-pass at 96 kHz.
    expected.setFrequency(static_cast<float>(
        static_cast<const client::FloatParameter*>(client->parameterAt(plugin::kF2))->value()));
    EXPECT_EQ(client->allpassOf(0, 0).b0(), expected.b0());
}

// --- output gain and solo -------------------------------------------------------------------

struct OutputGainCase {
    // The output gain setting in dB.
    double db;
    // The linear factor for db, written out to eight significant figures.
    float printedFactor;
};

class VorlaneOutputGain : public ::testing::TestWithParam<OutputGainCase> {};

TEST_P(VorlaneOutputGain, ScalesTheSumByTheFactor) {
    const Channels in = bandSignal(2, kFrames);
    auto reference = makeClient();
    auto client = makeClient();
    setPlain(*client, plugin::kOutputGain, GetParam().db);
    const Channels r = run(*reference, in, 2, 256);
    const Channels y = run(*client, in, 2, 256);
    // The factor is computed in a fixed order because the output is compared exactly: db is
    // rounded to float, divided by 20 in float, raised as a power of ten in double, then rounded
    // back to float. For 12 dB, 10^0.6 gives 3.9810719.
    const float factor =
        static_cast<float>(std::pow(10.0, static_cast<double>(static_cast<float>(GetParam().db) / 20.0f)));
    // Checks the computed factor against the written one within one part in ten million.
    EXPECT_NEAR(factor, GetParam().printedFactor, 1e-7 * GetParam().printedFactor);
    // Exact equality means the gain is a single float multiplication of the unchanged output. At 0
    // dB the factor is 1, so the two clients must match bit for bit.
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < r[c].size(); ++i)
            ASSERT_EQ(y[c][i], r[c][i] * factor) << "channel " << c << " frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Factors, VorlaneOutputGain,
                         ::testing::Values(OutputGainCase{0, 1.0f}, OutputGainCase{12, 3.9810719f},
                                           OutputGainCase{-12, 0.25118864f}, OutputGainCase{6, 1.9952623f}));

// Output with the given bands soloed (bit k = band k).
Channels runSoloed(unsigned mask, const Channels& in, Vorlane** keep = nullptr) {
    // Each call replaces the previous client and destroys it. A pointer handed out through keep is
    // therefore valid only until the next call of runSoloed.
    static std::unique_ptr<Vorlane> last;
    last = makeClient();
    for (int band = 0; band < 4; ++band)
        setPlain(*last, plugin::bandSolo(band), (mask >> band) & 1u ? 1.0 : 0.0);
    if (keep) *keep = last.get();
    return run(*last, in, 2, 256);
}

TEST(VorlaneSolo, SoloedBandsAreSummedInBandOrderAndAllBandsStillRun) {
    const Channels in = bandSignal(2, kFrames);
    std::array<Channels, 4> single;
    std::array<std::array<float, 8>, 4> meters{};
    for (unsigned band = 0; band < 4; ++band) {
        Vorlane* client = nullptr;
        single[band] = runSoloed(1u << band, in, &client);
        for (int b = 0; b < 4; ++b) {
            meters[band][static_cast<size_t>(b)] = client->inputMeter(b).currentEnvelope();
            meters[band][static_cast<size_t>(4 + b)] = client->outputMeter(b).currentEnvelope();
        }
    }
    // The meters are the same whichever single band is soloed, so solo changes only what reaches
    // the output, not which bands are processed.
    for (unsigned band = 1; band < 4; ++band)
        EXPECT_EQ(meters[band], meters[0]) << "meters differ with solo " << band;

    struct Combination {
        unsigned mask;
        std::vector<int> bands;
    };
    // With no band soloed or every band soloed, the output is the sum of all four bands, the same
    // as the mask 0b1111.
    const Combination combinations[] = {{0b0000, {0, 1, 2, 3}},
                                        {0b1001, {0, 3}},
                                        {0b0110, {1, 2}},
                                        {0b1110, {1, 2, 3}},
                                        {0b1111, {0, 1, 2, 3}}};
    for (const Combination& k : combinations) {
        const Channels y = runSoloed(k.mask, in);
        for (size_t c = 0; c < 2; ++c) {
            for (size_t i = 0; i < y[c].size(); ++i) {
                float expected = 0.0f;
                // The sum starts at 0 and adds bands from the lowest up. Float addition is not
                // associative, so the exact comparison holds only if the client sums in that same
                // order; for 0b0110 it is band 1 plus band 2.
                for (int band : k.bands) expected = expected + single[static_cast<size_t>(band)][c][i];
                ASSERT_EQ(y[c][i], expected) << "mask " << k.mask << " channel " << c << " frame " << i;
            }
        }
    }
}

// --- layouts, buffers, block sizes ------------------------------------------------------------

struct LayoutCase {
    int inputs;
    int outputs;
};

class VorlaneLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(VorlaneLayout, MonoLayoutsProcessChannelZeroAndSilenceTheRest) {
    // The three cases are one input and one output, two inputs and one output, and one input and
    // two outputs.
    const auto [inputs, outputs] = GetParam();
    const Channels stereo = bandSignal(2, kFrames);
    const Channels mono = {stereo[0]};
    auto reference = makeClient(48000, 1, 1);
    const Channels expected = run(*reference, mono, 1, 256);

    auto client = makeClient(48000, inputs, outputs);
    // A client with one input gets only the left channel; a client with two inputs gets both, and
    // its second input must be ignored.
    const Channels in = inputs == 1 ? mono : stereo;
    const Channels y = run(*client, in, outputs, 256);
    // Channel 0 must equal the mono-only client's output bit for bit in every layout.
    EXPECT_EQ(y[0], expected[0]);
    // Only the layout with two outputs has a second channel, and it must be all zeros.
    for (size_t c = 1; c < y.size(); ++c) EXPECT_EQ(y[c], std::vector<float>(kFrames, 0.0f));
    // Channel 1's compressors never see a sample, even when a second input is present.
    for (int band = 0; band < 4; ++band)
        EXPECT_EQ(client->compressor(band, 1).envelope(), 0.0f) << "channel 1 ran in band " << band;
}

INSTANTIATE_TEST_SUITE_P(Layouts, VorlaneLayout,
                         ::testing::Values(LayoutCase{1, 1}, LayoutCase{2, 1}, LayoutCase{1, 2}));

TEST(VorlaneLayout, StereoProcessesBothChannelsWithLinkedDetection) {
    const Channels in = bandSignal(2, kFrames);
    auto stereo = makeClient();
    const Channels y = run(*stereo, in, 2, 256);
    auto mono = makeClient(48000, 1, 1);
    const Channels left = run(*mono, {in[0]}, 1, 256);
    // If the channels were detected separately, the left channel would match the mono run; the
    // difference shows the linked detection.
    EXPECT_NE(y[0], left[0]);  // channel 1's envelope takes part in channel 0's detection
    for (int band = 0; band < 4; ++band) EXPECT_GT(stereo->compressor(band, 1).envelope(), 0.0f);
}

TEST(VorlaneBuffers, InPlaceEqualsSeparateBuffers) {
    const Channels in = bandSignal(2, kFrames);
    auto separate = makeClient();
    const Channels expected = run(*separate, in, 2, 333);

    auto inPlace = makeClient();
    Channels io = in;
    framework::TransportInfo transport;
    for (int start = 0; start < kFrames; start += 333) {
        // 12000 frames in blocks of 333 leave a last block of 12 frames (36 × 333 = 11988).
        const int count = std::min(333, kFrames - start);
        // Input and output pointers name the same memory, so the client must read each frame
        // before its output overwrites it. The result must equal that of separate buffers.
        const float* inPtr[] = {io[0].data() + start, io[1].data() + start};
        float* outPtr[] = {io[0].data() + start, io[1].data() + start};
        inPlace->hostProcess(inPtr, outPtr, count, transport);
    }
    EXPECT_EQ(io, expected);
}

class VorlaneBlockSize : public ::testing::TestWithParam<int> {};

TEST_P(VorlaneBlockSize, AnyHostBlockGivesTheSampleAtATimeOutput) {
    const Channels in = bandSignal(2, 6000);
    auto reference = makeClient();
    // The reference processes one frame per call.
    const Channels expected = run(*reference, in, 2, 1);
    auto client = makeClient();
    EXPECT_EQ(run(*client, in, 2, GetParam()), expected);
}

// Sizes on either side of 256, odd sizes, and 6000, which delivers the whole signal in one call.
INSTANTIATE_TEST_SUITE_P(Blocks, VorlaneBlockSize, ::testing::Values(2, 7, 255, 256, 257, 333, 512, 6000));

TEST(VorlaneParameters, ChangeTakesEffectAtTheNextCall) {
    const Channels in = bandSignal(2, 1024);
    auto unchanged = makeClient();
    const Channels r = run(*unchanged, in, 2, 512);

    auto client = makeClient();
    const Channels first =
        run(*client, {{in[0].begin(), in[0].begin() + 512}, {in[1].begin(), in[1].begin() + 512}}, 2, 512);
    setPlain(*client, plugin::kThresholdL, -30);
    const Channels second =
        run(*client, {{in[0].begin() + 512, in[0].end()}, {in[1].begin() + 512, in[1].end()}}, 2, 512);
    // The first call runs before the change, so it must match the unchanged client.
    EXPECT_EQ(first[0], std::vector<float>(r[0].begin(), r[0].begin() + 512));
    // The new threshold already applies at the first frame of the next call, frame 512.
    EXPECT_NE(second[0][0], r[0][512]);
}

// --- crossover ---------------------------------------------------------------------------------

using testing_support::transfer;
template <typename F>
F filterAt(float rate, float f) {
    return testing_support::makeFilter<F>(rate, f);
}

// The summed response of the band split: low band through both all-passes, the low-mid band
// through the third all-pass and negated, the high band negated.
double crossoverGain(float rate, float f1, float f2, float f3, double hz) {
    // Normalised angular frequency in radians per sample. For example, 1000 Hz at 48 kHz gives
    // about 0.1309.
    const double w = 2 * std::numbers::pi * hz / rate;
    const auto lp1 = transfer(filterAt<dsp::LinkwitzRileyLP<float>>(rate, f1), w);
    const auto hp1 = transfer(filterAt<dsp::LinkwitzRileyHP<float>>(rate, f1), w);
    const auto lp2 = transfer(filterAt<dsp::LinkwitzRileyLP<float>>(rate, f2), w);
    const auto hp2 = transfer(filterAt<dsp::LinkwitzRileyHP<float>>(rate, f2), w);
    const auto lp3 = transfer(filterAt<dsp::LinkwitzRileyLP<float>>(rate, f3), w);
    const auto hp3 = transfer(filterAt<dsp::LinkwitzRileyHP<float>>(rate, f3), w);
    const auto ap1 = transfer(filterAt<dsp::Allpass<float>>(rate, f2), w);
    const auto ap2 = transfer(filterAt<dsp::Allpass<float>>(rate, f3), w);
    // The low-mid band's all-pass shares the third crossover frequency with the low band's second
    // all-pass.
    const auto ap3 = ap2;
    // The magnitude of the complex sum, so an overall phase or sign does not count, but the
    // relative signs and all-pass phases of the four bands do.
    return std::abs(lp1 * ap1 * ap2 - hp1 * lp2 * ap3 + hp1 * hp2 * lp3 - hp1 * hp2 * hp3);
}

TEST(VorlaneCrossover, SummedResponseIsThatOfTheFiltersWithItsDipsNearTheCrossovers) {
    constexpr float rate = 48000;
    auto client = makeClient(rate, 1, 1);
    // makeTransparent sets the client so that the measured response can be compared with the
    // filters alone.
    makeTransparent(*client);
    auto freq = [&](int32_t index) {
        return static_cast<float>(
            static_cast<const client::FloatParameter*>(client->parameterAt(index))->value());
    };
    const float f1 = freq(plugin::kF1), f2 = freq(plugin::kF2), f3 = freq(plugin::kF3);
    double deepest = 0;
    // The same client is reused for every tone with no reset, so each measurement skips a settling
    // stretch.
    for (double hz : {50.0, 190.0, 300.0, 500.0, 901.0, 1500.0, 2500.0, 4260.0, 7000.0, 12000.0, 18000.0}) {
        // 24000 frames (half a second at 48 kHz) are skipped, and the fit runs over the following
        // 24000.
        const int settle = 24000, length = settle + 24000;
        const std::vector<float> tone = testing_support::makeTone(hz, rate, length);
        const Channels y = run(*client, {tone}, 1, 512);
        const double measured = testing_support::toDb(testing_support::fitTone(y[0], hz, rate, settle).gain);
        const double expected = testing_support::toDb(crossoverGain(rate, f1, f2, f3, hz));
        // The measured gain must match the modelled filters within 0.005 dB at each frequency.
        EXPECT_NEAR(measured, expected, 0.005) << hz << " Hz";
        // deepest starts at 0 dB, so only dips below 0 dB are recorded.
        deepest = std::min(deepest, expected);
    }
    // Not flat: a few tenths of a dB down near the crossovers.
    EXPECT_LT(deepest, -0.1);
    EXPECT_GT(deepest, -1.5);
}

// Every crossover at its maximum of 20 kHz, at every common rate from 8 kHz to 384 kHz.
TEST(VorlaneCrossover, MaximumCrossoversGiveFiniteOutputAtEveryRate) {
    const double rates[] = {8000,  11025, 16000, 22050,  32000,  44100,
                            48000, 88200, 96000, 176400, 192000, 384000};
    for (double rate : rates) {
        auto client = makeClient(rate);
        // 20 kHz is above half the rate for every rate up to 32 kHz. At 8 kHz, half the rate is 4
        // kHz.
        for (int32_t index : {plugin::kF1, plugin::kF2, plugin::kF3}) setPlain(*client, index, 20000);
        const Channels y = run(*client, bandSignal(2, 8000, rate), 2, 256);
        for (const auto& channel : y)
            for (float v : channel) ASSERT_TRUE(std::isfinite(v)) << rate << " Hz";
        // Whatever the rate, the frequency actually used must stay below half the rate.
        EXPECT_LT(client->safeCrossover(20000), rate / 2);
    }
}

TEST(VorlaneCrossover, LimitIsJustBelowHalfTheRateAndLowerFrequenciesPass) {
    struct Row {
        double rate;
        float setting;
        float received;
    };
    for (const Row& row :
         {Row{22050, 20000, 0.49f * 22050}, Row{32000, 20000, 15680}, Row{32000, 15000, 15000},
          Row{44100, 20000, 20000}, Row{48000, 20000, 20000}, Row{8000, 190, 190}}) {
        auto limited = makeClient(row.rate);
        auto direct = makeClient(row.rate);
        setPlain(*limited, plugin::kF3, row.setting);
        const float f3 = static_cast<float>(
            static_cast<const client::FloatParameter*>(limited->parameterAt(plugin::kF3))->value());
        // Applies the reset so that safeCrossover uses row.rate.
        limited->runPendingReset();
        // A setting under the limit comes back as the parameter's value; a setting over it comes
        // back as the limit.
        EXPECT_EQ(limited->safeCrossover(f3), row.setting == row.received ? f3 : row.received);
        // The same output as a client given the received frequency directly.
        setPlain(*direct, plugin::kF3, 20000);
        const Channels in = bandSignal(2, 2000, row.rate);
        // Rows whose setting passes unchanged end here.
        if (row.setting == row.received) continue;
        direct->runPendingReset();
        EXPECT_EQ(direct->safeCrossover(20000), row.received);
        EXPECT_EQ(run(*limited, in, 2, 256), run(*direct, in, 2, 256));
    }
}

// --- meters and hand-off ---------------------------------------------------------------------

TEST(VorlaneMeters, FollowTheMeanOfTheProcessedChannels) {
    // Identical channels: the mean of the band signals is the band signal of one channel, so
    // the input meters match those of the mono layout (whose compressors differ, not the split).
    const Channels stereo = bandSignal(1, kFrames);
    auto a = makeClient();
    run(*a, {stereo[0], stereo[0]}, 2, 256);
    auto b = makeClient(48000, 1, 1);
    run(*b, stereo, 1, 256);
    for (int band = 0; band < 4; ++band) {
        // The input meters are built from the split signal, not the compressors, so stereo and
        // mono must agree exactly.
        EXPECT_EQ(a->inputMeter(band).currentEnvelope(), b->inputMeter(band).currentEnvelope());
        EXPECT_GT(a->inputMeter(band).currentEnvelope(), 0.0f);
    }
}

TEST(VorlaneHandOff, NoEditorNoHandOffAndMetersStillRun) {
    VorlaneWithLevelEditor client;
    client.hostReset(48000, 512, 2, 2);
    run(client, bandSignal(2, 1000), 2, 256);
    // editor() is never called here, so no editor exists and the flag stays 0. The meters are
    // updated anyway.
    EXPECT_EQ(client.existingEditor(), nullptr);
    EXPECT_EQ(client.editorFlagForTesting(), 0);
    EXPECT_GT(client.outputMeter(0).currentEnvelope(), 0.0f);
}

TEST(VorlaneHandOff, EveryCallHandsTheMeterEnvelopesToTheEditor) {
    VorlaneWithLevelEditor client;
    client.hostReset(48000, 512, 2, 2);
    const Channels in = bandSignal(2, 1000);
    // This call creates no editor, so nothing is handed off in it.
    run(client, in, 2, 1000);  // meters run before the editor exists
    ASSERT_NE(client.editor(), nullptr);
    LevelEditor& editor = *client.levelEditor();
    // The count of four assumes the client cuts 1000 frames into four slices, with one hand-off
    // per slice for input and output.
    run(client, in, 2, 1000);  // 1000 frames: four slices, four hand-offs
    EXPECT_EQ(editor.inputCalls.load(), 4);
    EXPECT_EQ(editor.outputCalls.load(), 4);
    for (int band = 0; band < 4; ++band) {
        // The levels must equal the meters' current envelopes, so the last hand-off comes after
        // the last slice.
        EXPECT_EQ(editor.input.level[band], client.inputMeter(band).currentEnvelope());
        EXPECT_EQ(editor.output.level[band], client.outputMeter(band).currentEnvelope());
    }
    // With an editor present, the flag reads 1 after processing, whereas without one it stays 0.
    EXPECT_EQ(client.editorFlagForTesting(), 1);
}

TEST(VorlaneHandOff, SkippedWhileAnotherHolderHasTheFlag) {
    VorlaneWithLevelEditor client;
    client.hostReset(48000, 512, 2, 2);
    ASSERT_NE(client.editor(), nullptr);
    // While the test holds the flag, processing must not hand anything to the editor.
    ASSERT_TRUE(client.tryTakeEditorFlag());
    run(client, bandSignal(2, 512), 2, 256);
    EXPECT_EQ(client.levelEditor()->inputCalls.load(), 0);
    // Processing does not give the flag back; only giveBackEditorFlag does.
    EXPECT_EQ(client.editorFlagForTesting(), 0);  // not given back by processing
    client.giveBackEditorFlag();
    run(client, bandSignal(2, 256), 2, 256);
    // One call of 256 frames gives exactly one input hand-off once the flag is free.
    EXPECT_EQ(client.levelEditor()->inputCalls.load(), 1);
}

}  // namespace
