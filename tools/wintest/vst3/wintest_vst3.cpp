// wintest-vst3: a Windows console host that loads a VST 3 bundle by LoadLibrary and its real
// entry points and checks it as a strict host would. Prints one line per failed check and
// returns 1 if any failed.
//
//   wintest-vst3 BUNDLE.vst3 [--reference REF.f32] [--output OUT.f32] [--for-render DIR]
//                [--editor [--hold SECONDS] [--move-on FILE]]
//
// --reference compares the scenario's output with the native reference (float rounding only);
// --for-render writes DIR/input.wav and DIR/output.wav for a comparison with the render tool;
// --editor opens the editor view in a real window (needs a display), closes and reopens it,
// and checks that keys typed into the focused editor reach the host's window;
// --hold keeps it open that long and prints every edit the host is told about;
// --move-on: while holding, whenever FILE appears, moves the host's window by the "DX DY" it
// holds, deletes it and prints "host window moved by DX DY" (a script can move the window
// in the middle of a drag).
#include <windows.h>
#include <psapi.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/vst3/abi.h"
#include "host_objects.h"
#include "scenario.h"

namespace abi = framework::vst3::abi;
using vst3test::MemoryStream;
using vst3test::ParameterChanges;

namespace {

// Counts every failed check in the run; main returns 1 when it is non-zero at the end.
int failures = 0;

// Never stops the run: a failed check prints one "FAIL" line and the remaining checks still run.
void check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::printf("FAIL %s\n", what.c_str());
    }
}

// Maps each UTF-16 unit below 128 to its ASCII character and anything else to '?', stopping at the
// terminating zero. The result is only good for comparing with the ASCII texts expected here.
std::string narrow(const char16_t* s) {
    std::string out;
    for (; *s; ++s) out += *s < 128 ? static_cast<char>(*s) : '?';
    return out;
}

// The ABI passes class and interface ids as a pointer to their 16 raw bytes, so the Uid's byte
// array is handed over as it is.
const char* id(const abi::Uid& u) { return reinterpret_cast<const char*>(u.bytes); }

// Returns nullptr for any result other than kResultOk. On success the caller holds a reference it
// must release, as checkFactory and Instance::destroy do.
template <class T>
T* query(abi::FUnknown* obj, const abi::Uid& iid) {
    void* p = nullptr;
    return obj->queryInterface(id(iid), &p) == abi::kResultOk ? static_cast<T*>(p) : nullptr;
}

// One plug-in object seen through the four interfaces this host uses. Call create first, then
// activate/process/deactivate any number of times, then destroy.
struct Instance {
    abi::IComponent* component = nullptr;
    abi::IAudioProcessor* processor = nullptr;
    abi::IEditController* controller = nullptr;
    abi::IUnitInfo* units = nullptr;

    // All interfaces are queried on the one component object. If any is missing or initialize
    // fails, it returns false, but component stays set, so destroy still terminates and releases
    // what was obtained.
    bool create(abi::IPluginFactory* factory, const char* cid) {
        void* obj = nullptr;
        if (factory->createInstance(cid, id(abi::iid::IComponent), &obj) != abi::kResultOk || !obj)
            return false;
        component = static_cast<abi::IComponent*>(obj);
        processor = query<abi::IAudioProcessor>(component, abi::iid::IAudioProcessor);
        controller = query<abi::IEditController>(component, abi::iid::IEditController);
        units = query<abi::IUnitInfo>(component, abi::iid::IUnitInfo);
        // The null host context is deliberate: nothing in this host offers one.
        return processor && controller && units && component->initialize(nullptr) == abi::kResultOk;
    }
    // terminate comes before the references are dropped, so the object is torn down while this
    // host still holds it. Resetting component makes a second destroy a no-op; main calls destroy
    // on instances whose creation may have failed.
    void destroy() {
        if (!component) return;
        component->terminate();
        for (abi::FUnknown* p :
             {static_cast<abi::FUnknown*>(processor), static_cast<abi::FUnknown*>(controller),
              static_cast<abi::FUnknown*>(units)}) {
            if (p) p->release();
        }
        component->release();
        component = nullptr;
    }
    // Process mode 0 with 32-bit samples. The && chain stops at the first failing step, so
    // setActive is never called after a refused setup.
    bool activate(double rate, int32_t maxBlock) {
        abi::ProcessSetup setup{0, abi::kSample32, maxBlock, rate};
        return processor->setupProcessing(&setup) == abi::kResultOk &&
               component->setActive(1) == abi::kResultOk && processor->setProcessing(1) == abi::kResultOk;
    }
    // Undoes activate in reverse order, stopping processing before deactivating.
    void deactivate() {
        processor->setProcessing(0);
        component->setActive(0);
    }
    // The same buffers may be passed as in and out, which the callers do to process in place. The
    // call always describes two input and two output channels.
    abi::tresult process(float** in, float** out, int32_t frames, abi::IParameterChanges* changes) {
        vst3test::ProcessCall call(in, 2, out, 2, frames, changes);
        return processor->process(&call.data);
    }
};

