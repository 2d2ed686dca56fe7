// The image's entry point.
#pragma once

#include "base/uefi/efi_system_table.h"

// Saves the system table and its boot services for every later firmware call, then publishes
// the processor table and returns its status unchanged.
extern "C" EFI_STATUS EFIAPI DriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);
