// Boot services whose pool is malloc and free, behind SavedBootServices for as long as the
// object lives: the library's own cost, without the host firmware's bookkeeping.
#pragma once

#include <cstdlib>

#include "base/saved_tables.h"

class BarePool {
public:
  BarePool() : Saved(SavedBootServices) {
    Services.AllocatePool = Allocate;
    Services.FreePool = Free;
    SavedBootServices = &Services;
  }
  ~BarePool() { SavedBootServices = Saved; }
  BarePool(const BarePool&) = delete;
  BarePool& operator=(const BarePool&) = delete;

private:
  static EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE, UINTN Size, void** Buffer) {
    *Buffer = std::malloc(Size == 0 ? 1 : Size);
    return *Buffer != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }
  static EFI_STATUS EFIAPI Free(void* Buffer) {
    std::free(Buffer);
    return EFI_SUCCESS;
  }

  EFI_BOOT_SERVICES Services{};
  EFI_BOOT_SERVICES* Saved;
};
