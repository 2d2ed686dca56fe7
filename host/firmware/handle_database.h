// Handles and the protocol interfaces installed on them, in installation order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/uefi/efi_system_table.h"

namespace host {

class TrackedPool;

class HandleDatabase {
public:
  // A new handle with no protocol on it yet.
  EFI_HANDLE CreateHandle();
  // Installs Interface for Protocol on Handle (a new handle when *Handle is null).
  // EFI_OUT_OF_RESOURCES past MaxHandles handles or MaxProtocolsPerHandle protocols on one
  // handle, far above what a platform holds: a caller installing in a loop runs out of room as
  // on firmware, in bounded memory.
  static constexpr size_t MaxHandles = 65536;
  static constexpr size_t MaxProtocolsPerHandle = 256;
  EFI_STATUS InstallProtocol(EFI_HANDLE* Handle, const EFI_GUID& Protocol, void* Interface);
  EFI_STATUS HandleProtocol(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface) const;
  // ByProtocol or AllHandles; the buffer comes from Pool as EfiBootServicesData.
  EFI_STATUS LocateHandleBuffer(TrackedPool& Pool, EFI_LOCATE_SEARCH_TYPE SearchType,
                                const EFI_GUID* Protocol, UINTN* NoHandles,
                                EFI_HANDLE** Buffer) const;
  EFI_STATUS LocateProtocol(const EFI_GUID* Protocol, void** Interface) const;
  // Handles in creation order.
  std::vector<EFI_HANDLE> Handles() const;

private:
  struct Entry {
    EFI_GUID Protocol;
    void* Interface;
  };
  struct HandleRecord {
    std::vector<Entry> Protocols;
  };
  HandleRecord* Lookup(EFI_HANDLE Handle) const;

  std::vector<std::unique_ptr<HandleRecord>> Records;
};

} // namespace host
