// A test image (an EFI application) that does what the low bits of its image handle ask: 1
// writes through a null pointer, 2 executes an undefined instruction, 3 writes into its own
// read-only data, 4 allocates and releases pool through the system table; anything else returns
// EFI_SUCCESS at once.
#include "base/uefi/efi_system_table.h"

namespace {

const volatile uint32_t ReadOnlyWord = 0x600DF00D;
uint32_t* volatile NullPointer = nullptr;

} // namespace

extern "C" __attribute__((noinline)) void WriteThroughNull() {
  *NullPointer = 1;
}

extern "C" __attribute__((noinline)) void ExecuteUndefined() {
  __builtin_trap();
}

extern "C" __attribute__((noinline)) void WriteReadOnlyData() {
  *const_cast<volatile uint32_t*>(&ReadOnlyWord) = 0;
}

extern "C" EFI_STATUS EFIAPI FaultProbeEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* Table) {
  switch (reinterpret_cast<uint64_t>(ImageHandle) & 0xFF) {
  case 1:
    WriteThroughNull();
    break;
  case 2:
    ExecuteUndefined();
    break;
  case 3:
    WriteReadOnlyData();
    break;
  case 4: {
    void* Block = nullptr;
    EFI_STATUS Status = Table->BootServices->AllocatePool(EfiBootServicesData, 64, &Block);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    return Table->BootServices->FreePool(Block);
  }
  default:
    break;
  }
  return EFI_SUCCESS;
}
