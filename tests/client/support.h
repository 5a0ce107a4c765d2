/*
 * Test doubles that share one EventLog: the recording host command and listeners each hold a
 * reference to it and append one string per notification, so a test reads the order of calls
 * across all of them from a single vector. The log must outlive every object that records into it.
 * Both test clients call initializeClient from their constructors, after their own members are
 * set. MemoryStream keeps its bytes in a public vector and lets a test fail chosen writes or
 * reads, tell and seek.
 */
#pragma once
// Test doubles for the parameter and state suites: a client described exactly as the plug-in
// describes itself, a client with a handful of parameters and presets given by the test, a
// host command and listeners that record what reaches them.

#include <algorithm>
#include <atomic>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "client/discrete_parameters.h"
#include "client/float_parameter.h"
#include "client/preset_bank.h"
#include "client/state_containers.h"
#include "framework/core/client.h"
#include "plugin/vorlane_description.h"

namespace testing_support {

// Shared event log so that the order across the host command and several listeners shows.
using EventLog = std::vector<std::string>;

// Logs "host start", "host automation" or "host end" followed by the index. lastAutomation keeps
// the value of the latest automation call and stays -1 until the first one arrives.
class RecordingHostCommand : public framework::IHostCommand {
public:
    explicit RecordingHostCommand(EventLog& log) : log_(log) {}
    void notifyEditStart(int32_t index) override { log_.push_back("host start " + std::to_string(index)); }
    void notifyAutomation(int32_t index, float value) override {
        log_.push_back("host automation " + std::to_string(index));
        lastAutomation = value;
    }
    void notifyEditEnd(int32_t index) override { log_.push_back("host end " + std::to_string(index)); }
    float lastAutomation = -1.0f;

private:
    EventLog& log_;
};

// Logs "<name> <what> <index>". For example, a listener named "ui" told of a change to parameter 3
// adds "ui change 3", so several listeners on one log can be told apart.
class RecordingListener : public client::IParameterListener {
public:
    RecordingListener(EventLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void onParamChange(client::Parameter& p) override { record("change", p); }
    void onParamEditStart(client::Parameter& p) override { record("start", p); }
    void onParamEditEnd(client::Parameter& p) override { record("end", p); }

private:
    void record(const char* what, client::Parameter& p) {
        log_.push_back(name_ + " " + what + " " + std::to_string(p.paramIndex()));
    }
    EventLog& log_;
    std::string name_;
};

// Counts change notifications without building strings (usable from several threads).
class CountingListener : public client::IParameterListener {
public:
    // fetch_add keeps the count exact when changes arrive from several threads at once. Edit start
    // and end are not counted.
    void onParamChange(client::Parameter&) override { changes.fetch_add(1); }
    void onParamEditStart(client::Parameter&) override {}
    void onParamEditEnd(client::Parameter&) override {}
    std::atomic<int> changes{0};
};

// The plug-in's own description on the client base, without its signal graph.
class DescribedClient : public framework::Client {
public:
    // The client is built from the plug-in's own identity, layouts, parameters, presets and block
    // size. Reset and processing do nothing.
    DescribedClient() { initializeClient(); }
    framework::PluginIdentity makePluginIdentity() override { return plugin::vorlanePluginIdentity(); }
    framework::ChannelLayoutList makeChannelLayouts() override { return plugin::vorlaneChannelLayouts(); }
    framework::ParameterList makeParameterList() override { return plugin::vorlaneParameterList(); }
    client::PresetList makePresetList() override { return plugin::vorlanePresetList(*this); }
    int32_t maxFramesPerCall() override { return plugin::kVorlaneMaxFramesPerCall; }
    void resetProcessing(double, int32_t, int32_t, int32_t) override {}
    void processBlock(std::span<const float* const>, std::span<float* const>, int32_t,
                      const framework::TransportInfo&) override {}

