// The VST 3 adapter driven through its binary interface, as a host drives it, with a small
// test effect behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif
#include <cstring>
#include <string>
#include <vector>

#include "framework/vst3/abi.h"
#include "framework/vst3/component.h"
#include "framework/vst3/effect.h"
#include "framework/vst3/factory.h"
#include "framework/vst3/strings.h"
#include "framework/vst3/view.h"
#include "host_objects.h"
#include "test_effect.h"

// The factory entry point a host looks up after loading the module; the tests call it directly and
// reach every object only through the returned interface table, as a host would.
extern "C" framework::vst3::abi::IPluginFactory* VST3_API GetPluginFactory();

namespace vst3test {
// Drives an editor edit of the effect's parameter at the given index to the given normalized
// value; EditorGesturesReachTheComponentHandler expects it to produce a begin, perform, end
// sequence at the component handler.
void simulateEdit(framework::vst3::Effect& effect, int index, double value);
}

namespace {

namespace abi = framework::vst3::abi;
namespace fv = framework::vst3;
using vst3test::effectLog;
using vst3test::MemoryStream;
using vst3test::ParameterChanges;
using vst3test::query;
using vst3test::RecordingHandler;
using vst3test::simulateEdit;

constexpr abi::ParamID kBypassId = 3;  // after the test effect's three parameters
// Program change follows bypass as the fifth parameter, the last one, so kProgramId + 1 is the
// first id that names no parameter.
constexpr abi::ParamID kProgramId = 4;

// Converts a UTF-16 text from the adapter into a 256-byte stack buffer, then copies it into a
// std::string so the result outlives the buffer; longer texts are not expected by any test.
std::string narrow(const char16_t* s) {
    char buf[256];
    return std::string(fv::copyFromUtf16(s, buf, sizeof buf));
}

// Fixture holding one adapter instance created through the factory, with its processor, controller
// and unit-info interfaces taken from the same object, so each test starts from default parameters
// and an inactive component.
class AdapterTest : public ::testing::Test {
protected:
    // Order matters: the instance is created as IComponent, the other interfaces are queried from
    // it, and only then is initialize called, with a null host context; any failure aborts the
    // test before a half-built instance is used.
    void SetUp() override {
        factory = GetPluginFactory();
        ASSERT_NE(factory, nullptr);
        void* obj = nullptr;
        ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(fv::kEffectClassId.bytes),
                                          reinterpret_cast<const char*>(abi::iid::IComponent.bytes), &obj),
                  abi::kResultOk);
        component = static_cast<abi::IComponent*>(obj);
        processor = query<abi::IAudioProcessor>(component, abi::iid::IAudioProcessor);
        controller = query<abi::IEditController>(component, abi::iid::IEditController);
        units = query<abi::IUnitInfo>(component, abi::iid::IUnitInfo);
        ASSERT_TRUE(processor && controller && units);
        ASSERT_EQ(component->initialize(nullptr), abi::kResultOk);
    }
    // terminate precedes the final release; the guard keeps TearDown harmless when SetUp failed
    // before the component existed.
    void TearDown() override {
        if (component) {
            component->terminate();
            component->release();
        }
    }

    // Follows the host order of set-up, then activation, then processing on; a set-up refused here
    // would leave the later steps meaningless, hence ASSERT rather than EXPECT.
    void activate(double rate = 48000.0, int32_t maxBlock = 512) {
        abi::ProcessSetup setup{0, abi::kSample32, maxBlock, rate};
        ASSERT_EQ(processor->setupProcessing(&setup), abi::kResultOk);
        ASSERT_EQ(component->setActive(1), abi::kResultOk);
        ASSERT_EQ(processor->setProcessing(1), abi::kResultOk);
    }

    // One process call over stereo buffers (in place when out == in).
    void process(float** in, float** out, int32_t frames, abi::IParameterChanges* changes = nullptr,
                 int32_t inCh = 2, int32_t outCh = 2) {
        // ProcessCall builds the bus and ProcessData structures around the caller's channel
        // pointers; the silence flags are copied out before it goes out of scope.
        vst3test::ProcessCall call(in, inCh, out, outCh, frames, changes);
        ASSERT_EQ(processor->process(&call.data), abi::kResultOk);
        silenceFlags = call.outBus.silenceFlags;
    }

    // A process call without audio: parameter changes in, the adapter's report out.
    void flush(abi::IParameterChanges* changes, abi::IParameterChanges* report = nullptr) {
        // Zero frames and no buses: only the parameter queues are filled, so the adapter must
        // apply changes and write its report without touching audio.
        abi::ProcessData data{};
        data.symbolicSampleSize = abi::kSample32;
        data.inputParameterChanges = changes;
        data.outputParameterChanges = report;
        ASSERT_EQ(processor->process(&data), abi::kResultOk);
    }

    abi::IPluginFactory* factory = nullptr;
    abi::IComponent* component = nullptr;
    abi::IAudioProcessor* processor = nullptr;
    abi::IEditController* controller = nullptr;
    abi::IUnitInfo* units = nullptr;
    // Output silence flags of the last process() call, one bit per output channel; stereo silence
    // reads as 3.
    abi::uint64 silenceFlags = 0;
};

