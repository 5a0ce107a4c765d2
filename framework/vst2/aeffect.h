#pragma once
// The VST 2.4 binary interface as the plug-in side needs it: the effect record handed to the
// host, the structures the dispatcher reads or fills, and the numbers of the calls. Declared
// from the published layout; the static_asserts below pin every offset a host relies on for
// the three targets (Windows x86-64, Windows x86, Linux x86-64; Linux i386 for the 32-bit
// calling-convention check).

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define VORLANE_VST2_CALL __cdecl
#else
#define VORLANE_VST2_CALL
#endif

// On 32-bit x86 a host may call with the stack aligned to 4 bytes only: the entry points
// realign it for the code below them.
#if defined(__i386__)
#define VORLANE_VST2_ENTRY __attribute__((force_align_arg_pointer))
#else
#define VORLANE_VST2_ENTRY
#endif

namespace framework::vst2 {

struct AEffect;

// Callback into the host: (effect, opcode, index, value, ptr, opt) -> result.
using HostCallback = intptr_t(VORLANE_VST2_CALL*)(AEffect*, int32_t, int32_t, intptr_t, void*, float);
using DispatcherProc = intptr_t(VORLANE_VST2_CALL*)(AEffect*, int32_t, int32_t, intptr_t, void*, float);
using ProcessProc = void(VORLANE_VST2_CALL*)(AEffect*, float**, float**, int32_t);
using ProcessDoubleProc = void(VORLANE_VST2_CALL*)(AEffect*, double**, double**, int32_t);
using SetParameterProc = void(VORLANE_VST2_CALL*)(AEffect*, int32_t, float);
using GetParameterProc = float(VORLANE_VST2_CALL*)(AEffect*, int32_t);

// Four characters packed with the first one in the most significant byte.
constexpr int32_t fourCC(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

constexpr int32_t kEffectMagic = fourCC('V', 's', 't', 'P');  // 0x56737450
constexpr int32_t kVstVersion = 2400;

struct AEffect {
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process;  // accumulating; deprecated but never null
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;  // audio channels
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;  // host's
    intptr_t resvd2;  // host's
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;  // the plug-in's own instance
    void* user;    // the host's
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// Effect flags.
enum : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in dispatcher opcodes.
enum : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in -> host callback opcodes.
enum : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterGetTime = 7,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Plug-in categories (effGetPlugCategory).
enum : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Text limits of the interface, counted with the terminator.
constexpr int kMaxProgNameLen = 24;
constexpr int kMaxParamStrLen = 8;
constexpr int kMaxVendorStrLen = 64;
constexpr int kMaxProductStrLen = 64;
constexpr int kMaxEffectNameLen = 32;
constexpr int kMaxLabelLen = 64;
constexpr int kMaxShortLabelLen = 8;

// Editor rectangle (effEditGetRect).
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// Pin description (effGetInputProperties / effGetOutputProperties).
enum : int32_t {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties {
    char label[kMaxLabelLen];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[kMaxShortLabelLen];
    char future[48];
};

// Speaker arrangements (effSetSpeakerArrangement / effGetSpeakerArrangement).
enum : int32_t {
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};
enum : int32_t {
    kSpeakerM = 0,
    kSpeakerL = 1,
    kSpeakerR = 2,
};

struct VstSpeakerProperties {
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    int32_t type;
    char future[28];
};

struct VstSpeakerArrangement {
    int32_t type;
    int32_t numChannels;
    VstSpeakerProperties speakers[8];  // hosts may allocate more for larger layouts
};

// Transport (audioMasterGetTime).
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

enum : int32_t {
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTempoValid = 1 << 10,
};

#define VORLANE_VST2_OFFSET(T, f, o32, o64) \
    static_assert(offsetof(T, f) == (sizeof(void*) == 8 ? (o64) : (o32)), #T "::" #f)

VORLANE_VST2_OFFSET(AEffect, magic, 0, 0);
VORLANE_VST2_OFFSET(AEffect, dispatcher, 4, 8);
VORLANE_VST2_OFFSET(AEffect, process, 8, 16);
VORLANE_VST2_OFFSET(AEffect, setParameter, 12, 24);
VORLANE_VST2_OFFSET(AEffect, getParameter, 16, 32);
VORLANE_VST2_OFFSET(AEffect, numPrograms, 20, 40);
VORLANE_VST2_OFFSET(AEffect, numParams, 24, 44);
VORLANE_VST2_OFFSET(AEffect, numInputs, 28, 48);
VORLANE_VST2_OFFSET(AEffect, numOutputs, 32, 52);
VORLANE_VST2_OFFSET(AEffect, flags, 36, 56);
VORLANE_VST2_OFFSET(AEffect, resvd1, 40, 64);
VORLANE_VST2_OFFSET(AEffect, resvd2, 44, 72);
VORLANE_VST2_OFFSET(AEffect, initialDelay, 48, 80);
VORLANE_VST2_OFFSET(AEffect, ioRatio, 60, 92);
VORLANE_VST2_OFFSET(AEffect, object, 64, 96);
VORLANE_VST2_OFFSET(AEffect, user, 68, 104);
VORLANE_VST2_OFFSET(AEffect, uniqueID, 72, 112);
VORLANE_VST2_OFFSET(AEffect, version, 76, 116);
VORLANE_VST2_OFFSET(AEffect, processReplacing, 80, 120);
VORLANE_VST2_OFFSET(AEffect, processDoubleReplacing, 84, 128);
VORLANE_VST2_OFFSET(AEffect, future, 88, 136);
static_assert(sizeof(AEffect) == (sizeof(void*) == 8 ? 192 : 144));

static_assert(sizeof(ERect) == 8 && offsetof(ERect, right) == 6);
static_assert(sizeof(VstPinProperties) == 128 && offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstSpeakerProperties) == 112 && offsetof(VstSpeakerProperties, type) == 80);
static_assert(sizeof(VstSpeakerArrangement) == 904);
static_assert(sizeof(VstTimeInfo) == 88 && offsetof(VstTimeInfo, tempo) == 32 &&
              offsetof(VstTimeInfo, flags) == 84);

#undef VORLANE_VST2_OFFSET

}  // namespace framework::vst2
