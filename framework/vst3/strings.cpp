/*
 * Converts text between the plug-in's UTF-8 and the protocol's fixed arrays: UTF-8 to UTF-16,
 * UTF-16 to UTF-8, and plain 8-bit copies. Each cuts to capacity - 1 units, terminates, and writes
 * nothing for a capacity of 0 or less. Also holds the 16-byte comparison of class and interface
 * IDs.
 */
#include "framework/vst3/strings.h"

#include <cstring>

#include "framework/vst3/abi.h"

namespace framework::vst3 {

void copyToUtf16(std::string_view text, char16_t* out, int32_t capacity) {
    if (capacity <= 0) return;
    int32_t n = 0;
    size_t i = 0;
    // n < capacity - 1 keeps one unit free for the terminator written after the loop.
    while (i < text.size() && n < capacity - 1) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        size_t len = 1;
        // The lead byte picks the sequence length. A lead byte whose continuation bytes would run
        // past the end stays a single unit with the byte's own value. Example: C3 A9 gives (0x03
        // << 6) | 0x29 = 0xE9.
        if (c >= 0xF0 && i + 3 < text.size()) {
            cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
                 (text[i + 3] & 0x3Fu);
            len = 4;
        } else if (c >= 0xE0 && i + 2 < text.size()) {
            cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            len = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            len = 2;
        }
        i += len;
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 - 0x10000 = 0xF600 gives
        // 0xD800 + 0x3D and 0xDC00 + 0x200. A pair that does not fit whole is dropped, not halved.
        if (cp >= 0x10000) {
            if (n + 2 > capacity - 1) break;
            cp -= 0x10000;
            out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(cp);
        }
    }
    out[n] = 0;
}

std::string_view copyFromUtf16(const char16_t* text, char* out, int32_t capacity) {
    if (capacity <= 0) return {};
    int32_t n = 0;
    // At most capacity - 1 code units are read, so a host array of that many units and its
    // terminator is never read past, even when the terminator is missing.
    for (int32_t i = 0; i < capacity - 1 && text[i]; ++i) {
        char32_t cp = text[i];
        // A high surrogate is combined only with a low surrogate that is still inside the read
        // limit. Any other surrogate is encoded as it stands.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < capacity - 1 && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        char buf[4];
        int32_t len;
        if (cp < 0x80) {
            buf[0] = static_cast<char>(cp);
            len = 1;
        } else if (cp < 0x800) {
            buf[0] = static_cast<char>(0xC0 | (cp >> 6));
            buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
            len = 2;
        } else if (cp < 0x10000) {
            buf[0] = static_cast<char>(0xE0 | (cp >> 12));
            buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
            len = 3;
        } else {
            buf[0] = static_cast<char>(0xF0 | (cp >> 18));
            buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
            len = 4;
        }
        // A character whose bytes do not all fit ends the text, so no partial sequence is written.
        if (n + len > capacity - 1) break;
        std::memcpy(out + n, buf, len);
        n += len;
    }
    out[n] = 0;
    return {out, static_cast<size_t>(n)};
}

void copyToChars(std::string_view text, char* out, int32_t capacity) {
    if (capacity <= 0) return;
    // Copies min(size, capacity - 1) bytes from data(), so the source needs no terminator.
    // Example: capacity 64 keeps at most 63 bytes plus the NUL.
    const size_t n =
        text.size() < static_cast<size_t>(capacity - 1) ? text.size() : static_cast<size_t>(capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

namespace abi {
// A null ID never matches; otherwise all 16 bytes must be equal.
bool sameUid(const void* a, const Uid& b) { return a && std::memcmp(a, b.bytes, 16) == 0; }
}  // namespace abi

}  // namespace framework::vst3
