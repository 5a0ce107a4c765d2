/* A host of its own for the 32-bit x86 calling-convention check of the VST 2.4 build.
 *
 * It shares no declaration with the plug-in: the effect record is read at the byte offsets
 * of the 32-bit layout, every function pointer is declared here with the cdecl attribute,
 * and this file is compiled with x87 maths and a 4-byte stack alignment, as a 32-bit
 * Windows host may be. The calls are made at every stack alignment (0, 4, 8, 12 bytes off
 * 16). Exit code 0 when everything holds; each failed check prints one line. */

#include <alloca.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Every pointer type below carries this attribute, so calls use the caller-cleans stack convention
   whatever default the compiler would pick. */
#define CDECL __attribute__((cdecl))

typedef int32_t(CDECL* Dispatcher)(void* effect, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                   float opt);
typedef void(CDECL* Process)(void* effect, float** inputs, float** outputs, int32_t frames);
typedef void(CDECL* SetParameter)(void* effect, int32_t index, float value);
typedef float(CDECL* GetParameter)(void* effect, int32_t index);
typedef int32_t(CDECL* HostCallback)(void* effect, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                     float opt);

/* This is the plug-in's only entry point that this host names. Everything else is reached through
   pointers read out of the returned record. */
extern void* CDECL VSTPluginMain(HostCallback host);

static int failures = 0;
/* The do/while wrapper lets CHECK stand as one statement after an if. __LINE__ identifies the
   failing check in the output. */
#define CHECK(cond, ...)                          \
    do {                                          \
        if (!(cond)) {                            \
            ++failures;                           \
            printf("FAILED line %d: ", __LINE__); \
            printf(__VA_ARGS__);                  \
            printf("\n");                         \
        }                                         \
    } while (0)

/* Fields of the 32-bit effect record. */
static int32_t i32At(const void* e, int offset) {
    int32_t v;
    /* memcpy reads the 4 bytes without assuming alignment or a struct layout for the record. */
    memcpy(&v, (const char*)e + offset, 4);
    return v;
}
static void* ptrAt(const void* e, int offset) {
    void* v;
    /* Only 4 bytes are copied into the pointer, which matches the 32-bit layout this host is built
       for. */
    memcpy(&v, (const char*)e + offset, 4);
    return v;
}

static int callbackCalls = 0;
static int callbackBadArgs = 0;
/* This is set before any plug-in call that may reach the host, so the callback can compare the
   effect pointer it receives. */
static void* expectedEffect = 0;

static int32_t CDECL host(void* effect, int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    ++callbackCalls;
    /* The host reports version 2400 here, which is also the value effGetVstVersion is checked
       against. */
    if (opcode == 1) return 2400; /* audioMasterVersion */
    if (opcode == 7) {            /* audioMasterGetTime: no time information */
        /* A float or an argument landing in the wrong stack slot would show up as a wrong effect
           pointer, a nonzero index, ptr or opt, or a value without bit 0x400 set. */
        if (effect != expectedEffect || index != 0 || ptr != 0 || opt != 0.0f || (value & 0x400) == 0)
            ++callbackBadArgs;
        return 0;
    }
    return 0;
}

/* The 29 names must match numParams and are compared in index order. */
static const char* const kNames[29] = {
    "Threshold L", "Attack L",   "Release L", "Ratio L",      "Gain L",        "Threshold LM",
    "Attack LM",   "Release LM", "Ratio LM",  "Gain LM",      "Threshold HM",  "Attack HM",
    "Release HM",  "Ratio HM",   "Gain HM",   "Threshold H",  "Attack H",      "Release H",
    "Ratio H",     "Gain H",     "Solo Low",  "Solo Low-mid", "Solo High-mid", "Solo High",
    "F1",          "F2",         "F3",        "Auto Gain",    "Output Gain"};
static const char* const kPrograms[4] = {"Default", "Soft Master", "4-Band Limit", "Low-End Control"};

enum { kFrames = 1000 };

