// The module's class factory: one audio-effect class whose object is also its own edit
// controller. Described from describeEffect(), which builds a short-lived client once.
#pragma once

#include "framework/vst3/abi.h"

namespace framework::vst3 {

// The audio-effect class, as the four numbers it is published with.
inline constexpr abi::Uid kEffectClassId = abi::makeUid(0xA06D9CA0, 0x051DBB3C, 0x12AF723D, 0xCF8C8148);
inline constexpr const char* kSdkVersion = "VST 3.7.14";

// The factory GetPluginFactory hands out (a static object; its reference count is nominal).
abi::IPluginFactory* moduleFactory();

}  // namespace framework::vst3
