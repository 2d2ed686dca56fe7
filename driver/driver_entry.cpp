/*
 * Stores both table pointers before the publication flow starts, because that flow makes its
 * firmware calls through SavedBootServices.
 */
#include "driver/driver_entry.h"

#include "base/saved_tables.h"
#include "driver/publish_processor_table.h"

extern "C" EFI_STATUS EFIAPI DriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  SavedSystemTable = SystemTable;
  SavedBootServices = SystemTable->BootServices;
  return PublishProcessorTable(ImageHandle, SystemTable);
}
