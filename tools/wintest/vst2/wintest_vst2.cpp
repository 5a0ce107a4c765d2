// wintest-vst2: a Windows console host that loads a VST 2.4 build of the plug-in by its real
// entry point and drives it through a fixed scenario: identity, parameters and their texts,
// programs, processing of a test signal (written out as WAV files for comparison with the
// offline render tool), the editor in a window of its own, and many instances made and
// destroyed.
//
//   wintest-vst2 run PLUGIN.dll OUTDIR [--require-editor]
//       Runs the scenario; writes OUTDIR/input.wav (the test signal), OUTDIR/output.wav (the
//       plug-in's output, fresh instance, 48 kHz, host blocks of 512) and
//       OUTDIR/output-programN.wav (the same on program N = 1, 2, 3). Without a display
//       the editor part is skipped unless --require-editor is given.
//   wintest-vst2 compare A.wav B.wav TOLERANCE
//       Compares two 32-bit float WAV files sample by sample.
//
// Exit code 0 when every check holds; every failed check prints a line starting "FAILED".
// The binary interface is declared here on its own, so that the test does not share the
// adapter's declarations.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// --- The VST 2.4 interface, as a host declares it -----------------------------------------

struct Effect;
using HostCallback = intptr_t(__cdecl*)(Effect*, int32_t, int32_t, intptr_t, void*, float);
using Dispatcher = intptr_t(__cdecl*)(Effect*, int32_t, int32_t, intptr_t, void*, float);
using ProcessFn = void(__cdecl*)(Effect*, float**, float**, int32_t);
using SetParameterFn = void(__cdecl*)(Effect*, int32_t, float);
using GetParameterFn = float(__cdecl*)(Effect*, int32_t);
using EntryFn = Effect*(__cdecl*)(HostCallback);

// Host and plug-in exchange this record by field offset, so the order and size of every field must
// match the binary interface exactly.
struct Effect {
    int32_t magic;
    Dispatcher dispatcher;
    ProcessFn process;
    SetParameterFn setParameter;
    GetParameterFn getParameter;
    int32_t numPrograms, numParams, numInputs, numOutputs, flags;
    intptr_t reserved1, reserved2;
    int32_t initialDelay, realQualities, offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID, version;
    ProcessFn processReplacing;
    void* processDoubleReplacing;
    char future[56];
};
// Pins the total size for each pointer width: 192 bytes for 64-bit builds and 144 for 32-bit
// builds. Any field added, removed or reordered trips it.
static_assert(sizeof(Effect) == (sizeof(void*) == 8 ? 192 : 144));

// The plug-in hands back a pointer to one of these, and the editor's width and height are taken as
// right−left and bottom−top.
struct Rect16 {
    int16_t top, left, bottom, right;
};

// The plug-in receives a pointer to gHost.time of this type, so the field order must match what it
// reads.
struct TimeInfo {
    double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos, cycleEndPos;
    int32_t timeSigNumerator, timeSigDenominator, smpteOffset, smpteFrameRate, samplesToNextClock, flags;
};

// The numbers are fixed by the interface. The gaps are opcodes this test never sends.
enum Op : int32_t {
    kClose = 1,
    kSetProgram = 2,
    kGetProgram = 3,
    kSetProgramName = 4,
    kGetProgramName = 5,
    kGetParamLabel = 6,
    kGetParamDisplay = 7,
    kGetParamName = 8,
    kSetSampleRate = 10,
    kSetBlockSize = 11,
    kMainsChanged = 12,
    kEditGetRect = 13,
    kEditOpen = 14,
    kEditClose = 15,
    kEditIdle = 19,
    kGetChunk = 23,
    kCanBeAutomated = 26,
    kString2Parameter = 27,
    kGetProgramNameIndexed = 29,
    kGetPlugCategory = 35,
    kGetEffectName = 45,
    kGetVendorString = 47,
    kGetProductString = 48,
    kGetVendorVersion = 49,
    kCanDo = 51,
    kGetTailSize = 52,
    kGetVstVersion = 58,
};
// Bits tested against Effect::flags in checkIdentity.
enum : int32_t { kHasEditor = 1, kCanReplacing = 16, kProgramChunks = 32, kIsSynth = 256 };

// --- Checks --------------------------------------------------------------------------------

int gFailures = 0;

