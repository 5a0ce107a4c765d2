// vst3SetState over a memory stream. The first byte chooses whether the stream reports its
// real end or an end up to 127 bytes before or after it, as a misbehaving host might.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/state_containers.h"
#include "fuzz_client.h"

namespace {

class FuzzStream : public client::IByteStream {
public:
    FuzzStream(const uint8_t* data, size_t size, int64_t endShift)
        : data_(data), size_(size), endShift_(endShift) {}
    int32_t write(const void*, int32_t) override { return 0; }
    int32_t read(void* bytes, int32_t count) override {
        if (count < 0) return 1;
        const size_t n = std::min(static_cast<size_t>(count), size_ - position_);
        if (n > 0) std::memcpy(bytes, data_ + position_, n);
        position_ += n;
        return 0;
    }
    int32_t tell(int64_t& out) override {
        out = static_cast<int64_t>(position_);
        return 0;
    }
    int32_t seek(int64_t offset, int32_t mode, int64_t& out) override {
        const int64_t end = static_cast<int64_t>(size_) + endShift_;
        out = (mode == 0 ? 0 : mode == 1 ? static_cast<int64_t>(position_) : end) + offset;
        position_ = static_cast<size_t>(std::clamp<int64_t>(out, 0, static_cast<int64_t>(size_)));
        return 0;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    int64_t endShift_;
};

class CountingStream : public client::IByteStream {
public:
    int32_t write(const void*, int32_t count) override {
        written += count;
        return 0;
    }
    int32_t read(void*, int32_t) override { return 1; }
    int32_t tell(int64_t& out) override {
        out = written;
        return 0;
    }
    int32_t seek(int64_t, int32_t, int64_t& out) override {
        out = written;
        return 0;
    }
    int64_t written = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int64_t endShift = static_cast<int8_t>(data[0]);
    auto& client = fuzzing::sharedClient();
    std::atomic<bool> bypass{false};
    FuzzStream stream(data + 1, size - 1, endShift);
    client::vst3SetState(client, stream, bypass);

    CountingStream out;
    if (client::vst3GetState(client, out, bypass) != 0 || out.written != 142) std::abort();
    return 0;
}
