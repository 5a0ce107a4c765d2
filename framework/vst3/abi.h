// Binary interface of the VST 3 host protocol, declared from its published layout: calling
// convention, result codes, identifiers, the structures passed across it and the interfaces
// (abstract classes whose vtables match the protocol slot for slot).
//
// Every interface method carries VST3_API. On 32-bit x86 Windows that is stdcall: mingw's
// default for member functions there is thiscall (`this` in ECX), which a host would not
// understand. VORLANE_VST3_STDCALL asks for stdcall on 32-bit Linux too, so the 32-bit
// calling convention can be exercised under user-mode emulation.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__i386__) && (defined(_WIN32) || defined(VORLANE_VST3_STDCALL))
#define VST3_API __attribute__((stdcall))
#else
#define VST3_API
#endif

namespace framework::vst3::abi {

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using char16 = char16_t;
using tresult = int32_t;
using TBool = uint8_t;
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using String128 = char16_t[128];

// Windows builds use COM's result codes and GUID byte order; others the protocol's own.
#if defined(_WIN32)
inline constexpr bool kComCompatible = true;
#else
inline constexpr bool kComCompatible = false;
#endif

inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
// kResultTrue shares its value with kResultOk, so "yes" and success are the same number and
// kResultFalse, 1, is the only "no".
inline constexpr tresult kResultFalse = 1;
// On Windows these failure codes are COM result values with the high bit set, so they are negative
// as a tresult. Elsewhere only kNoInterface is negative and the rest run 2 to 6. A failure test
// therefore compares against these constants rather than testing the sign.
inline constexpr tresult kNoInterface = kComCompatible ? static_cast<tresult>(0x80004002u) : -1;
inline constexpr tresult kInvalidArgument = kComCompatible ? static_cast<tresult>(0x80070057u) : 2;
inline constexpr tresult kNotImplemented = kComCompatible ? static_cast<tresult>(0x80004001u) : 3;
inline constexpr tresult kInternalError = kComCompatible ? static_cast<tresult>(0x80004005u) : 4;
inline constexpr tresult kNotInitialized = kComCompatible ? static_cast<tresult>(0x8000FFFFu) : 5;
inline constexpr tresult kOutOfMemory = kComCompatible ? static_cast<tresult>(0x8007000Eu) : 6;

// A 16-byte interface or class identifier in the platform's memory order, made from the four
// 32-bit numbers it is published as.
struct Uid {
    // The identifier's bytes in memory order. The interfaces pass identifiers as a plain `const
    // char*` to these 16 bytes, in queryInterface and createInstance and in the cid fields.
    unsigned char bytes[16];
};

// Builds an identifier at compile time. The branch is picked by kComCompatible, so one published
// number yields the bytes a host on that platform compares. For example, with l1 = 0x11223344 the
// COM order stores bytes 0..3 as 44 33 22 11, and the other order stores 11 22 33 44.
constexpr Uid makeUid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    Uid u{};
    // Stores v most significant byte first at offsets at..at+3.
    auto be = [&u](int at, uint32_t v) {
        u.bytes[at] = static_cast<unsigned char>(v >> 24);
        u.bytes[at + 1] = static_cast<unsigned char>(v >> 16);
        u.bytes[at + 2] = static_cast<unsigned char>(v >> 8);
        u.bytes[at + 3] = static_cast<unsigned char>(v);
    };
    // `if constexpr` compiles only the branch for this platform, so makeUid stays a constant
    // expression.
    if constexpr (kComCompatible) {
        // GUID {Data1 = l1, Data2 = l2 >> 16, Data3 = l2 & 0xFFFF, Data4 = l3, l4 big-endian}.
        u.bytes[0] = static_cast<unsigned char>(l1);
        u.bytes[1] = static_cast<unsigned char>(l1 >> 8);
        u.bytes[2] = static_cast<unsigned char>(l1 >> 16);
        u.bytes[3] = static_cast<unsigned char>(l1 >> 24);
        // l2 holds two 16-bit fields, and each is stored low byte first. For example, l2 =
        // 0xAABBCCDD gives bytes 4..7 = BB AA DD CC.
        u.bytes[4] = static_cast<unsigned char>(l2 >> 16);
        u.bytes[5] = static_cast<unsigned char>(l2 >> 24);
        u.bytes[6] = static_cast<unsigned char>(l2);
        u.bytes[7] = static_cast<unsigned char>(l2 >> 8);
    } else {
        be(0, l1);
        be(4, l2);
    }
    // The last eight bytes are big-endian on every platform, so only bytes 0..7 differ between the
    // two orders.
    be(8, l3);
    be(12, l4);
    return u;
}