// A failed check is counted and printed but never stops the run, so later checks still report.
// run() turns gFailures into the exit code.
void check(bool ok, const std::string& what) {
    if (!ok) {
        ++gFailures;
        std::printf("FAILED %s\n", what.c_str());
    }
}

void checkEqual(const std::string& got, const std::string& want, const std::string& what) {
    check(got == want, what + ": got '" + got + "', want '" + want + "'");
}

// --- The host ------------------------------------------------------------------------------

struct HostLog {
    // Each counter is raised by hostCallback, which lets the checks see what the plug-in asked of
    // the host.
    int automates = 0;
    int beginEdits = 0;
    int endEdits = 0;
    int timeQueries = 0;
    // The transport that render() fills in before each block. Opcode 7 returns its address, so the
    // plug-in reads whatever render() last stored here.
    TimeInfo time{};
};
HostLog gHost;

// Answers only the opcodes tallied in gHost, plus the version query. Every other opcode gets 0.
intptr_t __cdecl hostCallback(Effect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    switch (opcode) {
        case 0:
            ++gHost.automates;
            return 0;
        case 1:
            return 2400;  // host's interface version
        case 7:
            ++gHost.timeQueries;
            return reinterpret_cast<intptr_t>(&gHost.time);
        case 43:
            ++gHost.beginEdits;
            return 1;
        case 44:
            ++gHost.endEdits;
            return 1;
        default:
            return 0;
    }
}

