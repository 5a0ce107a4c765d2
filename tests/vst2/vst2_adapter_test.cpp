// The VST 2.4 adapter driven the way a host drives it: through the effect record's function
// pointers and the dispatcher, with a host callback that records what the plug-in tells it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/vst2/vst2_adapter.h"
#include "../common/held_program_change.h"
#include "test_client.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
// Turns on the MXCSR test only where SSE control registers exist.
#define VST2TEST_HAS_MXCSR 1
#endif

namespace fv = framework::vst2;
using vst2test::TestClient;
using vst2test::TestClientOptions;

namespace {

// One call from the plug-in into the host, with the MXCSR value at that moment, so a test can tell
// which floating-point setting was in force during the callback.
struct HostCall {
    int32_t opcode;
    int32_t index;
    float opt;
    uint32_t mxcsr;
};

// What the host callback saw and answers. One test at a time uses it.
struct HostState {
    // Every callback except time requests, in the order made.
    std::vector<HostCall> calls;
    // The transport the host hands out when giveTime is set.
    fv::VstTimeInfo time{};
    bool giveTime = false;
    fv::AEffect* lastEffect = nullptr;
};
// A global, because the host callback is a plain function pointer with no user data; SetUp points
// it at the fixture's state and TearDown clears it, after which the callback answers 0 to
// everything.
HostState* gHost = nullptr;

// Time requests answer with the host's VstTimeInfo only when giveTime is set; otherwise 0, and the
// adapter falls back to its own count. They are not recorded, so calls holds only the edit and
// other notifications. Every other opcode is answered 1.
intptr_t VORLANE_VST2_CALL recordingHost(fv::AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*,
                                         float opt) {
    if (gHost == nullptr) return 0;
    gHost->lastEffect = effect;
    if (opcode == fv::audioMasterGetTime)
        return gHost->giveTime ? reinterpret_cast<intptr_t>(&gHost->time) : 0;
    gHost->calls.push_back({opcode, index, opt, framework::FloatingPointGuard::currentMxcsr()});
    return 1;
}

// createEffect takes a factory with no arguments, so open hands the options over through this
// global just before creating the effect.
TestClientOptions gOptions;
std::unique_ptr<framework::Client> makeTestClient() { return std::make_unique<TestClient>(gOptions); }

class Vst2Adapter : public ::testing::Test {
protected:
    void SetUp() override {
        gHost = &host;
        // Clears options a previous test set, so a throwing client never leaks into the next test.
        gOptions = {};
    }
    void TearDown() override {
        // Closes first, so any callbacks made while closing still reach this test's host state.
        close();
        gHost = nullptr;
    }

    fv::AEffect* open(TestClientOptions options = {}) {
        gOptions = options;
        // Null when creation fails; tests that need an effect assert on the return.
        effect = fv::createEffect(&recordingHost, &makeTestClient);
        return effect;
    }
    void close() {
        if (effect != nullptr) effect->dispatcher(effect, fv::effClose, 0, 0, nullptr, 0.0f);
        // Cleared, so a test that closed its effect is not closed a second time by TearDown.
        effect = nullptr;
    }
    // The cast holds because every effect here is made by makeTestClient.
    TestClient& client() { return *static_cast<TestClient*>(fv::clientOf(effect)); }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // Dispatches into a 64-byte buffer prefilled with 0x7F and returns the text; `untouched`
    // tells whether every byte from `limit` on kept its fill.
    std::string text(int32_t opcode, int32_t index, size_t limit, bool* untouched = nullptr) {
        std::array<char, 64> buffer;
        // A fill the plug-in does not write, so any byte it did write is visible.
        buffer.fill(0x7F);
        dispatch(opcode, index, 0, buffer.data());
        if (untouched != nullptr) {
            *untouched = true;
            // A limit of 0 demands the whole buffer stay untouched.
            for (size_t i = limit; i < buffer.size(); ++i) *untouched = *untouched && buffer[i] == 0x7F;
        }
        // strnlen stops at 64 bytes, so a buffer left without a terminator does not run past its
        // end.
        return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
    void process(std::vector<float>& left, std::vector<float>& right, std::vector<float>& outLeft,
                 std::vector<float>& outRight, int32_t block) {
        const int32_t frames = static_cast<int32_t>(left.size());
        // Splits the frames into host blocks of the given size with a shorter last one: 700 frames
        // in blocks of 300 go in as 300, 300 and 100.
        for (int32_t done = 0; done < frames; done += block) {
            const int32_t count = std::min(block, frames - done);
            float* in[2] = {left.data() + done, right.data() + done};
            float* out[2] = {outLeft.data() + done, outRight.data() + done};
            effect->processReplacing(effect, in, out, count);
        }
    }
    // A change to program 1 on another thread, held inside the bank until released.
    testing_support::HeldProgramChange holdProgramChangeToOne() {
        // The raw pointer is captured by value, so the held thread does not reach back into the
        // fixture.
        fv::AEffect* e = effect;
        return testing_support::HeldProgramChange(
            client(), [e] { e->dispatcher(e, fv::effSetProgram, 0, 1, nullptr, 0.0f); });
    }

    HostState host;
    fv::AEffect* effect = nullptr;
};

std::vector<float> testSignal(int frames, float phase) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] = std::sin(0.05f * static_cast<float>(i) + phase);
    return s;
}

TEST_F(Vst2Adapter, EffectRecordDescribesTheClient) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(effect->uniqueID, 0x62726476);  // 'brdv', first character most significant
    // Built from version 2.0.7.
    EXPECT_EQ(effect->version, 2070);
    EXPECT_EQ(effect->numParams, 3);
    EXPECT_EQ(effect->numPrograms, 3);
    // The widest of the four layouts, two in and two out.
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_TRUE(effect->flags & fv::effFlagsCanReplacing);
    EXPECT_FALSE(effect->flags &
                 (fv::effFlagsProgramChunks | fv::effFlagsIsSynth | fv::effFlagsCanDoubleReplacing));
#if defined(_WIN32)
    EXPECT_TRUE(effect->flags & fv::effFlagsHasEditor);
