#pragma once
// Which sample rates the processing can run at. Host adapters refuse every other rate.

namespace framework {

// 1 Hz to 10 MHz: far beyond the audio rates on either side, and well inside what the signal
// processing's single-precision coefficients and time constants hold (far below 1 Hz, or far
// above 10 MHz, the filters give NaN).
inline constexpr double kMinUsableSampleRate = 1.0;
inline constexpr double kMaxUsableSampleRate = 1e7;

// The rate everything runs at until the host gives a usable one.
inline constexpr double kDefaultSampleRate = 44100.0;

// False for NaN, infinities, 0, negative rates and rates outside the range above.
constexpr bool isUsableSampleRate(double sampleRate) noexcept {
    return sampleRate >= kMinUsableSampleRate && sampleRate <= kMaxUsableSampleRate;
}

}  // namespace framework