// Checks the factory's description strings and the single class entry, then that out-of-range
// class indexes and unknown classes or interfaces are refused.
TEST(Vst3Factory, DescribesOneAudioEffectClass) {
    abi::IPluginFactory* f = GetPluginFactory();
    abi::PFactoryInfo fi{};
    ASSERT_EQ(f->getFactoryInfo(&fi), abi::kResultOk);
    EXPECT_STREQ(fi.vendor, "Test Vendor");
    EXPECT_STREQ(fi.url, "https://example.org/test");
    EXPECT_STREQ(fi.email, "test@example.org");
    EXPECT_EQ(fi.flags, abi::kFactoryFlagUnicode);
    EXPECT_EQ(f->countClasses(), 1);

    // The extended class information is reached through IPluginFactory3, queried on the same
    // factory object.
    void* p = nullptr;
    ASSERT_EQ(f->queryInterface(reinterpret_cast<const char*>(abi::iid::IPluginFactory3.bytes), &p),
              abi::kResultOk);
    auto* f3 = static_cast<abi::IPluginFactory3*>(p);
    abi::PClassInfo2 c2{};
    ASSERT_EQ(f3->getClassInfo2(0, &c2), abi::kResultOk);
    EXPECT_EQ(std::memcmp(c2.cid, fv::kEffectClassId.bytes, 16), 0);
    EXPECT_EQ(c2.cardinality, abi::kManyInstances);
    EXPECT_STREQ(c2.category, "Audio Module Class");
    EXPECT_STREQ(c2.name, "Adapter Test Effect");
    EXPECT_STREQ(c2.subCategories, "Fx|Dynamics");
    EXPECT_STREQ(c2.version, "1.2.3");
    abi::PClassInfoW cw{};
    ASSERT_EQ(f3->getClassInfoUnicode(0, &cw), abi::kResultOk);
    EXPECT_EQ(narrow(cw.name), "Adapter Test Effect");
    EXPECT_EQ(narrow(cw.vendor), "Test Vendor");
    // Index 1 is one past the only class and -1 is below it; both must be refused rather than
    // read.
    EXPECT_EQ(f3->getClassInfo(1, reinterpret_cast<abi::PClassInfo*>(&c2)), abi::kInvalidArgument);
    EXPECT_EQ(f3->getClassInfoUnicode(-1, &cw), abi::kInvalidArgument);

    // A class we do not have, or an interface the object lacks: no object, kNoInterface.
    const abi::Uid other = abi::makeUid(1, 2, 3, 4);
    // The out pointer is preset to a non-null address so the test proves a failed createInstance
    // writes null instead of leaving it untouched.
    p = &fi;
    EXPECT_EQ(f->createInstance(reinterpret_cast<const char*>(other.bytes),
                                reinterpret_cast<const char*>(abi::iid::IComponent.bytes), &p),
              abi::kNoInterface);
    EXPECT_EQ(p, nullptr);
    p = &fi;
    EXPECT_EQ(f->createInstance(reinterpret_cast<const char*>(fv::kEffectClassId.bytes),
                                reinterpret_cast<const char*>(abi::iid::IPlugView.bytes), &p),
              abi::kNoInterface);
    EXPECT_EQ(p, nullptr);
}

