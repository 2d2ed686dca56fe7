// What the driver knows about its input: the firmware file that holds the SSDT and the parts
// of the ACPI description header it uses (ACPI 6.5, 5.2.6).
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"

// DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000: the firmware file whose raw sections hold the SSDT.
constexpr EFI_GUID SsdtFileGuid = {
    0xDEADBEEF, 0xDEAD, 0xDEAD, {0xDE, 0xAD, 0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x00}};

// "SSDT" read as a little-endian 32-bit word: the first four bytes of the table's section.
constexpr uint32_t SsdtSignature = 0x54445353;

namespace AcpiTableHeader {
constexpr uint64_t Signature = 0; // 4 bytes
constexpr uint64_t Length = 4;    // UINT32, the whole table, header included
constexpr uint64_t Checksum = 9;  // UINT8, all Length bytes add up to 0
constexpr uint64_t Size = 36;     // the first byte of the table's AML
} // namespace AcpiTableHeader