class Plugin {
public:
    // The entry point may return null. operator bool reports that, and the destructor then sends
    // nothing.
    explicit Plugin(EntryFn entry) : e_(entry(&hostCallback)) {}
    // The instance is closed through its own dispatcher; the host never frees the Effect record
    // itself.
    ~Plugin() {
        if (e_ != nullptr) e_->dispatcher(e_, kClose, 0, 0, nullptr, 0.0f);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    Effect* operator->() const { return e_; }
    explicit operator bool() const { return e_ != nullptr; }
    intptr_t call(int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return e_->dispatcher(e_, op, index, value, ptr, opt);
    }
    // A text request into a buffer of 256 bytes, of which the plug-in may use `limit`.
    std::string text(int32_t op, int32_t index, size_t limit) {
        char buffer[256];
        // Fills the buffer with the byte 0x7F as a marker. Any write past `limit` then shows up as
        // a changed byte in the loop below.
        std::memset(buffer, 0x7F, sizeof buffer);
        call(op, index, 0, buffer);
        bool untouched = true;
        for (size_t i = limit; i < sizeof buffer; ++i) untouched = untouched && buffer[i] == 0x7F;
        check(untouched, "text of opcode " + std::to_string(op) + " index " + std::to_string(index) +
                             " stays within " + std::to_string(limit) + " bytes");
        // strnlen bounded by `limit`, so a reply with no terminator still yields at most `limit`
        // characters.
        return std::string(buffer, strnlen(buffer, limit));
    }
    // Sample rate, then block size, then switching processing on, in that order, before any
    // processing call.
    void prepare(float rate, int32_t block) {
        call(kSetSampleRate, 0, 0, nullptr, rate);
        call(kSetBlockSize, 0, block);
        call(kMainsChanged, 0, 1);
    }

private:
    Effect* e_;
};

// --- The scenario --------------------------------------------------------------------------

const char* const kParamNames[29] = {"Threshold L",  "Attack L",     "Release L",     "Ratio L",    "Gain L",
                                     "Threshold LM", "Attack LM",    "Release LM",    "Ratio LM",   "Gain LM",
                                     "Threshold HM", "Attack HM",    "Release HM",    "Ratio HM",   "Gain HM",
                                     "Threshold H",  "Attack H",     "Release H",     "Ratio H",    "Gain H",
                                     "Solo Low",     "Solo Low-mid", "Solo High-mid", "Solo High",  "F1",
                                     "F2",           "F3",           "Auto Gain",     "Output Gain"};
const char* const kBandLabels[5] = {"dB", "ms", "ms", "", "dB"};
const char* const kBandDisplays[5] = {"-3.00", "20.00", "40.00", "4.00", "0.00"};
const char* const kProgramNames[4] = {"Default", "Soft Master", "4-Band Limit", "Low-End Control"};

void checkIdentity(Plugin& p) {
    check(p->magic == 0x56737450, "magic");
    check(p->uniqueID == 0x62726476, "unique identifier 'brdv'");
    check(p->version == 2070, "version 2070");
    check(p->numParams == 29, "29 parameters");
    check(p->numPrograms == 4, "4 programs");
    check(p->numInputs == 2 && p->numOutputs == 2, "2 inputs and 2 outputs");
    check((p->flags & (kHasEditor | kCanReplacing)) == (kHasEditor | kCanReplacing),
          "editor and replacing flags");
    check((p->flags & (kProgramChunks | kIsSynth)) == 0, "no program chunks, not an instrument");
    check(p->initialDelay == 0, "no latency");
    check(p->process != nullptr && p->processReplacing != nullptr, "processing functions");
    check(p.call(kGetVstVersion) == 2400, "interface version 2400");
    check(p.call(kGetVendorVersion) == 2070, "vendor version 2070");
    check(p.call(kGetPlugCategory) == 1, "category effect");
    check(p.call(kGetTailSize) == 0, "tail size not reported");
    check(p.call(kGetChunk) == 0, "no chunk");
    // The limits passed here (32 for the name, 64 for vendor and product) are the sizes the
    // plug-in may fill.
    checkEqual(p.text(kGetEffectName, 0, 32), "Vantor Multiband Compressor", "effect name");
    checkEqual(p.text(kGetVendorString, 0, 64), "BRD", "vendor");
    checkEqual(p.text(kGetProductString, 0, 64), "BRD Vantor Multiband Compressor", "product");
    struct {
        const char* what;
        intptr_t answer;
    } canDo[] = {{"2in2out", 1},           {"1in1out", 1},          {"1in2out", 1},
                 {"2in1out", 1},           {"4in4out", -1},         {"receiveVstMidiEvent", -1},
                 {"receiveVstEvents", -1}, {"sendVstMidiEvent", -1}};
    // An answer of 1 means supported and -1 means refused; the table expects both.
    for (const auto& row : canDo)
        check(p.call(kCanDo, 0, 0, const_cast<char*>(row.what)) == row.answer,
              std::string("can do ") + row.what);
}

void checkParameters(Plugin& p) {
    for (int32_t i = 0; i < 29; ++i) {
        checkEqual(p.text(kGetParamName, i, 32), kParamNames[i], "name of parameter " + std::to_string(i));
        // The first 20 parameters are 4 bands of 5, and i % 5 picks the position within a band.
        // For i = 13, 13 % 5 = 3 gives "" (Ratio HM). Indices 24–26 are in Hz, 28 is in dB, and
        // the rest have no unit.
        std::string label = i < 20 ? kBandLabels[i % 5] : (i >= 24 && i <= 26) ? "Hz" : i == 28 ? "dB" : "";
        checkEqual(p.text(kGetParamLabel, i, 8), label, "unit of parameter " + std::to_string(i));
        std::string display = i < 20    ? kBandDisplays[i % 5]
                              : i < 24  ? "no"
                              : i == 24 ? "190.00"
                              : i == 25 ? "901.00"
                              : i == 26 ? "4260.00"
                              : i == 27 ? "no"
                                        : "0.00";
        checkEqual(p.text(kGetParamDisplay, i, 8), display, "display of parameter " + std::to_string(i));
        check(p.call(kCanBeAutomated, i) == 1, "parameter " + std::to_string(i) + " automatable");
    }
    // The display values -3.00 and -12.00 are 9 dB apart, and the expected normalized values 33/36
    // and 24/36 are 9/36 apart.
    check(std::fabs(p->getParameter(p.operator->(), 0) - 33.0f / 36.0f) < 1e-6f, "Threshold L default");
    check(p->getParameter(p.operator->(), 28) == 0.5f, "Output Gain default");
    p->setParameter(p.operator->(), 24, 1.0f);
    check(p->getParameter(p.operator->(), 24) == 1.0f, "F1 set to 1");
    // "20000.0" is seven characters plus the terminator, exactly the eight bytes allowed.
    checkEqual(p.text(kGetParamDisplay, 24, 8), "20000.0", "20000 Hz in eight bytes");
    check(p.call(kString2Parameter, 0, 0, const_cast<char*>("-12")) == 1, "text -12 accepted");
    check(std::fabs(p->getParameter(p.operator->(), 0) - 24.0f / 36.0f) < 1e-6f, "Threshold L from text");
    checkEqual(p.text(kGetParamDisplay, 0, 8), "-12.00", "Threshold L display after text");
    check(p.call(kString2Parameter, 20, 0, const_cast<char*>("yes")) == 1, "text yes accepted");
    check(p->getParameter(p.operator->(), 20) == 1.0f, "Solo Low on from text");
    check(p.call(kString2Parameter, 0, 0, const_cast<char*>("loud")) == 0, "text without number refused");
    // Both the setParameter call and the text conversions above come from the host, so no
    // automation callback is expected for them.
    check(gHost.automates == 0, "host changes are not reported back");
}

void checkPrograms(Plugin& p) {
    for (int32_t i = 0; i < 4; ++i)
        checkEqual(p.text(kGetProgramNameIndexed, i, 24), kProgramNames[i], "program " + std::to_string(i));
    char name[64] = {};
    // Index 4 is past the four programs; the call must return 0 and leave the zeroed buffer empty.
    check(p.call(kGetProgramNameIndexed, 4, 0, name) == 0 && name[0] == 0, "no program 4");
    check(p.call(kGetProgram) == 0, "program 0 at start");
    checkEqual(p.text(kGetProgramName, 0, 24), "Default", "current program name");
    const float edited = 0.125f;
    p->setParameter(p.operator->(), 28, edited);
    // The edit was made on program 0. Switching to 2 and back must show that program 0 kept its
    // own edited value.
    p.call(kSetProgram, 0, 2);
    check(p.call(kGetProgram) == 2, "program 2 chosen");
    checkEqual(p.text(kGetProgramName, 0, 24), "4-Band Limit", "current program name after change");
    // An index out of range must be ignored, leaving program 2 current.
    p.call(kSetProgram, 0, 4);
    check(p.call(kGetProgram) == 2, "program 4 does not exist");
    p.call(kSetProgram, 0, 0);
    check(p->getParameter(p.operator->(), 28) == edited, "edit kept in program 0");
    p.call(kSetProgramName, 0, 0, const_cast<char*>("My Master"));
    checkEqual(p.text(kGetProgramName, 0, 24), "My Master", "renamed program");
    checkEqual(p.text(kGetProgramNameIndexed, 1, 24), "Soft Master", "other programs keep their names");
}

// --- Processing ----------------------------------------------------------------------------

constexpr int32_t kRate = 48000;
// 3 seconds at 48 kHz, that is 144000 frames.
constexpr int32_t kFrames = 3 * kRate;

// Two channels of a signal that reaches every band: a decaying low thump every half second,
// a bass tone, a mid chord and bright noise bursts. Computed in double precision and stored
// as float, so every build makes the same samples.
std::vector<float> testSignal() {
    std::vector<float> s(2 * static_cast<size_t>(kFrames));
    // A fixed seed, so the noise is the same on every run.
    uint32_t noise = 12345;
    const double twoPi = 6.283185307179586;
    for (int32_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Time since the last half-second mark, so the thump restarts every 0.5 s.
        const double beat = std::fmod(t, 0.5);
        const double thump = 0.5 * std::exp(-beat * 18.0) * std::sin(twoPi * 55.0 * beat);
        const double bass = 0.2 * std::sin(twoPi * 110.0 * t);
        const double chord = 0.08 * (std::sin(twoPi * 440.0 * t) + std::sin(twoPi * 554.37 * t) +
                                     std::sin(twoPi * 659.26 * t));
        noise = noise * 1664525u + 1013904223u;
        // noise >> 8 is a 24-bit value from 0 to 16777215. Dividing by 8388608 and subtracting 1
        // maps it to [-1, 1). Amplitude is 0.25 for the first 0.03 s of each 0.25 s and 0.02
        // otherwise.
        const double hat =
            (std::fmod(t, 0.25) < 0.03 ? 0.25 : 0.02) * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
        s[2 * static_cast<size_t>(i)] = static_cast<float>(thump + bass + chord + hat);
        // The right channel gets less bass and the inverted noise, so the two channels differ.
        s[2 * static_cast<size_t>(i) + 1] = static_cast<float>(thump + 0.8 * bass + chord - hat);
    }
    return s;
}

// Runs the interleaved signal through a fresh instance, on the given program, in host blocks
// of `block`.
std::vector<float> render(EntryFn entry, const std::vector<float>& interleaved, int32_t block,
                          int32_t program = 0) {
    // A fresh instance per render, so nothing carries over. It is closed when p goes out of scope.
    Plugin p(entry);
    if (!p) return {};
    // The program is chosen before prepare(), as the processing checks require.
    if (program != 0) p.call(kSetProgram, 0, program);
    p.prepare(static_cast<float>(kRate), block);
    std::vector<float> inL(static_cast<size_t>(block)), inR(inL), outL(inL), outR(inL);
    std::vector<float> out(interleaved.size());
    // The transport is reset for each render. samplePos is then set per block, so the plug-in sees
    // the position from the start of the signal.
    gHost.time = TimeInfo{};
    gHost.time.sampleRate = kRate;
    gHost.time.tempo = 120.0;
    gHost.time.flags = (1 << 1) | (1 << 10);
    // With block 333: 432 full blocks cover 143856 frames, and a last block of 144 follows.
    for (int32_t done = 0; done < kFrames; done += block) {
        const int32_t n = std::min(block, kFrames - done);
        // De-interleaves into per-channel buffers. A short last block uses only its first n
        // entries.
        for (int32_t i = 0; i < n; ++i) {
            inL[i] = interleaved[2 * static_cast<size_t>(done + i)];
            inR[i] = interleaved[2 * static_cast<size_t>(done + i) + 1];
        }
        float* in[2] = {inL.data(), inR.data()};
        float* o[2] = {outL.data(), outR.data()};
        gHost.time.samplePos = done;
        p->processReplacing(p.operator->(), in, o, n);
        for (int32_t i = 0; i < n; ++i) {
            out[2 * static_cast<size_t>(done + i)] = outL[i];
            out[2 * static_cast<size_t>(done + i) + 1] = outR[i];
        }
    }
    return out;
}

bool writeWav(const std::string& path, const std::vector<float>& interleaved, int32_t channels,
              int32_t rate) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * sizeof(float));
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    // 36 covers "WAVE" (4), the fmt chunk with its header (24) and the data chunk's header (8).
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(3);  // IEEE float
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Byte rate is rate·channels·4; for 48 kHz stereo that is 384000.
    u32(static_cast<uint32_t>(rate * channels * 4));
    u16(static_cast<uint16_t>(channels * 4));
    u16(32);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), f);
    return std::fclose(f) == 0;
}