// Pins the byte layout makeUid must produce for the same four words on each platform, since class
// and interface ids are compared byte by byte with memcmp.
TEST(Vst3Uid, PlatformByteOrder) {
    const abi::Uid u = abi::makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
#if defined(_WIN32)
    const unsigned char expect[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                      0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#else
    const unsigned char expect[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                      0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#endif
    EXPECT_EQ(std::memcmp(u.bytes, expect, 16), 0);
}

#if defined(__SSE__) || defined(__x86_64__)
// The guard (flush-to-zero, denormals-are-zero, exceptions masked) covers instance creation,
// the latency query, the processing set-up and the process call, and nothing else; the host's
// own setting is back after each call.
TEST(Vst3FloatingPoint, GuardCoversCreationLatencySetupAndProcessOnly) {
    // kHost is the control word the test installs as the host's own; kGuarded is the value the
    // effect must observe inside every guarded call.
    constexpr uint32_t kHost = 0x1F80, kGuarded = 0x9FFF;
    // The test's previous control word is saved here and restored at the end so later tests run
    // under the setting they started with.
    const uint32_t saved = _mm_getcsr();
    _mm_setcsr(kHost);
    abi::IPluginFactory* f = GetPluginFactory();
    void* obj = nullptr;
    ASSERT_EQ(f->createInstance(reinterpret_cast<const char*>(fv::kEffectClassId.bytes),
                                reinterpret_cast<const char*>(abi::iid::IComponent.bytes), &obj),
              abi::kResultOk);
    // The effect records the control word it sees in each of its entry points; creation runs under
    // the guard.
    EXPECT_EQ(effectLog().mxcsrAtCreate, kGuarded);
    auto* component = static_cast<abi::IComponent*>(obj);
    auto* processor = query<abi::IAudioProcessor>(component, abi::iid::IAudioProcessor);
    auto* controller = query<abi::IEditController>(component, abi::iid::IEditController);
    abi::ProcessSetup setup{0, abi::kSample32, 64, 48000.0};
    processor->setupProcessing(&setup);
    processor->getLatencySamples();
    EXPECT_EQ(effectLog().mxcsrAtLatency, kGuarded);
    component->setActive(1);
    // Outside a process call a parameter set from the controller runs under the host's word, not
    // the guard.
    controller->setParamNormalized(0, 0.3);
    EXPECT_EQ(effectLog().mxcsrAtParameter, kHost);
    MemoryStream state;
    component->getState(&state);
    EXPECT_EQ(effectLog().mxcsrAtState, kHost);
    std::vector<float> l(64, 0.1f), r(64, 0.1f);
    float* ch[2] = {l.data(), r.data()};
    ParameterChanges changes;
    // Sent with the process call, so this parameter change is applied inside the guarded region
    // and must see kGuarded, unlike the controller set above.
    changes.add(0, 0, 0.6);
    vst3test::ProcessCall call(ch, 2, ch, 2, 64, &changes);
    ASSERT_EQ(processor->process(&call.data), abi::kResultOk);
    EXPECT_EQ(effectLog().mxcsrAtReset, kGuarded);
    EXPECT_EQ(effectLog().mxcsrAtProcess, kGuarded);
    EXPECT_EQ(effectLog().mxcsrAtParameter, kGuarded);  // the change that came with the process call
    // After the process call returns, the host's word is back in place.
    EXPECT_EQ(_mm_getcsr(), kHost);
    component->setActive(0);
    component->release();  // query() kept one reference for all interfaces
    _mm_setcsr(saved);
}
#endif

// Every supported interface is one more way into the same counted object: querying it adds one
// reference, and releasing through any of them undoes it.
TEST_F(AdapterTest, InterfacesAreSubObjectsOfOneCountedObject) {
    struct Row {
        const char* name;
        const abi::Uid& iid;
        bool present;
    } rows[] = {
        {"FUnknown", abi::iid::FUnknown, true},
        {"IPluginBase", abi::iid::IPluginBase, true},
        {"IComponent", abi::iid::IComponent, true},
        {"IAudioProcessor", abi::iid::IAudioProcessor, true},
        {"IProcessContextRequirements", abi::iid::IProcessContextRequirements, true},
        {"IEditController", abi::iid::IEditController, true},
        {"IUnitInfo", abi::iid::IUnitInfo, true},
        {"IConnectionPoint", abi::iid::IConnectionPoint, false},
        {"IPlugView", abi::iid::IPlugView, false},
    };
    for (const Row& r : rows) {
        // Preset to a non-null value so an absent interface must visibly write null.
        void* p = reinterpret_cast<void*>(1);
        const abi::tresult res = component->queryInterface(reinterpret_cast<const char*>(r.iid.bytes), &p);
        if (r.present) {
            EXPECT_EQ(res, abi::kResultOk) << r.name;
            ASSERT_NE(p, nullptr) << r.name;
            // The reference count went up by one and comes back down.
            EXPECT_EQ(component->addRef(), 3u) << r.name;
            component->release();
            static_cast<abi::FUnknown*>(p)->release();
        } else {
            EXPECT_EQ(res, abi::kNoInterface) << r.name;
            EXPECT_EQ(p, nullptr) << r.name;
        }
    }
    EXPECT_EQ(static_cast<void*>(processor),
              static_cast<void*>(static_cast<abi::IAudioProcessor*>(processor)));
    // The processor interface sits at a different address from the component within the object, so
    // a host must not cast between them but query.
    EXPECT_NE(static_cast<void*>(processor), static_cast<void*>(component));
    char cid[16];
    // No separate controller class: the controller lives in the component, so the id query is not
    // implemented.
    EXPECT_EQ(component->getControllerClassId(cid), abi::kNotImplemented);
}

// Only mono or stereo on one input and one output bus are accepted; anything else is refused and
// leaves the current arrangement and reported channel counts unchanged.
TEST_F(AdapterTest, BusArrangementsAcceptOnlyTheLegalLayouts) {
    using abi::kSpeakerArrMono;
    using abi::kSpeakerArrStereo;
    // An arrangement with more than two speakers, used as a layout that must be refused.
    const abi::SpeakerArrangement kSurround = 0x3F;
    struct Row {
        abi::SpeakerArrangement in, out;
        abi::tresult expect;
    } rows[] = {
        {kSpeakerArrMono, kSpeakerArrMono, abi::kResultTrue},
        {kSpeakerArrMono, kSpeakerArrStereo, abi::kResultTrue},
        {kSpeakerArrStereo, kSpeakerArrMono, abi::kResultTrue},
        {kSpeakerArrStereo, kSpeakerArrStereo, abi::kResultTrue},
        {kSurround, kSpeakerArrStereo, abi::kResultFalse},
        {kSpeakerArrStereo, kSurround, abi::kResultFalse},
        {0, kSpeakerArrStereo, abi::kResultFalse},
        {kSpeakerArrStereo, 0, abi::kResultFalse},
    };
    for (const Row& r : rows) {
        // Start from mono/stereo so a refused request visibly keeps the previous arrangement.
        abi::SpeakerArrangement in0 = kSpeakerArrMono, out0 = kSpeakerArrStereo;
        // Each row starts from a known mono-in, stereo-out layout so a refused row can be told
        // apart from an accepted one by what the getters return afterwards.
        ASSERT_EQ(processor->setBusArrangements(&in0, 1, &out0, 1), abi::kResultTrue);
        abi::SpeakerArrangement in = r.in, out = r.out;
        EXPECT_EQ(processor->setBusArrangements(&in, 1, &out, 1), r.expect)
            << std::hex << r.in << " " << r.out;
        abi::SpeakerArrangement gotIn = 0, gotOut = 0;
        processor->getBusArrangement(abi::kInput, 0, &gotIn);
        processor->getBusArrangement(abi::kOutput, 0, &gotOut);
        abi::BusInfo bi{}, bo{};
        ASSERT_EQ(component->getBusInfo(abi::kMediaAudio, abi::kInput, 0, &bi), abi::kResultOk);
        ASSERT_EQ(component->getBusInfo(abi::kMediaAudio, abi::kOutput, 0, &bo), abi::kResultOk);
        const bool accepted = r.expect == abi::kResultTrue;
        EXPECT_EQ(gotIn, accepted ? r.in : in0);
        EXPECT_EQ(gotOut, accepted ? r.out : out0);
        // Bus info must agree with the arrangement actually in force: one channel for mono, two
        // otherwise.
        EXPECT_EQ(bi.channelCount, gotIn == kSpeakerArrMono ? 1 : 2);
        EXPECT_EQ(bo.channelCount, gotOut == kSpeakerArrMono ? 1 : 2);
    }
    abi::SpeakerArrangement two[2] = {kSpeakerArrStereo, kSpeakerArrStereo};
    // Two input buses are refused even when each is stereo: the adapter offers a single audio bus
    // per direction and no event bus.
    EXPECT_EQ(processor->setBusArrangements(two, 2, two, 1), abi::kResultFalse);
    EXPECT_EQ(component->getBusCount(abi::kMediaAudio, abi::kInput), 1);
    EXPECT_EQ(component->getBusCount(abi::kMediaEvent, abi::kInput), 0);
    EXPECT_EQ(processor->canProcessSampleSize(abi::kSample32), abi::kResultTrue);
    EXPECT_EQ(processor->canProcessSampleSize(abi::kSample64), abi::kResultFalse);
}

// The rows fit a tail of 0.8 seconds rounded to the nearest sample: 44101 × 0.8 = 35280.8 gives
// 35281, and 44100.6 × 0.8 = 35280.48 gives 35280.
TEST_F(AdapterTest, TailIsRoundedToTheNearestSampleAndLatencyIsZero) {
    struct Row {
        double rate;
        abi::uint32 tail;
    } rows[] = {{44100.0, 35280}, {48000.0, 38400}, {44101.0, 35281}, {44100.6, 35280}, {96000.0, 76800}};
    for (const Row& r : rows) {
        abi::ProcessSetup setup{0, abi::kSample32, 256, r.rate};
        ASSERT_EQ(processor->setupProcessing(&setup), abi::kResultOk);
        EXPECT_EQ(processor->getTailSamples(), r.tail) << r.rate;
        EXPECT_EQ(processor->getLatencySamples(), 0u);
    }
    // Only 32-bit samples are supported, so a 64-bit set-up is refused.
    abi::ProcessSetup doubles{0, abi::kSample64, 256, 48000.0};
    EXPECT_EQ(processor->setupProcessing(&doubles), abi::kResultFalse);
}

// Besides the test effect's three parameters the adapter lists a bypass switch and a
// program-change list, with ids equal to their index and all in the root unit.
TEST_F(AdapterTest, ParameterListAddsBypassAndProgramChange) {
    ASSERT_EQ(controller->getParameterCount(), 5);
    struct Row {
        const char* title;
        const char* units;
        int32_t steps;
        double def;
        int32_t flags;
    } rows[] = {
        {"Gain", "x", 0, 0.5, abi::kParamCanAutomate},
        {"Invert", "", 1, 0.0, abi::kParamCanAutomate},
        {"Mode", "", 2, 0.0, abi::kParamCanAutomate},
        {"Bypass", "", 1, 0.0, abi::kParamCanAutomate | abi::kParamIsBypass},
        {"Program", "", 1, 0.0, abi::kParamIsProgramChange | abi::kParamIsList},
    };
    for (int i = 0; i < 5; ++i) {
        abi::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, &info), abi::kResultOk);
        EXPECT_EQ(info.id, static_cast<abi::ParamID>(i));
        EXPECT_EQ(narrow(info.title), rows[i].title);
        EXPECT_EQ(narrow(info.units), rows[i].units);
        EXPECT_EQ(info.stepCount, rows[i].steps) << rows[i].title;
        EXPECT_EQ(info.defaultNormalizedValue, rows[i].def) << rows[i].title;
        EXPECT_EQ(info.flags, rows[i].flags) << rows[i].title;
        EXPECT_EQ(info.unitId, abi::kRootUnitId);
    }
    abi::ParameterInfo info{};
    EXPECT_EQ(controller->getParameterInfo(5, &info), abi::kInvalidArgument);
    EXPECT_EQ(controller->getParameterInfo(-1, &info), abi::kInvalidArgument);
}

