// Text between the plug-in (8-bit, UTF-8) and the host protocol (UTF-16, NUL-terminated,
// fixed-size arrays).
#pragma once

#include <cstdint>
#include <string_view>

namespace framework::vst3 {

// Writes text as UTF-16 into out[capacity], cut to capacity - 1 code units, terminated.
void copyToUtf16(std::string_view text, char16_t* out, int32_t capacity);
// Reads a NUL-terminated UTF-16 text into out[capacity] as UTF-8; returns the text written.
// Reads at most capacity - 1 code units of `text`.
std::string_view copyFromUtf16(const char16_t* text, char* out, int32_t capacity);
// Writes text into an 8-bit array of the protocol, cut to capacity - 1 bytes, terminated.
void copyToChars(std::string_view text, char* out, int32_t capacity);

}  // namespace framework::vst3
