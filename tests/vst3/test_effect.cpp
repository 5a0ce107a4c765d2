/*
 * Implements the effect that the adapter obtains through createEffect, together with the fixed
 * description returned by describeEffect. Its parameters are atomic doubles: gain, invert and
 * mode. Processing multiplies input by twice the gain, negated when invert is on. Each host-facing
 * call writes what it received into the shared EffectLog, including reset arguments, frame counts,
 * preset-switch requests and the MXCSR seen in each kind of call, so tests can check what the
 * adapter did. While presetsBusy is set, a preset switch is kept in the log. Later
 * processing-thread changes are also kept, then replayed once applyDeferredPresetSwitch runs.
 */
#include "test_effect.h"

#include "framework/core/fp_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace vst3test {

using namespace framework::vst3;

// One function-local log shared by every instance. Each constructor overwrites it, so it always
// describes the most recent effect.
EffectLog& effectLog() {
    static EffectLog log;
    return log;
}

namespace {

constexpr EffectLayout kLayouts[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
constexpr EffectDescription kDescription{"Test Vendor",
                                         "https://example.org/test",
                                         "test@example.org",
                                         "Adapter Test Effect",
                                         "1.2.3",
                                         "Fx|Dynamics",
                                         kLayouts,
                                         4,
                                         true};
constexpr int kParams = 3;
// A gain of 0.5 is unity, because the plain gain is normalized × 2.
constexpr double kDefaults[kParams] = {0.5, 0.0, 0.0};
constexpr const char* kPresetNames[] = {"Unity", "Loud"};
// "Unity" equals the defaults. "Loud" sets gain 1.0 (plain 2.0), leaves invert off and sets mode
// to 1.0.
constexpr double kPresetValues[2][kParams] = {{0.5, 0.0, 0.0}, {1.0, 0.0, 1.0}};

uint32_t mxcsr() { return framework::FloatingPointGuard::currentMxcsr(); }

class TestEffect final : public Effect {
public:
    TestEffect() {
        for (int i = 0; i < kParams; ++i) values_[i] = kDefaults[i];
        effectLog() = EffectLog{};
        effectLog().mxcsrAtCreate = mxcsr();
    }

    int32_t parameterCount() const override { return kParams; }
    ParameterDescription parameter(int32_t i) const override {
        // Any index other than kGain or kInvert gets the Mode description.
        switch (i) {
            case kGain:
                return {"Gain", "x", 0, kDefaults[kGain], true};
            case kInvert:
                return {"Invert", "", 1, kDefaults[kInvert], true};
            default:
                return {"Mode", "", 2, kDefaults[kMode], true};
        }
    }
    double normalizedValue(int32_t i) const override { return values_[i].load(); }
    void applyFromHost(int32_t i, double n) override {
        effectLog().mxcsrAtParameter = mxcsr();
        values_[i].store(n);
    }
    void textForNormalized(int32_t i, double n, char* buffer, int32_t size) const override {
        // Gain 0.5 shows "1.00". Invert at or above 0.5 shows "yes". Mode truncates n × 3 and caps
        // it at 2, so 0.5 shows "mode 1" and 1.0 shows "mode 2".
        if (i == kGain)
            std::snprintf(buffer, size, "%.2f", n * 2.0);
        else if (i == kInvert)
            std::snprintf(buffer, size, "%s", n >= 0.5 ? "yes" : "no");
        else
            std::snprintf(buffer, size, "mode %d", std::min(2, static_cast<int>(n * 3)));
    }
    bool parseNormalized(int32_t i, std::string_view text, double* n) const override {
        *n = NAN;
        // Only gain accepts text. "1.5" gives 0.75, and "3" gives 1.5, which is clamped to 1.0. On
        // any failure *n stays NaN and false is returned.
        if (i != kGain) return false;
        std::string s(text);
        double v = 0;
        if (std::sscanf(s.c_str(), "%lf", &v) != 1) return false;
        *n = std::clamp(v / 2.0, 0.0, 1.0);
        return true;
    }

    int32_t presetCount() const override { return 2; }
    std::string_view presetName(int32_t i) const override { return kPresetNames[i]; }
    int32_t currentPreset() const override { return preset_; }
    void switchToPreset(int32_t index) override {
        // Every request is counted, including out-of-range ones that change nothing.
        ++effectLog().switchCalls;
        if (index < 0 || index >= 2) return;
        for (int i = 0; i < kParams; ++i) values_[i] = kPresetValues[index][i];
        preset_ = index;
    }
    bool switchToPresetOrDefer(int32_t index) override {
        // A later deferred request overwrites an earlier one that is still pending.
        if (effectLog().presetsBusy) {
            effectLog().deferredSwitch = index;
            return false;
        }
        switchToPreset(index);
        return true;
    }
    bool applyDeferredPresetSwitch() override {
        EffectLog& log = effectLog();
        if (log.presetsBusy || log.deferredSwitch < 0) return false;
        switchToPreset(log.deferredSwitch);
        log.deferredSwitch = -1;
        // Kept values are applied after the preset, so changes made after the request win over the
        // preset's values.
        for (const auto& [i, n] : log.keptValues) applyFromHost(i, n);
        log.keptValues.clear();
        return true;
    }
    void applyFromProcessing(int32_t i, double n) override {
        EffectLog& log = effectLog();
        // While a switch is pending, changes are kept rather than applied, so the coming preset
        // cannot overwrite them.
        if (log.deferredSwitch >= 0)
            log.keptValues.emplace_back(i, n);
        else
            applyFromHost(i, n);
    }

    void hostReset(double rate, int32_t, int32_t in, int32_t out) override {
        EffectLog& log = effectLog();
        ++log.resets;
        log.mxcsrAtReset = mxcsr();
        log.resetRate = rate;
        log.resetInputs = in;
        log.resetOutputs = out;
        // hostProcess loops over outputs_ and reads from inputs_.
        inputs_ = in;
        outputs_ = out;
    }
    void hostProcess(const float* const* in, float* const* out, int32_t frames) override {
        effectLog().processFrames.push_back(frames);
        effectLog().mxcsrAtProcess = mxcsr();
        const float gain =
            static_cast<float>(values_[kGain].load() * 2.0) * (values_[kInvert].load() >= 0.5 ? -1.0f : 1.0f);
        for (int c = 0; c < outputs_; ++c) {
            // Outputs beyond the inputs reuse the last input channel, so one input feeding two
            // outputs copies the mono signal to both.
            const float* src = in[std::min(c, inputs_ - 1)];
            for (int i = 0; i < frames; ++i) out[c][i] = src[i] * gain;
        }
    }
    int32_t latencySamples(double) const override {
        effectLog().mxcsrAtLatency = mxcsr();
        return 0;
    }
    double tailSeconds() const override { return 0.8; }

    // 00, bypass, preset index, then each value as a little-endian double.
    int32_t getState(StateStream& s, const std::atomic<bool>& bypass) override {
        effectLog().mxcsrAtState = mxcsr();
        // 3 + 8 × 3 = 27 bytes. A nonzero stream write result is reported as 1.
        unsigned char bytes[3 + 8 * kParams] = {0, static_cast<unsigned char>(bypass.load() ? 1 : 0),
                                                static_cast<unsigned char>(preset_)};
        for (int i = 0; i < kParams; ++i) {
            const double v = values_[i].load();
            std::memcpy(bytes + 3 + 8 * i, &v, 8);
        }
        return s.write(bytes, sizeof bytes) == 0 ? 0 : 1;
    }
    int32_t setState(StateStream& s, std::atomic<bool>& bypass) override {
        unsigned char b = 1;
        if (s.read(&b, 1) != 0 || b != 0) return 1;
        if (s.read(&b, 1) != 0) return 1;
        bypass.exchange(b != 0);
        // Measures the bytes left by seeking to the end and then back to here. Exactly 25 bytes
        // must remain, so truncated data or trailing data rejects the state before preset_ or the
        // values change. Bypass has already been set by that point.
        unsigned char rest[1 + 8 * kParams] = {};
        int64_t here = 0, end = 0;
        if (s.tell(&here) != 0 || s.seek(0, 2, &end) != 0 || s.seek(here, 0, nullptr) != 0) return 1;
        if (end - here != static_cast<int64_t>(sizeof rest)) return 1;
        if (s.read(rest, sizeof rest) != 0) return 1;
        preset_ = rest[0];
        for (int i = 0; i < kParams; ++i) {
            double v;
            std::memcpy(&v, rest + 1 + 8 * i, 8);
            values_[i] = v;
        }
        return 0;
    }

    // simulateEdit reports its gestures through the sink stored here.
    void setEditSink(EditSink* sink) override { sink_ = sink; }
    bool openEditor(void*) override {
        ++effectLog().openEditors;
        return true;
    }
    void closeEditor() override { ++effectLog().closeEditors; }
    void editorSize(int32_t* w, int32_t* h) const override {
        *w = 800;
        *h = 450;
    }

    EditSink* sink_ = nullptr;

private:
    std::atomic<double> values_[kParams];
    int preset_ = 0;
    int inputs_ = 2, outputs_ = 2;
};

}  // namespace

// A gesture as the editor would make it, for tests: exposed through the effect's sink.
void simulateEdit(Effect& effect, int index, double value) {
    // Valid only for an effect made by createEffect. Without a sink nothing happens. Otherwise the
    // value is applied between start and end, the way an editor gesture would be.
    auto& e = static_cast<TestEffect&>(effect);
    if (!e.sink_) return;
    e.sink_->editStart(index);
    e.applyFromHost(index, value);
    e.sink_->editValue(index, value);
    e.sink_->editEnd(index);
}

}  // namespace vst3test

namespace framework::vst3 {
// These are the entry points through which the adapter obtains its description and new instances.
const EffectDescription& describeEffect() { return vst3test::kDescription; }
std::unique_ptr<Effect> createEffect() { return std::make_unique<vst3test::TestEffect>(); }
}  // namespace framework::vst3
