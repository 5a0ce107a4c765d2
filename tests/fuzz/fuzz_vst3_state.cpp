// vst3SetState over a memory stream. The first byte chooses whether the stream reports its
// real end or an end up to 127 bytes before or after it, as a misbehaving host might. A refused
// state changes nothing; an accepted one is a state of normalised values.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/state_containers.h"
#include "fuzz_client.h"

namespace {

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
    static std::atomic<bool> bypass{false};
    const bool bypassBefore = bypass.load();
    const fuzzing::Snapshot before(client);
    testing_support::MemoryStream stream(std::vector<uint8_t>(data + 1, data + size));
    stream.claimedEnd = static_cast<int64_t>(size - 1) + endShift;
    const int32_t result = client::vst3SetState(client, stream, bypass);
    if (result != 0) {
        // A refused state changes nothing, the bypass switch included.
        if (result != 1 || bypass.load() != bypassBefore || !(fuzzing::Snapshot(client) == before))
            std::abort();
    } else {
        fuzzing::requireSaneAndStable(client);
    }

    CountingStream out;
    if (client::vst3GetState(client, out, bypass) != 0 || out.written != 142) std::abort();
    return 0;
}