// The host's edit callbacks, printed so a script can follow the editor's gestures.
class PrintingHandler final : public abi::IComponentHandler {
public:
    int edits = 0;
    abi::tresult VST3_API queryInterface(const char*, void** obj) override {
        *obj = nullptr;
        return abi::kNoInterface;
    }
    abi::uint32 VST3_API addRef() override { return 1; }
    abi::uint32 VST3_API release() override { return 1; }
    abi::tresult VST3_API beginEdit(abi::ParamID p) override {
        std::printf("beginEdit %u\n", static_cast<unsigned>(p));
        std::fflush(stdout);
        return abi::kResultOk;
    }
    abi::tresult VST3_API performEdit(abi::ParamID p, abi::ParamValue v) override {
        ++edits;
        std::printf("performEdit %u %.6f\n", static_cast<unsigned>(p), v);
        std::fflush(stdout);
        return abi::kResultOk;
    }
    abi::tresult VST3_API endEdit(abi::ParamID p) override {
        std::printf("endEdit %u\n", static_cast<unsigned>(p));
        std::fflush(stdout);
        return abi::kResultOk;
    }
    abi::tresult VST3_API restartComponent(abi::int32) override { return abi::kResultOk; }
};

// Expected metadata for parameters 0 to 28, indexed by parameter id. The bypass (29) and program
// (30) parameters are checked separately.
struct ParamRow {
    const char* name;
    const char* unit;
    double def;
    int32_t steps;
};
constexpr ParamRow kParams[29] = {
    {"Threshold L", "dB", 0.916667, 0},
    {"Attack L", "ms", 0.394128, 0},
    {"Release L", "ms", 0.485321, 0},
    {"Ratio L", "", 0.301030, 0},
    {"Gain L", "dB", 0.0, 0},
    {"Threshold LM", "dB", 0.916667, 0},
    {"Attack LM", "ms", 0.394128, 0},
    {"Release LM", "ms", 0.485321, 0},
    {"Ratio LM", "", 0.301030, 0},
    {"Gain LM", "dB", 0.0, 0},
    {"Threshold HM", "dB", 0.916667, 0},
    {"Attack HM", "ms", 0.394128, 0},
    {"Release HM", "ms", 0.485321, 0},
    {"Ratio HM", "", 0.301030, 0},
    {"Gain HM", "dB", 0.0, 0},
    {"Threshold H", "dB", 0.916667, 0},
    {"Attack H", "ms", 0.394128, 0},
    {"Release H", "ms", 0.485321, 0},
    {"Ratio H", "", 0.301030, 0},
    {"Gain H", "dB", 0.0, 0},
    {"Solo Low", "", 0.0, 1},
    {"Solo Low-mid", "", 0.0, 1},
    {"Solo High-mid", "", 0.0, 1},
    {"Solo High", "", 0.0, 1},
    {"F1", "Hz", 0.250723, 0},
    {"F2", "Hz", 0.501178, 0},
    {"F3", "Hz", 0.751157, 0},
    {"Auto Gain", "", 0.0, 1},
    {"Output Gain", "dB", 0.5, 0},
};
// These two ids follow directly after the 29 table rows and are the last of the 31 parameters.
constexpr abi::ParamID kBypass = 29;
constexpr abi::ParamID kProgram = 30;

