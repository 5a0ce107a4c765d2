/*
 * Wraps the preset bank's state chunk in two host containers. The VST 3 stream carries a leading 0
 * byte, the bypass byte, then the chunk. The AAX record carries an int32 size at offset 0 and the
 * chunk bytes from offset 56. The getters build the chunk with writeStateChunk. The setters hand
 * the bytes to restoreStateChunk and turn StateChunkError into the host's failure code.
 */
#include "client/state_containers.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "client/preset_bank.h"
#include "client/state_chunk.h"
#include "framework/core/client.h"

namespace client {

int32_t vst3GetState(const framework::Client& client, IByteStream& stream, const std::atomic<bool>& bypass) {
    const uint8_t leading = 0;
    if (stream.write(&leading, 1) != 0) return kVst3ResultFalse;
    const uint8_t bypassByte = bypass.load() ? 1 : 0;
    if (stream.write(&bypassByte, 1) != 0) return kVst3ResultFalse;
    const framework::GrowableArray<uint8_t> chunk = client.presetBank().writeStateChunk();
    // Returns the stream's own result: 0 on success, or whatever nonzero value the failing write
    // gave.
    return stream.write(chunk.data(), chunk.size());
}

int32_t vst3SetState(framework::Client& client, IByteStream& stream, std::atomic<bool>& bypass) {
    uint8_t leading = 0;
    if (stream.read(&leading, 1) != 0 || leading != 0) return kVst3ResultFalse;
    // The bypass byte is stored only once the whole state has been accepted: a refused state
    // changes nothing.
    uint8_t bypassByte = 0;
    // The byte is only held here until the chunk has been accepted.
    if (stream.read(&bypassByte, 1) != 0) return kVst3ResultFalse;

    int64_t current = 0;
    int64_t end = 0;
    int64_t ignored = 0;
    // The current position, then a seek to the end, then a seek back give the remaining length.
    // For example, current 2 and end 142 leave 140 bytes for the chunk.
    if (stream.tell(current) != 0) return kVst3ResultFalse;
    if (stream.seek(0, 2, end) != 0) return kVst3ResultFalse;
    if (stream.seek(current, 0, ignored) != 0) return kVst3ResultFalse;

    // A stream that claims a negative remaining length, or one beyond int32, is refused.
    const int64_t remaining = end - current;
    if (remaining < 0 || remaining > std::numeric_limits<int32_t>::max()) return kVst3ResultFalse;
    const auto length = static_cast<int32_t>(remaining);

    std::vector<uint8_t> buffer;
    try {
        // A huge claimed length can fail to allocate; bad_alloc is reported as a false result
        // instead of reaching the host.
        buffer.assign(static_cast<size_t>(length), 0);
    } catch (const std::bad_alloc&) {
        return kVst3ResultFalse;
    }
    if (stream.read(buffer.data(), length) != 0) return kVst3ResultFalse;
    try {
        client.presetBank().restoreStateChunk(buffer.data(), buffer.size());
    } catch (const StateChunkError&) {
        return kVst3ResultFalse;
    }
    // Reached only after restoreStateChunk succeeded, so a refused chunk leaves bypass untouched.
    bypass.exchange(bypassByte != 0);
    return kVst3ResultOk;
}

namespace {
int32_t recordSize(const void* record) {
    int32_t size;
    // memcpy reads the size field in host byte order without needing an aligned record.
    std::memcpy(&size, record, sizeof size);
    return size;
}
const uint8_t* recordData(const void* record) {
    return static_cast<const uint8_t*>(record) + kAaxChunkDataOffset;
}
// The record's data size when it is non-negative and lies within the record's real bytes.
bool recordDataFits(const void* record, size_t recordBytes, int32_t& size) {
    if (record == nullptr || recordBytes < kAaxChunkDataOffset) return false;
    size = recordSize(record);
    // The subtraction cannot wrap because recordBytes >= 56 was checked first. For example,
    // recordBytes 196 allows a size of up to 140.
    return size >= 0 && static_cast<size_t>(size) <= recordBytes - kAaxChunkDataOffset;
}
}  // namespace

int32_t aaxChunkSize(const framework::Client& client, uint32_t chunkId, int32_t& size) {
    if (chunkId != kAaxChunkId) {
        size = 0;
        return kAaxErrorInvalidChunkId;
    }
    // Builds a whole chunk only to measure it; the size is narrowed to int32.
    size = client.presetBank().writeStateChunk().size();
    return kAaxResultOk;
}

int32_t aaxGetChunk(const framework::Client& client, uint32_t chunkId, void* record) {
    if (chunkId != kAaxChunkId || record == nullptr) return kAaxErrorInvalidChunkId;
    const framework::GrowableArray<uint8_t> chunk = client.presetBank().writeStateChunk();
    const int32_t size = chunk.size();
    std::memcpy(record, &size, sizeof size);
    // A size of 0 writes only the size field.
    if (size > 0)
        std::memcpy(static_cast<uint8_t*>(record) + kAaxChunkDataOffset, chunk.data(),
                    static_cast<size_t>(size));
    return kAaxResultOk;
}

int32_t aaxSetChunk(framework::Client& client, uint32_t chunkId, const void* record, size_t recordBytes) {
    if (chunkId != kAaxChunkId) return kAaxErrorInvalidChunkId;
    int32_t size = 0;
    if (!recordDataFits(record, recordBytes, size)) return kAaxErrorInvalidChunkId;
    try {
        client.presetBank().restoreStateChunk(recordData(record), static_cast<size_t>(size));
    } catch (const StateChunkError&) {
        return kAaxErrorInvalidChunkId;
    }
    return kAaxResultOk;
}

int32_t aaxCompareChunk(const framework::Client& client, const void* record, size_t recordBytes,
                        bool& equal) {
    const framework::GrowableArray<uint8_t> chunk = client.presetBank().writeStateChunk();
    int32_t size = 0;
    if (!recordDataFits(record, recordBytes, size)) {
        // A record that is null, too short or has a bad size counts as unequal, yet the call still
        // reports success.
        equal = false;
        return kAaxResultOk;
    }
    equal = chunk.size() == size &&
            (size == 0 || std::memcmp(chunk.data(), recordData(record), static_cast<size_t>(size)) == 0);
    return kAaxResultOk;
}

}  // namespace client
