// Vorlane against a plain reading of its processing, built from the same public components:
// the filter order, negations, summation orders, solo logic, output gain, meter feeding and the
// stereo link must give the same bits.
#include <gtest/gtest.h>

#include <bit>

#include "harness.h"
#include "scalar_graph.h"

namespace {

using namespace sound_test;

// One row of the suite: the channel layout, whether auto gain is on, which bands are soloed and
// the output gain in decibels.
struct ReferenceCase {
    const char* name;
    int inputs;
    int outputs;
    bool autoGain;
    // Bit b solos band b, as read when the solo parameters are set; 0b0101 solos bands 0 and 2,
    // 0b1000 band 3 alone.
    unsigned soloMask;
    double outputGainDb;
};

class VorlaneAgainstReference : public ::testing::TestWithParam<ReferenceCase> {};

// The client and the ScalarGraph get the same input and parameters in 256-frame calls; then every
// output sample must match bit for bit, and every band meter's envelope must match.
TEST_P(VorlaneAgainstReference, SameBitsBlockByBlock) {
    const ReferenceCase& k = GetParam();
    auto client = makeClient(44100, k.inputs, k.outputs);
    client->presetBank().switchToPreset(1);
    // Lowers every band's threshold to -28 dB so that bandSignal, peaking near 0 dBFS, is
    // compressed most of the time.
    compressHard(*client, -28);
    setPlain(*client, plugin::kAutoGain, k.autoGain);
    setPlain(*client, plugin::kOutputGain, k.outputGainDb);
    for (int b = 0; b < 4; ++b) setPlain(*client, plugin::bandSolo(b), (k.soloMask >> b) & 1u);

    // Reset at the client's rate, 44100. Each slice call receives the client, so the reference
    // runs with the client's current parameters.
    ScalarGraph reference;
    reference.reset(44100);
    const Channels in = bandSignal(k.inputs, 8192, 44100);
    Channels expected(static_cast<size_t>(k.outputs), std::vector<float>(8192));
    Channels actual = expected;
    // 8192 frames in 256-frame calls make 32 calls; call 12 starts at frame 3072.
    for (int start = 0, call = 0; start < 8192; start += 256, ++call) {
        if (call == 12) {  // a change between calls reaches both from the next call on
            setPlain(*client, plugin::kF2, 1500);
            setPlain(*client, plugin::kRatioHM, 20);
        }
        // The reference slice and hostProcess cover the same frames in each call, so the change
        // made at call 12 reaches both at the same frame.
        reference.slice(*client, in, expected, start, 256);
        std::vector<const float*> inPtr;
        std::vector<float*> outPtr;
        // Pointers are offset by start, so each hostProcess call reads and writes only its own
        // 256-frame window of the full buffers.
        for (auto& c : in) inPtr.push_back(c.data() + start);
        for (auto& c : actual) outPtr.push_back(c.data() + start);
        client->hostProcess(inPtr, outPtr, 256, framework::TransportInfo{});
    }
    // Compares bit patterns, so a -0 against a +0, or differing NaN bits, also fails, and the
    // first difference stops the test.
    for (size_t c = 0; c < expected.size(); ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(actual[c][i]), std::bit_cast<uint32_t>(expected[c][i]))
                << "channel " << c << " frame " << i << ": " << actual[c][i] << " vs " << expected[c][i];
    for (int b = 0; b < 4; ++b) {
        // Envelopes are compared as float values, not bits, so +0 and -0 count as equal here.
        EXPECT_EQ(client->inputMeter(b).currentEnvelope(), reference.inMeter[b].currentEnvelope());
        EXPECT_EQ(client->outputMeter(b).currentEnvelope(), reference.outMeter[b].currentEnvelope());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VorlaneAgainstReference,
                         ::testing::Values(ReferenceCase{"Stereo", 2, 2, false, 0, 0},
                                           ReferenceCase{"StereoAutoGainGain", 2, 2, true, 0, 7.5},
                                           ReferenceCase{"StereoSolo", 2, 2, false, 0b0101, -3},
                                           ReferenceCase{"Mono", 1, 1, true, 0, 0},
                                           ReferenceCase{"MonoToStereo", 1, 2, false, 0b1000, 0},
                                           ReferenceCase{"StereoToMono", 2, 1, false, 0, 12}),
                         [](const ::testing::TestParamInfo<ReferenceCase>& row) {
                             // Each row's name becomes the test's suffix, for example
                             // Cases/VorlaneAgainstReference.SameBitsBlockByBlock/Stereo.
                             return std::string(row.param.name);
                         });

}  // namespace