// Fills cid with the first class's id for later createInstance calls. If IPluginFactory3 is
// missing, cid stays all zero and every later create fails its check.
void checkFactory(abi::IPluginFactory* factory, char cid[16]) {
    abi::PFactoryInfo fi{};
    check(factory->getFactoryInfo(&fi) == abi::kResultOk, "getFactoryInfo");
    check(std::strcmp(fi.vendor, "BRD") == 0, std::string("factory vendor ") + fi.vendor);
    check(fi.url[0] != 0 && fi.email[0] != 0, "factory home page and e-mail");
    check(fi.flags == abi::kFactoryFlagUnicode, "factory flags");
    check(factory->countClasses() == 1, "one class");
    auto* f3 = query<abi::IPluginFactory3>(factory, abi::iid::IPluginFactory3);
    check(f3 != nullptr, "IPluginFactory3");
    if (!f3) return;
    abi::PClassInfo2 ci{};
    check(f3->getClassInfo2(0, &ci) == abi::kResultOk, "getClassInfo2");
    // Copied before the remaining checks, so a wrong category or name still leaves a usable class
    // id.
    std::memcpy(cid, ci.cid, 16);
    check(std::strcmp(ci.category, "Audio Module Class") == 0, "category");
    check(std::strcmp(ci.name, "Vantor Multiband Compressor") == 0, std::string("class name ") + ci.name);
    check(std::strcmp(ci.subCategories, "Fx|Dynamics") == 0, "sub-category");
    check(std::strcmp(ci.version, "2.0.7") == 0, std::string("version ") + ci.version);
    check(std::strncmp(ci.sdkVersion, "VST 3.", 6) == 0, "SDK version text");
    check(ci.cardinality == abi::kManyInstances, "cardinality");
    abi::PClassInfoW cw{};
    check(
        f3->getClassInfoUnicode(0, &cw) == abi::kResultOk && narrow(cw.name) == "Vantor Multiband Compressor",
        "getClassInfoUnicode");
    // Index 1 must be refused because exactly one class is expected.
    check(f3->getClassInfo2(1, &ci) != abi::kResultOk, "no second class");
    f3->release();
}

// Parameter ids must equal their index, so the loop index serves as both index and id.
void checkParameters(Instance& in) {
    check(in.controller->getParameterCount() == 31, "31 parameters");
    for (int32_t i = 0; i < 31; ++i) {
        abi::ParameterInfo p{};
        if (in.controller->getParameterInfo(i, &p) != abi::kResultOk) {
            check(false, "getParameterInfo " + std::to_string(i));
            continue;
        }
        const std::string where = "parameter " + std::to_string(i) + " ";
        check(p.id == static_cast<abi::ParamID>(i), where + "id");
        if (i < 29) {
            check(narrow(p.title) == kParams[i].name, where + "name " + narrow(p.title));
            check(narrow(p.units) == kParams[i].unit, where + "unit " + narrow(p.units));
            // The table holds six decimals, so a default rounded to that precision can differ by
            // up to 5e-7; the tolerance allows exactly that.
            check(std::fabs(p.defaultNormalizedValue - kParams[i].def) < 5e-7, where + "default");
            check(p.stepCount == kParams[i].steps, where + "step count");
            check(p.flags == abi::kParamCanAutomate, where + "flags");
            check(std::fabs(in.controller->getParamNormalized(i) - p.defaultNormalizedValue) < 1e-6,
                  where + "value");
        } else if (i == static_cast<int32_t>(kBypass)) {
            check(p.flags == (abi::kParamCanAutomate | abi::kParamIsBypass) && p.stepCount == 1,
                  where + "bypass");
        } else {
            // A step count of 3 means four program entries, which matches the four names checked
            // below.
            check(p.flags == (abi::kParamIsProgramChange | abi::kParamIsList) && p.stepCount == 3,
                  where + "program");
        }
    }
    char16_t text[128];
    check(in.controller->getParamStringByValue(25, 0.501178, text) == abi::kResultOk, "text of F2");
    // rfind with start 0 is a starts-with test, so units or decimals may follow the digits.
    check(narrow(text).rfind("901", 0) == 0, "F2 default shows 901: " + narrow(text));
    abi::ProgramListInfo list{};
    check(in.units->getProgramListInfo(0, &list) == abi::kResultOk &&
              narrow(list.name) == "Factory Presets" && list.programCount == 4,
          "program list");
    const char* names[4] = {"Default", "Soft Master", "4-Band Limit", "Low-End Control"};
    for (int k = 0; k < 4; ++k) {
        check(in.units->getProgramName(list.id, k, text) == abi::kResultOk && narrow(text) == names[k],
              std::string("program name ") + names[k]);
    }
}

// Each row gives a one-bus input/output arrangement and the exact result expected. The first four,
// all mono/stereo combinations, must be accepted; the last two must be refused with kResultFalse,
// not just any error.
void checkArrangements(Instance& in) {
    struct Row {
        abi::SpeakerArrangement i, o;
        abi::tresult r;
    } rows[] = {{abi::kSpeakerArrMono, abi::kSpeakerArrMono, abi::kResultTrue},
                {abi::kSpeakerArrMono, abi::kSpeakerArrStereo, abi::kResultTrue},
                {abi::kSpeakerArrStereo, abi::kSpeakerArrMono, abi::kResultTrue},
                {abi::kSpeakerArrStereo, abi::kSpeakerArrStereo, abi::kResultTrue},
                {0x3F, abi::kSpeakerArrStereo, abi::kResultFalse},
                {abi::kSpeakerArrStereo, 0x7, abi::kResultFalse}};
    for (const Row& r : rows) {
        abi::SpeakerArrangement i = r.i, o = r.o;
        check(in.processor->setBusArrangements(&i, 1, &o, 1) == r.r,
              "arrangement " + std::to_string(r.i) + "/" + std::to_string(r.o));
    }
    check(in.processor->canProcessSampleSize(abi::kSample64) == abi::kResultFalse, "no 64-bit samples");
}

