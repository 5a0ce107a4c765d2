#include "client/discrete_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace client {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

// --- BoolParameter -------------------------------------------------------------------------

BoolParameter::BoolParameter(int32_t index, std::string_view name, std::string_view unit, bool defaultValue)
    : Parameter(index, name, unit), stored_(defaultValue), default_(defaultValue) {}

bool BoolParameter::value() const { return loadLocked(stored_); }

double BoolParameter::normalizedValue() const { return value() ? 1.0 : 0.0; }

double BoolParameter::normalizedDefault() const { return default_ ? 1.0 : 0.0; }

void BoolParameter::textForNormalized(double normalized, char* buffer, size_t size) const {
    std::snprintf(buffer, size, "%s", normalized >= 0.5 ? "yes" : "no");
}

bool BoolParameter::parseNormalized(std::string_view text, double& normalized) const {
    normalized = kNaN;
    if (text == "no") {
        normalized = 0.0;
        return true;
    }
    if (text == "yes") {
        normalized = 1.0;
        return true;
    }
    return false;
}

void BoolParameter::storeNormalized(double normalized) {
    storeLocked(stored_, normalized >= 0.5);  // NaN stores false
}

void BoolParameter::valueText(char* buffer, size_t size) const {
    const bool v = value();
    std::snprintf(buffer, size, "%s", v ? "yes" : "no");
}

void BoolParameter::applyFromEditor(bool v) {
    guardEdit();
    publishEdit(stored_, v);
}

// --- IntegerParameter ----------------------------------------------------------------------

IntegerParameter::IntegerParameter(int32_t index, std::string_view name, std::string_view unit,
                                   int32_t minValue, int32_t maxValue, int32_t defaultValue)
    : Parameter(index, name, unit),
      stored_(defaultValue),
      min_(minValue),
      max_(maxValue),
      default_(defaultValue) {}

double IntegerParameter::valueToNormalized(int32_t v) const noexcept {
    // The span in 32-bit integers (wrapping, never undefined), the division in double. The
    // offset from the minimum is formed in double: it is exact there, and a value far above a
    // negative minimum must not wrap round to a negative offset.
    const auto span = static_cast<int32_t>(static_cast<uint32_t>(max_) - static_cast<uint32_t>(min_));
    const double offset = static_cast<double>(v) - static_cast<double>(min_);
    double x = offset / static_cast<double>(span);
    if (x > 1.0) x = 1.0;
    if (x < 0.0) x = 0.0;
    return x;
}

int32_t IntegerParameter::normalizedToValue(double n) const noexcept {
    const double y = static_cast<double>(min_) + n * (static_cast<double>(max_) - static_cast<double>(min_));
    // A NaN or a value beyond the 32-bit range cannot be rounded to an int32: it lands on the
    // nearer bound (NaN on the minimum).
    if (!(y >= static_cast<double>(min_))) return min_;
    if (y > static_cast<double>(max_)) return max_;
    // Half away from zero, then truncated toward zero.
    const double rounded = y >= 0.0 ? y + 0.5 : y - 0.5;
    int32_t r = static_cast<int32_t>(rounded);  // within [min - 0.5, max + 0.5]: fits
    r = std::min(max_, r);
    r = std::max(min_, r);
    return r;
}

int32_t IntegerParameter::value() const { return loadLocked(stored_); }

double IntegerParameter::normalizedValue() const { return valueToNormalized(value()); }

double IntegerParameter::normalizedDefault() const { return valueToNormalized(default_); }

void IntegerParameter::textForNormalized(double normalized, char* buffer, size_t size) const {
    std::snprintf(buffer, size, "%d", static_cast<int>(normalizedToValue(normalized)));
}

bool IntegerParameter::parseNormalized(std::string_view text, double& normalized) const {
    normalized = kNaN;
    char buffer[kParseBufferSize];
    if (!copyForParsing(text, buffer)) return false;
    // One decimal integer after leading blanks, the rest ignored. strtoll instead of
    // sscanf("%d") so that a number beyond the int32 range is defined: it lands on the bound.
    char* end = nullptr;
    const long long number = std::strtoll(buffer, &end, 10);
    if (end == buffer) return false;
    const auto clamped = static_cast<int32_t>(std::clamp<long long>(
        number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    normalized = valueToNormalized(clamped);
    return true;
}

void IntegerParameter::storeNormalized(double normalized) {
    storeLocked(stored_, normalizedToValue(normalized));
}

void IntegerParameter::valueText(char* buffer, size_t size) const {
    const int32_t v = value();
    std::snprintf(buffer, size, "%d", static_cast<int>(v));
}

void IntegerParameter::applyFromEditor(int32_t v) {
    guardEdit();
    v = std::min(max_, std::max(min_, v));
    publishEdit(stored_, v);
}

// --- EnumParameter -------------------------------------------------------------------------

EnumParameter::EnumParameter(int32_t index, std::string_view name, std::string_view unit,
                             std::vector<std::string> entries, int32_t defaultValue)
    : IntegerParameter(index, name, unit, 0, entries.empty() ? 0 : static_cast<int32_t>(entries.size()) - 1,
                       defaultValue),
      entries_(std::move(entries)) {}

void EnumParameter::textForNormalized(double normalized, char* buffer, size_t size) const {
    const int32_t i = normalizedToValue(normalized);
    const std::string_view entry = (i >= 0 && i < entryCount()) ? entryAt(i) : std::string_view{};
    std::snprintf(buffer, size, "%.*s", static_cast<int>(entry.size()), entry.data());
}

bool EnumParameter::parseNormalized(std::string_view text, double& normalized) const {
    normalized = kNaN;
    for (int32_t i = 0; i < entryCount(); ++i) {
        if (entryAt(i) == text) {
            normalized = valueToNormalized(i);
            return true;
        }
    }
    return false;
}

void EnumParameter::valueText(char* buffer, size_t size) const {
    const int32_t i = value();
    if (size == 0) return;
    const std::string_view entry = (i >= 0 && i < entryCount()) ? entryAt(i) : std::string_view{};
    const size_t n = std::min(entry.size(), size - 1);
    std::memcpy(buffer, entry.data(), n);
    buffer[n] = '\0';
}

}  // namespace client
