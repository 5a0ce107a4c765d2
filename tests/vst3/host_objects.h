// Host-side objects for driving the adapter as a host would: a memory stream, parameter change
// queues, a component handler that records the edits it is told about.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/vst3/abi.h"

namespace vst3test {

namespace abi = framework::vst3::abi;

// Reference counting is nominal: these live on the test's stack.
#define VST3TEST_NO_REFCOUNT                             \
    abi::uint32 VST3_API addRef() override { return 1; } \
    abi::uint32 VST3_API release() override { return 1; }

// An in-memory IBStream whose read, write and seek all share the one position pos, so a test can
// write a state, seek back to zero and read the same bytes.
class MemoryStream final : public abi::IBStream {
public:
    std::vector<unsigned char> bytes;
    int64_t pos = 0;
    int failReadsAfter = -1;  // fail every read after this many succeeded (-1: never)

    abi::tresult VST3_API queryInterface(const char*, void** obj) override {
        *obj = nullptr;
        return abi::kNoInterface;
    }
    VST3TEST_NO_REFCOUNT
    abi::tresult VST3_API read(void* buffer, abi::int32 n, abi::int32* got) override {
        // With failReadsAfter = 2, the first two reads succeed and count it down to 0. Every read
        // after that returns kResultFalse and leaves pos where it was.
        if (failReadsAfter == 0) return abi::kResultFalse;
        if (failReadsAfter > 0) --failReadsAfter;
        // The copy is clamped to what lies between pos and the end. With 10 bytes, pos 8 and n 4,
        // k is 2. At or past the end k is 0, and the read still returns kResultOk.
        const int64_t avail = static_cast<int64_t>(bytes.size()) - pos;
        const int32_t k = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(n, avail)));
        if (k > 0) std::memcpy(buffer, bytes.data() + pos, k);
        pos += k;
        if (got) *got = k;
        return abi::kResultOk;
    }
    abi::tresult VST3_API write(void* buffer, abi::int32 n, abi::int32* put) override {
        // The buffer grows to cover pos + n. Writing after a seek beyond the end therefore
        // zero-fills the gap, because resize value-initializes the new bytes.
        if (pos + n > static_cast<int64_t>(bytes.size())) bytes.resize(pos + n);
        std::memcpy(bytes.data() + pos, buffer, n);
        pos += n;
        if (put) *put = n;
        return abi::kResultOk;
    }
    abi::tresult VST3_API seek(abi::int64 p, abi::int32 mode, abi::int64* result) override {
        // kSeekSet counts from 0 and kSeekCur from pos. Any other mode counts from the end. The
        // resulting position is not clamped to the buffer.
        const int64_t base = mode == abi::kSeekSet   ? 0
                             : mode == abi::kSeekCur ? pos
                                                     : static_cast<int64_t>(bytes.size());
        pos = base + p;
        if (result) *result = pos;
        return abi::kResultOk;
    }
    abi::tresult VST3_API tell(abi::int64* p) override {
        *p = pos;
        return abi::kResultOk;
    }
};

// One parameter's points, kept in the order they were added. addPoint appends without sorting by
// offset or merging equal offsets.
class ValueQueue final : public abi::IParamValueQueue {
public:
    abi::ParamID id = 0;
    std::vector<std::pair<int32_t, double>> points;

    abi::tresult VST3_API queryInterface(const char*, void** obj) override {
        *obj = nullptr;
        return abi::kNoInterface;
    }
    VST3TEST_NO_REFCOUNT
    abi::ParamID VST3_API getParameterId() override { return id; }
    abi::int32 VST3_API getPointCount() override { return static_cast<abi::int32>(points.size()); }
    abi::tresult VST3_API getPoint(abi::int32 i, abi::int32* offset, abi::ParamValue* value) override {
        // An index outside [0, count) leaves offset and value untouched.
        if (i < 0 || i >= getPointCount()) return abi::kInvalidArgument;
        *offset = points[i].first;
        *value = points[i].second;
        return abi::kResultOk;
    }
    abi::tresult VST3_API addPoint(abi::int32 offset, abi::ParamValue value, abi::int32* index) override {
        points.emplace_back(offset, value);
        // The reported index is that of the point just appended, which is always the last one.
        if (index) *index = static_cast<abi::int32>(points.size()) - 1;
        return abi::kResultOk;
    }
};

// Holds one ValueQueue per parameter id. A test fills input changes through add, the adapter
// reports its output changes through addParameterData, and the test reads them back through find.
class ParameterChanges final : public abi::IParameterChanges {
public:
    std::vector<ValueQueue> queues;