// Applies the scenario in the same block sizes as the native reference. Block 12, for example,
// uses kBlockSizes[12 % 9] = 1000 frames, and the last block is cut short by the min so that
// exactly kFrames are processed. Returns interleaved left/right, matching the reference file's
// layout.
std::vector<float> runScenario(Instance& in) {
    using namespace vst3scenario;
    std::vector<float> left, right;
    makeSignal(left, right);
    in.activate(kSampleRate, kMaxBlock);
    int32_t pos = 0;
    for (int32_t block = 0; pos < kFrames; ++block) {
        const int32_t n = std::min(kBlockSizes[block % std::size(kBlockSizes)], kFrames - pos);
        // A fresh set per block, so each change is sent only with the process call of its own
        // block. Block 3 carries two points for parameter 10, at offsets 200 and 500.
        ParameterChanges changes;
        for (const Change& c : kChanges) {
            if (c.block == block) changes.add(static_cast<abi::ParamID>(c.param), c.offset, c.normalized);
        }
        float* ch[2] = {left.data() + pos, right.data() + pos};
        // One buffer serves as input and output, so the signal vectors are overwritten in place
        // with the processed audio.
        check(in.process(ch, ch, n, &changes) == abi::kResultOk, "process");
        pos += n;
    }
    in.deactivate();
    std::vector<float> out(2 * static_cast<size_t>(kFrames));
    for (int32_t i = 0; i < kFrames; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

// Writes a 44-byte RIFF/WAVE header for 32-bit float stereo, then the samples. For 48000 stereo
// frames the data chunk holds 384000 bytes and the RIFF size field 384036. The byte rate is rate *
// 8 and the block align 8, because each frame is two 4-byte floats.
void writeFloatWav(const std::string& path, const std::vector<float>& interleaved) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "write " + path);
    if (!f) return;
    const uint32_t bytes = static_cast<uint32_t>(interleaved.size() * sizeof(float));
    const uint32_t rate = static_cast<uint32_t>(vst3scenario::kSampleRate);
    auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(rate);
    u32(rate * 8);
    u16(8);
    u16(32);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), f);
    std::fclose(f);
}

// For the render tool: the scenario's signal with settings made before the first block (the
// render tool sets parameters only before it starts), in the same odd host blocks. Writes
// DIR/input.wav and DIR/output.wav (32-bit float, stereo).
void runForRenderTool(Instance& in, const std::string& dir) {
    using namespace vst3scenario;
    // The input is copied out before processing because processing happens in place on these same
    // vectors.
    std::vector<float> left, right;
    makeSignal(left, right);
    std::vector<float> input(2 * static_cast<size_t>(kFrames)), output(input.size());
    for (int32_t i = 0; i < kFrames; ++i) {
        input[2 * i] = left[i];
        input[2 * i + 1] = right[i];
    }
    // "Threshold L=-18" "Ratio L=10" "Threshold HM=-27" "Output Gain=3" "Auto Gain=yes"
    const std::pair<abi::ParamID, double> settings[] = {
        {0, 0.5}, {3, 0.5}, {10, 0.25}, {28, 0.625}, {27, 1.0}};
    // The values go through the controller before activation and no parameter changes go with the
    // process calls. The processed output therefore reflects the settings only insofar as the
    // controller's values reach the processor.
    for (const auto& s : settings) in.controller->setParamNormalized(s.first, s.second);
    in.activate(kSampleRate, kMaxBlock);
    int32_t pos = 0;
    for (int32_t block = 0; pos < kFrames; ++block) {
        const int32_t n = std::min(kBlockSizes[block % std::size(kBlockSizes)], kFrames - pos);
        float* ch[2] = {left.data() + pos, right.data() + pos};
        check(in.process(ch, ch, n, nullptr) == abi::kResultOk, "process");
        pos += n;
    }
    in.deactivate();
    for (int32_t i = 0; i < kFrames; ++i) {
        output[2 * i] = left[i];
        output[2 * i + 1] = right[i];
    }
    writeFloatWav(dir + "/input.wav", input);
    writeFloatWav(dir + "/output.wav", output);
}

