// Text as the tool meets it: UTF-8 on the command line and in files, UCS-2 in device paths and
// load options, hexadecimal for bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/support/result.h"

namespace devpath {

// UTF-8 to UCS-2. Fails, with the byte offset, at a malformed sequence, an overlong or
// surrogate form, a character above U+FFFF (UCS-2 has none) or a 0 character.
host::Result<std::u16string> Utf8ToUcs2(std::string_view Text);

// UCS-2 to UTF-8; a surrogate code unit, which no UCS-2 text holds, becomes U+FFFD.
std::string Ucs2ToUtf8(std::u16string_view Text);

// Hexadecimal digits (either case) to bytes, two digits a byte, blanks and line breaks between
// them ignored. Fails, with the character offset, at any other character or an odd digit count.
host::Result<std::vector<uint8_t>> ParseHex(std::string_view Text);

// Upper-case hexadecimal, two digits a byte, nothing between them.
std::string HexText(std::span<const uint8_t> Bytes);

// Whether Bytes are hexadecimal text rather than binary: at least one hexadecimal digit, and
// nothing but digits and blanks. A binary device path never is: its end node holds 0x7F 0xFF.
bool LooksLikeHexText(std::span<const uint8_t> Bytes);

} // namespace devpath
