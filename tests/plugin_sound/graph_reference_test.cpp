// Vorlane against a plain reading of its processing, built from the same public components:
// the filter order, negations, summation orders, solo logic, output gain, meter feeding and the
// stereo link must give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "client/discrete_parameters.h"
#include "harness.h"

namespace {

using namespace sound_test;
using LP = dsp::LinkwitzRileyLP<float>;
using HP = dsp::LinkwitzRileyHP<float>;
using AP = dsp::Allpass<float>;

float factorOf(double db)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(static_cast<float>(db) / 20.0f)));
}

struct ReferenceGraph {
    LP lp1[2], lp2[2], lp3[2];
    HP hp1[2], hp2[2], hp3[2];
    AP ap1[2], ap2[2], ap3[2];
    plugin::VantrisCompressor comp[4][2];
    dsp::PeakDetector<float> inMeter[4], outMeter[4];

    ReferenceGraph()
    {
        for (auto& band : comp)
            band[0].linkStereo(band[1]);
    }

    void reset(float rate)
    {
        for (int c = 0; c < 2; ++c) {
            for (auto* f : {&lp1[c], &lp2[c], &lp3[c]})
                f->setSampleRate(rate);
            for (auto* f : {&hp1[c], &hp2[c], &hp3[c]})
                f->setSampleRate(rate);
            for (auto* f : {&ap1[c], &ap2[c], &ap3[c]})
                f->setSampleRate(rate);
            for (int b = 0; b < 4; ++b)
                comp[b][c].initialize(rate, 10, b == 3 ? 200 : 10, -20, 10, 0);
        }
        for (int b = 0; b < 4; ++b) {
            for (auto* m : {&inMeter[b], &outMeter[b]}) {
                m->setSampleRate(rate);
                m->setAttackRelease(0, 500);
            }
        }
    }

    void process(const framework::Client& client, const Channels& in, Channels& out, int start, int frames)
    {
        auto value = [&](int32_t i) {
            return static_cast<const client::FloatParameter*>(client.parameterAt(i))->value();
        };
        auto flag = [&](int32_t i) {
            return static_cast<const client::BoolParameter*>(client.parameterAt(i))->value();
        };
        const int n = static_cast<int>(std::min<size_t>({in.size(), out.size(), 2}));
        bool s[4];
        for (int b = 0; b < 4; ++b)
            s[b] = flag(plugin::bandSolo(b));
        const float g = factorOf(value(plugin::kOutputGain));
        const float f1 = static_cast<float>(value(plugin::kF1));
        const float f2 = static_cast<float>(value(plugin::kF2));
        const float f3 = static_cast<float>(value(plugin::kF3));
        for (int c = 0; c < 2; ++c) {
            lp1[c].setFrequency(f1);
            hp1[c].setFrequency(f1);
            lp2[c].setFrequency(f2);
            hp2[c].setFrequency(f2);
            ap1[c].setFrequency(f2);
            lp3[c].setFrequency(f3);
            hp3[c].setFrequency(f3);
            ap2[c].setFrequency(f3);
            ap3[c].setFrequency(f3);
            for (int b = 0; b < 4; ++b)
                comp[b][c].setParameters(static_cast<float>(value(plugin::bandAttack(b))),
                                         static_cast<float>(value(plugin::bandRelease(b))),
                                         static_cast<float>(value(plugin::bandThreshold(b))),
                                         static_cast<float>(value(plugin::bandRatio(b))),
                                         factorOf(value(plugin::bandGain(b))));
            for (int b = 0; b < 4; ++b)
                comp[b][c].setAutoGain(flag(plugin::kAutoGain));
        }
        for (int i = start; i < start + frames; ++i) {
            float inSum[4] = {}, outSum[4] = {};
            for (int j = 0; j < n; ++j) {
                const float x = in[static_cast<size_t>(j)][static_cast<size_t>(i)];
                float t = lp1[j].processSample(x);
                t = ap1[j].processSample(t);
                float b[4];
                b[0] = ap2[j].processSample(t);
                const float h = hp1[j].processSample(x);
                t = lp2[j].processSample(h);
                b[1] = -ap3[j].processSample(t);
                const float h2 = hp2[j].processSample(h);
                b[2] = lp3[j].processSample(h2);
                b[3] = -hp3[j].processSample(h2);
                float& o = out[static_cast<size_t>(j)][static_cast<size_t>(i)];
                o = 0;
                float y[4];
                for (int k = 0; k < 4; ++k) {
                    inSum[k] = b[k] + inSum[k];
                    y[k] = comp[k][j].processSample(b[k]);
                    outSum[k] = outSum[k] + y[k];
                    if (s[k])
                        o = o + y[k];
                }
                if (!(s[0] || s[1] || s[2] || s[3]))
                    o = ((y[0] + y[1]) + y[2]) + y[3];
                o = o * g;
            }
            for (int k = 0; k < 4; ++k)
                inMeter[k].trackSample(inSum[k] / static_cast<float>(n));
            for (int k = 0; k < 4; ++k)
                outMeter[k].trackSample(outSum[k] / static_cast<float>(n));
        }
        for (size_t c = static_cast<size_t>(n); c < out.size(); ++c)
            for (int i = start; i < start + frames; ++i)
                out[c][static_cast<size_t>(i)] = 0;
    }
};