// Takes the first identifier as a raw pointer, because the host hands identifiers over as `const
// char*` rather than as a Uid.
bool sameUid(const void* a, const Uid& b);

namespace iid {
// Every value is built by makeUid, so these constants already carry the byte order that sameUid
// matches a host's request against.
inline constexpr Uid FUnknown = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
inline constexpr Uid IPluginBase = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr Uid IPluginFactory = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr Uid IPluginFactory2 = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr Uid IPluginFactory3 = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
inline constexpr Uid IComponent = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline constexpr Uid IAudioProcessor = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline constexpr Uid IProcessContextRequirements = makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
inline constexpr Uid IEditController = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr Uid IComponentHandler = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline constexpr Uid IUnitInfo = makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
inline constexpr Uid IConnectionPoint = makeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
inline constexpr Uid IBStream = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
inline constexpr Uid IParameterChanges = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline constexpr Uid IParamValueQueue = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
inline constexpr Uid IPlugView = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline constexpr Uid IPlugFrame = makeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
}  // namespace iid

// ---- constants --------------------------------------------------------------------------

inline constexpr int32 kManyInstances = 0x7FFFFFFF;
// This bit is set in PFactoryInfo::flags when the factory's class texts come in UTF-16, as
// PClassInfoW carries them.
inline constexpr int32 kFactoryFlagUnicode = 1 << 4;
// Media types and bus directions, as passed to getBusCount, getBusInfo and activateBus.
inline constexpr int32 kMediaAudio = 0, kMediaEvent = 1;
inline constexpr int32 kInput = 0, kOutput = 1;
inline constexpr int32 kMainBus = 0;
inline constexpr uint32 kBusDefaultActive = 1;
// These are the values of symbolicSampleSize in ProcessSetup and ProcessData. The value selects
// which member of the AudioBusBuffers union is valid.
inline constexpr int32 kSample32 = 0, kSample64 = 1;
inline constexpr SpeakerArrangement kSpeakerArrMono = 0x80000;  // the mono speaker bit
inline constexpr SpeakerArrangement kSpeakerArrStereo = 0x3;    // left | right
// Bits of ParameterInfo::flags; a parameter may combine several of them.
inline constexpr int32 kParamCanAutomate = 1 << 0;
inline constexpr int32 kParamIsReadOnly = 1 << 1;
inline constexpr int32 kParamIsList = 1 << 3;
inline constexpr int32 kParamIsProgramChange = 1 << 15;
inline constexpr int32 kParamIsBypass = 1 << 16;
// Id of the single top-level unit; a unit whose parent is kNoParentUnitId has no parent.
inline constexpr int32 kRootUnitId = 0;
inline constexpr int32 kNoParentUnitId = -1;
// A flag for IComponentHandler::restartComponent that asks the host to re-read every parameter
// value.
inline constexpr int32 kRestartParamValuesChanged = 1 << 2;
// Origins for IBStream::seek: from the start, from the current position, or from the end.
inline constexpr int32 kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;

// ---- structures (layouts checked below) -------------------------------------------------

struct PFactoryInfo {
    // Fixed-size text fields are laid out inline. A text copied in must fit and end with a
    // terminator within its array.
    char vendor[64];
    char url[256];
    char email[128];
    int32 flags;
};

struct PClassInfo {
    // The class identifier's 16 raw bytes, in the same memory order as a Uid.
    char cid[16];
    int32 cardinality;
    char category[32];
    char name[64];
};

