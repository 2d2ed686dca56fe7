// Decimal and hexadecimal UCS-2 text to unsigned 64-bit numbers. Leading white space (space and
// tab) and zeros are stepped over; no sign is accepted. The conversions with a status refuse
// texts longer than MaxTextLength characters.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"

// Reads the decimal digits after any white space and zeros. EFI_SUCCESS with *End (optional) at
// the first character that is not a digit; a text without digits gives 0 with *End just past
// the skipped white space and zeros. On overflow *Value is all ones, *End is at the digit that
// did not fit and the result is EFI_UNSUPPORTED. EFI_INVALID_PARAMETER, writing nothing, when
// String or Value is absent or the text is longer than MaxTextLength.
EFI_STATUS DecimalTextToU64(const char16_t* String, const char16_t** End, uint64_t* Value);

// The same for hexadecimal digits of either case, after an optional "0x" or "0X" prefix that is
// only taken when a "0" stands directly before the "x". An "x" reached without a "0" before it
// gives 0 with *End at the start of the text.
EFI_STATUS HexTextToU64(const char16_t* String, const char16_t** End, uint64_t* Value);

// HexTextToU64 without status or end: the value, all ones on overflow, 0 for an absent text or
// one longer than MaxTextLength.
uint64_t HexTextToValue(const char16_t* String);