// Reads a 32-bit float WAV file (plain or extensible format); false when it is not one.
bool readWav(const std::string& path, std::vector<float>& samples, int32_t& channels) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    // Reads the whole file in 64 KiB pieces before parsing.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, &bytes[at], 2);
        return v;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return false;
    bool isFloat = false;
    // Walks the chunks, each with an 8-byte header. A "data" chunk found before a float "fmt "
    // chunk makes the read fail.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = u32(at + 4);
        // A chunk that claims more bytes than the file holds ends the read.
        if (at + 8 + size > bytes.size()) return false;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            uint16_t format = u16(at + 8);
            // In the extensible format, the actual format code sits 24 bytes into the chunk body.
            if (format == 0xFFFE && size >= 26) format = u16(at + 8 + 24);
            channels = u16(at + 10);
            // Requires format 3 together with 32 bits per sample.
            isFloat = format == 3 && u16(at + 22) == 32;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            if (!isFloat) return false;
            // size / 4 whole samples are kept; any trailing bytes are ignored.
            samples.resize(size / 4);
            std::memcpy(samples.data(), &bytes[at + 8], samples.size() * 4);
            return true;
        }
        // Chunks are padded to an even length, so an odd size skips one extra byte.
        at += 8 + size + (size & 1);
    }
    return false;
}

