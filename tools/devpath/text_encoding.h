// The host side's text conversions under the names the tool's commands use.
#pragma once

#include "host/support/text_encoding.h"

namespace devpath {

using host::ClassifyHexText;
using host::HexLikeness;
using host::LooksLikeHexText;
using host::ParseHex;
using host::TextSpan;
using host::TrimmedSpan;
using host::Ucs2ToUtf8;
using host::Utf8ToUcs2;

// Upper-case hexadecimal of bytes (host::HexBytes); host::HexText writes a number.
inline std::string HexText(std::span<const uint8_t> Bytes) {
  return host::HexBytes(Bytes);
}

} // namespace devpath
