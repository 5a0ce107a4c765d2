#pragma once
// Presets (a name and normalised values in parameter-index order) and the bank that holds a
// client's presets and the index of the current one. The bank also writes and restores the
// client's binary state chunk.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/growable_array.h"

namespace framework {
class Client;
}

namespace client {

struct Preset {
    Preset(std::string_view presetName, std::vector<float> presetValues)
        : name(presetName), values(std::move(presetValues)) {}

    // For every parameter of the client, in index order: applyFromHost(values[i]), or its
    // normalised default where the preset holds no value. Extra values are ignored.
    void applyValues(framework::Client& client) const;

    std::string name;           // no terminator is part of the name
    std::vector<float> values;  // normalised, parameter-index order
};

using PresetList = std::vector<std::unique_ptr<Preset>>;

// "Default": every parameter's normalised default narrowed to float32.
std::unique_ptr<Preset> makeDefaultPreset(const framework::Client& client);

// Program changes, restores and renames are serialised by the bank's own lock, so that a
// switch never captures values another thread is in the middle of applying. Threads that may
// wait (the host's user-interface and state threads) take the lock; the audio thread only
// tries it and, when another thread holds it, leaves its switch for its next processing call.
class PresetBank {
public:
    PresetBank(framework::Client& owner, PresetList presets);
    ~PresetBank();
    PresetBank(const PresetBank&) = delete;
    PresetBank& operator=(const PresetBank&) = delete;

    int32_t presetCount() const noexcept { return static_cast<int32_t>(presets_.size()); }
    // index within 0 <= index < presetCount (the caller tests it).
    Preset& presetAt(int32_t index) { return *presets_[static_cast<size_t>(index)]; }
    const Preset& presetAt(int32_t index) const { return *presets_[static_cast<size_t>(index)]; }
    int32_t currentIndex() const noexcept { return current_.load(std::memory_order_relaxed); }

    // Stores every parameter's normalised value (as float32) into the current preset.
    void captureCurrentValues();
    // Out of range: nothing. Else capture into the current preset, apply the chosen one and
    // make it current. Allocates nothing. Waits while another thread switches or restores; a
    // switch the audio thread left for later is dropped, this one being newer.
    void switchToPreset(int32_t index);
    // The audio thread's switch: never waits. When another thread holds the bank, the index is
    // kept (the latest one wins) for applyDeferredSwitch. True when the switch happened now.
    bool switchToPresetOrDefer(int32_t index);
    // Audio thread, at the start of a processing call: applies a kept switch if the bank is
    // free now; true when one was applied. Never waits.
    bool applyDeferredSwitch();
    bool hasDeferredSwitch() const noexcept { return deferred_.load(std::memory_order_relaxed) >= 0; }
    // Replaces the current preset's name by the bytes of `text` up to its terminating zero.
    void renameCurrent(const char* text);

    // The state chunk: magic 0B 20 BA 92, format 0.0, plug-in version, current index, value
    // count and the values as little-endian float32 (140 bytes for 29 parameters).
    framework::GrowableArray<uint8_t> writeStateChunk() const;
    // Reads at most `size` bytes. The chunk is checked whole first: a bad one throws
    // StateChunkError (client/state_chunk.h) and changes nothing.
    void restoreStateChunk(const uint8_t* bytes, size_t size);

private:
    static constexpr int32_t kNoDeferredSwitch = -1;
    void captureUnlocked();
    void switchUnlocked(int32_t index);

    framework::Client& owner_;
    PresetList presets_;
    std::atomic<int32_t> current_{0};
    std::atomic<int32_t> deferred_{kNoDeferredSwitch};
    mutable std::mutex lock_;
};

}  // namespace client