struct ReferenceCase {
    const char* name;
    int inputs;
    int outputs;
    bool autoGain;
    unsigned soloMask;
    double outputGainDb;
};

class VorlaneAgainstReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(VorlaneAgainstReference, SameBitsBlockByBlock)
{
    const ReferenceCase& k = GetParam();
    auto client = makeClient(44100, k.inputs, k.outputs);
    client->presetBank().switchToPreset(1);
    compressHard(*client, -28);
    setPlain(*client, plugin::kAutoGain, k.autoGain);
    setPlain(*client, plugin::kOutputGain, k.outputGainDb);
    for (int b = 0; b < 4; ++b)
        setPlain(*client, plugin::bandSolo(b), (k.soloMask >> b) & 1u);

    ReferenceGraph reference;
    reference.reset(44100);
    const Channels in = bandSignal(k.inputs, 8192, 44100);
    Channels expected(static_cast<size_t>(k.outputs), std::vector<float>(8192));
    Channels actual = expected;
    for (int start = 0, call = 0; start < 8192; start += 256, ++call) {
        if (call == 12) {  // a change between calls reaches both from the next call on
            setPlain(*client, plugin::kF2, 1500);
            setPlain(*client, plugin::kRatioHM, 20);
        }
        reference.process(*client, in, expected, start, 256);
        std::vector<const float*> inPtr;
        std::vector<float*> outPtr;
        for (auto& c : in)
            inPtr.push_back(c.data() + start);
        for (auto& c : actual)
            outPtr.push_back(c.data() + start);
        client->hostProcess(inPtr, outPtr, 256, framework::TransportInfo{});
    }
    for (size_t c = 0; c < expected.size(); ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(actual[c][i]), std::bit_cast<uint32_t>(expected[c][i]))
                << "channel " << c << " frame " << i << ": " << actual[c][i] << " vs " << expected[c][i];
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(client->inputMeter(b).currentEnvelope(), reference.inMeter[b].currentEnvelope());
        EXPECT_EQ(client->outputMeter(b).currentEnvelope(), reference.outMeter[b].currentEnvelope());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VorlaneAgainstReference,
    ::testing::Values(ReferenceCase{"Stereo", 2, 2, false, 0, 0},
                      ReferenceCase{"StereoAutoGainGain", 2, 2, true, 0, 7.5},
                      ReferenceCase{"StereoSolo", 2, 2, false, 0b0101, -3},
                      ReferenceCase{"Mono", 1, 1, true, 0, 0},
                      ReferenceCase{"MonoToStereo", 1, 2, false, 0b1000, 0},
                      ReferenceCase{"StereoToMono", 2, 1, false, 0, 12}),
    [](const ::testing::TestParamInfo<ReferenceCase>& row) { return std::string(row.param.name); });

} // namespace