// Texts come from the parameters themselves: gain 0.25 reads "0.50", so the shown gain is twice
// the normalized value, while the three-step mode shows its plain step number.
TEST_F(AdapterTest, TextsAndParsingGoThroughTheParameters) {
    char16_t text[128];
    struct Row {
        abi::ParamID id;
        double value;
        const char* text;
    } rows[] = {
        {0, 0.25, "0.50"},          {1, 1.0, "yes"},           {1, 0.0, "no"},
        {2, 0.5, "mode 1"},         {kBypassId, 1.0, "On"},    {kBypassId, 0.0, "Off"},
        {kProgramId, 0.0, "Unity"}, {kProgramId, 1.0, "Loud"},
    };
    for (const Row& r : rows) {
        ASSERT_EQ(controller->getParamStringByValue(r.id, r.value, text), abi::kResultOk);
        EXPECT_EQ(narrow(text), r.text) << r.id << " " << r.value;
    }
    struct Parse {
        abi::ParamID id;
        const char* text;
        abi::tresult result;
        double value;
    } parses[] = {
        {0, "1.5", abi::kResultOk, 0.75},           {0, "loud", abi::kResultFalse, 0},
        {1, "yes", abi::kResultFalse, 0},  // the switch itself parses nothing
        {kBypassId, "On", abi::kResultOk, 1.0},     {kProgramId, "Loud", abi::kResultOk, 1.0},
        {kProgramId, "Nope", abi::kResultFalse, 0},
    };
    for (const Parse& p : parses) {
        fv::copyToUtf16(p.text, text, 128);
        double v = -1;
        EXPECT_EQ(controller->getParamValueByString(p.id, text, &v), p.result) << p.text;
        if (p.result == abi::kResultOk) {
            EXPECT_DOUBLE_EQ(v, p.value) << p.text;
        }
    }
    // These rows fit plain = min(floor(v × 3), 2) for the three-step mode: 0.7 × 3 = 2.1 gives 2
    // and 1.0 × 3 = 3 is capped at 2; back, plain 1 is 1/2 = 0.5. For the continuous gain plain
    // equals normalized.
    EXPECT_EQ(controller->normalizedParamToPlain(2, 0.7), 2.0);
    EXPECT_EQ(controller->normalizedParamToPlain(2, 1.0), 2.0);
    EXPECT_EQ(controller->plainParamToNormalized(2, 1.0), 0.5);
    EXPECT_EQ(controller->normalizedParamToPlain(0, 0.3), 0.3);
}

// The conversions answer values in range whatever the host passes: a host may keep what they
// answer in its automation.
TEST_F(AdapterTest, PlainAndNormalizedConversionsStayInRange) {
    // Every row checks both directions on the same input, so out-of-range and non-number inputs
    // must land on a step or range end either way; NaN lands on 0.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Row {
        abi::ParamID id;  // 0 continuous, 2 three steps (0, 1, 2)
        double in, toPlain, toNormalized;
    } rows[] = {
        {0, kNaN, 0.0, 0.0}, {0, 5.0, 1.0, 1.0},  {0, -kInf, 0.0, 0.0}, {0, 0.25, 0.25, 0.25},
        {2, kNaN, 0.0, 0.0}, {2, kInf, 2.0, 1.0}, {2, -3.0, 0.0, 0.0},  {2, 1.0, 2.0, 0.5},
    };
    for (const Row& r : rows) {
        // For id 2, infinity becomes plain 2 and normalized 1.0, while -3 becomes 0 in both,
        // showing clamping on each side.
        EXPECT_EQ(controller->normalizedParamToPlain(r.id, r.in), r.toPlain) << r.id << " " << r.in;
        EXPECT_EQ(controller->plainParamToNormalized(r.id, r.in), r.toNormalized) << r.id << " " << r.in;
    }
}

