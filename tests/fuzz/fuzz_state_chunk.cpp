// restoreStateChunk on arbitrary bytes: it either applies them or refuses with one of its
// messages, and never reads past the given length.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "client/state_chunk.h"
#include "fuzz_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& client = fuzzing::sharedClient();
    try {
        client.presetBank().restoreStateChunk(data, size);
    } catch (const client::StateChunkError&) {
        return 0;
    }
    // What was accepted must write back as a well-formed chunk.
    const auto chunk = client.presetBank().writeStateChunk();
    if (chunk.size() != 140) std::abort();
    return 0;
}
