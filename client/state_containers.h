#pragma once
// The state chunk inside the hosts' containers: the VST 3 component state stream
// (leading 0, bypass byte, chunk) and the AAX chunk record (size at offset 0, data at 56).

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace framework {
class Client;
}

namespace client {

// A host byte stream. Every call returns 0 on success.
class IByteStream {
public:
    virtual ~IByteStream() = default;
    virtual int32_t write(const void* bytes, int32_t count) = 0;
    // Bytes the stream does not deliver are left as they were.
    virtual int32_t read(void* bytes, int32_t count) = 0;
    virtual int32_t tell(int64_t& position) = 0;
    // mode: 0 from the start, 1 from the current position, 2 from the end.
    virtual int32_t seek(int64_t offset, int32_t mode, int64_t& newPosition) = 0;
};

inline constexpr int32_t kVst3ResultOk = 0;
inline constexpr int32_t kVst3ResultFalse = 1;

// 0 on success, else 1 (or the failing write's result).
int32_t vst3GetState(const framework::Client& client, IByteStream& stream, const std::atomic<bool>& bypass);
// 0 on success; 1 when a stream call fails, the leading byte is not 0, the remaining length is
// negative or cannot be held, or the chunk is refused. A refused state changes nothing, the
// bypass switch included: the switch takes the stream's byte only on success.
int32_t vst3SetState(framework::Client& client, IByteStream& stream, std::atomic<bool>& bypass);

inline constexpr uint32_t kAaxChunkId = 0x56726C6E;  // 'Vrln'
inline constexpr size_t kAaxChunkDataOffset = 56;
inline constexpr int32_t kAaxResultOk = 0;
inline constexpr int32_t kAaxErrorInvalidChunkIndex = -20006;
inline constexpr int32_t kAaxErrorInvalidChunkId = -20007;

int32_t aaxChunkSize(const framework::Client& client, uint32_t chunkId, int32_t& size);
// The record must have room for aaxChunkSize bytes of data after offset 56. A null record is
// refused with -20007.
int32_t aaxGetChunk(const framework::Client& client, uint32_t chunkId, void* record);
// recordBytes: how many bytes of the record really exist (header and data). A negative size
// field, or one that reaches beyond recordBytes, is refused with -20007 and nothing is read.
int32_t aaxSetChunk(framework::Client& client, uint32_t chunkId, const void* record, size_t recordBytes);
int32_t aaxCompareChunk(const framework::Client& client, const void* record, size_t recordBytes, bool& equal);

}  // namespace client
