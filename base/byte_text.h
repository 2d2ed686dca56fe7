// Hexadecimal UCS-2 text to bytes, two digits a byte with the high half first: byte strings of
// a given digit count, and GUIDs in their 8-4-4-4-12 form. Outputs are written only on success.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"

// Converts exactly DigitCount characters into DigitCount / 2 bytes of Buffer; bytes past those
// are not touched. Checked in this order: EFI_INVALID_PARAMETER when String or Buffer is absent,
// DigitCount is above MaxTextLength or odd; EFI_BUFFER_TOO_SMALL when BufferSize is below
// DigitCount / 2; EFI_UNSUPPORTED when one of the characters is not a hexadecimal digit (the
// test stops there, so a terminating 0 among them ends the reading). A DigitCount of 0 succeeds.
EFI_STATUS HexTextToBytes(const char16_t* String, uint64_t DigitCount, uint8_t* Buffer,
                          uint64_t BufferSize);

// 36 characters "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" of hexadecimal digits in either case, no
// braces; characters after them are not examined. The first three groups are the numbers Data1,
// Data2 and Data3, the last two the eight bytes of Data4 in text order. EFI_INVALID_PARAMETER
// when String or Guid is absent; EFI_UNSUPPORTED at the first character out of place, which is
// not read past.
EFI_STATUS GuidTextToGuid(const char16_t* String, EFI_GUID* Guid);
