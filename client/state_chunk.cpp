#include "client/state_chunk.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "client/parameter.h"
#include "client/preset_bank.h"
#include "framework/core/client.h"

namespace client {

uint8_t ChunkCursor::readByte() {
    if (remaining_ == 0) throw StateChunkError(kMsgEndOfInput);
    const uint8_t byte = *next_;
    ++next_;
    --remaining_;
    return byte;
}

int32_t ChunkCursor::readInt32LE() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= static_cast<uint32_t>(readByte()) << shift;
    return static_cast<int32_t>(value);
}

float ChunkCursor::readFloat32LE() {
    const auto bits = static_cast<uint32_t>(readInt32LE());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void verifyChunkHeader(ChunkCursor& cursor) {
    uint8_t magic[4];
    for (uint8_t& byte : magic) byte = cursor.readByte();
    if (std::memcmp(magic, kChunkMagic, sizeof magic) != 0) throw StateChunkError(kMsgBadMagic);
    if (cursor.readInt32LE() > 0) throw StateChunkError(kMsgNewerFormat);
    for (int i = 0; i < 8; ++i) cursor.readByte();  // formatMinor, plug-in version
}

void appendInt32LE(framework::GrowableArray<uint8_t>& buffer, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) buffer.append(static_cast<uint8_t>(bits >> shift));
}

framework::GrowableArray<uint8_t> PresetBank::writeStateChunk() const {
    // Under the bank's lock: the index and the values come from the same moment, never from
    // the middle of a program change on another thread.
    std::lock_guard<std::mutex> hold(lock_);
    framework::GrowableArray<uint8_t> buffer(2);
    for (uint8_t byte : kChunkMagic) buffer.append(byte);
    for (int i = 0; i < 8; ++i) buffer.append(0);  // formatMajor, formatMinor
    const framework::PluginIdentity& id = owner_.identity();
    appendInt32LE(buffer, (id.versionMajor << 16) | (id.versionMinor << 8) | id.versionPatch);
    appendInt32LE(buffer, currentIndex());
    appendInt32LE(buffer, owner_.parameterCount());
    for (const auto& parameter : owner_.parameters()) {
        const float value = static_cast<float>(parameter->normalizedValue());
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        appendInt32LE(buffer, static_cast<int32_t>(bits));
    }
    return buffer;
}

void PresetBank::restoreStateChunk(const uint8_t* bytes, size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    // Everything is read and checked before anything changes, so that a refused chunk leaves
    // the current index and every parameter as they were. The checks and their messages come
    // in the order the fields are read.
    ChunkCursor cursor(bytes, size);
    verifyChunkHeader(cursor);
    const int32_t presetIndex = cursor.readInt32LE();
    if (presetIndex < 0 || presetIndex >= presetCount()) throw StateChunkError(kMsgBadPresetIndex);
    const int32_t valueCount = std::max(cursor.readInt32LE(), 0);
    constexpr size_t kValueBytes = 4;
    if (cursor.remaining() / kValueBytes < static_cast<size_t>(valueCount))
        throw StateChunkError(kMsgEndOfInput);

    // The restored state is newer than a switch the audio thread kept and the values kept after it.
    dropKeptUnlocked();
    current_.store(presetIndex, std::memory_order_relaxed);
    // Values beyond the parameter list are ignored; parameters beyond the values keep theirs.
    const int32_t applied = std::min(valueCount, owner_.parameterCount());
    for (int32_t i = 0; i < applied; ++i)
        owner_.parameterAt(i)->applyFromHost(static_cast<double>(cursor.readFloat32LE()));
}

}  // namespace client