struct PClassInfo2 {
    char cid[16];
    int32 cardinality;
    char category[32];
    char name[64];
    uint32 classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct PClassInfoW {
    char cid[16];
    int32 cardinality;
    char category[32];
    // These are the PClassInfo2 fields with names and versions in UTF-16. Each char16 array of 64
    // takes 128 bytes, so classFlags moves from 116 to 52 + 128 = 180.
    char16 name[64];
    uint32 classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

// A stepCount of 0 marks a continuous parameter. The defaultNormalizedValue lies in 0..1.
struct ParameterInfo {
    ParamID id;
    // A String128 is 128 UTF-16 units, or 256 bytes. Three of them after the 4-byte id put
    // stepCount at 4 + 768 = 772.
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    int32 unitId;
    int32 flags;
};

struct BusInfo {
    int32 mediaType;
    int32 direction;
    int32 channelCount;
    String128 name;
    int32 busType;
    uint32 flags;
};

struct RoutingInfo {
    int32 mediaType;
    int32 busIndex;
    int32 channel;
};

// Here maxSamplesPerBlock is the largest numSamples a later ProcessData will carry.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    double sampleRate;
};

struct AudioBusBuffers {
    int32 numChannels;
    // Bit n set means channel n of this bus holds silence.
    uint64 silenceFlags;
    // symbolicSampleSize chooses which member is valid: 32-bit float channel pointers or 64-bit
    // double ones.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

class IParameterChanges;
class IEventList;
struct ProcessContext;

// inputs and outputs point to arrays of numInputs and numOutputs bus buffers. The change lists,
// event lists and context pointers may be null.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// The bits of state say which of the following fields the host has filled in.
struct ProcessContext {
    uint32 state;
    double sampleRate;
    int64 projectTimeSamples;
    int64 systemTime;
    int64 continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    uint8 chordKeyNote;
    uint8 chordRootNote;
    int16 chordMask;
    int32 smpteOffsetSubframes;
    uint32 framesPerSecond;
    uint32 frameRateFlags;
    int32 samplesToNextClock;
};

// The rectangle is in pixels. Width is right - left and height is bottom - top.
struct ViewRect {
    int32 left, top, right, bottom;
};

// A unit whose programListId names a ProgramListInfo has its programs listed through IUnitInfo.
struct UnitInfo {
    int32 id;
    int32 parentUnitId;
    String128 name;
    int32 programListId;
};

struct ProgramListInfo {
    int32 id;
    String128 name;
    int32 programCount;
};

// Layout checks: 64-bit (Windows and Linux alike), 32-bit Windows, 32-bit Linux (where GCC
// aligns double to 4 inside structures).
#if defined(__x86_64__) || defined(_WIN64)
#define VST3_LAYOUT(w64, w32, l32) (w64)
#elif defined(_WIN32)
// The macro picks the expected number for the target. 32-bit Windows aligns double and int64 to 8
// inside structures; 32-bit Linux aligns them to 4.
#define VST3_LAYOUT(w64, w32, l32) (w32)
#else
#define VST3_LAYOUT(w64, w32, l32) (l32)
#endif
// Each check fails compilation if a structure's size or field offset stops matching what a host
// expects.
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
              offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, name) == 52 &&
              offsetof(PClassInfoW, classFlags) == 180 && offsetof(PClassInfoW, subCategories) == 184 &&
              offsetof(PClassInfoW, vendor) == 312 && offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268);
static_assert(sizeof(RoutingInfo) == 12);
// Three int32 fields end at byte 12. 32-bit Linux places the double there, giving size 20. The
// other targets pad to 16, giving size 24.
static_assert(sizeof(ProcessSetup) == VST3_LAYOUT(24, 24, 20) &&
              offsetof(ProcessSetup, sampleRate) == VST3_LAYOUT(16, 16, 12));
// numChannels takes 4 bytes, then silenceFlags sits at 8 (or 4 on 32-bit Linux). The pointer
// follows at 16 (or 12). On 32-bit Windows the struct is padded from 20 to 24, a multiple of its
// 8-byte alignment.
static_assert(sizeof(AudioBusBuffers) == VST3_LAYOUT(24, 24, 16) &&
              offsetof(AudioBusBuffers, silenceFlags) == VST3_LAYOUT(8, 8, 4) &&
              offsetof(AudioBusBuffers, channelBuffers32) == VST3_LAYOUT(16, 16, 12));
// Five int32 fields take 20 bytes. With 8-byte pointers the first pointer is padded to 24, and
// seven pointers give 24 + 56 = 80. With 4-byte pointers it is 20 + 28 = 48.
static_assert(sizeof(ProcessData) == VST3_LAYOUT(80, 48, 48) &&
              offsetof(ProcessData, inputs) == VST3_LAYOUT(24, 20, 20) &&
              offsetof(ProcessData, inputParameterChanges) == VST3_LAYOUT(40, 28, 28) &&
              offsetof(ProcessData, processContext) == VST3_LAYOUT(72, 44, 44));
// Only 32-bit Linux differs, shifted by the 4 bytes of padding it omits after the 4-byte state
// field.
static_assert(sizeof(ProcessContext) == VST3_LAYOUT(112, 112, 104) &&
              offsetof(ProcessContext, tempo) == VST3_LAYOUT(72, 72, 68) &&
              offsetof(ProcessContext, chordKeyNote) == VST3_LAYOUT(88, 88, 84) &&
              offsetof(ProcessContext, samplesToNextClock) == VST3_LAYOUT(104, 104, 100));