// A missing or short reference fails its check. On a short file only the samples actually read are
// compared.
void compareWithReference(const std::vector<float>& out, const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    check(f != nullptr, std::string("open reference ") + path);
    if (!f) return;
    std::vector<float> ref(out.size());
    const size_t got = std::fread(ref.data(), sizeof(float), ref.size(), f);
    std::fclose(f);
    check(got == ref.size(), "reference length");
    double worst = 0, peak = 0;
    size_t at = 0;
    // The largest absolute difference and its interleaved index are tracked, together with the
    // reference's peak magnitude, which scales the tolerance.
    for (size_t i = 0; i < got; ++i) {
        const double d = std::fabs(static_cast<double>(out[i]) - ref[i]);
        if (d > worst) {
            worst = d;
            at = i;
        }
        peak = std::max(peak, std::fabs(static_cast<double>(ref[i])));
    }
    // at / 2 turns the interleaved index into a frame index.
    std::printf("reference: largest difference %.3g at sample %zu (peak %.3f)\n", worst, at / 2, peak);
    // Same code, same single-precision steps; only the C library's maths may round differently.
    check(worst <= 1e-4 * std::max(1.0, peak), "output agrees with the native reference");
}

// Activates the instance at a rate and block size different from the scenario's. It leaves the
// output gain, bypass and program back at the values checked before, so checkState starts from
// defaults except for its own edits.
void checkBypassAndPrograms(Instance& in) {
    in.activate(44100.0, 512);
    std::vector<float> l(777), r(777);
    for (int i = 0; i < 777; ++i) {
        l[i] = 0.8f * std::sin(0.03f * i);
        r[i] = -0.6f * std::sin(0.07f * i);
    }
    const std::vector<float> l0 = l, r0 = r;
    float* ch[2] = {l.data(), r.data()};
    ParameterChanges on;
    on.add(28, 0, 1.0);  // +12 dB: audible if bypass failed
    on.add(kBypass, 0, 1.0);
    check(in.process(ch, ch, 777, &on) == abi::kResultOk, "process bypassed");
    // Exact float equality: a bypassed block must pass every sample through bit for bit, even with
    // the output gain raised in the same call.
    check(l == l0 && r == r0, "bypass passes input unchanged");
    check(in.controller->getParamNormalized(kBypass) == 1.0, "bypass value");
    ParameterChanges off;
    off.add(kBypass, 0, 0.0);
    // The output gain set to 1.0 in the previous call is still in effect, so the processed block
    // has to differ from the input.
    check(in.process(ch, ch, 777, &off) == abi::kResultOk, "process after bypass");
    bool changed = false;
    for (int i = 0; i < 777; ++i) changed = changed || l[i] != l0[i];
    check(changed, "processing resumes after bypass");
    // Program change by the process call, then by the controller.
    ParameterChanges program;
    // With four programs, the normalized value of program k is k / 3, so 2/3 selects program 2 and
    // 1.0 program 3.
    program.add(kProgram, 0, 2.0 / 3.0);
    check(in.process(ch, ch, 16, &program) == abi::kResultOk, "process with program change");
    check(std::fabs(in.controller->getParamNormalized(kProgram) - 2.0 / 3.0) < 1e-9, "program 2 via process");
    check(in.controller->setParamNormalized(kProgram, 1.0) == abi::kResultOk, "program 3 via controller");
    check(in.controller->getParamNormalized(kProgram) == 1.0, "program 3 current");
    in.deactivate();
    check(in.controller->setParamNormalized(kProgram, 0.0) == abi::kResultOk, "back to Default");
    in.controller->setParamNormalized(28, 0.5);
    in.controller->setParamNormalized(kBypass, 0.0);
}

// Uses a second instance created at its defaults as the target for restoring the edited state of
// in. Finally it sets the bypass back to 0 on in.
void checkState(abi::IPluginFactory* factory, const char* cid, Instance& in) {
    MemoryStream fresh;
    Instance clean;
    check(clean.create(factory, cid), "second instance");
    check(clean.component->getState(&fresh) == abi::kResultOk, "getState");
    check(fresh.bytes.size() == 142,
          "state of a new instance is 142 bytes: " + std::to_string(fresh.bytes.size()));
    check(fresh.bytes.size() > 2 && fresh.bytes[0] == 0 && fresh.bytes[1] == 0, "state starts 00 00");

    in.controller->setParamNormalized(3, 0.7);
    in.controller->setParamNormalized(26, 0.9);
    in.controller->setParamNormalized(kBypass, 1.0);
    MemoryStream saved;
    check(in.component->getState(&saved) == abi::kResultOk, "getState after edits");
    // Rewinds the stream, which getState has just written to, so that setState reads from the
    // start.
    saved.pos = 0;
    check(clean.component->setState(&saved) == abi::kResultOk, "setState in a second instance");
    for (abi::ParamID p : {3u, 26u, kBypass}) {
        check(
            std::fabs(clean.controller->getParamNormalized(p) - in.controller->getParamNormalized(p)) < 1e-6,
            "restored value of parameter " + std::to_string(p));
    }
    MemoryStream corrupt;
    corrupt.bytes = saved.bytes;
    corrupt.bytes[2] ^= 0xFF;  // the chunk's magic number
    // Both altered copies must be refused with kResultFalse specifically, not with a general error
    // code.
    check(clean.component->setState(&corrupt) == abi::kResultFalse, "corrupt state refused with 1");
    MemoryStream leading;
    leading.bytes = saved.bytes;
    leading.bytes[0] = 1;
    check(clean.component->setState(&leading) == abi::kResultFalse, "leading byte 1 refused");
    // Only the component carries state here; the controller is expected to report kNotImplemented.
    check(clean.controller->setState(&saved) == abi::kNotImplemented, "controller state not implemented");
    clean.destroy();
    in.controller->setParamNormalized(kBypass, 0.0);
}

