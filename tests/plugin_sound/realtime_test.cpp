// Processing allocates nothing and takes no lock: the ordinary allocation functions of the
// program are replaced by ones that count calls made while the current thread is inside processing, and
// (on Linux, where the program can interpose them) so are the mutex functions.
#include <gtest/gtest.h>

#include <mutex>

#include "harness.h"
#include "tests/realtime_probe.h"

namespace {

using namespace sound_test;
using namespace realtime_probe;

TEST(RealtimeProbe, SeesAllocationsAndLocks) {
    std::recursive_mutex m;
    {
        CountingScope scope;
        delete new int(3);
        std::lock_guard<std::recursive_mutex> lock(m);
        EXPECT_EQ(gAllocations.load(), 1);
#if VORLANE_COUNT_LOCKS
        EXPECT_EQ(gLocks.load(), 1);
#endif
    }
}

struct RealtimeCase {
    const char* name;
    bool autoGain;
    bool solo;
    int inputs;
    int outputs;
};

class Realtime : public ::testing::TestWithParam<RealtimeCase> {};

TEST_P(Realtime, ResetAndProcessingAllocateNothingAndTakeNoLock) {
    const RealtimeCase& k = GetParam();
    VorlaneWithLevelEditor client;
    compressHard(client);
    setPlain(client, plugin::kAutoGain, k.autoGain ? 1 : 0);
    setPlain(client, plugin::kSoloHighMid, k.solo ? 1 : 0);
    ASSERT_NE(client.editor(), nullptr);  // the hand-off runs too

    const Channels in = bandSignal(k.inputs, 1000);
    Channels out(static_cast<size_t>(k.outputs), std::vector<float>(1000));
    const float* inPtr[2] = {in[0].data(), in.back().data()};
    float* outPtr[2] = {out[0].data(), out.back().data()};
    const framework::TransportInfo transport;

    client.hostReset(44100, 1000, k.inputs, k.outputs);
    {
        CountingScope scope;
        for (int call = 0; call < 3; ++call)
            client.hostProcess({inPtr, static_cast<size_t>(k.inputs)},
                               {outPtr, static_cast<size_t>(k.outputs)}, 1000, transport);
        EXPECT_EQ(gAllocations.load(), 0);
        EXPECT_EQ(gLocks.load(), 0);
    }
    EXPECT_GT(client.levelEditor()->inputCalls.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Realtime,
                         ::testing::Values(RealtimeCase{"Stereo", false, false, 2, 2},
                                           RealtimeCase{"StereoAutoGainSolo", true, true, 2, 2},
                                           RealtimeCase{"MonoToStereo", false, false, 1, 2},
                                           RealtimeCase{"StereoToMono", true, false, 2, 1}),
                         [](const ::testing::TestParamInfo<RealtimeCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
