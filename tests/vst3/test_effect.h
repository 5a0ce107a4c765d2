// A small effect for testing the VST 3 adapter on its own: a gain, a switch and a three-way
// choice, two presets, a state of its own shape, and a record of what the adapter asked for.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/vst3/effect.h"

namespace vst3test {

inline constexpr int kGain = 0;    // continuous, plain = normalized * 2 (output gain factor)
inline constexpr int kInvert = 1;  // switch: inverts the output
inline constexpr int kMode = 2;    // three values, no effect on sound

// What the adapter did to the most recent test effect (tests run one instance at a time when
// they read these).
struct EffectLog {
    int resets = 0;
    double resetRate = 0.0;
    int resetInputs = 0, resetOutputs = 0;
    int switchCalls = 0;
    // While set, the effect's presets count as busy on another thread: switches from the audio
    // thread are kept (deferredSwitch) until a processing call finds them free.
    bool presetsBusy = false;
    int deferredSwitch = -1;
    // Parameter changes of processing calls made after the kept switch, applied right after it.
    std::vector<std::pair<int, double>> keptValues;
    int openEditors = 0, closeEditors = 0;
    std::vector<int> processFrames;
    // The SSE control register (MXCSR) as the effect found it in each kind of call.
    uint32_t mxcsrAtCreate = 0, mxcsrAtProcess = 0, mxcsrAtReset = 0, mxcsrAtLatency = 0,
             mxcsrAtParameter = 0, mxcsrAtState = 0;
};
EffectLog& effectLog();

}  // namespace vst3test