// The single root unit owns the program list whose two names are the program parameter's labels,
// and choosing a program through the controller switches presets and tells the host to restart.
TEST_F(AdapterTest, ProgramListAndProgramChangeFromTheController) {
    RecordingHandler handler;
    controller->setComponentHandler(&handler);
    abi::UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, &unit), abi::kResultOk);
    EXPECT_EQ(unit.parentUnitId, abi::kNoParentUnitId);
    abi::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, &list), abi::kResultOk);
    EXPECT_EQ(list.id, unit.programListId);
    EXPECT_EQ(narrow(list.name), "Factory Presets");
    EXPECT_EQ(list.programCount, 2);
    char16_t name[128];
    // Program index 2 is one past the second program and must be refused.
    ASSERT_EQ(units->getProgramName(list.id, 1, name), abi::kResultOk);
    EXPECT_EQ(narrow(name), "Loud");
    EXPECT_EQ(units->getProgramName(list.id, 2, name), abi::kInvalidArgument);

    // Normalized 1.0 selects the second program, "Loud", whose preset gain is then read back at
    // normalized 1.0.
    ASSERT_EQ(controller->setParamNormalized(kProgramId, 1.0), abi::kResultOk);
    EXPECT_EQ(effectLog().switchCalls, 1);
    EXPECT_EQ(controller->getParamNormalized(kProgramId), 1.0);
    EXPECT_EQ(controller->getParamNormalized(0), 1.0);  // the preset's gain
    // The handler records each call as text; exactly one restart request follows the program
    // change.
    EXPECT_EQ(handler.calls, std::vector<std::string>{"restart 4"});
    // Setting the same program again switches (the bank stores and reapplies) without a restart.
    ASSERT_EQ(controller->setParamNormalized(kProgramId, 0.9), abi::kResultOk);
    EXPECT_EQ(effectLog().switchCalls, 2);
    EXPECT_EQ(handler.calls.size(), 1u);
    controller->setComponentHandler(nullptr);
}

// The effect runs in slices of at most 256 frames whatever block size the host uses, with
// parameter changes applied before the block at their last value.
TEST_F(AdapterTest, ProcessingAppliesChangesAndSlicesAnyBlockSize) {
    activate(48000.0, 1024);
    std::vector<float> l(1000), r(1000);
    for (int i = 0; i < 1000; ++i) {
        l[i] = std::sin(i * 0.01f);
        r[i] = std::cos(i * 0.01f);
    }
    const std::vector<float> l0 = l, r0 = r;
    float* ch[2] = {l.data(), r.data()};
    ParameterChanges changes;
    // Two points for gain within one block: the adapter applies the last one, 1.0, to the whole
    // block.
    changes.add(0, 17, 0.75);         // gain 1.5 for this block
    changes.add(0, 600, 1.0);         // the block runs with the last value: gain 2
    process(ch, ch, 1000, &changes);  // in place
    EXPECT_EQ(effectLog().resets, 1);
    EXPECT_EQ(effectLog().resetRate, 48000.0);
    // 1000 frames are cut into 256-frame slices: 3 × 256 = 768, leaving a final slice of 232.
    EXPECT_EQ(effectLog().processFrames, (std::vector<int>{256, 256, 256, 232}));
    for (int i = 0; i < 1000; ++i) {
        // Exact float equality holds because gain 2 is a power of two, so each product is exact.
        ASSERT_EQ(l[i], l0[i] * 2.0f) << i;
        ASSERT_EQ(r[i], r0[i] * 2.0f) << i;
    }
    EXPECT_EQ(controller->getParamNormalized(0), 1.0);
    EXPECT_EQ(silenceFlags, 0u);

    // Silence in, silence flags out.
    std::vector<float> z(37, 0.0f), z2(37, 0.0f);
    float* zc[2] = {z.data(), z2.data()};
    process(zc, zc, 37);
    // Silence in both outputs sets bits 0 and 1, giving 3.
    EXPECT_EQ(silenceFlags, 3u);
    // Resets follow set-up, not process calls: the first process after activation reset the effect
    // once, and later calls do not.
    EXPECT_EQ(effectLog().resets, 1);  // no new reset without a new set-up

    // No input bus at all: the outputs are still written (here: the processed silence).
    std::vector<float> o1(40, 5.0f), o2(40, 5.0f);
    float* oc[2] = {o1.data(), o2.data()};
    // The output buffers are pre-filled with 5 so the test can see they were overwritten with
    // processed silence.
    vst3test::ProcessCall call(nullptr, 0, oc, 2, 40, nullptr);
    call.data.numInputs = 0;
    call.data.inputs = nullptr;
    ASSERT_EQ(processor->process(&call.data), abi::kResultOk);
    EXPECT_EQ(o1, std::vector<float>(40, 0.0f));
    EXPECT_EQ(call.outBus.silenceFlags, 3u);
}

// A process call with no audio still applies program and bypass changes, switches presets once,
// and reports the program's resulting values to the host in the same call, without running the
// effect.
TEST_F(AdapterTest, ParameterFlushAppliesChangesWithoutAudio) {
    activate();
    ParameterChanges changes;
    changes.add(kProgramId, 0, 1.0);
    changes.add(kBypassId, 0, 1.0);
    ParameterChanges report;
    flush(&changes, &report);
    // The host hears of the values the program set, in the same call.
    ASSERT_NE(report.find(0), nullptr);
    // The last point in each report queue is the value the host should keep; here the "Loud"
    // program's gain.
    EXPECT_EQ(report.find(0)->points.back().second, 1.0);  // "Loud" gain
    ASSERT_NE(report.find(kProgramId), nullptr);
    EXPECT_EQ(report.find(kProgramId)->points.back().second, 1.0);
    EXPECT_EQ(effectLog().switchCalls, 1);
    EXPECT_EQ(controller->getParamNormalized(kProgramId), 1.0);
    EXPECT_EQ(controller->getParamNormalized(kBypassId), 1.0);
    EXPECT_TRUE(effectLog().processFrames.empty());
}

