// What the driver knows about its input: the firmware file that holds the SSDT, and its
// signature; the header's layout is in base/uefi/acpi_table_format.h.
#pragma once

#include <stdint.h>

#include "base/uefi/acpi_table_format.h"
#include "base/uefi/efi_types.h"

// DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000: the firmware file whose raw sections hold the SSDT.
constexpr EFI_GUID SsdtFileGuid = {
    0xDEADBEEF, 0xDEAD, 0xDEAD, {0xDE, 0xAD, 0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x00}};

// "SSDT" read as a little-endian 32-bit word: the first four bytes of the table's section.
constexpr uint32_t SsdtSignature = 0x54445353;
