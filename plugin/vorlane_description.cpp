#include "plugin/vorlane_description.h"

#include "client/discrete_parameters.h"
#include "client/float_parameter.h"

namespace plugin {

namespace {

constexpr framework::PluginIdentity kIdentity{
    .vendorName = "BRD",
    .vendorId = framework::fourCharLowFirst("BRDK"),
    .supportEmail = "support@brd-audio.example",
    .pluginName = "Vantor Multiband Compressor",
    .homepage = "https://brd-audio.example/vantor",
    .pluginId = framework::fourCharLowFirst("brdv"),
    .versionMajor = 2,
    .versionMinor = 0,
    .versionPatch = 7,
    .hasEditor = true,
    .isSynth = false,
    .receivesMidi = false,
    .category = framework::PluginCategory::Dynamics,
    .vst2BundleId = "example.brd-audio.vst.vantor",
    .auBundleId = "example.brd-audio.audiounit.vantor",
    .aaxBundleId = "example.brd-audio.aax.vantor",
};

struct BandNames {
    const char* threshold;
    const char* attack;
    const char* release;
    const char* ratio;
    const char* gain;
};

constexpr BandNames kBandNames[kBandCount] = {
    {"Threshold L", "Attack L", "Release L", "Ratio L", "Gain L"},
    {"Threshold LM", "Attack LM", "Release LM", "Ratio LM", "Gain LM"},
    {"Threshold HM", "Attack HM", "Release HM", "Ratio HM", "Gain HM"},
    {"Threshold H", "Attack H", "Release H", "Ratio H", "Gain H"},
};

constexpr const char* kSoloNames[kBandCount] = {"Solo Low", "Solo Low-mid", "Solo High-mid", "Solo High"};

// Factory preset values: each is the float32 nearest to the parameter's normalised value of
// the plain value in its comment (dB, ms, ratio, Hz; switches 0 = off).
constexpr float kSoftMaster[kParameterCount] = {
    0.666666687f,   //  0 Threshold L: -12
    0.394128501f,   //  1 Attack L: 20
    0.75040859f,    //  2 Release L: 300
    0.30103001f,    //  3 Ratio L: 4
    0.0500000007f,  //  4 Gain L: 0.6
    0.777777791f,   //  5 Threshold LM: -8
    0.0f,           //  6 Attack LM: 1
    0.697064221f,   //  7 Release LM: 200
    0.30103001f,    //  8 Ratio LM: 4
    0.0f,           //  9 Gain LM: 0
    0.638888896f,   // 10 Threshold HM: -13
    0.0911927447f,  // 11 Attack HM: 2
    0.75040859f,    // 12 Release HM: 300
    0.30103001f,    // 13 Ratio HM: 4
    0.0f,           // 14 Gain HM: 0
    0.388888896f,   // 15 Threshold H: -22
    0.0f,           // 16 Attack H: 1
    0.817614496f,   // 17 Release H: 500
    0.30103001f,    // 18 Ratio H: 4
    0.125f,         // 19 Gain H: 1.5
    0.0f,           // 20 Solo Low: 0
    0.0f,           // 21 Solo Low-mid: 0
    0.0f,           // 22 Solo High-mid: 0
    0.0f,           // 23 Solo High: 0
    0.250722915f,   // 24 F1: 190
    0.501178145f,   // 25 F2: 901
    0.751156747f,   // 26 F3: 4260
    0.0f,           // 27 Auto Gain: 0
    0.5f,           // 28 Output Gain: 0
};

constexpr float kFourBandLimit[kParameterCount] = {
    0.555555582f,  //  0 Threshold L: -16
    0.0f,          //  1 Attack L: 1
    1.0f,          //  2 Release L: 2000
    1.0f,          //  3 Ratio L: 100
    0.416666657f,  //  4 Gain L: 5
    0.541666687f,  //  5 Threshold LM: -16.5
    0.0f,          //  6 Attack LM: 1
    1.0f,          //  7 Release LM: 2000
    1.0f,          //  8 Ratio LM: 100
    0.416666657f,  //  9 Gain LM: 5
    0.527777791f,  // 10 Threshold HM: -17
    0.0f,          // 11 Attack HM: 1
    1.0f,          // 12 Release HM: 2000
    1.0f,          // 13 Ratio HM: 100
    0.25f,         // 14 Gain HM: 3
    0.416666657f,  // 15 Threshold H: -21
    0.0f,          // 16 Attack H: 1
    1.0f,          // 17 Release H: 2000
    1.0f,          // 18 Ratio H: 100
    0.208333328f,  // 19 Gain H: 2.5
    0.0f,          // 20 Solo Low: 0
    0.0f,          // 21 Solo Low-mid: 0
    0.0f,          // 22 Solo High-mid: 0
    0.0f,          // 23 Solo High: 0
    0.250722915f,  // 24 F1: 190
    0.501178145f,  // 25 F2: 901
    0.751156747f,  // 26 F3: 4260
    0.0f,          // 27 Auto Gain: 0
    0.5f,          // 28 Output Gain: 0
};

constexpr float kLowEndControl[kParameterCount] = {
    0.555555582f,   //  0 Threshold L: -16
    0.315475076f,   //  1 Attack L: 11
    0.659215868f,   //  2 Release L: 150
    0.30103001f,    //  3 Ratio L: 4
    0.0833333358f,  //  4 Gain L: 1
    0.680555582f,   //  5 Threshold LM: -11.5
    0.315475076f,   //  6 Attack LM: 11
    0.820219815f,   //  7 Release LM: 510
    0.30103001f,    //  8 Ratio LM: 4
    0.0416666679f,  //  9 Gain LM: 0.5
    0.569444418f,   // 10 Threshold HM: -15.5
    0.182385489f,   // 11 Attack HM: 4
    0.605871499f,   // 12 Release HM: 100
    0.30103001f,    // 13 Ratio HM: 4
    0.0416666679f,  // 14 Gain HM: 0.5
    1.0f,           // 15 Threshold H: 0
    0.394128501f,   // 16 Attack H: 20
    0.485321254f,   // 17 Release H: 40
    0.30103001f,    // 18 Ratio H: 4
    0.0f,           // 19 Gain H: 0
    0.0f,           // 20 Solo Low: 0
    0.0f,           // 21 Solo Low-mid: 0
    0.0f,           // 22 Solo High-mid: 0
    0.0f,           // 23 Solo High: 0
    0.111535139f,   // 24 F1: 80
    0.294882864f,   // 25 F2: 250
    0.438415349f,   // 26 F3: 610
    0.0f,           // 27 Auto Gain: 0
    0.5f,           // 28 Output Gain: 0
};

struct FactoryPreset {
    const char* name;
    const float* values;
};

constexpr FactoryPreset kFactoryPresets[] = {
    {"Soft Master", kSoftMaster},
    {"4-Band Limit", kFourBandLimit},
    {"Low-End Control", kLowEndControl},
};

}  // namespace

framework::PluginIdentity vorlanePluginIdentity() { return kIdentity; }

framework::ChannelLayoutList vorlaneChannelLayouts() { return {{1, 1}, {1, 2}, {2, 1}, {2, 2}}; }

framework::ParameterList vorlaneParameterList() {
    using client::BoolParameter;
    using client::LinearFloatParameter;
    using client::LogFloatParameter;
    framework::ParameterList list;
    list.reserve(kParameterCount);
    for (int32_t band = 0; band < kBandCount; ++band) {
        const BandNames& names = kBandNames[band];
        list.push_back(std::make_unique<LinearFloatParameter>(bandThreshold(band), names.threshold, "dB",
                                                              -36.0, 0.0, -3.0));
        list.push_back(
            std::make_unique<LogFloatParameter>(bandAttack(band), names.attack, "ms", 1.0, 2000.0, 20.0));
        list.push_back(
            std::make_unique<LogFloatParameter>(bandRelease(band), names.release, "ms", 1.0, 2000.0, 40.0));
        list.push_back(
            std::make_unique<LogFloatParameter>(bandRatio(band), names.ratio, "", 1.0, 100.0, 4.0));
        list.push_back(
            std::make_unique<LinearFloatParameter>(bandGain(band), names.gain, "dB", 0.0, 12.0, 0.0));
    }
    for (int32_t band = 0; band < kBandCount; ++band)
        list.push_back(std::make_unique<BoolParameter>(bandSolo(band), kSoloNames[band]));
    list.push_back(std::make_unique<LogFloatParameter>(kF1, "F1", "Hz", 40.0, 20000.0, 190.0));
    list.push_back(std::make_unique<LogFloatParameter>(kF2, "F2", "Hz", 40.0, 20000.0, 901.0));
    list.push_back(std::make_unique<LogFloatParameter>(kF3, "F3", "Hz", 40.0, 20000.0, 4260.0));
    list.push_back(std::make_unique<BoolParameter>(kAutoGain, "Auto Gain"));
    list.push_back(
        std::make_unique<LinearFloatParameter>(kOutputGain, "Output Gain", "dB", -12.0, 12.0, 0.0));
    return list;
}

client::PresetList vorlanePresetList(const framework::Client& client) {
    client::PresetList list;
    list.reserve(kFactoryPresetCount);
    list.push_back(client::makeDefaultPreset(client));
    for (const FactoryPreset& preset : kFactoryPresets)
        list.push_back(std::make_unique<client::Preset>(
            preset.name, std::vector<float>(preset.values, preset.values + kParameterCount)));
    return list;
}

}  // namespace plugin
