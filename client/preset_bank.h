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
// The audio thread's parameter changes that follow such a kept switch are kept with it and
// applied right after it, so that the switch neither undoes them nor stores them into the
// preset that was current before it.
//
// The kept switch and kept values assume that the audio thread's calls come one at a time (a
// host makes one processing call at a time, and the program and parameter calls for a block
// before it, whichever thread runs the block). Calls that break this stay free of data races
// and never corrupt a preset; only their order against each other is then not defined.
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
    // kept for applyDeferredSwitch; a newer one replaces it together with the values kept after
    // it. When the bank is free, a kept switch and its values are made first, then this one.
    // True when the switch happened now.
    bool switchToPresetOrDefer(int32_t index);
    // The audio thread's parameter change (index within the client's parameters, else nothing):
    // never waits. While a switch or values are kept, the value is kept too (the last one per
    // parameter wins) and applied right after the kept switch; otherwise it is applied now
    // through the client's applyHostParameter.
    void applyHostParameterOrKeep(int32_t index, double normalized);
    // Audio thread, at the start of a processing call: makes a kept switch, then applies the
    // values kept after it, if the bank is free now; true when a switch was made. Never waits.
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
    // A parameter value the audio thread keeps until its kept switch is made.
    struct KeptValue {
        std::atomic<double> value{0.0};
        std::atomic<bool> set{false};
    };

    void captureUnlocked();
    void switchUnlocked(int32_t index);
    bool somethingKept() const noexcept;
    // With the lock held: the kept switch, then the values kept after it. True when a switch
    // was made.
    bool makeKeptUnlocked();
    // With the lock held, for a change newer than what the audio thread kept: drops the kept
    // switch and the values kept after it.
    void dropKeptUnlocked();
    // Takes every kept value, applying it (apply) or dropping it.
    void takeKeptValues(bool apply);

    framework::Client& owner_;
    PresetList presets_;
    std::atomic<int32_t> current_{0};
    std::atomic<int32_t> deferred_{kNoDeferredSwitch};
    // One per parameter, made with the bank. keptWrites_ counts values kept since every one
    // was last known taken: while it is not 0, the audio thread's parameter changes are kept
    // rather than applied, so that none overtakes one kept before it.
    const int32_t keptCount_;
    std::unique_ptr<KeptValue[]> kept_;
    std::atomic<uint32_t> keptWrites_{0};
    mutable std::mutex lock_;
};

}  // namespace client