/* Renders kFrames of a test signal through a new instance in host blocks of `block`. */
static void* render(int block, float* outL, float* outR) {
    /* Each call builds a new instance. The caller closes it. */
    void* e = VSTPluginMain(host);
    if (e == 0) return 0;
    expectedEffect = e;
    Dispatcher dispatcher = (Dispatcher)ptrAt(e, 4);
    Process processReplacing = (Process)ptrAt(e, 80);
    /* The input is static and rebuilt the same way on every call, so both renders process
       identical samples. */
    static float inL[kFrames], inR[kFrames];
    for (int i = 0; i < kFrames; ++i) {
        inL[i] = 0.5f * sinf(0.031f * (float)i) + 0.25f * sinf(0.9f * (float)i);
        inR[i] = 0.5f * sinf(0.017f * (float)i + 1.0f);
    }
    /* Sample rate, block size and resume are all sent before the first processing call. */
    dispatcher(e, 10, 0, 0, 0, 48000.0f); /* effSetSampleRate */
    dispatcher(e, 11, 0, block, 0, 0.0f); /* effSetBlockSize */
    dispatcher(e, 12, 0, 1, 0, 0.0f);     /* effMainsChanged: resume */
    for (int done = 0; done < kFrames; done += block) {
        /* The last block may be shorter. With a block of 333, the blocks are 333, 333, 333 and 1. */
        int n = kFrames - done < block ? kFrames - done : block;
        float* in[2] = {inL + done, inR + done};
        float* out[2] = {outL + done, outR + done};
        processReplacing(e, in, out, n);
    }
    return e;
}

static void checkInstance(void) {
    void* e = VSTPluginMain(host);
    CHECK(e != 0, "VSTPluginMain returned null");
    if (e == 0) return;
    expectedEffect = e;
    /* The first 32-bit field of the record must equal this constant. */
    CHECK(i32At(e, 0) == 0x56737450, "magic %08x", (unsigned)i32At(e, 0));
    Dispatcher dispatcher = (Dispatcher)ptrAt(e, 4);
    SetParameter setParameter = (SetParameter)ptrAt(e, 12);
    GetParameter getParameter = (GetParameter)ptrAt(e, 16);
    CHECK(ptrAt(e, 8) != 0, "process is null");
    CHECK(ptrAt(e, 80) != 0, "processReplacing is null");
    /* The double-precision pointer at offset 84 must be null. Offsets 8 and 80 must hold the
       process functions. */
    CHECK(ptrAt(e, 84) == 0, "processDoubleReplacing is set");
    CHECK(i32At(e, 20) == 4, "numPrograms %d", i32At(e, 20));
    CHECK(i32At(e, 24) == 29, "numParams %d", i32At(e, 24));
    CHECK(i32At(e, 28) == 2 && i32At(e, 32) == 2, "channels %d/%d", i32At(e, 28), i32At(e, 32));
    /* Flag bit 0x10 must be set, and bit 0x20 must be clear. */
    CHECK((i32At(e, 36) & 0x10) != 0, "flags %x", (unsigned)i32At(e, 36));
    CHECK((i32At(e, 36) & 0x20) == 0, "program chunks flagged");
    CHECK(i32At(e, 72) == 0x62726476, "uniqueID %08x", (unsigned)i32At(e, 72));
    CHECK(i32At(e, 76) == 2070, "version %d", i32At(e, 76));
    CHECK(dispatcher(e, 58, 0, 0, 0, 0.0f) == 2400, "effGetVstVersion");

    char text[64];
    /* The buffer is zeroed so strcmp finds a terminator even if the plug-in writes nothing. */
    memset(text, 0, sizeof text);
    dispatcher(e, 45, 0, 0, text, 0.0f);
    CHECK(strcmp(text, "Vantor Multiband Compressor") == 0, "effect name '%s'", text);
    dispatcher(e, 48, 0, 0, text, 0.0f);
    CHECK(strcmp(text, "BRD Vantor Multiband Compressor") == 0, "product '%s'", text);
    for (int i = 0; i < 29; ++i) {
        memset(text, 0, sizeof text);
        dispatcher(e, 8, i, 0, text, 0.0f);
        CHECK(strcmp(text, kNames[i]) == 0, "parameter %d name '%s'", i, text);
    }
    for (int i = 0; i < 4; ++i) {
        memset(text, 0, sizeof text);
        CHECK(dispatcher(e, 29, i, 0, text, 0.0f) == 1, "program %d", i);
        CHECK(strcmp(text, kPrograms[i]) == 0, "program %d name '%s'", i, text);
    }

    /* Float results come back in ST(0), float arguments in 4-byte stack slots. */
    float threshold = getParameter(e, 0);
    CHECK(fabsf(threshold - 33.0f / 36.0f) < 1e-6f, "Threshold L default %.7f", threshold);
    CHECK(getParameter(e, 28) == 0.5f, "Output Gain default %.7f", getParameter(e, 28));
    setParameter(e, 24, 1.0f);
    CHECK(getParameter(e, 24) == 1.0f, "F1 after set %.7f", getParameter(e, 24));
    /* Filling the buffer with 0x7F means the comparison passes only if the plug-in writes its own
       terminator. */
    memset(text, 0x7F, sizeof text);
    dispatcher(e, 7, 24, 0, text, 0.0f);
    CHECK(strcmp(text, "20000.0") == 0, "F1 display '%s'", text);
    CHECK(dispatcher(e, 27, 28, 0, (void*)"6", 0.0f) == 1, "string to parameter");
    CHECK(getParameter(e, 28) == 0.75f, "Output Gain after text %.7f", getParameter(e, 28));

    /* Program 2 is selected, and the next query must report it. */
    dispatcher(e, 2, 0, 2, 0, 0.0f);
    CHECK(dispatcher(e, 3, 0, 0, 0, 0.0f) == 2, "program after set");
    dispatcher(e, 1, 0, 0, 0, 0.0f); /* effClose */
}

