#include "host/firmware/handle_database.h"

#include <cstring>

#include "host/firmware/tracked_pool.h"
#include "host/support/guid.h"

namespace host {

EFI_HANDLE HandleDatabase::CreateHandle() {
  Records.push_back(std::make_unique<HandleRecord>());
  return Records.back().get();
}

// The handle is only compared with known addresses, never followed, so a null or made-up one gives
// nullptr instead of a bad read.
HandleDatabase::HandleRecord* HandleDatabase::Lookup(EFI_HANDLE Handle) const {
  for (const auto& Record : Records) {
    if (Record.get() == Handle) {
      return Record.get();
    }
  }
  return nullptr;
}

EFI_STATUS HandleDatabase::InstallProtocol(EFI_HANDLE* Handle, const EFI_GUID& Protocol,
                                           void* Interface) {
  if (Handle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HandleRecord* Record = *Handle == nullptr ? nullptr : Lookup(*Handle);
  if (*Handle != nullptr && Record == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Record == nullptr ? Records.size() >= MaxHandles
                        : Record->Protocols.size() >= MaxProtocolsPerHandle) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Record == nullptr) {
    // The new handle's record is whole before it joins, so that a refused allocation leaves no
    // handle behind.
    auto Created = std::make_unique<HandleRecord>();
    Created->Protocols.push_back(Entry{Protocol, Interface});
    Records.push_back(std::move(Created));
    *Handle = Records.back().get();
    return EFI_SUCCESS;
  }
  for (const Entry& Installed : Record->Protocols) {
    if (SameGuid(Installed.Protocol, Protocol)) {
      return EFI_INVALID_PARAMETER;
    }
  }
  Record->Protocols.push_back(Entry{Protocol, Interface});
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::HandleProtocol(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                          void** Interface) const {
  if (Protocol == nullptr || Interface == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HandleRecord* Record = Lookup(Handle);
  if (Record == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  for (const Entry& Installed : Record->Protocols) {
    if (SameGuid(Installed.Protocol, *Protocol)) {
      *Interface = Installed.Interface;
      return EFI_SUCCESS;
    }
  }
  // The handle is known but lacks the protocol; an unknown handle was already refused with
  // EFI_INVALID_PARAMETER.
  return EFI_UNSUPPORTED;
}

EFI_STATUS HandleDatabase::LocateHandleBuffer(TrackedPool& Pool, EFI_LOCATE_SEARCH_TYPE SearchType,
                                              const EFI_GUID* Protocol, UINTN* NoHandles,
                                              EFI_HANDLE** Buffer) const {
  if (NoHandles == nullptr || Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Only two searches are accepted: all handles, where Protocol may be null, and by protocol,
  // where it is required.
  if (SearchType != AllHandles && (SearchType != ByProtocol || Protocol == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<EFI_HANDLE> Matches;
  for (const auto& Record : Records) {
    // For AllHandles this starts true, and the short-circuit below then never dereferences
    // Protocol, which may be null.
    bool Match = SearchType == AllHandles;
    for (const Entry& Installed : Record->Protocols) {
      Match = Match || SameGuid(Installed.Protocol, *Protocol);
    }
    if (Match) {
      Matches.push_back(Record.get());
    }
  }
  if (Matches.empty()) {
    return EFI_NOT_FOUND;
  }
  void* Block = nullptr;
  // The array belongs to the caller, who releases it with FreePool; until then the pool tracks it
  // as a live block. Three matches take 24 bytes with 8-byte handles. If allocation fails, neither
  // output has been written.
  EFI_STATUS Status =
      Pool.Allocate(EfiBootServicesData, Matches.size() * sizeof(EFI_HANDLE), &Block);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  std::memcpy(Block, Matches.data(), Matches.size() * sizeof(EFI_HANDLE));
  *NoHandles = Matches.size();
  *Buffer = static_cast<EFI_HANDLE*>(Block);
  return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::LocateProtocol(const EFI_GUID* Protocol, void** Interface) const {
  if (Protocol == nullptr || Interface == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // With the protocol on several handles, the earliest created handle wins, not the earliest
  // installation.
  for (const auto& Record : Records) {
    for (const Entry& Installed : Record->Protocols) {
      if (SameGuid(Installed.Protocol, *Protocol)) {
        *Interface = Installed.Interface;
        return EFI_SUCCESS;
      }
    }
  }
  *Interface = nullptr;
  return EFI_NOT_FOUND;
}

std::vector<EFI_HANDLE> HandleDatabase::Handles() const {
  std::vector<EFI_HANDLE> All;
  for (const auto& Record : Records) {
    All.push_back(Record.get());
  }
  return All;
}

} // namespace host