void checkProcessing(EntryFn entry, const std::string& outDir) {
    const std::vector<float> input = testSignal();
    // Reset so the check below counts only this render's transport requests.
    gHost.timeQueries = 0;
    const std::vector<float> output = render(entry, input, 512);
    check(output.size() == input.size(), "rendered the whole signal");
    check(gHost.timeQueries > 0, "transport read from the host");
    bool finite = true;
    double inPeak = 0.0, outPeak = 0.0;
    for (size_t i = 0; i < output.size(); ++i) {
        finite = finite && std::isfinite(output[i]);
        inPeak = std::max(inPeak, std::fabs(static_cast<double>(input[i])));
        outPeak = std::max(outPeak, std::fabs(static_cast<double>(output[i])));
    }
    check(finite, "output finite");
    check(outPeak > 0.01, "output not silent");
    check(output != input, "output differs from the input");
    // Renders with other block sizes, including one that is not a power of two, and requires
    // output bit-identical to the 512-frame render.
    for (int32_t block : {333, 4096}) {
        const std::vector<float> other = render(entry, input, block);
        check(other == output, "host blocks of " + std::to_string(block) + " give the same output as 512");
    }
    check(writeWav(outDir + "/input.wav", input, 2, kRate), "write input.wav");
    check(writeWav(outDir + "/output.wav", output, 2, kRate), "write output.wav");
    // Every factory program, for comparison with the render tool's --preset.
    for (int32_t program = 1; program < 4; ++program) {
        const std::vector<float> other = render(entry, input, 512, program);
        check(other.size() == input.size() && other != output,
              "program " + std::to_string(program) + " sounds different");
        check(writeWav(outDir + "/output-program" + std::to_string(program) + ".wav", other, 2, kRate),
              "write output-program" + std::to_string(program) + ".wav");
    }
    std::printf("processing: %d frames, input peak %.4f, output peak %.4f\n", kFrames, inPeak, outPeak);
}