#endif
    EXPECT_NE(effect->process, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    // Matches the flags: only single-precision processing is offered.
    EXPECT_EQ(effect->processDoubleReplacing, nullptr);
    EXPECT_EQ(effect->resvd1, 0);
    EXPECT_EQ(effect->resvd2, 0);
    EXPECT_EQ(effect->user, nullptr);
    for (char c : effect->future) EXPECT_EQ(c, 0);
}

TEST_F(Vst2Adapter, CreationFailsCleanly) {
    // A missing host callback, a missing factory, a factory that returns nothing and a factory
    // that throws each yield a null effect instead of an exception.
    EXPECT_EQ(fv::createEffect(nullptr, &makeTestClient), nullptr);
    EXPECT_EQ(fv::createEffect(&recordingHost, nullptr), nullptr);
    EXPECT_EQ(fv::createEffect(&recordingHost, [] { return std::unique_ptr<framework::Client>(); }), nullptr);
    EXPECT_EQ(fv::createEffect(&recordingHost,
                               []() -> std::unique_ptr<framework::Client> { throw std::bad_alloc(); }),
              nullptr);
}

TEST_F(Vst2Adapter, NumbersTheHostAsks) {
    open();
    struct Row {
        int32_t opcode;
        intptr_t expected;
    } rows[] = {
        {fv::effGetVstVersion, 2400}, {fv::effGetVendorVersion, 2070},
        {fv::effGetPlugCategory, 1},  {fv::effGetTailSize, 0},
        {fv::effGetChunk, 0},         {fv::effGetNumMidiInputChannels, 0},
        {fv::effGetProgram, 0},
    };
    // effGetChunk answers 0 because the effect does not offer chunks, and effGetProgram answers 0
    // because the first preset is current after creation.
    for (const Row& row : rows) EXPECT_EQ(dispatch(row.opcode), row.expected) << "opcode " << row.opcode;
}

TEST_F(Vst2Adapter, TextsFitTheirBuffers) {
    open();
    struct Row {
        int32_t opcode;
        int32_t index;
        const char* expected;
        // Names take 32 bytes, labels and display texts 8, program names 24, and vendor and
        // product strings 64.
        size_t limit;  // bytes the plug-in may write
    } rows[] = {
        {fv::effGetEffectName, 0, "Vantor Multiband Compressor", 32},
        {fv::effGetVendorString, 0, "BRD", 64},
        {fv::effGetProductString, 0, "BRD Vantor Multiband Compressor", 64},
        {fv::effGetParamName, 0, "Threshold L", 32},
        {fv::effGetParamName, 2, "Solo Low-mid", 32},
        {fv::effGetParamLabel, 0, "dB", 8},
        {fv::effGetParamLabel, 1, "Hz", 8},
        {fv::effGetParamLabel, 2, "", 8},
        {fv::effGetParamDisplay, 0, "-3.00", 8},
        {fv::effGetParamDisplay, 1, "4260.00", 8},
        {fv::effGetParamDisplay, 2, "no", 8},
        {fv::effGetProgramName, 0, "Default", 24},
        {fv::effGetProgramNameIndexed, 1, "Soft Master", 24},
        {fv::effGetProgramNameIndexed, 2, "Low-End Control", 24},
    };
    for (const Row& row : rows) {
        bool untouched = false;
        // Each row checks both the text and that nothing beyond the allowed size was written.
        EXPECT_EQ(text(row.opcode, row.index, row.limit, &untouched), row.expected)
            << "opcode " << row.opcode << " index " << row.index;
        EXPECT_TRUE(untouched) << "opcode " << row.opcode << " wrote past " << row.limit << " bytes";
    }
}

TEST_F(Vst2Adapter, DisplayTextIsCutToEightBytes) {
    open();
    effect->setParameter(effect, 1, 1.0f);  // 20000 Hz reads 20000.00 in full
    bool untouched = false;
    // "20000.00" needs nine bytes with its terminator, so seven characters and the terminator are
    // written.
    EXPECT_EQ(text(fv::effGetParamDisplay, 1, 8, &untouched), "20000.0");
    EXPECT_TRUE(untouched);
}

TEST_F(Vst2Adapter, RequestsForMissingParametersOrProgramsWriteNothing) {
    open();
    for (int32_t opcode :
         {fv::effGetParamName, fv::effGetParamLabel, fv::effGetParamDisplay, fv::effGetProgramNameIndexed}) {
        // -1, one past the last parameter or program (3), and a far index; with a limit of 0 not a
        // single byte may change.
        for (int32_t index : {-1, 3, 99}) {
            bool untouched = false;
            text(opcode, index, 0, &untouched);
            EXPECT_TRUE(untouched) << "opcode " << opcode << " index " << index;
        }
    }
    // A missing program also reports failure, not just an untouched buffer.
    EXPECT_EQ(dispatch(fv::effGetProgramNameIndexed, 3, 0, std::array<char, 64>{}.data()), 0);
    EXPECT_EQ(dispatch(fv::effCanBeAutomated, 3), 0);
    EXPECT_EQ(effect->getParameter(effect, 3), 0.0f);
    // A negative index must not reach the parameter list.
    effect->setParameter(effect, -1, 0.5f);  // ignored, no crash
}