// Key and character messages that reached the host's window, in order.
std::vector<std::pair<UINT, WPARAM>> hostKeys;

LRESULT CALLBACK hostWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Returning 0 here keeps the window open if it is asked to close; only DestroyWindow in
    // checkEditor removes it.
    if (msg == WM_CLOSE) return 0;
    // Key and character messages are recorded and not passed to DefWindowProcW, so Alt+F does not
    // trigger the window's default system-key handling.
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) {
        hostKeys.emplace_back(msg, wp);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Moves `window` by the offset in `path` when that file exists (then deletes it).
void moveOnRequest(HWND window, const char* path) {
    // It is called on every pump cycle, so a missing file is the usual case and returns at once.
    if (!path || !window) return;
    std::FILE* f = std::fopen(path, "r");
    if (!f) return;
    int dx = 0, dy = 0;
    const bool ok = std::fscanf(f, "%d %d", &dx, &dy) == 2;
    std::fclose(f);
    // If two integers cannot be read, the file is left in place and read again on the next poll.
    if (!ok) return;  // still being written
    std::remove(path);
    RECT r{};
    GetWindowRect(window, &r);
    // The flags keep the window's size and z-order and do not activate it, so keyboard focus stays
    // where it was.
    SetWindowPos(window, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::printf("host window moved by %d %d\n", dx, dy);
    std::fflush(stdout);
}

// Dispatches this thread's messages until the time is up, polling the move file every 5 ms if a
// window and file are given.
void pump(DWORD milliseconds, HWND moving = nullptr, const char* moveFile = nullptr) {
    const DWORD end = GetTickCount() + milliseconds;
    // The signed difference keeps the loop right when the tick count wraps: if end is 0x10 and now
    // is 0xFFFFFFF0, the difference is 32, so the loop keeps going.
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        moveOnRequest(moving, moveFile);
        Sleep(5);
    }
}

// Types a space and Alt+F into the editor's window, which has the keyboard focus (as hosts
// give it when the user clicks into a plug-in): neither is used by the editor, so both must
// reach the host's window, the space with its character.
void checkKeysReachTheHost(HWND host) {
    // Takes the host window's first child, which is taken to be the window the editor attached.
    HWND editor = GetWindow(host, GW_CHILD);
    check(editor != nullptr, "editor window");
    if (!editor) return;
    // SendInput delivers keys to the foreground window's thread, so the host window is brought to
    // the front before focus moves to the editor.
    SetForegroundWindow(host);
    SetFocus(editor);
    check(GetFocus() == editor, "the editor window takes the keyboard focus");
    // Cleared so that messages from the earlier pump(500) do not count.
    hostKeys.clear();
    auto key = [](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        return in;
    };
    INPUT keys[] = {key(VK_SPACE, false), key(VK_SPACE, true), key(VK_MENU, false),
                    key('F', false),      key('F', true),      key(VK_MENU, true)};
    check(SendInput(static_cast<UINT>(std::size(keys)), keys, sizeof(INPUT)) == std::size(keys), "SendInput");
    // The pump's TranslateMessage turns the key-downs into WM_CHAR and WM_SYSCHAR, which the
    // checks below expect.
    pump(300);
    auto got = [](UINT msg, WPARAM wp) {
        for (const auto& k : hostKeys) {
            if (k.first == msg && k.second == wp) return true;
        }
        return false;
    };
    for (const auto& k : hostKeys) {
        std::printf("host window got key message 0x%04x 0x%02x\n", k.first, static_cast<unsigned>(k.second));
    }
    check(got(WM_KEYDOWN, VK_SPACE) && got(WM_CHAR, L' ') && got(WM_KEYUP, VK_SPACE),
          "a space typed into the editor reaches the host's window");
    // Shift is not held, so the character for 'F' arrives as lowercase 'f'.
    check(got(WM_SYSKEYDOWN, 'F') && got(WM_SYSCHAR, L'f'),
          "Alt+F typed into the editor reaches the host's window");
    SetFocus(host);
}

// The view is attached, removed and attached again to test reopening. The handler is cleared after
// the view is released, so the controller keeps no pointer to the stack handler that is about to
// go away.
void checkEditor(Instance& in, double holdSeconds, const char* moveFile) {
    PrintingHandler handler;
    in.controller->setComponentHandler(&handler);
    abi::IPlugView* view = in.controller->createView("editor");
    check(view != nullptr, "createView");
    if (!view) return;
    abi::ViewRect rect{};
    check(view->getSize(&rect) == abi::kResultOk && rect.right - rect.left == 800 &&
              rect.bottom - rect.top == 450,
          "editor size 800 x 450");
    check(view->isPlatformTypeSupported("HWND") == abi::kResultTrue, "HWND supported");
    WNDCLASSW wc{};
    wc.lpfnWndProc = hostWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"WintestVst3Host";
    // This is called once per run, so the class is registered once.
    RegisterClassW(&wc);
    // No frame: the window is exactly the editor's area, so screen tools can address it directly.
    HWND host = CreateWindowW(L"WintestVst3Host", L"Vorlane VST3 wintest", WS_POPUP | WS_VISIBLE, 0, 0, 800,
                              450, nullptr, nullptr, wc.hInstance, nullptr);
    check(host != nullptr, "host window (is there a display?)");
    if (host) {
        check(view->attached(host, "HWND") == abi::kResultOk, "attached");
        // Gives the editor time to create its window and handle its first messages before the key
        // test.
        pump(500);
        checkKeysReachTheHost(host);
        check(view->removed() == abi::kResultOk, "removed");
        check(view->attached(host, "HWND") == abi::kResultOk, "attached again");
        std::printf("editor open\n");
        std::fflush(stdout);
        // Without --hold the editor stays open for 500 ms; --hold 2.5 keeps it open for 2500 ms.
        // Only this wait polls the move file.
        pump(holdSeconds > 0 ? static_cast<DWORD>(holdSeconds * 1000) : 500, host, moveFile);
        check(view->removed() == abi::kResultOk, "removed again");
        DestroyWindow(host);
    }
    view->release();
    in.controller->setComponentHandler(nullptr);
    std::printf("editor edits reported: %d\n", handler.edits);
}

// Falls back to the page-file usage when the private-usage field is 0.
SIZE_T privateBytes() {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    return pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
}

void checkRepeatedInstances(abi::IPluginFactory* factory, const char* cid) {
    // One full lifecycle. Failures of activate and process are ignored; only a failed create makes
    // the cycle return false.
    auto cycle = [&] {
        Instance in;
        if (!in.create(factory, cid)) return false;
        in.activate(48000.0, 256);
        std::vector<float> l(256, 0.1f), r(256, 0.1f);
        float* ch[2] = {l.data(), r.data()};
        in.process(ch, ch, 256, nullptr);
        MemoryStream s;
        in.component->getState(&s);
        in.deactivate();
        in.destroy();
        return true;
    };
    // Memory is measured only after these warm-up cycles, so allocations that persist after the
    // first instances do not count as growth.
    for (int i = 0; i < 20; ++i) cycle();  // warm-up: heaps reach their working size
    const SIZE_T before = privateBytes();
    bool ok = true;
    // cycle() is evaluated before && ok, so all 200 cycles run even after one fails.
    for (int i = 0; i < 200; ++i) ok = cycle() && ok;
    const SIZE_T after = privateBytes();
    const double grownMb = (static_cast<double>(after) - static_cast<double>(before)) / (1024.0 * 1024.0);
    std::printf("200 instances created and destroyed: private bytes %.2f MB -> %.2f MB\n",
                static_cast<double>(before) / (1024.0 * 1024.0),
                static_cast<double>(after) / (1024.0 * 1024.0));
    check(ok, "repeated create and destroy");
    // Allows less than 1 MB of growth across 200 cycles, which is about 5 KB per instance.
    check(grownMb < 1.0, "no leak across instances");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: wintest-vst3 BUNDLE.vst3 [--reference REF] [--output OUT] [--for-render DIR] "
                     "[--editor [--hold S] [--move-on FILE]]\n");
        return 2;
    }
    std::string bundle = argv[1];
    const char* reference = nullptr;
    const char* output = nullptr;
    const char* renderDir = nullptr;
    bool editor = false;
    double hold = 0;
    const char* moveFile = nullptr;
    // An option whose value is missing, and any unknown argument, is skipped silently.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--reference" && i + 1 < argc)
            reference = argv[++i];
        else if (a == "--output" && i + 1 < argc)
            output = argv[++i];
        else if (a == "--for-render" && i + 1 < argc)
            renderDir = argv[++i];
        else if (a == "--editor")
            editor = true;
        else if (a == "--hold" && i + 1 < argc)
            hold = std::atof(argv[++i]);
        else if (a == "--move-on" && i + 1 < argc)
            moveFile = argv[++i];
    }
