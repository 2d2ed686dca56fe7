// The two firmware pointers through which every boot-service call of the image goes. The
// driver's entry point sets them; a host program sets them to its firmware substitute, which is
// all the library needs to run without the driver.
#pragma once

#include "base/uefi/efi_system_table.h"

extern EFI_SYSTEM_TABLE* SavedSystemTable;
extern EFI_BOOT_SERVICES* SavedBootServices;
