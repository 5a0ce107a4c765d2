// restoreStateChunk on arbitrary bytes: it either applies them or refuses with one of its
// messages, never reads past the given length, and a refused chunk changes nothing. What it
// applies is always a state of normalised values that reloads unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/state_chunk.h"
#include "fuzz_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& client = fuzzing::sharedClient();
    const fuzzing::Snapshot before(client);
    try {
        client.presetBank().restoreStateChunk(data, size);
    } catch (const client::StateChunkError& error) {
        const std::string_view message = error.what();
        if (message != client::kMsgBadMagic && message != client::kMsgNewerFormat &&
            message != client::kMsgBadPresetIndex && message != client::kMsgEndOfInput)
            std::abort();
        if (!(fuzzing::Snapshot(client) == before)) std::abort();
        return 0;
    }
    // What was accepted must write back as a well-formed chunk.
    if (client.chunk().size() != 140) std::abort();
    fuzzing::requireSaneAndStable(client);
    return 0;
}
