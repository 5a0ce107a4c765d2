// Measures the steady-state response of a processor to a sine tone: the amplitude and phase of
// the output relative to the input, by a least-squares fit of sin and cos over a window.
#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace testing_support {

struct ToneResponse {
    double gain;      // output amplitude / input amplitude
    double phaseDeg;  // output phase minus input phase, in (-180, 180]
};

// The tone amplitude*sin(2 pi f n / rate), n = 0, 1, ...
inline std::vector<float> makeTone(double frequency, double rate, int length, double amplitude = 0.5) {
    std::vector<float> x(static_cast<size_t>(length));
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    for (int n = 0; n < length; ++n)
        x[static_cast<size_t>(n)] = static_cast<float>(amplitude * std::sin(w * n));
    return x;
}

// Fits y[n] ~ A sin(wn + phi) over n >= settle for the tone of makeTone; returns A / amplitude.
inline ToneResponse fitTone(const std::vector<float>& y, double frequency, double rate, int settle,
                            double amplitude = 0.5) {
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t n = static_cast<size_t>(settle); n < y.size(); ++n) {
        const double s = std::sin(w * static_cast<double>(n)), c = std::cos(w * static_cast<double>(n));
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return {std::hypot(a, b) / amplitude, std::atan2(b, a) * 180.0 / std::numbers::pi};
}

// process(x) is called once per sample, in order. settle samples are run before measuring.
inline ToneResponse measureTone(const std::function<float(float)>& process, double frequency, double rate,
                                int settle, int measure, double amplitude = 0.5) {
    std::vector<float> y = makeTone(frequency, rate, settle + measure, amplitude);
    for (float& v : y) v = process(v);
    return fitTone(y, frequency, rate, settle, amplitude);
}

inline double toDb(double gain) { return 20.0 * std::log10(gain); }

// A filter set up at a rate and frequency.
template <typename F>
F makeFilter(float rate, float frequency) {
    F filter;
    filter.setSampleRate(rate);
    filter.setFrequency(frequency);
    return filter;
}

// Response of a biquad's stored coefficients at w (radians per sample), in double precision.
template <typename F>
std::complex<double> transfer(const F& f, double w) {
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
    return (double(f.b0()) + double(f.b1()) * z1 + double(f.b2()) * z2) /
           (1.0 + double(f.a1()) * z1 + double(f.a2()) * z2);
}

}  // namespace testing_support