static_assert(sizeof(ViewRect) == 16);
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);
#undef VST3_LAYOUT

// ---- interfaces (slot order is the protocol's) ------------------------------------------
// No virtual destructors: they would add slots. Implementations delete themselves in release.

class FUnknown {
public:
    // Writes an interface pointer for the 16-byte identifier at iid into obj. kNoInterface is the
    // answer when the identifier is not supported.
    virtual tresult VST3_API queryInterface(const char* iid, void** obj) = 0;
    // Both return the reference count after the change. An object that counts down to 0 in release
    // deletes itself there.
    virtual uint32 VST3_API addRef() = 0;
    virtual uint32 VST3_API release() = 0;

protected:
    // The destructor is protected and non-virtual, so no delete can go through an interface
    // pointer and the vtable gains no slot.
    ~FUnknown() = default;
};

class IPluginBase : public FUnknown {
public:
    // context is the host object the plug-in may query for host interfaces. terminate undoes
    // initialize.
    virtual tresult VST3_API initialize(FUnknown* context) = 0;
    virtual tresult VST3_API terminate() = 0;

protected:
    ~IPluginBase() = default;
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 VST3_API countClasses() = 0;
    virtual tresult VST3_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // Creates the class with identifier cid and returns it as the interface iid in obj.
    virtual tresult VST3_API createInstance(const char* cid, const char* iid, void** obj) = 0;

protected:
    ~IPluginFactory() = default;
};

// Each newer factory derives from the older one and adds its slots after the inherited ones. A
// host holding the older interface therefore reads the same vtable.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    // setHostContext gives the factory a host object before any instance is made.
    virtual tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult VST3_API setHostContext(FUnknown* context) = 0;

protected:
    ~IPluginFactory3() = default;
};

class IBStream : public FUnknown {
public:
    // Each of these reports through its last pointer how many bytes were moved or where the stream
    // now stands. That may be fewer bytes than numBytes.
    virtual tresult VST3_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult VST3_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    // mode is one of kSeekSet, kSeekCur or kSeekEnd, and result receives the new position.
    virtual tresult VST3_API seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult VST3_API tell(int64* pos) = 0;

protected:
    ~IBStream() = default;
};

class IComponent : public IPluginBase {
public:
    // Writes the 16-byte class identifier of the matching edit controller into classId.
    virtual tresult VST3_API getControllerClassId(char* classId) = 0;
    virtual tresult VST3_API setIoMode(int32 mode) = 0;
    virtual int32 VST3_API getBusCount(int32 mediaType, int32 direction) = 0;
    virtual tresult VST3_API getBusInfo(int32 mediaType, int32 direction, int32 index, BusInfo* bus) = 0;
    virtual tresult VST3_API getRoutingInfo(RoutingInfo* inInfo, RoutingInfo* outInfo) = 0;
    virtual tresult VST3_API activateBus(int32 mediaType, int32 direction, int32 index, TBool state) = 0;
    // The host activates the component before processing and deactivates it after.
    virtual tresult VST3_API setActive(TBool state) = 0;
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;

protected:
    ~IComponent() = default;
};

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID VST3_API getParameterId() = 0;
    virtual int32 VST3_API getPointCount() = 0;
    // Points within a queue are indexed 0..getPointCount()-1. Each point carries a sample offset
    // within the block and a normalized value.
    virtual tresult VST3_API getPoint(int32 index, int32* sampleOffset, ParamValue* value) = 0;
    virtual tresult VST3_API addPoint(int32 sampleOffset, ParamValue value, int32* index) = 0;

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
public:
    virtual int32 VST3_API getParameterCount() = 0;
    virtual IParamValueQueue* VST3_API getParameterData(int32 index) = 0;
    // Finds or adds the queue for *id and reports its position through index.
    virtual IParamValueQueue* VST3_API addParameterData(const ParamID* id, int32* index) = 0;

protected:
    ~IParameterChanges() = default;
};

