// Measures the steady-state response of a processor to a sine tone: the amplitude and phase of
// the output relative to the input, by a least-squares fit of sin and cos over a window.
#pragma once

#include <cmath>
#include <functional>
#include <numbers>

namespace testing_support {

struct ToneResponse {
    double gain;        // output amplitude / input amplitude
    double phaseDeg;    // output phase minus input phase, in (-180, 180]
};

// process(x) is called once per sample, in order. settle samples are run before measuring.
inline ToneResponse measureTone(const std::function<float(float)>& process, double frequency,
                                double rate, int settle, int measure, double amplitude = 0.5)
{
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int n = 0; n < settle + measure; ++n) {
        const double s = std::sin(w * n), c = std::cos(w * n);
        const float y = process(static_cast<float>(amplitude * s));
        if (n < settle)
            continue;
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }
    // Solve [ss sc; sc cc] [a b]' = [ys yc]': y ~ a*sin + b*cos = A*sin(wn + phi).
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return {std::hypot(a, b) / amplitude, std::atan2(b, a) * 180.0 / std::numbers::pi};
}

inline double toDb(double gain) { return 20.0 * std::log10(gain); }

} // namespace testing_support