#if defined(_WIN64)
    const std::string arch = "x86_64-win";
#else
    const std::string arch = "x86-win";
#endif
    std::string module = bundle;
    const size_t slash = bundle.find_last_of("/\\");
    const std::string stem = bundle.substr(slash == std::string::npos ? 0 : slash + 1);
    // A bundle directory is resolved to the module inside it for the build's architecture.
    // C:\x\Foo.vst3 becomes C:\x\Foo.vst3\Contents\x86_64-win\Foo.vst3 in a 64-bit build; a plain
    // file path is loaded as given.
    if (GetFileAttributesA(bundle.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
        module = bundle + "\\Contents\\" + arch + "\\" + stem;
    HMODULE dll = LoadLibraryA(module.c_str());
    if (!dll) {
        std::printf("FAIL LoadLibrary %s (error %lu)\n", module.c_str(), GetLastError());
        return 1;
    }
    using BoolFn = bool (*)();
    using FactoryFn = abi::IPluginFactory*(VST3_API*)();
    // Going through void* converts the FARPROC to the exact function-pointer types without a
    // direct cast between unrelated function types.
    auto initDll = reinterpret_cast<BoolFn>(reinterpret_cast<void*>(GetProcAddress(dll, "InitDll")));
    auto exitDll = reinterpret_cast<BoolFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ExitDll")));
    auto getFactory =
        reinterpret_cast<FactoryFn>(reinterpret_cast<void*>(GetProcAddress(dll, "GetPluginFactory")));
    check(initDll && exitDll && getFactory && GetProcAddress(dll, "bundleEntry") &&
              GetProcAddress(dll, "bundleExit"),
          "entry points");
    // Only the factory entry point is essential. The other missing entry points are already
    // counted as a failure but do not stop the run.
    if (!getFactory) return 1;
    if (initDll) check(initDll(), "InitDll");
    abi::IPluginFactory* factory = getFactory();
    check(factory != nullptr, "GetPluginFactory");
    if (!factory) return 1;

    // Stays all zero if checkFactory cannot read the class info, and then every createInstance
    // check fails.
    char cid[16] = {};
    checkFactory(factory, cid);
    Instance in;
    check(in.create(factory, cid), "createInstance");
    if (in.component) {
        checkParameters(in);
        checkArrangements(in);
        abi::SpeakerArrangement st = abi::kSpeakerArrStereo, st2 = abi::kSpeakerArrStereo;
        // The arrangement checks end with a refused request, so stereo in and out is set again
        // before any audio is processed.
        in.processor->setBusArrangements(&st, 1, &st2, 1);
        check(in.processor->getTailSamples() > 0, "tail");
        const std::vector<float> out = runScenario(in);
        if (output) {
            if (std::FILE* f = std::fopen(output, "wb")) {
                std::fwrite(out.data(), sizeof(float), out.size(), f);
                std::fclose(f);
            }
        }
        if (reference) compareWithReference(out, reference);
        // These run after the scenario on the same instance and leave it activated or not as they
        // found it. checkState needs in's edited values and a fresh second instance.
        checkBypassAndPrograms(in);
        checkState(factory, cid, in);
        in.destroy();
    }
    // A separate fresh instance, so the render comparison starts from defaults rather than from
    // the state left by the earlier checks.
    if (renderDir) {
        Instance fresh;
        check(fresh.create(factory, cid), "instance for the render tool's comparison");
        if (fresh.component) runForRenderTool(fresh, renderDir);
        fresh.destroy();
    }
    if (editor) {
        Instance fresh;  // the editor at the parameters' defaults
        check(fresh.create(factory, cid), "instance for the editor");
        if (fresh.component) checkEditor(fresh, hold, moveFile);
        fresh.destroy();
    }
    // Runs after every other instance is destroyed, so their memory does not count toward the
    // growth measured.
    checkRepeatedInstances(factory, cid);
    // The factory is released and ExitDll called before FreeLibrary, so no object or call into the
    // module remains once it is unloaded.
    factory->release();
    if (exitDll) check(exitDll(), "ExitDll");
    FreeLibrary(dll);
    if (failures) {
        std::printf("%d check(s) failed\n", failures);
        return 1;
    }
    std::printf("all checks passed\n");
    return 0;
}
