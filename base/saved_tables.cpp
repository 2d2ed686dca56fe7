#include "base/saved_tables.h"

// Zero-initialised data, not constructed at start-up: the image has no static constructors.
EFI_SYSTEM_TABLE* SavedSystemTable;
EFI_BOOT_SERVICES* SavedBootServices;