    // Appends to the queue already holding id, otherwise starts a new one. For example, add(0, 0,
    // 0.2) followed by add(0, 32, 0.4) gives one queue with two points.
    void add(abi::ParamID id, int32_t offset, double value) {
        for (auto& q : queues) {
            if (q.id == id) {
                q.points.emplace_back(offset, value);
                return;
            }
        }
        queues.emplace_back();
        queues.back().id = id;
        queues.back().points.emplace_back(offset, value);
    }
    abi::tresult VST3_API queryInterface(const char*, void** obj) override {
        *obj = nullptr;
        return abi::kNoInterface;
    }
    VST3TEST_NO_REFCOUNT
    abi::int32 VST3_API getParameterCount() override { return static_cast<abi::int32>(queues.size()); }
    abi::IParamValueQueue* VST3_API getParameterData(abi::int32 i) override {
        // An index outside [0, count) yields nullptr rather than a queue.
        return i >= 0 && i < getParameterCount() ? &queues[i] : nullptr;
    }
    // Returns the existing queue for *id together with its index, or appends a new empty queue.
    // Callers keep the returned pointer, so no reallocation may happen while there are 64 queues
    // or fewer.
    abi::IParamValueQueue* VST3_API addParameterData(const abi::ParamID* id, abi::int32* index) override {
        queues.reserve(64);  // queues handed out stay where they are
        for (size_t i = 0; i < queues.size(); ++i) {
            if (queues[i].id == *id) {
                *index = static_cast<abi::int32>(i);
                return &queues[i];
            }
        }
        queues.emplace_back();
        queues.back().id = *id;
        *index = static_cast<abi::int32>(queues.size()) - 1;
        return &queues.back();
    }
    const ValueQueue* find(abi::ParamID id) const {
        for (const auto& q : queues) {
            if (q.id == id) return &q;
        }
        return nullptr;
    }
};

// Records each callback as one text line in call order, so a test can compare whole sequences such
// as "begin 0", "perform 0 0.750", "end 0".
class RecordingHandler final : public abi::IComponentHandler {
public:
    std::vector<std::string> calls;

    abi::tresult VST3_API queryInterface(const char*, void** obj) override {
        *obj = nullptr;
        return abi::kNoInterface;
    }
    VST3TEST_NO_REFCOUNT
    abi::tresult VST3_API beginEdit(abi::ParamID id) override {
        calls.push_back("begin " + std::to_string(id));
        return abi::kResultOk;
    }
    abi::tresult VST3_API performEdit(abi::ParamID id, abi::ParamValue v) override {
        char t[64];
        // The value is printed with three decimals (0.75 becomes "0.750") and the id as unsigned.
        // Tests must therefore match that exact form.
        std::snprintf(t, sizeof t, "perform %u %.3f", static_cast<unsigned>(id), v);
        calls.emplace_back(t);
        return abi::kResultOk;
    }
    abi::tresult VST3_API endEdit(abi::ParamID id) override {
        calls.push_back("end " + std::to_string(id));
        return abi::kResultOk;
    }
    abi::tresult VST3_API restartComponent(abi::int32 flags) override {
        // The flags are recorded as a decimal number, not decoded.
        calls.push_back("restart " + std::to_string(flags));
        return abi::kResultOk;
    }
};

// One process call's data over a single input and output bus of 32-bit channels.
struct ProcessCall {
    // The buses live inside the object and data points at them.
    abi::AudioBusBuffers inBus{};
    abi::AudioBusBuffers outBus{};
    abi::ProcessData data{};

    ProcessCall(float** in, int32_t inChannels, float** out, int32_t outChannels, int32_t frames,
                abi::IParameterChanges* changes) {
        inBus.numChannels = inChannels;
        inBus.channelBuffers32 = in;
        outBus.numChannels = outChannels;
        outBus.channelBuffers32 = out;
        // Only the 32-bit buffers are set, so the effect must read channelBuffers32.
        data.symbolicSampleSize = abi::kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = changes;
    }
    // A copy would keep inputs and outputs pointing at the source object's buses, which is why
    // copying is deleted.
    ProcessCall(const ProcessCall&) = delete;
    ProcessCall& operator=(const ProcessCall&) = delete;
};

#undef VST3TEST_NO_REFCOUNT

// The object's interface iid as T, or null. The object's own reference is handed over to it: one
// reference serves all interfaces of the object, and the test releases it once.
template <class T>
T* query(abi::FUnknown* obj, const abi::Uid& iid) {
    void* p = nullptr;
    // The iid's raw bytes are passed as the char pointer queryInterface expects. On failure
    // nullptr is returned before release, so obj keeps its reference.
    if (obj->queryInterface(reinterpret_cast<const char*>(iid.bytes), &p) != abi::kResultOk) return nullptr;
    obj->release();
    return static_cast<T*>(p);
}

}  // namespace vst3test
