// The texts that "%r" prints for EFI_STATUS values (UEFI 2.10, Appendix D).
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"

// The names of the rows of base/uefi/efi_status.def in order. Entries 0 to 5: EFI_SUCCESS and the
// warnings 1 to 5; entries 6 to 38: the errors 1 to 33 (entry = 5 + error code).
constexpr uint64_t StatusNameCount = 39;

// The name of Status, or nullptr for a status without a name.
const char* StatusName(EFI_STATUS Status);