class IAudioProcessor : public FUnknown {
public:
    // Each array gives one speaker arrangement per bus, such as kSpeakerArrStereo.
    virtual tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult VST3_API getBusArrangement(int32 direction, int32 index, SpeakerArrangement* arr) = 0;
    // kResultTrue when the given sample size (kSample32 or kSample64) can be processed.
    virtual tresult VST3_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 VST3_API getLatencySamples() = 0;
    virtual tresult VST3_API setupProcessing(ProcessSetup* setup) = 0;
    virtual tresult VST3_API setProcessing(TBool state) = 0;
    // Processes one block described by data; the buffers stay the host's.
    virtual tresult VST3_API process(ProcessData* data) = 0;
    virtual uint32 VST3_API getTailSamples() = 0;

protected:
    ~IAudioProcessor() = default;
};

class IProcessContextRequirements : public FUnknown {
public:
    virtual uint32 VST3_API getProcessContextRequirements() = 0;

protected:
    ~IProcessContextRequirements() = default;
};

// The host side of parameter edits. Each performEdit is bracketed by beginEdit and endEdit for the
// same id.
class IComponentHandler : public FUnknown {
public:
    virtual tresult VST3_API beginEdit(ParamID id) = 0;
    virtual tresult VST3_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult VST3_API endEdit(ParamID id) = 0;
    virtual tresult VST3_API restartComponent(int32 flags) = 0;

protected:
    ~IComponentHandler() = default;
};

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult VST3_API isPlatformTypeSupported(const char* type) = 0;
    // parent is a native window handle, and type names which kind of handle it is.
    virtual tresult VST3_API attached(void* parent, const char* type) = 0;
    virtual tresult VST3_API removed() = 0;
    virtual tresult VST3_API onWheel(float distance) = 0;
    virtual tresult VST3_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult VST3_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    // getSize reports the view's wanted rectangle, and onSize tells the view the rectangle the
    // host gave it.
    virtual tresult VST3_API getSize(ViewRect* size) = 0;
    virtual tresult VST3_API onSize(ViewRect* newSize) = 0;
    virtual tresult VST3_API onFocus(TBool state) = 0;
    // The view asks the frame for size changes through resizeView.
    virtual tresult VST3_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult VST3_API canResize() = 0;
    virtual tresult VST3_API checkSizeConstraint(ViewRect* rect) = 0;

protected:
    ~IPlugView() = default;
};

class IPlugFrame : public FUnknown {
public:
    virtual tresult VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPlugFrame() = default;
};

class IEditController : public IPluginBase {
public:
    // This receives the processor component's saved state, so the controller can match its
    // parameter values to it.
    virtual tresult VST3_API setComponentState(IBStream* state) = 0;
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
    virtual int32 VST3_API getParameterCount() = 0;
    virtual tresult VST3_API getParameterInfo(int32 paramIndex, ParameterInfo* info) = 0;
    // string is a String128 the caller provides.
    virtual tresult VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                   char16* string) = 0;
    virtual tresult VST3_API getParamValueByString(ParamID id, char16* string,
                                                   ParamValue* valueNormalized) = 0;
    // These convert between the normalized range 0..1 and the parameter's own values.
    virtual ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue VST3_API getParamNormalized(ParamID id) = 0;
    virtual tresult VST3_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult VST3_API setComponentHandler(IComponentHandler* handler) = 0;
    // Returns null when no view of that name can be made.
    virtual IPlugView* VST3_API createView(const char* name) = 0;

protected:
    ~IEditController() = default;
};

class IUnitInfo : public FUnknown {
public:
    virtual int32 VST3_API getUnitCount() = 0;
    virtual tresult VST3_API getUnitInfo(int32 unitIndex, UnitInfo* info) = 0;
    virtual int32 VST3_API getProgramListCount() = 0;
    virtual tresult VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo* info) = 0;
    // name is a String128 the caller provides. listId and programIndex select the program.
    virtual tresult VST3_API getProgramName(int32 listId, int32 programIndex, char16* name) = 0;
    virtual tresult VST3_API getProgramInfo(int32 listId, int32 programIndex, const char* attributeId,
                                            char16* attributeValue) = 0;
    virtual tresult VST3_API hasProgramPitchNames(int32 listId, int32 programIndex) = 0;
    virtual tresult VST3_API getProgramPitchName(int32 listId, int32 programIndex, int16 midiPitch,
                                                 char16* name) = 0;
    virtual int32 VST3_API getSelectedUnit() = 0;
    virtual tresult VST3_API selectUnit(int32 unitId) = 0;
    virtual tresult VST3_API getUnitByBus(int32 type, int32 dir, int32 busIndex, int32 channel,
                                          int32* unitId) = 0;
    virtual tresult VST3_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;

protected:
    ~IUnitInfo() = default;
};

}  // namespace framework::vst3::abi
