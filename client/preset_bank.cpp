/*
 * Holds the client's presets and switches between them. A switch first writes the current
 * parameter values back into the current preset, then applies the new preset's values. lock_
 * serialises switches. When switchToPresetOrDefer finds the lock busy, it records the index in
 * deferred_. While a switch is deferred, host writes through applyHostParameterOrKeep are held per
 * parameter in kept_ and counted in keptWrites_. A later applyDeferredSwitch performs the deferred
 * switch and then applies the kept values on top of it.
 */
#include "client/preset_bank.h"

#include "client/parameter.h"
#include "framework/core/client.h"

namespace client {

void Preset::applyValues(framework::Client& client) const {
    const int32_t count = client.parameterCount();
    for (int32_t i = 0; i < count; ++i) {
        // Each value goes through applyFromHost, so it is clamped into [0, 1], a NaN is ignored,
        // and listeners are told. Parameters beyond the preset's values receive their defaults.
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
    // One float for each parameter, holding its normalised default, in parameter order.
    return std::make_unique<Preset>("Default", std::vector<float>(defaults.begin(), defaults.end()));
}

PresetBank::PresetBank(framework::Client& owner, PresetList presets)
    : owner_(owner),
      presets_(std::move(presets)),
      keptCount_(owner.parameterCount()),
      kept_(std::make_unique<KeptValue[]>(static_cast<size_t>(keptCount_))) {}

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
    // When the preset holds fewer values than there are parameters, only the first values.size()
    // are updated.
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < values.size(); ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(owner_.parameterAt(i)->normalizedValue());
}

void PresetBank::switchUnlocked(int32_t index) {
    // The capture comes before the apply, so edits made on the preset being left are kept in it.
    captureUnlocked();
    presetAt(index).applyValues(owner_);
    current_.store(index, std::memory_order_relaxed);
}

void PresetBank::switchToPreset(int32_t index) {
    if (index < 0 || index >= presetCount()) return;
    std::lock_guard<std::mutex> hold(lock_);
    // The values kept after the kept switch go too: this switch would overwrite them anyway.
    dropKeptUnlocked();
    switchUnlocked(index);
}

bool PresetBank::switchToPresetOrDefer(int32_t index) {
    if (index < 0 || index >= presetCount()) return false;
    std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
    if (!hold.owns_lock()) {
        // Values kept so far are discarded without being applied, since the switch they were
        // waiting for is replaced; if several calls defer, the last index stored wins.
        takeKeptValues(false);
        deferred_.store(index, std::memory_order_release);
        return false;
    }
    // Any earlier deferred switch and its kept values are carried out first, so this switch is the
    // one that ends up current.
    makeKeptUnlocked();
    switchUnlocked(index);
    return true;
}

void PresetBank::applyHostParameterOrKeep(int32_t index, double normalized) {
    if (index < 0 || index >= keptCount_) return;
    // With nothing deferred or kept, the value is applied at once. Otherwise it waits in its slot,
    // and a later write to the same index replaces it.
    if (!somethingKept()) {
        owner_.applyHostParameter(index, normalized);
        return;
    }
    KeptValue& kept = kept_[static_cast<size_t>(index)];
    kept.value.store(normalized, std::memory_order_relaxed);
    // The flag is published after the value, so takeKeptValues' acquiring exchange sees that
    // value.
    kept.set.store(true, std::memory_order_release);
    keptWrites_.fetch_add(1, std::memory_order_release);
}

bool PresetBank::applyDeferredSwitch() {
    if (!somethingKept()) return false;
    // The caller never waits: a busy lock leaves everything kept for a later call.
    std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
    if (!hold.owns_lock()) return false;
    return makeKeptUnlocked();
}

bool PresetBank::somethingKept() const noexcept {
    return deferred_.load(std::memory_order_acquire) >= 0 || keptWrites_.load(std::memory_order_acquire) != 0;
}

bool PresetBank::makeKeptUnlocked() {
    int32_t index = deferred_.load(std::memory_order_acquire);
    if (index >= 0) switchUnlocked(index);
    // The kept values come after the switch, so host values that arrived after the deferral
    // override the preset's own.
    takeKeptValues(true);
    // Cleared only now, so that values arriving meanwhile are kept rather than applied under
    // the switch; a switch kept meanwhile stays for the next call.
    if (index >= 0) deferred_.compare_exchange_strong(index, kNoDeferredSwitch, std::memory_order_acq_rel);
    return index >= 0;
}

void PresetBank::dropKeptUnlocked() {
    deferred_.store(kNoDeferredSwitch, std::memory_order_relaxed);
    takeKeptValues(false);
}

void PresetBank::takeKeptValues(bool apply) {
    // This count is the one cleared at the end. If 3 writes were counted and a 4th arrives during
    // the loop, the exchange fails and somethingKept stays true.
    uint32_t writes = keptWrites_.load(std::memory_order_acquire);
    if (writes == 0) return;
    for (int32_t i = 0; i < keptCount_; ++i) {
        KeptValue& kept = kept_[static_cast<size_t>(i)];
        if (kept.set.exchange(false, std::memory_order_acquire) && apply)
            owner_.applyHostParameter(i, kept.value.load(std::memory_order_relaxed));
    }
    // A value kept while this ran stays counted and is taken next time.
    keptWrites_.compare_exchange_strong(writes, 0, std::memory_order_acq_rel);
}

void PresetBank::renameCurrent(const char* text) {
    std::lock_guard<std::mutex> hold(lock_);
    const int32_t index = currentIndex();
    if (index < 0 || index >= presetCount()) return;
    // A null text gives an empty name.
    presetAt(index).name = text != nullptr ? std::string(text) : std::string();
}

}  // namespace client
