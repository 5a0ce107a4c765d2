#include "client/preset_bank.h"

#include "client/parameter.h"
#include "framework/core/client.h"

namespace client {

void Preset::applyValues(framework::Client& client) const {
    const int32_t count = client.parameterCount();
    for (int32_t i = 0; i < count; ++i) {
        Parameter& parameter = *client.parameterAt(i);
        if (static_cast<size_t>(i) < values.size())
            parameter.applyFromHost(static_cast<double>(values[static_cast<size_t>(i)]));
        else
            parameter.applyFromHost(parameter.normalizedDefault());
    }
}

std::unique_ptr<Preset> makeDefaultPreset(const framework::Client& client) {
    framework::GrowableArray<float> defaults;
    for (const auto& parameter : client.parameters())
        defaults.append(static_cast<float>(parameter->normalizedDefault()));
    return std::make_unique<Preset>("Default", std::vector<float>(defaults.begin(), defaults.end()));
}

PresetBank::PresetBank(framework::Client& owner, PresetList presets)
    : owner_(owner), presets_(std::move(presets)) {}

PresetBank::~PresetBank() = default;

void PresetBank::captureCurrentValues() {
    std::lock_guard<std::mutex> hold(lock_);
    captureUnlocked();
}

void PresetBank::captureUnlocked() {
    const int32_t index = currentIndex();
    if (index < 0 || index >= presetCount()) return;
    std::vector<float>& values = presetAt(index).values;
    const int32_t count = owner_.parameterCount();
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < values.size(); ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(owner_.parameterAt(i)->normalizedValue());
}

void PresetBank::switchUnlocked(int32_t index) {
    captureUnlocked();
    presetAt(index).applyValues(owner_);
    current_.store(index, std::memory_order_relaxed);
}

void PresetBank::switchToPreset(int32_t index) {
    if (index < 0 || index >= presetCount()) return;
    std::lock_guard<std::mutex> hold(lock_);
    deferred_.store(kNoDeferredSwitch, std::memory_order_relaxed);
    switchUnlocked(index);
}

bool PresetBank::switchToPresetOrDefer(int32_t index) {
    if (index < 0 || index >= presetCount()) return false;
    std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
    if (!hold.owns_lock()) {
        deferred_.store(index, std::memory_order_relaxed);
        return false;
    }
    deferred_.store(kNoDeferredSwitch, std::memory_order_relaxed);
    switchUnlocked(index);
    return true;
}

bool PresetBank::applyDeferredSwitch() {
    if (!hasDeferredSwitch()) return false;
    std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
    if (!hold.owns_lock()) return false;
    const int32_t index = deferred_.exchange(kNoDeferredSwitch, std::memory_order_relaxed);
    if (index < 0) return false;  // a newer switch came first
    switchUnlocked(index);
    return true;
}

void PresetBank::renameCurrent(const char* text) {
    std::lock_guard<std::mutex> hold(lock_);
    const int32_t index = currentIndex();
    if (index < 0 || index >= presetCount()) return;
    presetAt(index).name = text != nullptr ? std::string(text) : std::string();
}

}  // namespace client
