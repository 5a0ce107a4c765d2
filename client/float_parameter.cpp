/*
 * Maps a double-precision plain value to and from a normalised [0, 1] for the continuous
 * parameters. FloatParameter handles storage under the parameter lock, text output with
 * textFormat_ and parsing with sscanf. Each concrete class supplies only the two mappings.
 * storeNormalized and textForNormalized go through normalizedToValue; normalizedValue,
 * normalizedDefault and parseNormalized go through valueToNormalized.
 */
#include "client/float_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace client {

namespace {
constexpr double kLn10Over20 = 0.11512925464970228;
constexpr double kTwentyOverLn10 = 8.685889638065037;

// min(hi, x) then max(lo, .), written so that a NaN passes through unchanged.
double clampHighThenLow(double x, double lo, double hi) {
    if (x > hi) x = hi;
    if (x < lo) x = lo;
    return x;
}
// Gives the same result as clampHighThenLow whenever lo <= hi, and it also leaves a NaN untouched,
// because every comparison with NaN is false.
double clampLowThenHigh(double x, double lo, double hi) {
    if (x < lo) x = lo;
    if (x > hi) x = hi;
    return x;
}
}  // namespace

FloatParameter::FloatParameter(int32_t index, std::string_view name, std::string_view unit, double minValue,
                               double maxValue, double defaultValue)
    : Parameter(index, name, unit),
      stored_(defaultValue),
      min_(minValue),
      max_(maxValue),
      default_(defaultValue) {}

double FloatParameter::value() const { return loadLocked(stored_); }

double FloatParameter::normalizedValue() const { return valueToNormalized(value()); }

double FloatParameter::normalizedDefault() const { return valueToNormalized(default_); }

void FloatParameter::textForNormalized(double normalized, char* buffer, size_t size) const {
    // The plain value printed with "%2.2f"; for a linear 0 to 10 parameter, n = 0.25 prints
    // "2.50".
    std::snprintf(buffer, size, textFormat_, normalizedToValue(normalized));
}

bool FloatParameter::parseNormalized(std::string_view text, double& normalized) const {
    // A failed parse leaves a NaN behind, which applyFromHost ignores.
    normalized = std::numeric_limits<double>::quiet_NaN();
    char buffer[kParseBufferSize];
    if (!copyForParsing(text, buffer)) return false;
    double number = 0.0;
    // Reads the first number after any blanks and ignores what follows, so "3.5 dB" reads as 3.5.
    if (std::sscanf(buffer, "%lf", &number) != 1) return false;
    normalized = valueToNormalized(number);
    return true;
}

void FloatParameter::storeNormalized(double normalized) {
    // The mapping does all the limiting here; LogFloatParameter's normalizedToValue has no clamp,
    // so it relies on applyFromHost having clamped n into [0, 1].
    storeLocked(stored_, normalizedToValue(normalized));
}

void FloatParameter::valueText(char* buffer, size_t size) const {
    const double v = value();
    std::snprintf(buffer, size, textFormat_, v);
}

void FloatParameter::applyFromEditor(double v) {
    guardEdit();
    // A NaN becomes min_: std::max(min_, NaN) returns min_.
    v = std::min(max_, std::max(min_, v));
    publishEdit(stored_, v);
}

double LinearFloatParameter::valueToNormalized(double v) const {
    // For -12 to 12, v = 0 gives 12 / 24 = 0.5.
    return clampHighThenLow((v - min_) / (max_ - min_), 0.0, 1.0);
}

double LinearFloatParameter::normalizedToValue(double n) const {
    // For -12 to 12, n = 0.25 gives 24 * 0.25 - 12 = -6.
    return clampHighThenLow((max_ - min_) * n + min_, min_, max_);
}

double LogFloatParameter::valueToNormalized(double v) const {
    // For 20 to 20000, v = 2000 gives ln(100) / ln(1000) = 0.667.
    return clampLowThenHigh(std::log(v / min_) / std::log(max_ / min_), 0.0, 1.0);
}

double LogFloatParameter::normalizedToValue(double n) const {
    // For 20 to 20000, n = 0.5 gives 20 * sqrt(1000), about 632.5.
    return min_ * std::exp(n * std::log(max_ / min_));
}

GainParameter::GainParameter(int32_t index, std::string_view name, std::string_view unit, double minDb,
                             double maxDb, double defaultDb, double shape)
    : FloatParameter(index, name, unit, minDb, maxDb, defaultDb), shape_(shape) {}

double GainParameter::valueToNormalized(double v) const {
    // g is 10^((v - max) / 20), the linear gain relative to max; with max 6 and v 0, g is about
    // 0.501, and shape 2 then gives about 0.708.
    const double g = std::exp(v * kLn10Over20) / std::exp(max_ * kLn10Over20);
    return clampLowThenHigh(std::pow(g, 1.0 / shape_), 0.0, 1.0);
}

double GainParameter::normalizedToValue(double n) const {
    // The inverse of valueToNormalized: with max 0 and shape 2, n = 0.5 gives 20 * log10(0.25),
    // about -12.04 dB.
    return std::log(std::exp(max_ * kLn10Over20) * std::pow(n, shape_)) * kTwentyOverLn10;
}

PowFloatParameter::PowFloatParameter(int32_t index, std::string_view name, std::string_view unit,
                                     double minValue, double maxValue, double defaultValue, double shape)
    : FloatParameter(index, name, unit, minValue, maxValue, defaultValue), shape_(shape) {}

double PowFloatParameter::valueToNormalized(double v) const {
    // For 0 to 100 with shape 2, v = 25 gives c = 0.25 and then 0.5.
    const double c = clampHighThenLow((v - min_) / (max_ - min_), 0.0, 1.0);
    return std::pow(c, 1.0 / shape_);
}

double PowFloatParameter::normalizedToValue(double n) const {
    // For 0 to 100 with shape 2, n = 0.5 gives 100 * 0.25 = 25.
    return clampHighThenLow((max_ - min_) * std::pow(n, shape_) + min_, min_, max_);
}

}  // namespace client