// --- Editor --------------------------------------------------------------------------------

LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void pumpMessages(Plugin& p, int milliseconds) {
    // The signed difference of DWORD tick counts stays correct when GetTickCount wraps.
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    while (static_cast<int32_t>(end - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Idle is sent once per pass, about every 10 ms, while messages are pumped.
        p.call(kEditIdle);
        Sleep(10);
    }
}

// Returns false when no window can be made (no display).
bool checkEditor(EntryFn entry) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &parentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"wintest-vst2-parent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, wc.lpszClassName, L"wintest-vst2", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                  0, 900, 600, nullptr, nullptr, wc.hInstance, nullptr);
    // Returning false lets run() decide whether a missing display is a failure.
    if (parent == nullptr) return false;
    // Three instances in turn. The first keeps its editor up for 1.5 s, the others for 0.2 s.
    for (int round = 0; round < 3; ++round) {
        Plugin p(entry);
        if (!p) {
            check(false, "instance for the editor");
            break;
        }
        Rect16* rect = nullptr;
        // The plug-in writes a pointer to its own rectangle into rect.
        check(p.call(kEditGetRect, 0, 0, &rect) == 1 && rect != nullptr, "editor rectangle");
        if (rect != nullptr)
            check(rect->right - rect->left == 800 && rect->bottom - rect->top == 450,
                  "editor is 800 x 450, got " + std::to_string(rect->right - rect->left) + " x " +
                      std::to_string(rect->bottom - rect->top));
        check(p.call(kEditOpen, 0, 0, parent) == 1, "editor opens in the host window");
        check(GetWindow(parent, GW_CHILD) != nullptr, "editor window is a child of the host window");
        // Processing runs while the editor is open (the meters reach the band display).
        std::vector<float> l(4096, 0.3f), r(4096, -0.3f), ol(4096), orr(4096);
        p.prepare(48000.0f, 4096);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        p->processReplacing(p.operator->(), in, out, 4096);
        pumpMessages(p, round == 0 ? 1500 : 200);
        p.call(kEditClose);
        check(GetWindow(parent, GW_CHILD) == nullptr, "editor window gone after close");
        // The last round leaves the editor open, so the Plugin destructor closes an instance whose
        // editor is still showing.
        if (round == 2) {
            check(p.call(kEditOpen, 0, 0, parent) == 1, "editor opens again");
            pumpMessages(p, 100);
            // closed by effClose without effEditClose
        }
    }
    DestroyWindow(parent);
    return true;
}

void checkManyInstances(EntryFn entry) {
    // 50 rounds of two live instances each. Setting a's Output Gain to 1 must leave b at its
    // default of 0.5.
    for (int round = 0; round < 50; ++round) {
        Plugin a(entry), b(entry);
        check(a && b, "instances " + std::to_string(round));
        if (!a || !b) return;
        a->setParameter(a.operator->(), 28, 1.0f);
        check(b->getParameter(b.operator->(), 28) == 0.5f, "instances share no parameters");
        a.prepare(44100.0f, 64);
        float buffer[2][64] = {};
        float* io[2] = {buffer[0], buffer[1]};
        // The same buffers serve as input and output, so processing runs in place.
        a->processReplacing(a.operator->(), io, io, 64);
    }
}

