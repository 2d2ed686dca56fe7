// The driver's one job: find the SSDT in a firmware volume, give it the processor information
// area, patch and checksum it, and install it.
#pragma once

#include "base/uefi/efi_system_table.h"

// Runs the publication flow once and returns the driver's result. Neither argument is used: all
// firmware calls go through SavedBootServices and the protocol interfaces.
EFI_STATUS PublishProcessorTable(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);
