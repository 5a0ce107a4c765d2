#pragma once
// The binary state chunk's reading and writing helpers.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "framework/core/growable_array.h"

namespace client {

inline constexpr uint8_t kChunkMagic[4] = {0x0B, 0x20, 0xBA, 0x92};
inline constexpr size_t kChunkHeaderSize = 24;

inline constexpr std::string_view kMsgBadMagic = "Can not load, magic number didn't match";
inline constexpr std::string_view kMsgNewerFormat =
    "Can not load chunk done with a newer, incompatible plug-in library";
inline constexpr std::string_view kMsgBadPresetIndex = "Invalid preset index in state chunk";
inline constexpr std::string_view kMsgEndOfInput = "Expected a byte, but found end of input";

// A refused chunk; what() is exactly one of the four messages above.
class StateChunkError : public std::runtime_error {
public:
    explicit StateChunkError(std::string_view message) : std::runtime_error(std::string(message)) {}
};

// Reading position over a chunk; never reads past the length it is given.
class ChunkCursor {
public:
    ChunkCursor(const uint8_t* bytes, size_t size) noexcept : next_(bytes), remaining_(size) {}

    uint8_t readByte();  // throws StateChunkError(kMsgEndOfInput) at the end
    int32_t readInt32LE();
    float readFloat32LE();
    size_t remaining() const noexcept { return remaining_; }

private:
    const uint8_t* next_;
    size_t remaining_;
};

// Reads the magic and formatMajor, skips formatMinor and the plug-in version (16 bytes).
void verifyChunkHeader(ChunkCursor& cursor);

// Appends the four bytes of value, least significant first, one byte at a time.
void appendInt32LE(framework::GrowableArray<uint8_t>& buffer, int32_t value);

}  // namespace client
