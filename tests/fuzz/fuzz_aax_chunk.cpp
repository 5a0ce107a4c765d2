// aaxSetChunk and aaxCompareChunk on arbitrary records: the record's size field is checked
// against the bytes really present before anything is read, and a refused record changes
// nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "client/state_containers.h"
#include "fuzz_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& client = fuzzing::sharedClient();
    bool equal = false;
    client::aaxCompareChunk(client, data, size, equal);
    const fuzzing::Snapshot before(client);
    const int32_t result = client::aaxSetChunk(client, client::kAaxChunkId, data, size);
    if (result != 0 && result != client::kAaxErrorInvalidChunkId) std::abort();
    if (result != 0 && !(fuzzing::Snapshot(client) == before)) std::abort();  // refused: nothing changed
    if (result == 0) {
        fuzzing::requireSaneAndStable(client);
        // An accepted record was applied whole: comparing the client with a fresh record of its
        // own state must find them equal.
        uint8_t record[56 + 140];
        if (client::aaxGetChunk(client, client::kAaxChunkId, record) != 0) std::abort();
        client::aaxCompareChunk(client, record, sizeof record, equal);
        if (!equal) std::abort();
    }
    return 0;
}