TEST_F(Vst2Adapter, ParametersAreNormalizedSinglePrecision) {
    open();
    // (-3 + 36) / 36, computed in double and then rounded to float.
    EXPECT_EQ(effect->getParameter(effect, 0), static_cast<float>(33.0 / 36.0));
    EXPECT_EQ(effect->getParameter(effect, 2), 0.0f);
    effect->setParameter(effect, 0, 0.25f);
    EXPECT_EQ(effect->getParameter(effect, 0), 0.25f);
    // 0.25 maps to -36 + 0.25 * 36 = -27 dB.
    EXPECT_EQ(text(fv::effGetParamDisplay, 0, 8), "-27.00");
    effect->setParameter(effect, 2, 0.5f);
    // The switch snaps 0.5 to on, and the host reads the snapped 1.0 rather than what it sent.
    EXPECT_EQ(effect->getParameter(effect, 2), 1.0f);
    EXPECT_EQ(dispatch(fv::effCanBeAutomated, 0), 1);
    // A host change is not reported back to the host.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(Vst2Adapter, TextIsParsedByTheParameter) {
    open();
    struct Row {
        int32_t index;
        const char* text;
        intptr_t accepted;
        float after;
    } rows[] = {
        {0, "-12.5", 1, static_cast<float>(23.5 / 36.0)},
        {0, "  -9 dB", 1, static_cast<float>(27.0 / 36.0)},
        {0, "loud", 0, static_cast<float>(27.0 / 36.0)},  // refused: unchanged
        {0, "nan", 0, static_cast<float>(27.0 / 36.0)},   // names no value: refused
        {2, "yes", 1, 1.0f},
        {2, "Yes", 0, 1.0f},
        {2, "no", 1, 0.0f},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(dispatch(fv::effString2Parameter, row.index, 0, const_cast<char*>(row.text)), row.accepted)
            << row.text;
        EXPECT_EQ(effect->getParameter(effect, row.index), row.after) << row.text;
    }
    // A null text and a parameter index past the end are both refused.
    EXPECT_EQ(dispatch(fv::effString2Parameter, 0, 0, nullptr), 0);
    EXPECT_EQ(dispatch(fv::effString2Parameter, 7, 0, const_cast<char*>("1")), 0);
    // A host value that is not a number is ignored.
    effect->setParameter(effect, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(effect->getParameter(effect, 0), static_cast<float>(27.0 / 36.0));
}

TEST_F(Vst2Adapter, ProgramsAreThePresets) {
    open();
    effect->setParameter(effect, 0, 0.75f);  // an edit of "Default"
    dispatch(fv::effSetProgram, 0, 1);
    EXPECT_EQ(dispatch(fv::effGetProgram), 1);
    // "Soft Master" stores 0.25 for the threshold.
    EXPECT_EQ(effect->getParameter(effect, 0), 0.25f);
    EXPECT_EQ(text(fv::effGetProgramName, 0, 24), "Soft Master");
    // Out of range: nothing changes.
    std::vector<intptr_t> badNumbers = {-1, 3, 1000};
    if (sizeof(intptr_t) == 8)
        badNumbers.push_back(static_cast<intptr_t>((int64_t{1} << 32) + 2));  // wraps to 2
    for (intptr_t bad : badNumbers) {
        dispatch(fv::effSetProgram, 0, bad);
        EXPECT_EQ(dispatch(fv::effGetProgram), 1) << bad;
        EXPECT_EQ(effect->getParameter(effect, 0), 0.25f) << bad;
    }
    // Back to "Default": the edit was kept in it.
    dispatch(fv::effSetProgram, 0, 0);
    // The edit made while "Default" was current was stored into that preset and comes back with
    // it.
    EXPECT_EQ(effect->getParameter(effect, 0), 0.75f);
}

TEST_F(Vst2Adapter, RenamingTheCurrentProgram) {
    open();
    dispatch(fv::effSetProgram, 0, 2);
    // Renames only the current program, here program 2.
    dispatch(fv::effSetProgramName, 0, 0, const_cast<char*>("Kick"));
    EXPECT_EQ(text(fv::effGetProgramName, 0, 24), "Kick");
    EXPECT_EQ(text(fv::effGetProgramNameIndexed, 2, 24), "Kick");
    EXPECT_EQ(text(fv::effGetProgramNameIndexed, 0, 24), "Default");
    // A name longer than the interface allows is cut to 24 characters; reading it back gives
    // 23 and the terminator.
    dispatch(fv::effSetProgramName, 0, 0, const_cast<char*>("A very long program name indeed"));
    // The 31-character name is stored as its first 24 characters.
    EXPECT_EQ(client().presetBank().presetAt(2).name, "A very long program name");
    bool untouched = false;
    EXPECT_EQ(text(fv::effGetProgramName, 0, 24, &untouched), "A very long program nam");
    EXPECT_TRUE(untouched);
}

TEST_F(Vst2Adapter, ResetIsDeferredToTheNextProcessingCall) {
    open();
    std::vector<float> l(64, 0.0f), r(64, 0.0f), ol(64), orr(64);
    dispatch(fv::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    // Set-up calls only mark a reset as due; none runs before the first processing call.
    dispatch(fv::effSetBlockSize, 0, 512);
    dispatch(fv::effMainsChanged, 0, 1);
    EXPECT_EQ(client().resets, 0);
    process(l, r, ol, orr, 64);
    EXPECT_EQ(client().resets, 1);
    EXPECT_EQ(client().lastResetRate, 48000.0);
    // The host's 512 is capped at the client's 256 frames per call.
    EXPECT_EQ(client().lastResetMaxFrames, 256);
    process(l, r, ol, orr, 64);
    EXPECT_EQ(client().resets, 1);

    struct Row {
        int32_t opcode;
        intptr_t value;
        float opt;
        int resetsAfter;
    } rows[] = {
        {fv::effMainsChanged, 0, 0.0f, 1},  // suspend: nothing to redo
        {fv::effMainsChanged, 1, 0.0f, 2},  // resume
        {fv::effSetBlockSize, 100, 0.0f, 3},
        {fv::effSetSampleRate, 0, 96000.0f, 4},
    };
    for (const Row& row : rows) {
        dispatch(row.opcode, 0, row.value, nullptr, row.opt);
        process(l, r, ol, orr, 64);
        EXPECT_EQ(client().resets, row.resetsAfter) << "opcode " << row.opcode;
    }
    EXPECT_EQ(client().lastResetRate, 96000.0);
    // A block size below the cap reaches the client unchanged.
    EXPECT_EQ(client().lastResetMaxFrames, 100);
}

TEST_F(Vst2Adapter, AnyHostBlockSizeGivesTheSameOutput) {
    open();
    const int frames = 1500;
    std::vector<float> l = testSignal(frames, 0.0f), r = testSignal(frames, 1.0f);
    std::vector<float> refL(frames), refR(frames);
    // One frame at a time is the reference. Blocks of 7, exactly 256, one over at 257, 333, 1024
    // and the whole 1500 must all match it exactly, each on a fresh instance so the filter starts
    // from rest.
    process(l, r, refL, refR, 1);
    for (int block : {7, 256, 257, 333, 1024, 1500}) {
        close();
        open();
        std::vector<float> outL(frames), outR(frames);
        process(l, r, outL, outR, block);
        EXPECT_EQ(outL, refL) << "block " << block;
        EXPECT_EQ(outR, refR) << "block " << block;
        // However the host cuts the signal, the client never sees a slice above its cap.
        EXPECT_LE(client().largestSlice, 256) << "block " << block;
    }
}

TEST_F(Vst2Adapter, ProcessingInPlace) {
    open();
    const int frames = 600;
    std::vector<float> l = testSignal(frames, 0.0f), r = testSignal(frames, 2.0f);
    std::vector<float> outL(frames), outR(frames);
    process(l, r, outL, outR, 300);
    close();
    open();
    // The same buffers serve as input and output; the result must equal the out-of-place run.
    process(l, r, l, r, 300);
    EXPECT_EQ(l, outL);
    EXPECT_EQ(r, outR);
}

TEST_F(Vst2Adapter, AccumulatingProcessAddsToTheOutputs) {
    open();
    const int frames = 700;  // more than one of the adapter's own chunks
    std::vector<float> l = testSignal(frames, 0.0f), r = testSignal(frames, 1.0f);
    std::vector<float> refL(frames), refR(frames);
    process(l, r, refL, refR, frames);
    close();
    open();
    std::vector<float> outL(frames, 1.0f), outR(frames, -1.0f);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {outL.data(), outR.data()};
    // 700 frames go through the client as slices of 256, 256 and 188.
    effect->process(effect, in, out, frames);
    for (int i = 0; i < frames; ++i) {
        // Outputs start at 1 and -1, so each sample must be that start plus the replacing result.
        ASSERT_EQ(outL[i], 1.0f + refL[i]) << i;
        ASSERT_EQ(outR[i], -1.0f + refR[i]) << i;
    }
}

TEST_F(Vst2Adapter, SpeakerArrangementChoosesTheLayout) {
    open();
    auto arrangement = [](int32_t channels) {
        fv::VstSpeakerArrangement a{};
        a.type = channels == 1 ? fv::kSpeakerArrMono : fv::kSpeakerArrStereo;
        a.numChannels = channels;
        return a;
    };
    struct Row {
        int32_t in, out;
        intptr_t accepted;
    } rows[] = {{1, 1, 1}, {1, 2, 1}, {2, 1, 1}, {2, 2, 1}, {0, 2, 0}, {2, 0, 0}, {3, 3, 0}, {2, 6, 0}};
    for (const Row& row : rows) {
        fv::VstSpeakerArrangement in = arrangement(2), out = arrangement(2);
        // Each row starts from two in and two out, so a refused row can show the previous layout
        // stayed.
        ASSERT_EQ(dispatch(fv::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
        in = arrangement(row.in);
        out = arrangement(row.out);
        EXPECT_EQ(dispatch(fv::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out),
                  row.accepted)
            << row.in << " in " << row.out << " out";
        fv::VstSpeakerArrangement* gotIn = nullptr;
        fv::VstSpeakerArrangement* gotOut = nullptr;
        // The adapter answers with pointers to its own arrangements, written through both
        // arguments.
        ASSERT_EQ(dispatch(fv::effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&gotIn), &gotOut), 1);
        const int32_t wantIn = row.accepted ? row.in : 2, wantOut = row.accepted ? row.out : 2;
        EXPECT_EQ(gotIn->numChannels, wantIn);
        EXPECT_EQ(gotOut->numChannels, wantOut);
        EXPECT_EQ(gotIn->type, wantIn == 1 ? fv::kSpeakerArrMono : fv::kSpeakerArrStereo);

        // Processing follows the chosen layout; a pin outside it is silent.
        std::vector<float> l(32, 0.5f), r(32, 0.5f), ol(32, 9.0f), orr(32, 9.0f);
        process(l, r, ol, orr, 32);
        EXPECT_EQ(client().lastInputCount, wantIn);
        EXPECT_EQ(client().lastOutputCount, wantOut);
        if (wantOut == 1) {
            // The second host output, prefilled with 9, comes back as silence.
            EXPECT_THAT(orr, ::testing::Each(0.0f));
        }
    }
    // A request without arrangements is refused.
    EXPECT_EQ(dispatch(fv::effSetSpeakerArrangement, 0, 0, nullptr), 0);
}

TEST_F(Vst2Adapter, PinPropertiesFollowTheLayout) {
    open();
    fv::VstPinProperties pin{};
    // In the default stereo layout each pin is active and stereo, and labels count from 1: index 1
    // is "Output 2". Index 2 and -1 are no pins.
    EXPECT_EQ(dispatch(fv::effGetInputProperties, 0, 0, &pin), 1);
    EXPECT_EQ(pin.flags & (fv::kVstPinIsActive | fv::kVstPinIsStereo),
              fv::kVstPinIsActive | fv::kVstPinIsStereo);
    EXPECT_EQ(pin.arrangementType, fv::kSpeakerArrStereo);
    EXPECT_STREQ(pin.label, "Input 1");
    EXPECT_EQ(dispatch(fv::effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Output 2");
    EXPECT_EQ(dispatch(fv::effGetInputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(dispatch(fv::effGetOutputProperties, -1, 0, &pin), 0);

    fv::VstSpeakerArrangement in{}, out{};
    in.numChannels = 1;
    out.numChannels = 1;
    ASSERT_EQ(dispatch(fv::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
    EXPECT_EQ(dispatch(fv::effGetInputProperties, 0, 0, &pin), 1);
    EXPECT_EQ(pin.flags & (fv::kVstPinIsActive | fv::kVstPinIsStereo), fv::kVstPinIsActive);
    EXPECT_EQ(pin.arrangementType, fv::kSpeakerArrMono);
    EXPECT_EQ(dispatch(fv::effGetInputProperties, 1, 0, &pin), 1);
    // With one input, the second input pin is reported inactive.
    EXPECT_EQ(pin.flags & fv::kVstPinIsActive, 0);
}

TEST_F(Vst2Adapter, CanDoAnswers) {
    open();
    struct Row {
        const char* what;
        intptr_t answer;
    } rows[] = {
        {"1in1out", 1},
        {"1in2out", 1},
        {"2in1out", 1},
        {"2in2out", 1},
        {"2in4out", -1},
        {"2in2outX", 0},
        {"receiveVstTimeInfo", 1},
        {"receiveVstEvents", -1},
        {"receiveVstMidiEvent", -1},
        {"sendVstMidiEvent", -1},
        {"bypass", -1},
        {"offline", -1},
        {"plugAsChannelInsert", 1},
        {"somethingNew", 0},
    };
    // 1 means can, -1 cannot and 0 does not know; "2in2outX" gets 0, so a name must match whole,
    // and "2in4out" gets -1 as no layout of the client.
    for (const Row& row : rows)
        EXPECT_EQ(dispatch(fv::effCanDo, 0, 0, const_cast<char*>(row.what)), row.answer) << row.what;
    // A null question gets "does not know".
    EXPECT_EQ(dispatch(fv::effCanDo, 0, 0, nullptr), 0);
}

TEST_F(Vst2Adapter, TransportComesFromTheHost) {
    open();
    std::vector<float> l(300, 0.0f), r(300, 0.0f), ol(300), orr(300);
    // The 300-frame block reaches the client as 256 and 44 frames, so the last slice starts at
    // sample 256; the tempo falls back to 120.
    process(l, r, ol, orr, 300);  // the host gives no time: the adapter counts itself
    EXPECT_EQ(client().lastTransport.tempo, 120.0);
    EXPECT_EQ(client().lastTransport.timeInSamples, 256);  // second slice of the first block
    EXPECT_FALSE(client().lastTransport.hostIsPlaying);

    host.giveTime = true;
    host.time.samplePos = 48000.0;
    // A tempo of 0 is marked valid but still replaced by 120, while the position and the playing
    // flag come from the host.
    host.time.tempo = 0.0;
    host.time.flags = fv::kVstTempoValid | fv::kVstTransportPlaying;
    process(l, r, ol, orr, 100);
    EXPECT_EQ(client().lastTransport.tempo, 120.0);  // no tempo above 0
    EXPECT_EQ(client().lastTransport.timeInSamples, 48000);
    EXPECT_TRUE(client().lastTransport.hostIsPlaying);

    host.time.tempo = 140.0;
    // Clearing the flags drops both the host's tempo and its playing state.
    host.time.flags = 0;  // tempo not valid
    process(l, r, ol, orr, 100);
    EXPECT_EQ(client().lastTransport.tempo, 120.0);
    EXPECT_FALSE(client().lastTransport.hostIsPlaying);
    host.time.flags = fv::kVstTempoValid;
    process(l, r, ol, orr, 100);
    EXPECT_EQ(client().lastTransport.tempo, 140.0);
}

TEST_F(Vst2Adapter, EditsAreReportedToTheHost) {
    open();
    client::Parameter& p = *client().parameterAt(1);
    p.beginEdit();
    // 20000 Hz is the top of the range, so the host is told the normalized value 1.0.
    static_cast<client::FloatParameter&>(p).applyFromEditor(20000.0);
    p.endEdit();
    // Begin, automate and end, in that order, each naming parameter 1.
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].opcode, fv::audioMasterBeginEdit);
    EXPECT_EQ(host.calls[0].index, 1);
    EXPECT_EQ(host.calls[1].opcode, fv::audioMasterAutomate);
    EXPECT_EQ(host.calls[1].index, 1);
    EXPECT_EQ(host.calls[1].opt, 1.0f);
    EXPECT_EQ(host.calls[2].opcode, fv::audioMasterEndEdit);
    EXPECT_EQ(host.calls[2].index, 1);
    // The callback is given the same effect record the host created.
    EXPECT_EQ(host.lastEffect, effect);
}

#if defined(VST2TEST_HAS_MXCSR)
// The status flags (the low six bits) are sticky and not part of the setting.
constexpr uint32_t kMxcsrControl = ~0x3Fu;

TEST_F(Vst2Adapter, FloatingPointGuardAroundHostCallsAndCallbacks) {
    const uint32_t saved = _mm_getcsr();
    // A known host setting, so any change the adapter leaves behind is visible.
    _mm_setcsr(0x1F80);
    open();
    // After every entry point the host's own setting is back in force.
    EXPECT_EQ(_mm_getcsr() & kMxcsrControl, 0x1F80u);  // restored after the entry

    std::vector<float> l(16, 0.0f), r(16, 0.0f), ol(16), orr(16);
    process(l, r, ol, orr, 16);
    // Only the control bits are compared, because the status flags stick from whatever ran before.
    EXPECT_EQ(client().mxcsrInProcess & kMxcsrControl, 0x9FFFu & kMxcsrControl);
    EXPECT_EQ(_mm_getcsr() & kMxcsrControl, 0x1F80u);

    client::Parameter& p = *client().parameterAt(0);
    p.beginEdit();  // outside any host call: the adapter guards its call into the host
    ASSERT_EQ(host.calls.size(), 1u);
    // A callback the plug-in starts outside any host call reaches the host under the same setting
    // the processing saw.
    EXPECT_EQ(host.calls[0].mxcsr & kMxcsrControl, 0x9FFFu & kMxcsrControl);
    EXPECT_EQ(_mm_getcsr() & kMxcsrControl, 0x1F80u);
    p.endEdit();

    effect->setParameter(effect, 0, 0.5f);
    effect->getParameter(effect, 0);
    dispatch(fv::effGetProgram);
    EXPECT_EQ(_mm_getcsr() & kMxcsrControl, 0x1F80u);
    close();
    EXPECT_EQ(_mm_getcsr() & kMxcsrControl, 0x1F80u);
    // Gives the test runner back the setting it had before the test.
    _mm_setcsr(saved);
}
#endif

TEST_F(Vst2Adapter, ExceptionsStayInsideThePlugin) {
    // Both the processing hooks and the editor throw in this client.
    open({.throwInProcess = true, .throwInEditor = true});
    std::vector<float> l(16, 0.0f), r(16, 0.0f), ol(16), orr(16);
    process(l, r, ol, orr, 16);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    // Neither process call lets the client's exception out to the host.
    effect->process(effect, in, out, 16);
    fv::ERect* rect = nullptr;
    // A throwing editor yields no rectangle and no window.
    EXPECT_EQ(dispatch(fv::effEditGetRect, 0, 0, &rect), 0);
    std::array<char, 4> parent{};
    EXPECT_EQ(dispatch(fv::effEditOpen, 0, 0, parent.data()), 0);
}

TEST_F(Vst2Adapter, CallsOnAForeignRecordAreIgnored) {
    // A record with the right magic that createEffect did not make: the adapter's dispatcher and
    // parameter hooks must ignore it, and clientOf must not find a client in it.
    fv::AEffect foreign{};
    foreign.magic = fv::kEffectMagic;
    open();
    foreign.dispatcher = effect->dispatcher;
    EXPECT_EQ(effect->dispatcher(&foreign, fv::effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(effect->getParameter(&foreign, 0), 0.0f);
    EXPECT_EQ(fv::clientOf(&foreign), nullptr);
}

#if defined(_WIN32)
TEST_F(Vst2Adapter, EditorOpensInTheHostWindow) {
    open();
    fv::ERect* rect = nullptr;
    ASSERT_EQ(dispatch(fv::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    // Taken from the editor's reported size.
    EXPECT_EQ(rect->right - rect->left, 800);
    EXPECT_EQ(rect->bottom - rect->top, 450);
    std::array<char, 4> parent{};
    EXPECT_EQ(dispatch(fv::effEditOpen, 0, 0, parent.data()), 1);
    // The host's window pointer reaches the editor as given.
    EXPECT_EQ(client().createdEditor->lastParent, parent.data());
    EXPECT_EQ(dispatch(fv::effEditIdle), 0);
    // The editor uses no key: the host keeps every one (index: character, value: key code).
    EXPECT_EQ(dispatch(fv::effEditKeyDown, ' ', 0), 0);
    EXPECT_EQ(dispatch(fv::effEditKeyUp, ' ', 0), 0);
    dispatch(fv::effEditClose);
    EXPECT_EQ(client().createdEditor->closes, 1);
    dispatch(fv::effEditClose);  // closing twice closes once
    EXPECT_EQ(client().createdEditor->closes, 1);
    // Opening without a parent window is refused.
    EXPECT_EQ(dispatch(fv::effEditOpen, 0, 0, nullptr), 0);
}
#else
TEST_F(Vst2Adapter, NoEditorWithoutAWindowBackEnd) {
    open();
    // Without a window back end the editor flag is off and every editor request fails.
    EXPECT_FALSE(effect->flags & fv::effFlagsHasEditor);
    fv::ERect* rect = nullptr;
    EXPECT_EQ(dispatch(fv::effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    std::array<char, 4> parent{};
    EXPECT_EQ(dispatch(fv::effEditOpen, 0, 0, parent.data()), 0);
}
#endif

TEST_F(Vst2Adapter, ManyInstancesComeAndGo) {
    std::vector<fv::AEffect*> effects;
    // Twenty instances at once, each given its own value i/20 and reading back exactly that, so no
    // instance shares another's state.
    for (int i = 0; i < 20; ++i) effects.push_back(fv::createEffect(&recordingHost, &makeTestClient));
    for (size_t i = 0; i < effects.size(); ++i) {
        ASSERT_NE(effects[i], nullptr);
        effects[i]->setParameter(effects[i], 0, static_cast<float>(i) / 20.0f);
    }
    for (size_t i = 0; i < effects.size(); ++i)
        EXPECT_EQ(effects[i]->getParameter(effects[i], 0), static_cast<float>(i) / 20.0f);
    for (fv::AEffect* e : effects) e->dispatcher(e, fv::effClose, 0, 0, nullptr, 0.0f);
}

// Host values that are no normalized values: a NaN changes nothing, anything else is clamped
// into [0, 1] before it is mapped, so the host reads back what plays (F3 at 2.0 would otherwise
// run at 1 MHz while the host reads 1.0).
TEST_F(Vst2Adapter, HostValuesOutsideTheUnitRangeAreClamped) {
    open();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Row {
        int32_t index;
        float value;
        float readBack;
        const char* display;
    } rows[] = {
        {1, 2.0f, 1.0f, "20000.0"}, {1, -1.0f, 0.0f, "40.00"}, {1, kInf, 1.0f, "20000.0"},
        {1, -kInf, 0.0f, "40.00"},  {1, kNaN, 0.5f, "894.43"}, {0, 5.0f, 1.0f, "0.00"},
        {0, -kInf, 0.0f, "-36.00"}, {2, -kInf, 0.0f, "no"},    {2, kInf, 1.0f, "yes"},
        {2, kNaN, 1.0f, "yes"},
    };
    for (const Row& row : rows) {
        effect->setParameter(effect, row.index, 0.5f);  // from here a NaN must change nothing
        effect->setParameter(effect, row.index, row.value);
        // F3 at 2.0 and at infinity reads 1.0 and shows 20000.0 cut to eight bytes; a NaN leaves
        // F3 at 0.5, about 894.43 Hz; the threshold at 5.0 shows 0.00 dB; the switch keeps its
        // snapped 1.0 when given a NaN.
        EXPECT_EQ(effect->getParameter(effect, row.index), row.readBack) << row.index << " " << row.value;
        EXPECT_EQ(text(fv::effGetParamDisplay, row.index, 8), row.display) << row.index << " " << row.value;
    }
    auto& f3 = static_cast<client::FloatParameter&>(*client().parameterAt(1));
    effect->setParameter(effect, 1, 2.0f);
    // Beyond the read-back, what processing uses must stay inside the range, allowing only
    // rounding.
    EXPECT_LE(f3.unlockedValue(), 20000.0 * (1.0 + 1e-12)) << "plays beyond the range the host reads";
}

// Set-up values the processing cannot run with are refused: the previous rate stays, and no
// reset is asked for.
TEST_F(Vst2Adapter, SampleRatesAndBlockSizesTheProcessingCannotUseAreRefused) {
    open();
    std::vector<float> l(64, 0.25f), r(64, 0.25f), ol(64), orr(64);
    dispatch(fv::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(fv::effSetBlockSize, 0, 512);
    process(l, r, ol, orr, 64);
    ASSERT_EQ(client().resets, 1);
    // NaN, both infinities, both zeros, a negative rate, a rate near zero and one near the float
    // maximum are each refused.
    for (float rate : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, -48000.0f, 1e-30f, 3e38f}) {
        dispatch(fv::effSetSampleRate, 0, 0, nullptr, rate);
        process(l, r, ol, orr, 64);
        // No reset is asked for, so the count stays at the one from the accepted set-up.
        EXPECT_EQ(client().resets, 1) << rate;
        EXPECT_EQ(client().lastResetRate, 48000.0) << rate;
    }
    if (sizeof(intptr_t) == 8) {
        // A block size beyond int32 would wrap round to 16.
        dispatch(fv::effSetBlockSize, 0, static_cast<intptr_t>((int64_t{1} << 32) + 16));
        dispatch(fv::effMainsChanged, 0, 1);
        process(l, r, ol, orr, 64);
        // The refused size leaves 512, capped to 256 at the reset that resuming asks for, rather
        // than 16.
        EXPECT_EQ(client().lastResetMaxFrames, 256);
    }
}

// Null channel pointers or channel arrays from the host: a missing input is heard as silence,
// a missing output is not written, and the channels that exist come out as they would with
// the missing inputs given as zeros. Both process calls.
TEST_F(Vst2Adapter, MissingChannelsAreReplacedNotFollowed) {
    const int frames = 700;
    const std::vector<float> a = testSignal(frames, 0.0f), b = testSignal(frames, 1.0f);
    const std::vector<float> zeros(frames, 0.0f);
    struct Row {
        const char* name;
        // Which of the two arrays and four channel pointers exist in the run with nulls.
        bool inArray, in0, in1, outArray, out0, out1;
    } rows[] = {
        {"no_input_array", false, false, false, true, true, true},
        {"no_output_array", true, true, true, false, false, false},
        {"no_arrays", false, false, false, false, false, false},
        {"first_input_null", true, false, true, true, true, true},
        {"second_input_null", true, true, false, true, true, true},
        {"first_output_null", true, true, true, true, false, true},
        {"second_output_null", true, true, true, true, true, false},
    };
    for (bool accumulating : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (accumulating ? " accumulating" : " replacing"));
            const auto run = [&](bool withNulls, std::vector<float>& o0, std::vector<float>& o1) {
                std::vector<float> i0 = a, i1 = b;
                // In the reference run, every input missing from the other run is given as zeros.
                if (!withNulls && !(row.inArray && row.in0)) i0 = zeros;
                if (!withNulls && !(row.inArray && row.in1)) i1 = zeros;
                float* in[2] = {withNulls && !row.in0 ? nullptr : i0.data(),
                                withNulls && !row.in1 ? nullptr : i1.data()};
                std::vector<float> spare0(frames), spare1(frames);
                // Outputs missing from the other run still get a spare buffer here, so the
                // reference keeps all its pointers.
                float* out[2] = {withNulls && !row.out0 ? nullptr : (row.out0 ? o0.data() : spare0.data()),
                                 withNulls && !row.out1 ? nullptr : (row.out1 ? o1.data() : spare1.data())};
                float** ins = withNulls && !row.inArray ? nullptr : in;
                float** outs = withNulls && !row.outArray ? nullptr : out;
                open();
                for (int32_t done = 0; done < frames; done += 300) {
                    const int32_t count = std::min(300, frames - done);
                    // Each host block of 300 frames offsets only the pointers that exist, keeping
                    // nulls null.
                    float* inSlice[2] = {ins && ins[0] ? ins[0] + done : nullptr,
                                         ins && ins[1] ? ins[1] + done : nullptr};
                    float* outSlice[2] = {outs && outs[0] ? outs[0] + done : nullptr,
                                          outs && outs[1] ? outs[1] + done : nullptr};
                    float** inArg = ins ? inSlice : nullptr;
                    float** outArg = outs ? outSlice : nullptr;
                    if (accumulating)
                        effect->process(effect, inArg, outArg, count);
                    else
                        effect->processReplacing(effect, inArg, outArg, count);
                }
                close();
            };
            // Outputs start at 0.5, so an output that is never written still shows 0.5, and the
            // accumulating call adds onto that same start in both runs.
            std::vector<float> got0(frames, 0.5f), got1(frames, 0.5f), want0(frames, 0.5f),
                want1(frames, 0.5f);
            run(true, got0, got1);
            run(false, want0, want1);
            if (row.out0)
                EXPECT_EQ(got0, want0);
            else
                EXPECT_THAT(got0, ::testing::Each(0.5f));
            if (row.out1)
                EXPECT_EQ(got1, want1);
            else
                EXPECT_THAT(got1, ::testing::Each(0.5f));
        }
    }
}

TEST_F(Vst2Adapter, TimeInformationThatIsNoPositionIsReplacedByTheAdaptersCount) {
    open();
    host.giveTime = true;
    host.time.flags = fv::kVstTempoValid;
    std::vector<float> l(100, 0.0f), r(100, 0.0f), ol(100), orr(100);
    struct Row {
        double samplePos, tempo;
    } rows[] = {{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()},
                {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()},
                {-std::numeric_limits<double>::infinity(), -1.0},
                {1e300, 1e300 * 1e300},
                {-9.3e18, 0.0}};
    int64_t ownCount = 0;
    for (const Row& row : rows) {
        host.time.samplePos = row.samplePos;
        host.time.tempo = row.tempo;
        process(l, r, ol, orr, 100);
        EXPECT_EQ(client().lastTransport.timeInSamples, ownCount) << row.samplePos;
        EXPECT_EQ(client().lastTransport.tempo, 120.0) << row.tempo;
        // Each 100-frame block fits one slice, so the adapter's own position moves on by 100 a
        // row.
        ownCount += 100;
    }
}

// A position near the top of the 64-bit range is the host's, but the slices of a long block count
// on from it: they must not run past the range and wrap round to a position before the start.
TEST_F(Vst2Adapter, SlicesOfABlockNearTheLargestPositionDoNotWrap) {
    open();
    host.giveTime = true;
    const double largest = std::nextafter(9223372036854775808.0, 0.0);  // 2^63 - 1024
    // Runs once with each of the two process calls.
    for (const auto processOf : {&fv::AEffect::processReplacing, &fv::AEffect::process}) {
        host.time.samplePos = largest;
        std::vector<float> l(2048, 0.0f), r(2048, 0.0f), ol(2048, 0.0f), orr(2048, 0.0f);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        (effect->*processOf)(effect, in, out, 2048);
        EXPECT_GE(client().lastTransport.timeInSamples, 0) << "the last slice's position wrapped";
    }
}

// The processing thread never waits for a program change on another thread: its own change is
// made at the start of its next processing call.
TEST_F(Vst2Adapter, AProgramChangeOnTheProcessingThreadNeverWaits) {
    open();
    std::vector<float> l(64, 0.0f), r(64, 0.0f), ol(64), orr(64);
    process(l, r, ol, orr, 64);  // this thread is now the processing thread
    {
        // Another thread's change to program 1 is held inside the bank until the end of this
        // scope.
        auto other = holdProgramChangeToOne();
        dispatch(fv::effSetProgram, 0, 2);  // returns although the other change holds the bank
        // The change to 2 was kept for later, and the held change has not finished either.
        EXPECT_EQ(dispatch(fv::effGetProgram), 0);
    }
    // Releasing the other change completes it.
    EXPECT_EQ(dispatch(fv::effGetProgram), 1);
    process(l, r, ol, orr, 64);
    // The kept change is made at the start of this processing call; "Low-End Control" stores 0.5
    // for the threshold.
    EXPECT_EQ(dispatch(fv::effGetProgram), 2);
    EXPECT_EQ(effect->getParameter(effect, 0), 0.5f);  // "Low-End Control"
}

// Hosts with a pool of audio threads run one plug-in's blocks on whichever thread is free, and
// a program change from the audio side arrives on the thread of the coming block. That thread
// must not wait for a change another thread is making either.
TEST_F(Vst2Adapter, AProgramChangeOnTheNextBlocksThreadNeverWaits) {
    open();
    std::vector<float> l(64, 0.0f), r(64, 0.0f), ol(64), orr(64);
    process(l, r, ol, orr, 64);  // the previous block ran on this thread
    fv::AEffect* e = effect;
    auto other = holdProgramChangeToOne();
    std::atomic<bool> returned{false};
    std::thread nextBlock([&] {
        // This thread has not run a block before, yet the call must return while the other change
        // is still held.
        e->dispatcher(e, fv::effSetProgram, 0, 2, nullptr, 0.0f);
        returned.store(true);
        std::vector<float> bl(64, 0.0f), br(64, 0.0f), bol(64), bor(64);
        float* in[2] = {bl.data(), br.data()};
        float* out[2] = {bol.data(), bor.data()};
        e->processReplacing(e, in, out, 64);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!returned.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(returned.load()) << "the audio thread waited for another thread's program change";
    // Lets the held change finish, so the thread's block can run and be joined.
    other.release();
    nextBlock.join();
}

// The thread that created the effect is the host's user-interface thread: until it runs a block
// itself, its program change waits for another thread's and is made at once.
TEST_F(Vst2Adapter, TheCreatingThreadsProgramChangeWaitsAndIsMadeAtOnce) {
    open();
    auto other = holdProgramChangeToOne();
    std::thread releaser([&] {
        // Releases the held change after 50 ms, while the creating thread is waiting inside its
        // own change.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        other.release();
    });
    dispatch(fv::effSetProgram, 0, 2);
    // Once the other change is released, the creating thread's change is made before its call
    // returns.
    EXPECT_EQ(dispatch(fv::effGetProgram), 2) << "the switch was left for a processing call";
    EXPECT_EQ(effect->getParameter(effect, 0), 0.5f);  // "Low-End Control"
    releaser.join();
}

// A parameter change on the processing thread after a program change that had to be kept is
// kept with it: making the program change does not undo it, nor store it into the program
// that was current before.
TEST_F(Vst2Adapter, AParameterChangeAfterAKeptProgramChangeFollowsIt) {
    const struct {
        const char* name;
        void (*set)(fv::AEffect*);
    } rows[] = {
        {"setParameter", [](fv::AEffect* e) { e->setParameter(e, 0, 0.75f); }},
        {"effString2Parameter",
         [](fv::AEffect* e) {
             // -9 dB normalizes to (−9 + 36)/36 = 0.75, the same value as the other row.
             e->dispatcher(e, fv::effString2Parameter, 0, 0, const_cast<char*>("-9"), 0.0f);
         }},
    };
    for (const auto& row : rows) {
        open();
        std::vector<float> l(64, 0.0f), r(64, 0.0f), ol(64), orr(64);
        process(l, r, ol, orr, 64);  // this thread is a processing thread
        // Values of program 1 before the held change makes it current, to show the later parameter
        // change is not stored into it.
        const std::vector<float> soft = client().presetBank().presetAt(1).values;
        {
            auto other = holdProgramChangeToOne();
            dispatch(fv::effSetProgram, 0, 2);
            row.set(effect);
            // While the program change is kept, the parameter change waits with it rather than
            // going ahead of it.
            EXPECT_NE(effect->getParameter(effect, 0), 0.75f)
                << row.name << ": made before the program change it follows";
        }
        // This call makes the kept program change first and only then the parameter change.
        process(l, r, ol, orr, 64);
        EXPECT_EQ(dispatch(fv::effGetProgram), 2) << row.name;
        EXPECT_EQ(effect->getParameter(effect, 0), 0.75f) << row.name;
        EXPECT_EQ(client().presetBank().presetAt(1).values, soft) << row.name;
        // Each row gets a fresh instance.
        close();
    }
}

}  // namespace
