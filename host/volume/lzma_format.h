// The LZMA GUID-defined section and the ".lzma" (LZMA "alone") payload it carries: the section
// GUID and the 13-byte payload header's fields. The decoded data is a section stream.
#pragma once

#include <cstdint>

#include "base/uefi/efi_types.h"

namespace host {

// EE4E5898-3914-4259-9D6E-DC7BD79403CF: the GUID-defined section whose data is LZMA-compressed.
constexpr EFI_GUID LzmaSectionGuid = {
    0xEE4E5898, 0x3914, 0x4259, {0x9D, 0x6E, 0xDC, 0x7B, 0xD7, 0x94, 0x03, 0xCF}};

// The "alone" header in front of the LZMA1 stream; multi-byte fields little-endian.
namespace LzmaAloneHeader {
constexpr uint64_t Properties = 0;       // UINT8 (pb * 5 + lp) * 9 + lc
constexpr uint64_t DictionarySize = 1;   // UINT32
constexpr uint64_t UncompressedSize = 5; // UINT64; all ones: not stated, the stream has an end mark
constexpr uint64_t Size = 13;
} // namespace LzmaAloneHeader
constexpr uint64_t LzmaSizeNotStated = ~uint64_t(0);

} // namespace host
