// The processing scenario that the Windows test host runs through a VST 3 module and the
// native reference runs through the plug-in client directly: the same stereo test signal, the
// same host blocks of odd sizes, the same parameter changes (normalized values by parameter
// index, applied with the block whose process call carries them).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace vst3scenario {

inline constexpr double kSampleRate = 48000.0;
inline constexpr int32_t kMaxBlock = 1024;
inline constexpr int32_t kFrames = 48000;  // one second

// Host block sizes, repeated until the signal ends: none a multiple of 256.
inline constexpr int32_t kBlockSizes[] = {1, 7, 333, 1000, 511, 64, 257, 1023, 100};

struct Change {
    int32_t block;   // index of the host block whose process call carries the change
    int32_t offset;  // sample offset inside that block (the block runs with the last value)
    int32_t param;   // parameter index
    double normalized;
};

inline constexpr Change kChanges[] = {
    {0, 0, 0, 0.5},      // Threshold L -18 dB
    {0, 0, 28, 0.625},   // Output Gain +3 dB
    {3, 200, 10, 0.25},  // Threshold HM -27 dB
    {3, 500, 10, 0.3},   // the later point wins
    {9, 17, 25, 0.45},   // F2
    {20, 99, 27, 1.0},   // Auto Gain on
    {33, 0, 21, 1.0},    // Solo Low-mid
    {40, 3, 21, 0.0},    // and off again
};

// Stereo test signal: two partials per channel with a rising and falling envelope, and a
// burst of a high tone, so that every band compresses at some point.
inline void makeSignal(std::vector<float>& left, std::vector<float>& right) {
    left.resize(kFrames);
    right.resize(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
        const double t = i / kSampleRate;
        const double env = 0.2 + 0.8 * std::fabs(std::sin(3.14159265358979 * 2.0 * t));
        const double burst = (i / 4800) % 2 == 0 ? 0.3 : 0.0;
        left[i] = static_cast<float>(env * (0.5 * std::sin(2 * 3.14159265358979 * 110.0 * t) +
                                            0.3 * std::sin(2 * 3.14159265358979 * 1500.0 * t)) +
                                     burst * std::sin(2 * 3.14159265358979 * 7000.0 * t));
        right[i] = static_cast<float>(env * (0.4 * std::sin(2 * 3.14159265358979 * 220.0 * t + 0.3) +
                                             0.35 * std::sin(2 * 3.14159265358979 * 3000.0 * t)) +
                                      burst * std::sin(2 * 3.14159265358979 * 9000.0 * t + 1.0));
    }
}

}  // namespace vst3scenario
