#pragma once
// What Vorlane answers to the client base's construction questions: its identity, legal
// channel layouts, its 29 parameters and its four factory presets. The Vorlane client calls
// these from its make* overrides.

#include <cstdint>

#include "framework/core/client.h"

namespace plugin {

// Parameter indices. Per band b (0 low .. 3 high): 5b threshold (dB), 5b+1 attack (ms),
// 5b+2 release (ms), 5b+3 ratio, 5b+4 make-up gain (dB).
enum ParameterIndex : int32_t {
    kThresholdL = 0,
    kAttackL,
    kReleaseL,
    kRatioL,
    kGainL,
    kThresholdLM,
    kAttackLM,
    kReleaseLM,
    kRatioLM,
    kGainLM,
    kThresholdHM,
    kAttackHM,
    kReleaseHM,
    kRatioHM,
    kGainHM,
    kThresholdH,
    kAttackH,
    kReleaseH,
    kRatioH,
    kGainH,
    kSoloLow,
    kSoloLowMid,
    kSoloHighMid,
    kSoloHigh,
    kF1,
    kF2,
    kF3,
    kAutoGain,
    kOutputGain,
    kParameterCount  // 29
};

inline constexpr int32_t kBandCount = 4;
inline constexpr int32_t kParamsPerBand = 5;
constexpr int32_t bandThreshold(int32_t band) { return kParamsPerBand * band + 0; }
constexpr int32_t bandAttack(int32_t band) { return kParamsPerBand * band + 1; }
constexpr int32_t bandRelease(int32_t band) { return kParamsPerBand * band + 2; }
constexpr int32_t bandRatio(int32_t band) { return kParamsPerBand * band + 3; }
constexpr int32_t bandGain(int32_t band) { return kParamsPerBand * band + 4; }
constexpr int32_t bandSolo(int32_t band) { return kSoloLow + band; }

inline constexpr int32_t kVorlaneMaxFramesPerCall = 256;
inline constexpr int32_t kFactoryPresetCount = 4;

framework::PluginIdentity vorlanePluginIdentity();
// (1, 1), (1, 2), (2, 1), (2, 2) as (inputs, outputs).
framework::ChannelLayoutList vorlaneChannelLayouts();
// The 29 parameters in index order, each at its default.
framework::ParameterList vorlaneParameterList();
// "Default" (from the client's stored parameter list), "Soft Master", "4-Band Limit",
// "Low-End Control".
client::PresetList vorlanePresetList(const framework::Client& client);

}  // namespace plugin