// With bypass on, the output equals the input in every accepted layout, whatever the gain, and the
// effect is still reset with the layout's channel counts.
TEST_F(AdapterTest, BypassPassesInputUnchangedInEveryLayout) {
    struct Row {
        abi::SpeakerArrangement in, out;
        int inCh, outCh;
    } rows[] = {{abi::kSpeakerArrMono, abi::kSpeakerArrMono, 1, 1},
                {abi::kSpeakerArrMono, abi::kSpeakerArrStereo, 1, 2},
                {abi::kSpeakerArrStereo, abi::kSpeakerArrMono, 2, 1},
                {abi::kSpeakerArrStereo, abi::kSpeakerArrStereo, 2, 2}};
    // Gain is set away from unity first so any processing would show up as changed output.
    controller->setParamNormalized(0, 0.1);
    controller->setParamNormalized(kBypassId, 1.0);
    for (const Row& row : rows) {
        // The layout can only be changed while inactive, so each row deactivates, sets the
        // arrangement and reactivates.
        component->setActive(0);
        abi::SpeakerArrangement in = row.in, out = row.out;
        ASSERT_EQ(processor->setBusArrangements(&in, 1, &out, 1), abi::kResultTrue);
        activate();
        // Outputs start at 9 so untouched samples are visible.
        std::vector<float> a(300), b(300), oa(300, 9.0f), ob(300, 9.0f);
        for (int i = 0; i < 300; ++i) {
            a[i] = 0.001f * i;
            b[i] = -0.002f * i;
        }
        float* inCh[2] = {a.data(), b.data()};
        float* outCh[2] = {oa.data(), ob.data()};
        process(inCh, outCh, 300, nullptr, row.inCh, row.outCh);
        EXPECT_EQ(effectLog().resetInputs, row.inCh);
        EXPECT_EQ(effectLog().resetOutputs, row.outCh);
        EXPECT_EQ(oa, a) << row.inCh << "-" << row.outCh;
        if (row.outCh == 2) {
            // Mono input feeds both stereo outputs; stereo input maps channel to channel.
            EXPECT_EQ(ob, row.inCh == 2 ? b : a) << row.inCh << "-" << row.outCh;
        } else {
            // With a mono output the second channel pointer lies outside the bus, so its contents
            // must stay 9.
            EXPECT_EQ(ob, std::vector<float>(300, 9.0f));  // not ours to touch
        }
    }
}

// The component's state carries the effect parameters and the adapter's bypass, so restoring it
// into a fresh instance reproduces all three values; the controller's own state calls are not
// used.
TEST_F(AdapterTest, StateRoundTripsIntoASecondInstance) {
    controller->setParamNormalized(0, 0.25);
    controller->setParamNormalized(2, 1.0);
    controller->setParamNormalized(kBypassId, 1.0);
    MemoryStream saved;
    ASSERT_EQ(component->getState(&saved), abi::kResultOk);
    // The exact stream length and first two bytes are pinned, so any change to the saved layout
    // fails here before it can break stored host projects.
    EXPECT_EQ(saved.bytes.size(), 3u + 24u);
    EXPECT_EQ(saved.bytes[0], 0);
    EXPECT_EQ(saved.bytes[1], 1);

    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(fv::kEffectClassId.bytes),
                                      reinterpret_cast<const char*>(abi::iid::IComponent.bytes), &obj),
              abi::kResultOk);
    auto* second = static_cast<abi::IComponent*>(obj);
    auto* secondController = query<abi::IEditController>(second, abi::iid::IEditController);
    // The stream is rewound before each read so the second instance reads from the first byte.
    saved.pos = 0;
    ASSERT_EQ(second->setState(&saved), abi::kResultOk);
    EXPECT_EQ(secondController->getParamNormalized(0), 0.25);
    EXPECT_EQ(secondController->getParamNormalized(2), 1.0);
    EXPECT_EQ(secondController->getParamNormalized(kBypassId), 1.0);
    // The controller's own state calls carry nothing.
    saved.pos = 0;
    EXPECT_EQ(secondController->setComponentState(&saved), abi::kNotImplemented);
    EXPECT_EQ(secondController->setState(&saved), abi::kNotImplemented);
    EXPECT_EQ(secondController->getState(&saved), abi::kNotImplemented);
    second->release();
}

// A refused state answers kResultFalse and leaves the bypass switch unchanged, whether the data is
// rejected outright or the stream fails part-way through a read.
TEST_F(AdapterTest, CorruptStateIsRefusedWithFalseAndChangesNothing) {
    MemoryStream bad;
    bad.bytes = {1, 0, 0};
    EXPECT_EQ(component->setState(&bad), abi::kResultFalse);
    EXPECT_EQ(controller->getParamNormalized(kBypassId), 0.0);
    // The effect has taken the bypass byte before the read fails: the adapter's switch keeps its
    // value all the same.
    MemoryStream failing;
    failing.bytes = {0, 1, 0, 0};
    // Reads fail after the second byte, partway through the state.
    failing.failReadsAfter = 2;
    EXPECT_EQ(component->setState(&failing), abi::kResultFalse);
    EXPECT_EQ(controller->getParamNormalized(kBypassId), 0.0);
}

// An editor edit becomes the host's begin, perform and end gesture for the same parameter, with
// the value given to three decimals.
TEST_F(AdapterTest, EditorGesturesReachTheComponentHandler) {
    RecordingHandler handler;
    ASSERT_EQ(controller->setComponentHandler(&handler), abi::kResultOk);
    // The effect is reached through the concrete component class so the test can drive an edit
    // directly, without an editor window.
    fv::Effect& effect = static_cast<fv::AudioEffectComponent*>(component)->effect();
    simulateEdit(effect, 2, 0.5);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 2", "perform 2 0.500", "end 2"}));
    controller->setComponentHandler(nullptr);
}

