#pragma once
// Continuous parameters: a double-precision plain value between a minimum and a maximum,
// mapped to [0, 1] by the concrete class (linear, logarithmic, decibel gain with a curve,
// power curve). Texts are "%2.2f" of the plain value; the unit is separate.

#include <atomic>

#include "client/parameter.h"

namespace client {

class FloatParameter : public Parameter {
public:
    FloatParameter(int32_t index, std::string_view name, std::string_view unit, double minValue,
                   double maxValue, double defaultValue);

    double normalizedValue() const override;
    double normalizedDefault() const override;
    void textForNormalized(double normalized, char* buffer, size_t size) const override;
    // Texts of 64 characters or more are refused; one number is read after leading blanks.
    bool parseNormalized(std::string_view text, double& normalized) const override;
    bool hasDiscreteValues() const override { return false; }
    void storeNormalized(double normalized) override;
    void valueText(char* buffer, size_t size) const override;

    virtual double valueToNormalized(double value) const = 0;
    virtual double normalizedToValue(double normalized) const = 0;

    double value() const;                                             // under the lock
    double unlockedValue() const noexcept { return stored_.load(); }  // no lock
    // Editor-side set: clamped into [min, max], stored, host told, listeners told.
    void applyFromEditor(double value);

    double minValue() const noexcept { return min_; }
    double maxValue() const noexcept { return max_; }
    double defaultValue() const noexcept { return default_; }

protected:
    std::atomic<double> stored_;
    double min_;
    double max_;
    double default_;
    char textFormat_[6] = "%2.2f";
};

// (v - min) / (max - min), clamped both ways.
class LinearFloatParameter : public FloatParameter {
public:
    using FloatParameter::FloatParameter;
    double valueToNormalized(double value) const override;
    double normalizedToValue(double normalized) const override;
};

// ln(v / min) / ln(max / min); min must be above 0. Only valueToNormalized clamps.
class LogFloatParameter : public FloatParameter {
public:
    using FloatParameter::FloatParameter;
    double valueToNormalized(double value) const override;
    double normalizedToValue(double normalized) const override;
};

// A gain in dB whose linear gain relative to max follows n^shape. min is not used by the
// mappings; normalizedToValue(0) is minus infinity.
class GainParameter : public FloatParameter {
public:
    GainParameter(int32_t index, std::string_view name, std::string_view unit, double minDb, double maxDb,
                  double defaultDb, double shape);
    double valueToNormalized(double value) const override;
    double normalizedToValue(double normalized) const override;
    double shape() const noexcept { return shape_; }

private:
    double shape_;
};

// (max - min) * n^shape + min, clamped both ways.
class PowFloatParameter : public FloatParameter {
public:
    PowFloatParameter(int32_t index, std::string_view name, std::string_view unit, double minValue,
                      double maxValue, double defaultValue, double shape);
    double valueToNormalized(double value) const override;
    double normalizedToValue(double normalized) const override;
    double shape() const noexcept { return shape_; }

private:
    double shape_;
};

}  // namespace client
