/*
 * Tests the framework client base through ProbeClient, whose recorded questions, slices, resets,
 * events and destruction log show what the base did. The tests cover the order in which
 * construction asks for the description, and how hostProcess cuts a host block into slices no
 * longer than the block size, advancing channel pointers and sample time. They also check that
 * reset requests wait for the next process call, and how the editor flag guards the editor during
 * use and destruction. Each test builds its own client from a ProbeConfig.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "probe_client.h"

namespace {

using probe::ProbeClient;
using probe::ProbeConfig;

// Construction must ask for identity, layouts, parameters, presets and block size in this order.
// Each parameter must point back at this client.
TEST(ClientConstruction, AsksTheQuestionsInOrderAndAdoptsParametersFirst) {
    ProbeClient client(ProbeConfig{});
    EXPECT_EQ(client.questions,
              (std::vector<std::string>{"identity", "layouts", "parameters", "presets", "maxFrames"}));
    ASSERT_EQ(client.parameterCount(), 3);
    for (const auto& p : client.parameters()) EXPECT_EQ(p->ownerClient(), &client);
    EXPECT_EQ(client.presetBank().presetCount(), 1);
    EXPECT_EQ(client.presetBank().currentIndex(), 0);
    EXPECT_EQ(client.cachedMaxFramesPerCall(), 256);
}

// The largest counts are taken separately over all layouts: 4 inputs from {4, 2} and 6 outputs
// from {1, 6}, even though 4 in with 6 out is no supported pair.
TEST(ClientConstruction, LargestCountsComeFromAnyLayout) {
    ProbeConfig config;
    config.layouts = {{1, 6}, {4, 2}, {2, 2}};
    ProbeClient client(config);
    EXPECT_EQ(client.largestInputCount(), 4);
    EXPECT_EQ(client.largestOutputCount(), 6);
    EXPECT_TRUE(client.isLayoutSupported(4, 2));
    EXPECT_FALSE(client.isLayoutSupported(4, 6));
}

TEST(ClientConstruction, DefaultLatencyAndTail) {
    ProbeClient client(ProbeConfig{});
    EXPECT_EQ(client.reportedLatency(48000.0), 0);
    EXPECT_DOUBLE_EQ(client.tailLength(), 0.8);
}

struct SliceCase {
    const char* name;
    int32_t maxFrames;
    int32_t hostFrames;
    std::vector<int32_t> expectedSlices;
};

class HostProcessSlicing : public ::testing::TestWithParam<SliceCase> {};

TEST_P(HostProcessSlicing, CutsBlocksAndAdvancesBuffersAndTime) {
    const SliceCase& c = GetParam();
    ProbeConfig config;
    config.maxFrames = c.maxFrames;
    ProbeClient client(config);

    // At least one frame is allocated, so data() points into a real buffer even for the empty and
    // negative blocks.
    std::vector<float> inL(static_cast<size_t>(std::max(c.hostFrames, 1))), inR(inL.size());
    std::vector<float> outL(inL.size()), outR(inL.size());
    const float* ins[] = {inL.data(), inR.data()};
    float* outs[] = {outL.data(), outR.data()};
    framework::TransportInfo transport;
    transport.timeInSamples = 1000;
    client.hostProcess(ins, outs, c.hostFrames, transport);

    ASSERT_EQ(client.slices.size(), c.expectedSlices.size());
    int32_t offset = 0;
    for (size_t s = 0; s < client.slices.size(); ++s) {
        const probe::Slice& slice = client.slices[s];
        SCOPED_TRACE(s);
        EXPECT_EQ(slice.frames, c.expectedSlices[s]);
        EXPECT_EQ(slice.timeInSamples, 1000 + offset);
        ASSERT_EQ(slice.numInputs, 2u);
        ASSERT_EQ(slice.numOutputs, 2u);
        // Each slice's pointers must be the host's own pointers, advanced by the frames of the
        // earlier slices.
        EXPECT_EQ(slice.inputs[0], inL.data() + offset);
        EXPECT_EQ(slice.inputs[1], inR.data() + offset);
        EXPECT_EQ(slice.outputs[0], outL.data() + offset);
        EXPECT_EQ(slice.outputs[1], outR.data() + offset);
        offset += slice.frames;
    }
}

// A block becomes full slices of the block size, then the remainder. For example, 1000 frames at
// 256 give 256 + 256 + 256 + 232. A zero or negative frame count gives no slice.
INSTANTIATE_TEST_SUITE_P(Blocks, HostProcessSlicing,
                         ::testing::Values(SliceCase{"one_frame", 256, 1, {1}},
                                           SliceCase{"exactly_one_slice", 256, 256, {256}},
                                           SliceCase{"one_past_a_slice", 256, 257, {256, 1}},
                                           SliceCase{"not_a_multiple", 256, 1000, {256, 256, 256, 232}},
                                           SliceCase{"small_slices", 64, 130, {64, 64, 2}},
                                           SliceCase{"empty_block", 256, 0, {}},
                                           SliceCase{"negative_block", 256, -5, {}}),
                         [](const auto& row) { return std::string(row.param.name); });

// Each legal layout must pass on exactly as many channels as the host gave. 300 frames at the
// default 256 give slices of 256 and 44.
TEST(HostProcessLayouts, PassesTheHostChannelCountsOfEveryLegalLayout) {
    const framework::ChannelLayout layouts[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (const auto& layout : layouts) {
        ProbeClient client(ProbeConfig{});
        std::vector<float> buffer(4 * 300);
        const float* ins[2] = {buffer.data(), buffer.data() + 300};
        float* outs[2] = {buffer.data() + 600, buffer.data() + 900};
        client.hostProcess(std::span<const float* const>(ins, static_cast<size_t>(layout.numInputs)),
                           std::span<float* const>(outs, static_cast<size_t>(layout.numOutputs)), 300,
                           framework::TransportInfo{});
        ASSERT_EQ(client.slices.size(), 2u);
        for (const auto& slice : client.slices) {
            EXPECT_EQ(slice.numInputs, static_cast<size_t>(layout.numInputs));
            EXPECT_EQ(slice.numOutputs, static_cast<size_t>(layout.numOutputs));
        }
        // The second slice's last output must start 256 frames into the host's last output
        // channel.
        EXPECT_EQ(client.slices[1].outputs.back(), outs[layout.numOutputs - 1] + 256);
    }
}

struct ResetCase {
    int32_t hostMaxFrames;
    int32_t expectedMaxFrames;
};

class DeferredReset : public ::testing::TestWithParam<ResetCase> {};

// hostReset only records the request. The reset runs at the start of the next hostProcess, with
// the host's block size capped at 256 and raised to at least 1: 4096 gives 256, while 0 and -512
// give 1.
TEST_P(DeferredReset, RunsAtTheStartOfTheNextProcessCallWithTheBlockSizeClamped) {
    ProbeClient client(ProbeConfig{});
    client.hostReset(44100.0, GetParam().hostMaxFrames, 1, 2);
    EXPECT_TRUE(client.resets.empty()) << "the reset must wait for the audio thread";

    std::vector<float> in(10), out(10);
    const float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    client.hostProcess(ins, outs, 10, framework::TransportInfo{});
    ASSERT_EQ(client.resets.size(), 1u);
    EXPECT_EQ(client.events, (std::vector<std::string>{"reset", "process"}));
    EXPECT_EQ(client.resets[0].sampleRate, 44100.0);
    EXPECT_EQ(client.resets[0].maxFrames, GetParam().expectedMaxFrames);
    EXPECT_EQ(client.resets[0].numInputs, 1);
    EXPECT_EQ(client.resets[0].numOutputs, 2);

    client.hostProcess(ins, outs, 10, framework::TransportInfo{});
    // Running the reset clears the request, so the next process call does not reset again.
    EXPECT_EQ(client.resets.size(), 1u) << "a reset runs once";
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, DeferredReset,
                         ::testing::Values(ResetCase{4096, 256}, ResetCase{257, 256}, ResetCase{256, 256},
                                           ResetCase{100, 100}, ResetCase{0, 1}, ResetCase{-512, 1}));

// Only the latest of several requests runs. A process call with zero frames still runs it without
// producing a slice, and runPendingReset afterwards returns false.
TEST(DeferredResetRequests, TheLastRequestWinsAndAnEmptyBlockStillResets) {
    ProbeClient client(ProbeConfig{});
    client.hostReset(44100.0, 512, 2, 2);
    client.hostReset(96000.0, 64, 1, 1);
    client.hostProcess({}, {}, 0, framework::TransportInfo{});
    ASSERT_EQ(client.resets.size(), 1u);
    EXPECT_EQ(client.resets[0].sampleRate, 96000.0);
    EXPECT_EQ(client.resets[0].maxFrames, 64);
    EXPECT_TRUE(client.slices.empty());
    EXPECT_FALSE(client.runPendingReset());
}

// A reset asked for with a rate the processing cannot run at keeps the last usable rate (the
// default before any): no reset ever runs at a rate that would make the filters give NaN.
TEST(DeferredResetRequests, AnUnusableRateKeepsTheLastUsableOne) {
    // hostReset returns whether the rate was accepted, yet every call is followed by a reset on
    // the next process call. A rejected rate reuses the last accepted one, or 44100 before any, as
    // the first row shows. All rows share one client, so each fallback depends on the rows before
    // it.
    struct Row {
        double asked;
        bool accepted;
        double used;
    } rows[] = {{std::numeric_limits<double>::quiet_NaN(), false, 44100.0},
                {48000.0, true, 48000.0},
                {std::numeric_limits<double>::infinity(), false, 48000.0},
                {-std::numeric_limits<double>::infinity(), false, 48000.0},
                {0.0, false, 48000.0},
                {-96000.0, false, 48000.0},
                {1e-30, false, 48000.0},
                {3e38, false, 48000.0},
                {1.0, true, 1.0},
                {1e7, true, 1e7}};
    ProbeClient client(ProbeConfig{});
    for (const Row& row : rows) {
        EXPECT_EQ(client.hostReset(row.asked, 64, 2, 2), row.accepted) << row.asked;
        client.hostProcess({}, {}, 0, framework::TransportInfo{});
        ASSERT_FALSE(client.resets.empty());
        EXPECT_EQ(client.resets.back().sampleRate, row.used) << row.asked;
    }
}

// Null channel pointers never reach the plug-in: a missing input reads as silence, a missing
// output goes to a buffer of the client base; the channels the host gave are passed on.
TEST(HostProcessLayouts, NullChannelsAreReplacedByTheClientsOwnBuffers) {
    ProbeClient client(ProbeConfig{});
    std::vector<float> in(300, 0.5f), out(300);
    const float* ins[2] = {nullptr, in.data()};
    float* outs[2] = {out.data(), nullptr};
    client.hostProcess(ins, outs, 300, framework::TransportInfo{});
    ASSERT_EQ(client.slices.size(), 2u);
    for (const probe::Slice& slice : client.slices) {
        ASSERT_NE(slice.inputs[0], nullptr);
        ASSERT_NE(slice.outputs[1], nullptr);
        for (int32_t i = 0; i < slice.frames; ++i) ASSERT_EQ(slice.inputs[0][i], 0.0f);
        slice.outputs[1][slice.frames - 1] = 1.0f;  // writable for a whole slice
    }
    // Channels the host did give are still advanced by 256 frames in the second slice.
    EXPECT_EQ(client.slices[1].inputs[1], in.data() + 256);
    EXPECT_EQ(client.slices[1].outputs[0], out.data() + 256);
    EXPECT_NE(static_cast<const void*>(client.slices[0].inputs[0]),
              static_cast<const void*>(client.slices[0].outputs[1]))
        << "what is written to a missing output must not be heard as a missing input";
}

// With three parameters, -1 and 3 lie outside the list and must change nothing: the others keep
// 0.5, and parameterAt(3) returns null.
TEST(ApplyHostParameter, AppliesInsideTheListAndIgnoresOtherIndices) {
    ProbeClient client(ProbeConfig{});
    client.applyHostParameter(2, 0.25);
    EXPECT_DOUBLE_EQ(client.parameterAt(2)->normalizedValue(), 0.25);
    client.applyHostParameter(-1, 0.9);
    client.applyHostParameter(3, 0.9);
    for (int32_t i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(client.parameterAt(i)->normalizedValue(), 0.5);
    EXPECT_EQ(client.parameterAt(3), nullptr);
}

// The flag reads 0 before editor() creates the editor and 1 while the flag is free. A take fails
// at 0 and after another take; it succeeds again once giveBackEditorFlag has run.
TEST(EditorFlag, IsZeroUntilTheEditorExistsThenTakenOnceAndGivenBack) {
    ProbeClient client(ProbeConfig{});
    EXPECT_EQ(client.editorFlagForTesting(), 0);
    EXPECT_FALSE(client.tryTakeEditorFlag());
    EXPECT_EQ(client.existingEditor(), nullptr);

    // editor() creates the editor on its first call and returns that same one afterwards.
    // editorsCreated counts creations.
    framework::IGraphics* editor = client.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(client.editorFlagForTesting(), 1);
    EXPECT_EQ(client.editor(), editor);
    EXPECT_EQ(client.editorsCreated, 1);

    EXPECT_TRUE(client.tryTakeEditorFlag());
    EXPECT_FALSE(client.tryTakeEditorFlag()) << "a second taker must not get a held flag";
    client.giveBackEditorFlag();
    EXPECT_EQ(client.editorFlagForTesting(), 1);

    {
        // EditorFlagHold takes the flag for its scope and tests true when it got it. A hold that
        // failed gives no editor. After both holds end, the flag reads 1 again.
        framework::EditorFlagHold hold(client);
        ASSERT_TRUE(hold);
        EXPECT_EQ(hold.editor(), editor);
        framework::EditorFlagHold second(client);
        EXPECT_FALSE(second);
        EXPECT_EQ(second.editor(), nullptr);
    }
    EXPECT_EQ(client.editorFlagForTesting(), 1);
}

TEST(EditorFlag, NoEditorIsCreatedWhenTheIdentityHasNone) {
    ProbeConfig config;
    config.hasEditor = false;
    ProbeClient client(config);
    EXPECT_EQ(client.editor(), nullptr);
    EXPECT_EQ(client.editorsCreated, 0);
    EXPECT_EQ(client.editorFlagForTesting(), 0);
}

// The probe's own fields go first, then the editor, then the parameters in list order. Calling
// editor() first makes sure an editor exists to be destroyed.
TEST(ClientDestruction, OwnFieldsThenEditorThenParametersInListOrder) {
    std::vector<std::string> log;
    {
        ProbeConfig config;
        config.destructionLog = &log;
        ProbeClient client(config);
        client.editor();
    }
    EXPECT_EQ(
        log, (std::vector<std::string>{"own fields", "editor", "parameter 0", "parameter 1", "parameter 2"}));
}

// Deleting the client on another thread must block while the flag is taken, and finish once it is
// given back.
TEST(ClientDestruction, WaitsWhileAnotherThreadHoldsTheEditorFlag) {
    std::atomic<bool> editorDestroyed{false};
    ProbeConfig config;
    config.editorDestroyed = &editorDestroyed;
    auto* client = new ProbeClient(config);
    client->editor();
    ASSERT_TRUE(client->tryTakeEditorFlag());
    framework::Client* base = client;

    std::thread destroyer([client] { delete client; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool destroyedWhileHeld = editorDestroyed.load();
    EXPECT_FALSE(destroyedWhileHeld) << "the editor went while the flag was held";
    // The base part lives until the flag comes back, as it does for the audio thread.
    if (!destroyedWhileHeld) base->giveBackEditorFlag();
    // join returns only after the destructor has finished, so by then the editor must be gone.
    destroyer.join();
    EXPECT_TRUE(editorDestroyed.load());
}

}  // namespace