int run(const std::wstring& dll, const std::string& outDir, bool requireEditor) {
    HMODULE module = LoadLibraryW(dll.c_str());
    if (module == nullptr) {
        std::printf("FAILED cannot load the plug-in (error %lu)\n", GetLastError());
        return 1;
    }
    // Casting through void* converts the GetProcAddress result to the entry function type.
    auto entry = reinterpret_cast<EntryFn>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
    check(entry != nullptr, "VSTPluginMain exported");
    if (entry == nullptr) return 1;
    {
        // The scopes close each instance before the next part starts. Every instance is gone
        // before FreeLibrary unloads the module.
        Plugin p(entry);
        check(static_cast<bool>(p), "VSTPluginMain makes an instance");
        if (!p) return 1;
        checkIdentity(p);
        checkParameters(p);
    }
    {
        Plugin p(entry);
        checkPrograms(p);
    }
    // Called directly, without Plugin, because no instance is expected.
    check(entry(nullptr) == nullptr, "no instance without a host callback");
    checkProcessing(entry, outDir);
    checkManyInstances(entry);
    if (checkEditor(entry))
        std::printf("editor: opened and closed\n");
    else if (requireEditor)
        check(false, "no window for the editor (no display?)");
    else
        std::printf("editor: skipped, no display\n");
    FreeLibrary(module);
    std::printf(gFailures == 0 ? "wintest-vst2: all checks passed\n" : "wintest-vst2: %d checks failed\n",
                gFailures);
    return gFailures == 0 ? 0 : 1;
}

int compare(const std::string& a, const std::string& b, double tolerance) {
    std::vector<float> sa, sb;
    int32_t ca = 0, cb = 0;
    if (!readWav(a, sa, ca) || !readWav(b, sb, cb)) {
        std::printf("FAILED cannot read both files as 32-bit float WAV\n");
        return 1;
    }
    if (ca != cb || sa.size() != sb.size()) {
        std::printf("FAILED shapes differ: %d channels x %zu samples against %d x %zu\n", ca, sa.size(), cb,
                    sb.size());
        return 1;
    }
    double worst = 0.0;
    size_t worstAt = 0, exact = 0;
    for (size_t i = 0; i < sa.size(); ++i) {
        const double d = std::fabs(static_cast<double>(sa[i]) - static_cast<double>(sb[i]));
        // Counts bit-identical samples; two NaNs with the same bits count as exact here.
        if (std::memcmp(&sa[i], &sb[i], 4) == 0) ++exact;
        // A NaN difference counts as infinite, so it always becomes the worst and fails any finite
        // tolerance.
        if (d > worst || std::isnan(d)) {
            worst = std::isnan(d) ? INFINITY : d;
            worstAt = i;
        }
    }
    std::printf("compare: %zu samples, %zu bit-exact, largest difference %.3g at frame %zu\n", sa.size(),
                exact, worst, worstAt / static_cast<size_t>(ca));
    if (worst > tolerance) {
        std::printf("FAILED largest difference above %.3g\n", tolerance);
        return 1;
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Each wide character is cast to char, so only characters below 128 pass through unchanged.
    auto narrow = [](const wchar_t* w) {
        std::string s;
        for (; *w != 0; ++w) s.push_back(static_cast<char>(*w));
        return s;
    };
    if (argc >= 4 && std::wstring(argv[1]) == L"run") {
        // --require-editor is recognised only as the fourth argument after the program name.
        const bool requireEditor = argc >= 5 && std::wstring(argv[4]) == L"--require-editor";
        return run(argv[2], narrow(argv[3]), requireEditor);
    }
    if (argc == 5 && std::wstring(argv[1]) == L"compare")
        return compare(narrow(argv[2]), narrow(argv[3]), std::wcstod(argv[4], nullptr));
    std::printf(
        "usage: wintest-vst2 run PLUGIN.dll OUTDIR [--require-editor]\n"
        "       wintest-vst2 compare A.wav B.wav TOLERANCE\n");
    // Exit code 2 marks a usage error, apart from 1 for failed checks.
    return 2;
}