TEST_F(AdapterTest, EditorViewOnlyForTheWindowPlatform) {
    // Only the "editor" view name yields a view; any other name gives none.
    EXPECT_EQ(controller->createView("other"), nullptr);
    abi::IPlugView* view = controller->createView("editor");
#if defined(_WIN32)
    ASSERT_NE(view, nullptr);
    abi::ViewRect rect{};
    ASSERT_EQ(view->getSize(&rect), abi::kResultOk);
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 450);
    // The editor has a fixed 800 × 450 size, so resizing is refused.
    EXPECT_EQ(view->canResize(), abi::kResultFalse);
    // The editor uses no key: the host keeps every one.
    EXPECT_EQ(view->onKeyDown(u' ', 0, 0), abi::kResultFalse);
    EXPECT_EQ(view->onKeyUp(u' ', 0, 0), abi::kResultFalse);
    // Any non-null address stands for the parent window here; only attach and remove are counted
    // through the effect's log.
    int parent = 0;
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), abi::kResultTrue);
    // Attaching after a removal opens the editor again, so two opens are counted.
    ASSERT_EQ(view->attached(&parent, "HWND"), abi::kResultOk);
    ASSERT_EQ(view->removed(), abi::kResultOk);
    ASSERT_EQ(view->attached(&parent, "HWND"), abi::kResultOk);
    EXPECT_EQ(effectLog().openEditors, 2);
    view->release();  // released while attached: the window goes down
    // Releasing while attached closes the editor first, so closes match opens.
    EXPECT_EQ(effectLog().closeEditors, 2);
    // The view held the component: it is still whole.
    EXPECT_EQ(controller->getParameterCount(), 5);
#else
    // No window to open the editor in: no view that a host could ask to build the editor.
    EXPECT_EQ(view, nullptr);
#endif
}

// The size check answers the editor's fixed size at the host's position, also where the
// position is so near the largest coordinate that the size would not fit after it.
TEST_F(AdapterTest, SizeConstraintGivesTheEditorSize) {
    // Made directly: Linux builds offer no view, and the check is the same everywhere.
    abi::IPlugView* view = new fv::EditorView(static_cast<fv::AudioEffectComponent*>(component));
    // The rows check that the answer keeps the host's top-left corner where the 800 × 450 size
    // fits after it, and moves it back from the largest coordinate where it would not.
    constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
    const struct {
        abi::ViewRect in, out;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 0, 800, 450}},
        {{-20, 30, 5000, 5000}, {-20, 30, 780, 480}},
        {{kMin, kMin, kMin, kMin}, {kMin, kMin, kMin + 800, kMin + 450}},
        {{kMax - 800, kMax - 450, kMax, kMax}, {kMax - 800, kMax - 450, kMax, kMax}},
        {{kMax - 100, kMax, kMax, kMax}, {kMax - 800, kMax - 450, kMax, kMax}},
    };
    for (const auto& c : cases) {
        abi::ViewRect r = c.in;
        ASSERT_EQ(view->checkSizeConstraint(&r), abi::kResultOk);
        EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int32_t>{c.out.left, c.out.top, c.out.right, c.out.bottom}))
            << "from " << c.in.left << ", " << c.in.top;
    }
    // A null rectangle is refused rather than written.
    EXPECT_EQ(view->checkSizeConstraint(nullptr), abi::kInvalidArgument);
    view->release();
}

// Values a host may send that are no normalized values, through both ways a change arrives:
// the controller's set and the changes of a process call. A NaN names no setting and changes
// nothing; anything else is taken into [0, 1]. Starting point: gain 0.3, bypass on, program 1.
TEST_F(AdapterTest, HostValuesOutsideTheUnitRangeAreClampedAndNaNIsIgnored) {
    // Each row is run twice, once through the controller and once as a process-call change, from
    // the same starting values reset before every row.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Row {
        abi::ParamID id;
        double value;
        double expected;  // getParamNormalized afterwards
    } rows[] = {
        {0, kNaN, 0.3},          {0, -kNaN, 0.3},         {0, kInf, 1.0},           {0, -kInf, 0.0},
        {0, 2.0, 1.0},           {0, -1.0, 0.0},          {kBypassId, kNaN, 1.0},   {kBypassId, -kInf, 0.0},
        {kBypassId, 7.0, 1.0},   {kProgramId, kNaN, 1.0}, {kProgramId, -kInf, 0.0}, {kProgramId, -1.0, 0.0},
        {kProgramId, kInf, 1.0},
    };
    activate();
    for (bool fromProcess : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(::testing::Message()
                         << (fromProcess ? "process " : "controller ") << r.id << " " << r.value);
            // Program first, then gain and bypass: setting the program would otherwise overwrite
            // the gain with the preset's value.
            ASSERT_EQ(controller->setParamNormalized(kProgramId, 1.0), abi::kResultOk);
            ASSERT_EQ(controller->setParamNormalized(0, 0.3), abi::kResultOk);
            ASSERT_EQ(controller->setParamNormalized(kBypassId, 1.0), abi::kResultOk);
            const int switches = effectLog().switchCalls;
            if (fromProcess) {
                ParameterChanges changes;
                changes.add(r.id, 0, r.value);
                flush(&changes);
            } else {
                // A NaN set through the controller is refused with kResultFalse; any other value
                // is accepted after clamping.
                EXPECT_EQ(controller->setParamNormalized(r.id, r.value),
                          std::isnan(r.value) ? abi::kResultFalse : abi::kResultOk);
            }
            EXPECT_EQ(controller->getParamNormalized(r.id), r.expected);
            if (std::isnan(r.value)) {
                // The switch count taken before the row must not move for a NaN, on either path.
                EXPECT_EQ(effectLog().switchCalls, switches) << "a NaN changed the program";
            }
        }
    }
    // The first id past the program parameter names nothing and is refused.
    EXPECT_EQ(controller->setParamNormalized(kProgramId + 1, 0.5), abi::kInvalidArgument);
}

TEST_F(AdapterTest, TextsForValuesThatAreNoNumberAreRefused) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    char16_t text[128];
    // A NaN names no value, so every kind of parameter refuses to give a text for it.
    for (abi::ParamID id : {abi::ParamID{0}, abi::ParamID{1}, kBypassId, kProgramId}) {
        EXPECT_EQ(controller->getParamStringByValue(id, kNaN, text), abi::kResultFalse) << id;
    }
    EXPECT_EQ(controller->getParamStringByValue(kProgramId + 1, 0.5, text), abi::kInvalidArgument);
    // Values beyond either end name the first or the last program.
    struct Row {
        double value;
        const char* name;
    } rows[] = {{-1e300, "Unity"},
                {-std::numeric_limits<double>::infinity(), "Unity"},
                {1e300, "Loud"},
                {std::numeric_limits<double>::infinity(), "Loud"}};
    for (const Row& r : rows) {
        ASSERT_EQ(controller->getParamStringByValue(kProgramId, r.value, text), abi::kResultOk) << r.value;
        EXPECT_EQ(narrow(text), r.name) << r.value;
    }
}

