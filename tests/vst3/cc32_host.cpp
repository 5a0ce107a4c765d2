// A 32-bit host for the VST 3 module that declares the protocol on its own: slot numbers and
// structure layouts as published, host-side objects as plain tables of stdcall function
// pointers. Every call into the plug-in goes through cc32Call, which checks that the callee
// removed its own arguments from the stack, as the stdcall convention requires. A method
// compiled with another convention shows up as a stack error (or a crash).
//
// Built as a 32-bit Linux program and run under user-mode emulation; the module is linked in
// statically and reached only through GetPluginFactory.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// GCC's stdcall attribute makes the callee pop its own arguments; every host function handed to
// the plug-in is declared with it so the plug-in's calls back into the host follow the same
// convention.
#define CC_STDCALL __attribute__((stdcall))

extern "C" {
// cc32Call pushes `count` 32-bit words from `words` and calls `fn`; the callers here count a zero
// `stackError` as a clean return and pass `fpResult` only for methods that return a double.
uint64_t cc32Call(const void* fn, const uint32_t* words, int32_t count, int32_t* stackError,
                  double* fpResult);
// Declared stdcall and reached only through cc32Call, so the entry point's own stack cleanup is
// checked too.
void* CC_STDCALL GetPluginFactory();
}

namespace {

// Counts failed checks; main returns 1 when it ends nonzero.
int failures = 0;

// Records and prints a failure with `detail` (a stack error, count or index) but never stops the
// run, so one bad slot does not hide failures in later ones.
void check(bool ok, const char* what, long long detail = 0) {
    if (!ok) {
        ++failures;
        std::printf("FAIL %s (%lld)\n", what, detail);
    }
}

// ---- identifiers (non-COM byte order: the four numbers big-endian, one after another) ----
struct Id {
    unsigned char b[16];
};
// Writes each word most significant byte first: a = 0x11223344 gives b[0..3] = 0x11, 0x22, 0x33,
// 0x44, then b follows at b[4].
Id makeId(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t v[4] = {a, b, c, d};
    Id id{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) id.b[4 * i + k] = static_cast<unsigned char>(v[i] >> (24 - 8 * k));
    return id;
}
// Interface and factory identifiers passed to queryInterface and createInstance, taken as given.
const Id kComponentIid = makeId(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
const Id kProcessorIid = makeId(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
const Id kContextReqIid = makeId(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
const Id kControllerIid = makeId(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
const Id kUnitInfoIid = makeId(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
const Id kFactory2Iid = makeId(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

// ---- structures (32-bit Linux layout: doubles aligned to 4) --------------------------------
struct ProcessSetup {
    // Three ints fill 12 bytes and the double sits at offset 12 with no padding, because doubles
    // align to 4 here: 20 bytes in all.
    int32_t processMode, symbolicSampleSize, maxSamplesPerBlock;
    double sampleRate;
};
struct AudioBusBuffers {
    int32_t numChannels;
    // The 64-bit flags start at offset 4 for the same reason: 4 + 8 + 4 = 16.
    uint64_t silenceFlags;
    float** channelBuffers32;
};
struct ProcessData {
    // Five ints take 20 bytes and the seven pointers 28 more, giving 48.
    int32_t processMode, symbolicSampleSize, numSamples, numInputs, numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    void* inputParameterChanges;
    void* outputParameterChanges;
    void* inputEvents;
    void* outputEvents;
    void* processContext;
};
struct ParameterInfo {
    uint32_t id;
    // 4 + 3 × 256 = 772 bytes, so stepCount is at 772, the double at 776 and the two ints end at
    // 792.
    char16_t title[128], shortTitle[128], units[128];
    int32_t stepCount;
    double defaultNormalizedValue;
    int32_t unitId, flags;
};
// The plug-in reads these structures by offset, so a build that lays them out differently fails
// here instead of passing wrong data.
static_assert(sizeof(ProcessSetup) == 20 && sizeof(AudioBusBuffers) == 16 && sizeof(ProcessData) == 48);
static_assert(sizeof(ParameterInfo) == 792);

// ---- host-side objects: tables of stdcall function pointers ---------------------------------
struct StreamVtbl {
    // Fields follow slot order; slots 0 to 2 of every table are queryInterface, addRef and
    // release.
    int32_t(CC_STDCALL* queryInterface)(void*, const char*, void**);
    uint32_t(CC_STDCALL* addRef)(void*);
    uint32_t(CC_STDCALL* release)(void*);
    int32_t(CC_STDCALL* read)(void*, void*, int32_t, int32_t*);
    int32_t(CC_STDCALL* write)(void*, void*, int32_t, int32_t*);
    int32_t(CC_STDCALL* seek)(void*, int64_t, int32_t, int64_t*);
    int32_t(CC_STDCALL* tell)(void*, int64_t*);
};
struct Stream {
    // The table pointer comes first so the object pointer the plug-in receives leads straight to
    // it; `bytes` holds what was written and `pos` is the cursor for read, write and seek.
    const StreamVtbl* vt;
    std::vector<unsigned char> bytes;
    int64_t pos;
};

// Refuses every interface: clears `obj` and returns nonzero.
int32_t CC_STDCALL noInterface(void*, const char*, void** obj) {
    *obj = nullptr;
    return -1;
}
// Serves as both addRef and release and frees nothing; every host object lives in main's frame.
uint32_t CC_STDCALL one(void*) { return 1; }
int32_t CC_STDCALL streamRead(void* self, void* buf, int32_t n, int32_t* got) {
    auto* s = static_cast<Stream*>(self);
    // k is the bytes left after pos, clamped to [0, n]: with 10 bytes, pos 8 and n 5, two bytes
    // are copied; with pos past the end none are. A short read still returns 0, with the count in
    // `got`.
    int64_t k = static_cast<int64_t>(s->bytes.size()) - s->pos;
    if (k > n) k = n;
    if (k < 0) k = 0;
    if (k) std::memcpy(buf, s->bytes.data() + s->pos, static_cast<size_t>(k));
    s->pos += k;
    if (got) *got = static_cast<int32_t>(k);
    return 0;
}
int32_t CC_STDCALL streamWrite(void* self, void* buf, int32_t n, int32_t* put) {
    auto* s = static_cast<Stream*>(self);
    // A write past the end grows the buffer first, so writing 4 bytes at pos 10 of an empty stream
    // leaves 14 bytes.
    if (s->pos + n > static_cast<int64_t>(s->bytes.size())) s->bytes.resize(static_cast<size_t>(s->pos + n));
    std::memcpy(s->bytes.data() + s->pos, buf, static_cast<size_t>(n));
    s->pos += n;
    if (put) *put = n;
    return 0;
}
int32_t CC_STDCALL streamSeek(void* self, int64_t p, int32_t mode, int64_t* result) {
    auto* s = static_cast<Stream*>(self);
    // Mode 0 counts from the start, 1 from the cursor, any other from the end; the result is not
    // clamped, and streamRead's clamp makes a read past the end return no bytes.
    s->pos = (mode == 0 ? 0 : mode == 1 ? s->pos : static_cast<int64_t>(s->bytes.size())) + p;
    if (result) *result = s->pos;
    return 0;
}
int32_t CC_STDCALL streamTell(void* self, int64_t* p) {
    *p = static_cast<Stream*>(self)->pos;
    return 0;
}
// Initializer order must match StreamVtbl's field order, since the plug-in calls by slot.
const StreamVtbl kStreamVtbl = {noInterface, one, one, streamRead, streamWrite, streamSeek, streamTell};

struct QueueVtbl {
    int32_t(CC_STDCALL* queryInterface)(void*, const char*, void**);
    uint32_t(CC_STDCALL* addRef)(void*);
    uint32_t(CC_STDCALL* release)(void*);
    uint32_t(CC_STDCALL* getParameterId)(void*);
    int32_t(CC_STDCALL* getPointCount)(void*);
    int32_t(CC_STDCALL* getPoint)(void*, int32_t, int32_t*, double*);
    int32_t(CC_STDCALL* addPoint)(void*, int32_t, double, int32_t*);
};
struct Queue {
    // A queue with one point: parameter `id`, sample `offset`, normalized `value`.
    const QueueVtbl* vt;
    uint32_t id;
    int32_t offset;
    double value;
};
uint32_t CC_STDCALL queueId(void* self) { return static_cast<Queue*>(self)->id; }
int32_t CC_STDCALL queueCount(void*) { return 1; }
int32_t CC_STDCALL queuePoint(void* self, int32_t i, int32_t* offset, double* value) {
    // Only index 0 exists; any other index gets a nonzero result and its outputs are left
    // untouched.
    if (i != 0) return 2;
    *offset = static_cast<Queue*>(self)->offset;
    *value = static_cast<Queue*>(self)->value;
    return 0;
}
// Rejects every point the plug-in tries to add.
int32_t CC_STDCALL queueAdd(void*, int32_t, double, int32_t*) { return 1; }
const QueueVtbl kQueueVtbl = {noInterface, one, one, queueId, queueCount, queuePoint, queueAdd};

struct ChangesVtbl {
    int32_t(CC_STDCALL* queryInterface)(void*, const char*, void**);
    uint32_t(CC_STDCALL* addRef)(void*);
    uint32_t(CC_STDCALL* release)(void*);
    int32_t(CC_STDCALL* getParameterCount)(void*);
    void*(CC_STDCALL* getParameterData)(void*, int32_t);
    void*(CC_STDCALL* addParameterData)(void*, const uint32_t*, int32_t*);
};
struct Changes {
    const ChangesVtbl* vt;
    Queue* queue;
};
int32_t CC_STDCALL changesCount(void*) { return 1; }
void* CC_STDCALL changesData(void* self, int32_t i) {
    // The single queue is returned for index 0 and null for any other index.
    return i == 0 ? static_cast<Changes*>(self)->queue : nullptr;
}
void* CC_STDCALL changesAdd(void*, const uint32_t*, int32_t*) { return nullptr; }
const ChangesVtbl kChangesVtbl = {noInterface, one, one, changesCount, changesData, changesAdd};

struct HandlerVtbl {
    int32_t(CC_STDCALL* queryInterface)(void*, const char*, void**);
    uint32_t(CC_STDCALL* addRef)(void*);
    uint32_t(CC_STDCALL* release)(void*);
    int32_t(CC_STDCALL* beginEdit)(void*, uint32_t);
    int32_t(CC_STDCALL* performEdit)(void*, uint32_t, double);
    int32_t(CC_STDCALL* endEdit)(void*, uint32_t);
    int32_t(CC_STDCALL* restartComponent)(void*, int32_t);
};
struct Handler {
    const HandlerVtbl* vt;
    // Counts restartComponent calls; the program-change check expects exactly one.
    int restarts;
};
int32_t CC_STDCALL edit(void*, uint32_t) { return 0; }
int32_t CC_STDCALL perform(void*, uint32_t, double) { return 0; }
int32_t CC_STDCALL restart(void* self, int32_t) {
    ++static_cast<Handler*>(self)->restarts;
    return 0;
}
// `edit` fills both the beginEdit and endEdit slots because they share a signature.
const HandlerVtbl kHandlerVtbl = {noInterface, one, one, edit, perform, edit, restart};

// ---- calling the plug-in ----------------------------------------------------------------
struct Args {
    // Argument words in push order, at most eight including the object pointer that `call`
    // prepends.
    uint32_t w[8];
    int32_t n = 0;
    Args& p(const void* v) {
        // Pointers fit in one word because this host is a 32-bit program.
        w[n++] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v));
        return *this;
    }
    Args& i(int32_t v) {
        w[n++] = static_cast<uint32_t>(v);
        return *this;
    }
    Args& d(double v) {
        // A double by value takes two words, low half first: 0.75 has bits 0x3FE8000000000000,
        // giving 0x00000000 then 0x3FE80000.
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        w[n++] = static_cast<uint32_t>(bits);
        w[n++] = static_cast<uint32_t>(bits >> 32);
        return *this;
    }
    Args& f(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        w[n++] = bits;
        return *this;
    }
};

// Calls slot `slot` of `obj`; `what` names it in failures.
int32_t call(void* obj, int slot, Args a, const char* what, double* fp = nullptr) {
    // The object goes first because each method takes it as its first stack argument, so `a` may
    // carry at most seven words.
    Args full;
    full.p(obj);
    for (int k = 0; k < a.n; ++k) full.w[full.n++] = a.w[k];
    // The first word of every object points to its table; entry `slot` is the method called.
    const void* fn = (*static_cast<void* const* const*>(obj))[slot];
    // Starts at -1 so a stack error that is never set still counts as a failure.
    int32_t stackError = -1;
    const uint64_t r = cc32Call(fn, full.w, full.n, &stackError, fp);
    check(stackError == 0, what, stackError);
    // The low 32 bits hold the method's int32 or pointer result.
    return static_cast<int32_t>(r);
}

void* query(void* obj, const Id& iid, const char* what) {
    void* out = nullptr;
    // Slot 0 is queryInterface on every interface; success needs a zero result and a non-null
    // object.
    check(call(obj, 0, Args().p(iid.b).p(&out), what) == 0 && out, what);
    return out;
}

}  // namespace

int main() {
    int32_t stackError = -1;
    // The entry point takes no arguments, hence no words and a count of 0.
    void* factory = reinterpret_cast<void*>(
        cc32Call(reinterpret_cast<const void*>(&GetPluginFactory), nullptr, 0, &stackError, nullptr));
    check(factory != nullptr && stackError == 0, "GetPluginFactory");
    if (!factory) return 1;

    // Factory: slots 0-9.
    void* f2 = query(factory, kFactory2Iid, "factory queryInterface");
    // addRef is balanced by the release that follows, leaving the count as it was.
    check(call(factory, 1, Args(), "factory addRef") >= 1, "factory addRef result");
    call(factory, 2, Args(), "factory release");
    // Shared output buffer for the factory's info calls; after getClassInfo its first 16 bytes are
    // the class id, copied into cid.
    std::vector<unsigned char> info(700);
    check(call(factory, 3, Args().p(info.data()), "getFactoryInfo") == 0, "getFactoryInfo result");
    check(call(factory, 4, Args(), "countClasses") == 1, "countClasses result");
    check(call(factory, 5, Args().i(0).p(info.data()), "getClassInfo") == 0, "getClassInfo result");
    unsigned char cid[16];
    std::memcpy(cid, info.data(), 16);
    check(call(f2, 7, Args().i(0).p(info.data()), "getClassInfo2") == 0, "getClassInfo2 result");
    // The sub-category string is read at offset 120 of the getClassInfo2 record.
    check(std::strcmp(reinterpret_cast<char*>(info.data()) + 120, "Fx|Dynamics") == 0, "sub-category");
    check(call(f2, 8, Args().i(0).p(info.data()), "getClassInfoUnicode") == 0, "getClassInfoUnicode result");
    check(call(f2, 9, Args().p(nullptr), "setHostContext") == 0, "setHostContext result");
    void* component = nullptr;
    check(
        call(factory, 6, Args().p(cid).p(kComponentIid.b).p(&component), "createInstance") == 0 && component,
        "createInstance result");
    if (!component) return 1;

    // Component: slots 3-13.
    check(call(component, 6, Args().i(0), "setIoMode") == 0, "setIoMode result");
    check(call(component, 3, Args().p(nullptr), "initialize") == 0, "initialize result");
    // Result 3 means not implemented: no separate controller class, so the controller is taken
    // from the component by queryInterface below.
    check(call(component, 5, Args().p(cid), "getControllerClassId") == 3,
          "getControllerClassId: not implemented");
    check(call(component, 7, Args().i(0).i(0), "getBusCount") == 1, "getBusCount result");
    std::vector<unsigned char> bus(276);
    // Media type 0, direction 1 (output), index 0, into a 276-byte record.
    check(call(component, 8, Args().i(0).i(1).i(0).p(bus.data()), "getBusInfo") == 0, "getBusInfo result");
    // Two separate regions of `info` receive the in and out routing; the result is not checked,
    // only the stack.
    call(component, 9, Args().p(info.data()).p(info.data() + 12), "getRoutingInfo");
    check(call(component, 10, Args().i(0).i(0).i(0).i(1), "activateBus") == 0, "activateBus result");

    void* processor = query(component, kProcessorIid, "query processor");
    void* controller = query(component, kControllerIid, "query controller");
    void* units = query(component, kUnitInfoIid, "query unit info");
    void* contextReq = query(component, kContextReqIid, "query context requirements");

    // Processor: slots 3-10.
    uint64_t stereo = 3, mono = 0x80000, surround = 0x3F;
    // One arrangement per side; mono in, stereo out is accepted, the surround value is refused
    // with 1, then stereo on both sides is set so the process call below has two channels each
    // way.
    check(call(processor, 3, Args().p(&mono).i(1).p(&stereo).i(1), "setBusArrangements") == 0,
          "mono to stereo");
    check(call(processor, 3, Args().p(&surround).i(1).p(&stereo).i(1), "setBusArrangements") == 1,
          "surround refused");
    check(call(processor, 3, Args().p(&stereo).i(1).p(&stereo).i(1), "setBusArrangements") == 0, "stereo");
    uint64_t arr = 0;
    // Direction 1, index 0 must read back 3, the stereo value set last.
    check(call(processor, 4, Args().i(1).i(0).p(&arr), "getBusArrangement") == 0 && arr == 3,
          "getBusArrangement");
    check(call(processor, 5, Args().i(0), "canProcessSampleSize") == 0, "32-bit samples");
    check(call(processor, 5, Args().i(1), "canProcessSampleSize") == 1, "no 64-bit samples");
    // Mode 0, the 32-bit sample size accepted above, at most 512 frames at 48 kHz; the 300-frame
    // call below fits.
    ProcessSetup setup{0, 0, 512, 48000.0};
    check(call(processor, 7, Args().p(&setup), "setupProcessing") == 0, "setupProcessing result");
    check(call(processor, 6, Args(), "getLatencySamples") == 0, "latency 0");
    // 0.8 s × 48000 = 38400 frames.
    check(call(processor, 10, Args(), "getTailSamples") == 38400, "tail 0.8 s at 48 kHz");
    call(contextReq, 3, Args(), "getProcessContextRequirements");
    check(call(component, 11, Args().i(1), "setActive") == 0, "setActive result");
    check(call(processor, 8, Args().i(1), "setProcessing") == 0, "setProcessing result");
    std::vector<float> l(300), r(300);
    for (int k = 0; k < 300; ++k) {
        l[k] = 0.5f * std::sin(0.05f * k);
        r[k] = 0.5f * std::cos(0.05f * k);
    }
    float* ch[2] = {l.data(), r.data()};
    // Input and output share the same buffers, so processing is in place and the finite check
    // reads the output from l and r.
    AudioBusBuffers in{2, 0, ch}, out{2, 0, ch};
    // Parameter 0 set to 0.25 at frame 7 of the process call; the controller must then report
    // 0.25.
    Queue queue{&kQueueVtbl, 0, 7, 0.25};
    Changes changes{&kChangesVtbl, &queue};
    // 300 frames, one input and one output bus, input parameter changes only; events, output
    // changes and context stay null.
    ProcessData data{0, 0, 300, 1, 1, &in, &out, &changes, nullptr, nullptr, nullptr, nullptr};
    check(call(processor, 9, Args().p(&data), "process") == 0, "process result");
    bool finite = true;
    for (int k = 0; k < 300; ++k) finite = finite && std::isfinite(l[k]) && std::isfinite(r[k]);
    check(finite, "processed samples are finite");

    // Controller: slots 3-17.
    double fp = 0;
    // The value comes back as a double, so it is read through fp and the integer result is
    // ignored.
    call(controller, 14, Args().i(0), "getParamNormalized", &fp);
    check(std::fabs(fp - 0.25) < 1e-9, "the process call's change reached parameter 0");
    // At least two parameters: the last one is used as the program selector below.
    const int32_t count = call(controller, 8, Args(), "getParameterCount");
    check(count >= 2, "parameter count", count);
    char16_t text[128];
    for (int32_t k = 0; k < count; ++k) {
        ParameterInfo pi{};
        // Parameter ids must equal their indexes 0 to count - 1.
        check(call(controller, 9, Args().i(k).p(&pi), "getParameterInfo") == 0 &&
                  pi.id == static_cast<uint32_t>(k),
              "getParameterInfo result", k);
        // Index, the two words of the default value, then the text buffer.
        check(call(controller, 10, Args().i(k).d(pi.defaultNormalizedValue).p(text),
                   "getParamStringByValue") == 0,
              "getParamStringByValue result", k);
    }
    double parsed = -1;
    call(controller, 10, Args().i(0).d(0.75).p(text), "getParamStringByValue");
    // The text for 0.75 must parse back within 1e-3, allowing for rounding in the text.
    check(call(controller, 11, Args().i(0).p(text).p(&parsed), "getParamValueByString") == 0 &&
              std::fabs(parsed - 0.75) < 1e-3,
          "text of 0.75 parses back");
    call(controller, 12, Args().i(0).d(0.3), "normalizedParamToPlain", &fp);
    check(std::isfinite(fp), "normalizedParamToPlain result");
    call(controller, 13, Args().i(0).d(0.3), "plainParamToNormalized", &fp);
    check(std::isfinite(fp), "plainParamToNormalized result");
    check(call(controller, 15, Args().i(0).d(0.6), "setParamNormalized") == 0, "setParamNormalized result");
    call(controller, 14, Args().i(0), "getParamNormalized", &fp);
    check(std::fabs(fp - 0.6) < 1e-9, "setParamNormalized reads back");
    Handler handler{&kHandlerVtbl, 0};
    check(call(controller, 16, Args().p(&handler), "setComponentHandler") == 0, "setComponentHandler result");
    // With a handler set, switching the program through the last parameter must call
    // restartComponent once.
    check(call(controller, 15, Args().i(count - 1).d(1.0), "setParamNormalized") == 0, "program change");
    check(handler.restarts == 1, "program change restarts the parameter values", handler.restarts);
    // Program back to 0 and parameter 0 back to 0.6, so the state saved below carries 0.6 whatever
    // the program change did.
    call(controller, 15, Args().i(count - 1).d(0.0), "setParamNormalized");
    call(controller, 15, Args().i(0).d(0.6), "setParamNormalized");
    Stream dummy{&kStreamVtbl, {}, 0};
    // Every controller state call on an empty stream must answer 3, not implemented.
    check(call(controller, 5, Args().p(&dummy), "setComponentState") == 3,
          "controller state not implemented");
    check(call(controller, 6, Args().p(&dummy), "controller setState") == 3, "controller setState");
    check(call(controller, 7, Args().p(&dummy), "controller getState") == 3, "controller getState");

    // State: component getState (slot 13) into a second instance's setState (slot 12).
    Stream saved{&kStreamVtbl, {}, 0};
    // getState must write more than two bytes.
    check(call(component, 13, Args().p(&saved), "getState") == 0 && saved.bytes.size() > 2,
          "getState result");
    void* second = nullptr;
    call(factory, 6, Args().p(cid).p(kComponentIid.b).p(&second), "createInstance");
    // Rewound because getState left the cursor at the end.
    saved.pos = 0;
    check(second && call(second, 12, Args().p(&saved), "setState") == 0, "setState result");
    void* secondController = query(second, kControllerIid, "query second controller");
    call(secondController, 14, Args().i(0), "getParamNormalized", &fp);
    check(std::fabs(fp - 0.6) < 1e-6, "state carried parameter 0");
    // With the first byte overwritten, setState must refuse the stream with 1; the cursor is
    // rewound again.
    saved.bytes[0] = 1;
    saved.pos = 0;
    check(call(second, 12, Args().p(&saved), "setState") == 1, "corrupt state refused");
    call(secondController, 2, Args(), "release");
    call(second, 2, Args(), "release");

    // Unit information: slots 3-14.
    std::vector<unsigned char> unit(300);
    check(call(units, 3, Args(), "getUnitCount") == 1, "getUnitCount result");
    check(call(units, 4, Args().i(0).p(unit.data()), "getUnitInfo") == 0, "getUnitInfo result");
    check(call(units, 5, Args(), "getProgramListCount") == 1, "getProgramListCount result");
    check(call(units, 6, Args().i(0).p(unit.data()), "getProgramListInfo") == 0, "getProgramListInfo result");
    int32_t listId;
    // The program list id is the first four bytes of the list record.
    std::memcpy(&listId, unit.data(), 4);
    check(call(units, 7, Args().i(listId).i(0).p(text), "getProgramName") == 0, "getProgramName result");
    // The remaining unit calls are made for the stack check only; their results are not checked.
    call(units, 8, Args().i(listId).i(0).p("key").p(text), "getProgramInfo");
    call(units, 9, Args().i(listId).i(0), "hasProgramPitchNames");
    call(units, 10, Args().i(listId).i(0).i(60).p(text), "getProgramPitchName");
    call(units, 11, Args(), "getSelectedUnit");
    call(units, 12, Args().i(0), "selectUnit");
    int32_t unitId = -5;
    call(units, 13, Args().i(0).i(0).i(0).i(0).p(&unitId), "getUnitByBus");
    call(units, 14, Args().i(listId).i(0).p(&dummy), "setUnitProgramData");

    // Editor view: slots 3-14 (no window platform here).
    void* view = reinterpret_cast<void*>(call(controller, 17, Args().p("editor"), "createView"));
    if (view) {
        // HWND must be refused with 1.
        check(call(view, 3, Args().p("HWND"), "isPlatformTypeSupported") == 1, "no HWND on Linux");
        call(view, 4, Args().p(text).p("X11EmbedWindowID"), "attached");
        call(view, 5, Args(), "removed");
        // A float by value takes one word.
        call(view, 6, Args().f(1.0f), "onWheel");
        call(view, 7, Args().i('a').i(0).i(0), "onKeyDown");
        call(view, 8, Args().i('a').i(0).i(0), "onKeyUp");
        int32_t rect[4] = {0, 0, 0, 0};
        call(view, 9, Args().p(rect), "getSize");
        call(view, 10, Args().p(rect), "onSize");
        call(view, 11, Args().i(1), "onFocus");
        call(view, 12, Args().p(nullptr), "setFrame");
        call(view, 13, Args(), "canResize");
        call(view, 14, Args().p(rect), "checkSizeConstraint");
        call(view, 2, Args(), "view release");
    }

    // Teardown in host order: stop processing, deactivate, clear the handler, terminate, then
    // initialize and terminate the controller side.
    check(call(processor, 8, Args().i(0), "setProcessing") == 0, "setProcessing off");
    check(call(component, 11, Args().i(0), "setActive") == 0, "setActive off");
    check(call(controller, 16, Args().p(nullptr), "setComponentHandler") == 0, "handler cleared");
    check(call(component, 4, Args(), "terminate") == 0, "terminate result");
    check(call(controller, 3, Args().p(nullptr), "controller initialize") == 0, "controller initialize");
    check(call(controller, 4, Args(), "controller terminate") == 0, "controller terminate");
    // Interfaces from queryInterface are released before the component, so the component's own
    // release is the last and must return 0.
    for (void* p : {processor, controller, units, contextReq}) call(p, 2, Args(), "release");
    check(call(component, 2, Args(), "release") == 0, "last release destroys");

    if (failures) {
        std::printf("%d failure(s)\n", failures);
        return 1;
    }
    // Reached only when every check, stack checks included, passed.
    std::printf("32-bit calling convention: every call returned with its arguments removed\n");
    return 0;
}
