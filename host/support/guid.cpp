// EFI_GUID comparison and its registry text form, both ways.
#include "host/support/guid.h"

#include "base/char_class.h"

#include <cstdio>
#include <cstring>

namespace host {

// Compares GUIDs as raw bytes and converts them to and from 36-character text. The text shows
// Data1 to Data3 as numbers, most significant digit first, and Data4 in storage order.
// GuidFromText therefore gathers 16 bytes in text order, then builds the first three fields with
// shifts, which works for either host byte order.
bool SameGuid(const EFI_GUID& Left, const EFI_GUID& Right) {
  return std::memcmp(&Left, &Right, sizeof(EFI_GUID)) == 0;
}

std::string GuidText(const EFI_GUID& Guid) {
  char Text[40];
  std::snprintf(Text, sizeof Text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Guid.Data1,
                Guid.Data2, Guid.Data3, Guid.Data4[0], Guid.Data4[1], Guid.Data4[2], Guid.Data4[3],
                Guid.Data4[4], Guid.Data4[5], Guid.Data4[6], Guid.Data4[7]);
  return Text;
}

std::optional<EFI_GUID> GuidFromText(std::string_view Text) {
  // Hex digit positions of the 8-4-4-4-12 form.
  if (Text.size() != 36 || Text[8] != '-' || Text[13] != '-' || Text[18] != '-' ||
      Text[23] != '-') {
    return std::nullopt;
  }
  uint8_t Raw[16] = {};
  size_t Digit = 0;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    if (Index == 8 || Index == 13 || Index == 18 || Index == 23) {
      continue;
    }
    uint32_t Value = HexValueOf(static_cast<unsigned char>(Text[Index]));
    if (Value == NotHexDigit) {
      return std::nullopt;
    }
    Raw[Digit / 2] = uint8_t(Raw[Digit / 2] << 4 | Value);
    ++Digit;
  }
  EFI_GUID Guid{};
  Guid.Data1 = uint32_t(Raw[0]) << 24 | uint32_t(Raw[1]) << 16 | uint32_t(Raw[2]) << 8 | Raw[3];
  Guid.Data2 = uint16_t(Raw[4] << 8 | Raw[5]);
  Guid.Data3 = uint16_t(Raw[6] << 8 | Raw[7]);
  for (int Index = 0; Index < 8; ++Index) {
    Guid.Data4[Index] = Raw[8 + Index];
  }
  return Guid;
}

} // namespace host