    // A reference dynamic_cast throws std::bad_cast when parameter i is of another type, so a
    // wrong index fails the test instead of yielding null.
    client::FloatParameter& floatParam(int32_t i) {
        return dynamic_cast<client::FloatParameter&>(*parameterAt(i));
    }
    client::BoolParameter& boolParam(int32_t i) {
        return dynamic_cast<client::BoolParameter&>(*parameterAt(i));
    }
    // Copies whatever writeStateChunk returns into a byte vector that a test can compare or feed
    // back.
    std::vector<uint8_t> chunk() const {
        const auto bytes = presetBank().writeStateChunk();
        return {bytes.begin(), bytes.end()};
    }
};

// Linear parameters 0 to 1 (defaults 0.5) and the presets the test gives.
class SmallClient : public framework::Client {
public:
    // count_ and presets_ are set in the initializer list, before initializeClient runs, because
    // makeParameterList and makePresetList read them.
    SmallClient(int32_t parameterCount, std::vector<client::Preset> presets)
        : count_(parameterCount), presets_(std::move(presets)) {
        initializeClient();
    }
    framework::PluginIdentity makePluginIdentity() override { return {}; }
    framework::ChannelLayoutList makeChannelLayouts() override { return {{2, 2}}; }
    framework::ParameterList makeParameterList() override {
        framework::ParameterList list;
        for (int32_t i = 0; i < count_; ++i)
            list.push_back(std::make_unique<client::LinearFloatParameter>(i, "P", "", 0.0, 1.0, 0.5));
        return list;
    }
    client::PresetList makePresetList() override {
        client::PresetList list;
        for (const auto& p : presets_) list.push_back(std::make_unique<client::Preset>(p));
        return list;
    }
    int32_t maxFramesPerCall() override { return 256; }
    void resetProcessing(double, int32_t, int32_t, int32_t) override {}
    void processBlock(std::span<const float* const>, std::span<float* const>, int32_t,
                      const framework::TransportInfo&) override {}

private:
    int32_t count_;
    std::vector<client::Preset> presets_;
};

// A memory stream with failures on request. `claimedEnd` makes seek-to-end report a length
// that differs from the data really present, as a misbehaving host stream might.
class MemoryStream : public client::IByteStream {
public:
    explicit MemoryStream(std::vector<uint8_t> initial = {}) : data(std::move(initial)) {}

    // The counter starts from 1, so the default failWriteNumber of 0 never fails. On the chosen
    // call the method returns writeFailure and appends nothing; later calls succeed again.
    int32_t write(const void* bytes, int32_t count) override {
        ++writes;
        if (writes == failWriteNumber) return writeFailure;
        const auto* p = static_cast<const uint8_t*>(bytes);
        data.insert(data.end(), p, p + count);
        return 0;
    }
    // Apart from the chosen failing call, this returns 0 even on a short read. Example: 10 bytes
    // at position 8 with count 5 copies 2 bytes, leaves the rest of the buffer untouched and moves
    // position to 10. A negative count reads nothing.
    int32_t read(void* bytes, int32_t count) override {
        ++reads;
        if (reads == failReadNumber) return 1;
        const size_t available = data.size() > position ? data.size() - position : 0;
        const size_t n = std::min(available, static_cast<size_t>(std::max(count, 0)));
        if (n > 0) std::memcpy(bytes, data.data() + position, n);
        position += n;
        return 0;
    }
    int32_t tell(int64_t& out) override {
        if (failTell) return 1;
        out = static_cast<int64_t>(position);
        return 0;
    }
    // Mode 0 counts from the start, mode 1 from position, and any other mode from the end, which
    // is claimedEnd when set. out reports base + offset unclamped, while position stays within
    // 0..data.size(). Example: with 10 bytes, claimedEnd 100 and seek(0, 2), out is 100 but
    // position is 10.
    int32_t seek(int64_t offset, int32_t mode, int64_t& out) override {
        if (failSeek) return 1;
        const int64_t end = claimedEnd.value_or(static_cast<int64_t>(data.size()));
        const int64_t base = mode == 0 ? 0 : mode == 1 ? static_cast<int64_t>(position) : end;
        out = base + offset;
        position = static_cast<size_t>(
            std::max<int64_t>(0, std::min<int64_t>(out, static_cast<int64_t>(data.size()))));
        return 0;
    }

    std::vector<uint8_t> data;
    size_t position = 0;
    int writes = 0, reads = 0;
    // Call numbers, counted from 1, at which write or read fails once. 0 means no call fails.
    int failWriteNumber = 0, failReadNumber = 0;
    int32_t writeFailure = 1;
    bool failTell = false, failSeek = false;
    std::optional<int64_t> claimedEnd;
};

// Takes each parameter's normalised value in list order, to compare a client before and after an
// operation.
inline std::vector<double> normalizedValues(const framework::Client& client) {
    std::vector<double> values;
    for (const auto& p : client.parameters()) values.push_back(p->normalizedValue());
    return values;
}

}  // namespace testing_support
