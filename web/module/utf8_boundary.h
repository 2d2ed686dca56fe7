// UTF-8 at the module's edge, UCS-2 inside: the library's texts are char16_t.
#pragma once

#include <stdint.h>

// The UCS-2 text of Size bytes of UTF-8, 0-terminated, in pool the caller releases; nullptr when
// the pool refuses, or when the bytes hold a malformed sequence, a character above U+FFFF or a 0
// character (*BadByte is then its offset, else Size).
char16_t* Utf8ToPoolUcs2(const uint8_t* Utf8, uint32_t Size, uint32_t* BadByte);

// The UTF-8 of the 0-terminated UCS-2 Text, a text the library made: the start of a pool block, in
// pool the caller releases, its length in *Size (no terminator is counted, one is written); a
// surrogate code unit becomes U+FFFD, as the tools print it. nullptr when the pool refuses.
uint8_t* Ucs2ToPoolUtf8(const char16_t* Text, uint32_t* Size);

// Writes the UTF-8 of the Length code units at Text at To (at most 3 bytes a unit), surrogates
// as U+FFFD, and returns the position after it.
uint8_t* WriteUtf8(uint8_t* To, const char16_t* Text, uint64_t Length);