// A refused set-up keeps the last accepted one in force: after each refusal, reactivating and
// processing still resets at 48000 Hz with the same tail.
TEST_F(AdapterTest, SampleRatesTheProcessingCannotRunAtAreRefused) {
    activate(48000.0, 256);
    std::vector<float> l(64, 0.25f), r(64, 0.25f);
    float* ch[2] = {l.data(), r.data()};
    // One process call first, so the effect has been reset at the accepted rate before any
    // refusal.
    process(ch, ch, 64);
    ASSERT_EQ(effectLog().resetRate, 48000.0);
    const abi::uint32 tail = processor->getTailSamples();
    const double rates[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            0.0,
                            -48000.0,
                            0.5,
                            2e7,
                            1e300,
                            1e-300};
    for (double rate : rates) {
        abi::ProcessSetup setup{0, abi::kSample32, 512, rate};
        EXPECT_EQ(processor->setupProcessing(&setup), abi::kResultFalse) << rate;
        // Reactivating starts a new processing period, so a refused rate that had been taken would
        // show in the reset rate of the following process call.
        component->setActive(0);
        component->setActive(1);
        process(ch, ch, 64);
        EXPECT_EQ(effectLog().resetRate, 48000.0) << rate;
        EXPECT_EQ(processor->getTailSamples(), tail) << rate;
    }
}

// The audio thread never waits for a program change or state restore on another thread: a
// program change it cannot make now is made at the start of its next call, and the host hears
// of the new values then.
TEST_F(AdapterTest, AProgramChangeTheAudioThreadCannotMakeNowIsMadeNextCall) {
    activate();
    // The effect reports its presets as busy, so the audio thread cannot switch programs now and
    // must keep the change instead of waiting.
    effectLog().presetsBusy = true;
    ParameterChanges changes;
    changes.add(kProgramId, 0, 1.0);
    ParameterChanges report;
    flush(&changes, &report);
    EXPECT_EQ(controller->getParamNormalized(kProgramId), 0.0);
    // Nothing is reported for a change that was kept rather than made.
    EXPECT_TRUE(report.queues.empty()) << "values reported for a change not made";

    effectLog().presetsBusy = false;
    ParameterChanges none, nextReport;
    // The next call, here with no changes of its own, makes the kept program change first and
    // reports its values then.
    flush(&none, &nextReport);
    EXPECT_EQ(controller->getParamNormalized(kProgramId), 1.0);
    ASSERT_NE(nextReport.find(kProgramId), nullptr);
    EXPECT_EQ(nextReport.find(kProgramId)->points.back().second, 1.0);
    ASSERT_NE(nextReport.find(0), nullptr);
    EXPECT_EQ(nextReport.find(0)->points.back().second, 1.0);  // "Loud" gain
}

// A parameter change that comes with a program change the audio thread could not make is made
// after that program change, not undone by it.
TEST_F(AdapterTest, AParameterChangeAfterAKeptProgramChangeIsMadeAfterIt) {
    activate();
    effectLog().presetsBusy = true;
    ParameterChanges changes;
    changes.add(kProgramId, 0, 1.0);  // "Loud": gain 1.0
    changes.add(0, 0, 0.3);
    flush(&changes);
    // The gain change came after the program change in the same call, so it is held behind it; the
    // gain still shows its default 0.5 rather than 0.3.
    EXPECT_EQ(controller->getParamNormalized(0), 0.5) << "applied before the program change it follows";

    effectLog().presetsBusy = false;
    ParameterChanges none, report;
    flush(&none, &report);
    EXPECT_EQ(controller->getParamNormalized(kProgramId), 1.0);
    // Once the program switch is made, the held gain change is applied after it, so the preset's
    // 1.0 is replaced by 0.3 and the report ends with 0.3.
    EXPECT_EQ(controller->getParamNormalized(0), 0.3);
    ASSERT_NE(report.find(0), nullptr);
    EXPECT_EQ(report.find(0)->points.back().second, 0.3);
}

// Null channel pointers where the layout has channels: inputs read as silence, outputs are
// written into the adapter's own buffers; the channels that exist are processed as usual.
TEST_F(AdapterTest, NullChannelsAreReplacedByTheAdaptersOwnBuffers) {
    activate();
    // Gain 2 makes processed samples distinguishable from the input: 0.25 in gives 0.5 out.
    controller->setParamNormalized(0, 1.0);  // gain 2
    std::vector<float> a(300, 0.25f), o(300, 9.0f);
    struct Row {
        const char* name;
        float* in[2];
        float* out[2];
        float expectedOut0;
    } rows[] = {
        {"first_input_missing", {nullptr, a.data()}, {o.data(), nullptr}, 0.0f},
        {"second_input_missing", {a.data(), nullptr}, {o.data(), nullptr}, 0.5f},
        {"both_inputs_missing", {nullptr, nullptr}, {o.data(), nullptr}, 0.0f},
    };
    for (Row& row : rows) {
        // The output is refilled each row so a row that writes nothing cannot pass on the previous
        // row's result.
        std::fill(o.begin(), o.end(), 9.0f);
        process(row.in, row.out, 300);
        EXPECT_EQ(o, std::vector<float>(300, row.expectedOut0)) << row.name;
    }
    float* noOut[2] = {nullptr, nullptr};
    float* in[2] = {a.data(), a.data()};
    // Both outputs null: the call must still succeed, with all output going to the adapter's
    // buffers.
    process(in, noOut, 300);
    // A null input array while the bus count says 2: the inputs read as silence and the call still
    // succeeds.
    vst3test::ProcessCall noInputArray(nullptr, 2, noOut, 2, 300, nullptr);
    EXPECT_EQ(processor->process(&noInputArray.data), abi::kResultOk);
}

}  // namespace
