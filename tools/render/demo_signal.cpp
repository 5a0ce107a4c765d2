#include "demo_signal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace render {

namespace {

constexpr double kRate = 48000;
constexpr double kSeconds = 10;
constexpr double kBeat = 0.5;  // 120 beats per minute
constexpr double kTwoPi = 2 * std::numbers::pi;

}  // namespace

Audio makeDemoSignal() {
    Audio audio;
    audio.sampleRate = kRate;
    const int frames = static_cast<int>(kRate * kSeconds);
    audio.channels.assign(2, std::vector<float>(static_cast<size_t>(frames)));

    // Bass line: A1, A1, C2, G1 on successive beats.
    const double bassNotes[] = {55.0, 55.0, 65.41, 49.0};
    // A minor chord in the mid range.
    const double chord[] = {440.0, 523.25, 659.25};

    uint32_t seed = 0x9e3779b9u;
    double hatState = 0, previousNoise = 0, kickPhase = 0, bassPhase = 0;
    for (int n = 0; n < frames; ++n) {
        const double t = n / kRate;
        const double inBeat = std::fmod(t, kBeat);
        const int beat = static_cast<int>(t / kBeat);

        // Kick: a sine falling from 110 Hz to 45 Hz with a fast decay, once per beat.
        const double kickFrequency = 45 + 65 * std::exp(-inBeat * 40);
        kickPhase += kTwoPi * kickFrequency / kRate;
        const double kick = 0.9 * std::exp(-inBeat * 9) * std::sin(kickPhase);

        // Bass: a soft square-ish tone (three odd harmonics), plucked on every beat.
        bassPhase += kTwoPi * bassNotes[beat % 4] / kRate;
        const double bass = 0.35 * std::exp(-inBeat * 3) *
                            (std::sin(bassPhase) + std::sin(3 * bassPhase) / 3 + std::sin(5 * bassPhase) / 5);

        // Chord: slow swell over four beats.
        const double swell = 0.5 - 0.5 * std::cos(kTwoPi * t / (4 * kBeat));
        double pad = 0;
        for (double f : chord) pad += std::sin(kTwoPi * f * t);
        pad *= 0.08 * (0.3 + 0.7 * swell);

        // Hats: high-passed noise bursts on every eighth note.
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        const double highPassed = noise - previousNoise;
        previousNoise = noise;
        hatState = 0.2 * hatState + highPassed;
        const double hats = 0.12 * std::exp(-std::fmod(t, kBeat / 2) * 60) * hatState;

        const double left = kick + bass + pad * 1.1 + hats * 0.8;
        const double right = kick + bass + pad * 0.9 + hats * 1.2;
        audio.channels[0][static_cast<size_t>(n)] = static_cast<float>(left);
        audio.channels[1][static_cast<size_t>(n)] = static_cast<float>(right);
    }
    // Peak at -1 dBFS.
    float peak = 0;
    for (const auto& channel : audio.channels)
        for (float v : channel) peak = std::max(peak, std::fabs(v));
    const float scale = 0.8912509f / peak;
    for (auto& channel : audio.channels)
        for (float& v : channel) v *= scale;
    return audio;
}

}  // namespace render