static void checkProcessing(void) {
    static float aL[kFrames], aR[kFrames], bL[kFrames], bR[kFrames];
    /* The counters are reset before the first render, and only that render's callbacks are
       checked. */
    callbackCalls = 0;
    callbackBadArgs = 0;
    void* a = render(kFrames, aL, aR);
    CHECK(a != 0, "render");
    if (a == 0) return;
    CHECK(callbackCalls > 0 && callbackBadArgs == 0, "host callback: %d calls, %d with wrong arguments",
          callbackCalls, callbackBadArgs);
    /* The output must match the single-block render bit for bit, so block size must not change the
       result. */
    void* b = render(333, bL, bR);
    CHECK(b != 0, "render");
    if (b == 0) return;
    /* finite stays true only if every sample is finite. silent stays true only if every sample is
       zero. */
    int finite = 1, silent = 1;
    for (int i = 0; i < kFrames; ++i) {
        finite = finite && isfinite(aL[i]) && isfinite(aR[i]);
        silent = silent && aL[i] == 0.0f && aR[i] == 0.0f;
    }
    CHECK(finite && !silent, "output finite %d, silent %d", finite, silent);
    CHECK(memcmp(aL, bL, sizeof aL) == 0 && memcmp(aR, bR, sizeof aR) == 0,
          "blocks of 333 differ from one block");
    ((Dispatcher)ptrAt(a, 4))(a, 1, 0, 0, 0, 0.0f);
    ((Dispatcher)ptrAt(b, 4))(b, 1, 0, 0, 0, 0.0f);
}

int main(void) {
    /* Each pass repeats every check with the stack 4 bytes further off, for shifts of 0, 4, 8 and
       12. Failures accumulate across passes. */
    for (int shift = 0; shift < 16; shift += 4) {
        /* The alloca moves the stack pointer before the calls. The volatile write keeps the
           allocation from being dropped. */
        volatile char* pad = alloca((size_t)shift + 4);
        pad[0] = 0;
        checkInstance();
        checkProcessing();
    }
    printf(failures == 0 ? "32-bit calling-convention check passed\n" : "%d checks failed\n", failures);
    /* The exit code is 0 only when no check failed on any pass. */
    return failures == 0 ? 0 : 1;
}
