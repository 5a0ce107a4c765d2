#pragma once
// Discrete parameters: an on/off switch, a whole number between two bounds, and a choice
// among named entries (stored as the entry's number).

#include <atomic>
#include <string>
#include <vector>

#include "client/parameter.h"

namespace client {

// true <-> 1.0, false <-> 0.0; a normalised input is true from 0.5 upward. Texts "yes"/"no".
class BoolParameter : public Parameter {
public:
    BoolParameter(int32_t index, std::string_view name, std::string_view unit = {},
                  bool defaultValue = false);

    double normalizedValue() const override;
    double normalizedDefault() const override;
    void textForNormalized(double normalized, char* buffer, size_t size) const override;
    // Exactly "yes" or "no".
    bool parseNormalized(std::string_view text, double& normalized) const override;
    bool hasDiscreteValues() const override { return true; }
    void storeNormalized(double normalized) override;
    void valueText(char* buffer, size_t size) const override;

    bool value() const;
    bool unlockedValue() const noexcept { return stored_.load(); }
    // Editor-side set, without a clamp.
    void applyFromEditor(bool value);
    bool defaultValue() const noexcept { return default_; }

private:
    std::atomic<bool> stored_;
    bool default_;
};

// A whole number in [min, max] (min < max). Normalised inputs round half away from zero.
class IntegerParameter : public Parameter {
public:
    IntegerParameter(int32_t index, std::string_view name, std::string_view unit, int32_t minValue,
                     int32_t maxValue, int32_t defaultValue);

    double normalizedValue() const override;
    double normalizedDefault() const override;
    void textForNormalized(double normalized, char* buffer, size_t size) const override;
    // One decimal integer after leading blanks; texts of 64 characters or more are refused.
    bool parseNormalized(std::string_view text, double& normalized) const override;
    bool hasDiscreteValues() const override { return true; }
    void storeNormalized(double normalized) override;
    void valueText(char* buffer, size_t size) const override;

    int32_t value() const;
    int32_t unlockedValue() const noexcept { return stored_.load(); }
    // Editor-side set, clamped into [min, max].
    void applyFromEditor(int32_t value);

    int32_t minValue() const noexcept { return min_; }
    int32_t maxValue() const noexcept { return max_; }
    int32_t defaultValue() const noexcept { return default_; }

    double valueToNormalized(int32_t value) const noexcept;
    int32_t normalizedToValue(double normalized) const noexcept;

protected:
    std::atomic<int32_t> stored_;
    int32_t min_;
    int32_t max_;
    int32_t default_;
};

// Entry i names the plain value i; the bounds are 0 and the last entry.
class EnumParameter : public IntegerParameter {
public:
    EnumParameter(int32_t index, std::string_view name, std::string_view unit,
                  std::vector<std::string> entries, int32_t defaultValue);

    void textForNormalized(double normalized, char* buffer, size_t size) const override;
    // The first entry of the same length and characters (letter case matters).
    bool parseNormalized(std::string_view text, double& normalized) const override;
    void valueText(char* buffer, size_t size) const override;

    int32_t entryCount() const noexcept { return static_cast<int32_t>(entries_.size()); }
    std::string_view entryAt(int32_t i) const { return entries_[static_cast<size_t>(i)]; }

private:
    std::vector<std::string> entries_;
};

}  // namespace client
