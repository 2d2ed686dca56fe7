// IPv4 and IPv6 address texts to their bytes in network order: dotted decimal (RFC 791) and
// colon-separated hexadecimal groups with at most one "::" (RFC 4291, 2.2), each optionally
// followed by "/" and a prefix length that is checked against its limit but not reported.
// What follows the address is not examined; Address is written only on success.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"

// Four decimal numbers 0 to 255 joined by ".", leading zeros allowed, then any number of
// "/"-separated prefix lengths 0 to 32 (a "/" without digits ends the text). Writes 4 bytes.
// EFI_INVALID_PARAMETER when String or Address is absent; EFI_UNSUPPORTED for any other
// failure, also for a text longer than MaxTextLength.
EFI_STATUS Ipv4TextToAddress(const char16_t* String, uint8_t* Address);

// Up to eight groups of one to four hexadecimal digits joined by ":", one "::" standing for one
// or more zero groups, then optionally "/" and a decimal prefix length 0 to 128. Writes 16
// bytes, each group high byte first. A dotted IPv4 tail has no meaning: its "." ends the text.
// EFI_INVALID_PARAMETER when String or Address is absent; EFI_UNSUPPORTED for any other failure,
// also when the text from the first group or prefix on is longer than MaxTextLength.
EFI_STATUS Ipv6TextToAddress(const char16_t* String, uint8_t* Address);
