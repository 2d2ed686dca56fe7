// Text as the host side meets it: UTF-8 on the command line and in files, UCS-2 in device paths
// and load options, hexadecimal for bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/support/result.h"

namespace host {

// UTF-8 to UCS-2. Fails, with the byte offset, at a malformed sequence, an overlong or
// surrogate form, a character above U+FFFF (UCS-2 has none) or a 0 character.
Result<std::u16string> Utf8ToUcs2(std::string_view Text);

// A text file's bytes as UTF-8: UTF-16 that starts with its byte-order mark (FF FE for little-
// endian, FE FF for big-endian, as Windows editors and PowerShell write it) decoded without the
// mark, anything else as it is. Fails, with the byte offset, at an odd last byte or a surrogate,
// which stands for a character above U+FFFF that no UCS-2 text holds.
Result<std::string> TextBytesToUtf8(std::span<const uint8_t> Bytes);

// UCS-2 to UTF-8; a surrogate code unit, which no UCS-2 text holds, becomes U+FFFD.
std::string Ucs2ToUtf8(std::u16string_view Text);

// UCS-2 code units as bytes, little-endian, without a terminating 0: the form of UCS-2 text in
// load options and variables.
std::vector<uint8_t> Ucs2Bytes(std::u16string_view Text);

// Bytes as a person may read them in a message: printable ASCII as it is, every other byte ".".
std::string PrintableOrDot(std::string_view Bytes);

// Hexadecimal digits (either case) to bytes, two digits a byte; a leading UTF-8 byte-order mark,
// white space and the separators ":" and "-" are ignored wherever they stand. Fails, with the
// character offset (a byte's, as every character it accepts is one byte), at any other character
// or an odd digit count.
Result<std::vector<uint8_t>> ParseHex(std::string_view Text);

// Upper-case hexadecimal, two digits a byte, nothing between them.
std::string HexBytes(std::span<const uint8_t> Bytes);

// How much Bytes look like the hexadecimal text ParseHex takes. Hex: at least one digit, and
// nothing but what ParseHex ignores besides. NearlyHex: printable text (ASCII, white space, a
// leading byte-order mark) of which at least half, white space and separators aside, is digits,
// so that a person meant hexadecimal and a stray character spoilt it. A binary device path is
// neither: its end node holds 0x7F 0xFF.
enum class HexLikeness { Hex, NearlyHex, NotHex };
HexLikeness ClassifyHexText(std::span<const uint8_t> Bytes);

// ClassifyHexText(Bytes) == HexLikeness::Hex.
bool LooksLikeHexText(std::span<const uint8_t> Bytes);

// Where the text a person means lies in Text: past a leading byte-order mark (U+FEFF) and the
// white space (space, tab, line breaks, vertical tab, form feed) around it, in characters of Text.
struct TextSpan {
  size_t Start = 0;
  size_t Length = 0;
};
TextSpan TrimmedSpan(std::u16string_view Text);

} // namespace host
