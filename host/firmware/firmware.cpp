#include "host/firmware/firmware.h"

#include <cstdio>
#include <cstdlib>

#include "base/saved_tables.h"
#include "base/uefi/efi_acpi_table.h"
#include "host/firmware/acpi_table_recorder.h"
#include "host/firmware/service_guard.h"
#include "host/firmware/volume_protocol.h"

namespace host {
namespace {

// Set only once the constructor has filled both tables; while it is null, calling an implemented
// service aborts.
Firmware* CurrentFirmware = nullptr;
CHAR16 VendorName[] = u"Host firmware substitute";

constexpr const char* BootService = "a boot service";

Firmware& Live() {
  return LiveFirmware(BootService);
}

// Each entry point runs its work through ServeCall (or GuardService): no exception crosses into
// the image.

EFI_STATUS EFIAPI HostAllocatePages(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                                    EFI_PHYSICAL_ADDRESS* Memory) {
  return ServeCall(BootService, FailableOperation::AllocatePages, [&](Firmware& Live) {
    return Live.Pool().AllocatePages(Type, MemoryType, Pages, Memory);
  });
}

// Only a misuse, recorded as a problem, takes memory here; it is refused either way.
EFI_STATUS EFIAPI HostFreePages(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages) {
  return ServeCall(
      BootService, FailableOperation::FreePages,
      [&](Firmware& Live) { return Live.Pool().FreePages(Memory, Pages); }, EFI_INVALID_PARAMETER,
      EFI_INVALID_PARAMETER);
}

EFI_STATUS EFIAPI HostAllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer) {
  return ServeCall(BootService, FailableOperation::AllocatePool,
                   [&](Firmware& Live) { return Live.Pool().Allocate(PoolType, Size, Buffer); });
}

// An injected FreePool failure still releases the block, as the status of a release is all a
// caller can observe; the failure shows only in the returned status. As for FreePages, only a
// misuse takes memory.
EFI_STATUS EFIAPI HostFreePool(void* Buffer) {
  return GuardService(
      [&] {
        auto Failure = Live().Enter(FailableOperation::FreePool);
        EFI_STATUS Status = Live().Pool().Free(Buffer);
        return Failure ? *Failure : Status;
      },
      EFI_INVALID_PARAMETER, EFI_INVALID_PARAMETER);
}

EFI_STATUS EFIAPI HostInstallProtocolInterface(EFI_HANDLE* Handle, const EFI_GUID* Protocol,
                                               uint32_t InterfaceType, void* Interface) {
  return ServeCall(BootService, FailableOperation::InstallProtocolInterface, [&](Firmware& Live) {
    if (Protocol == nullptr || InterfaceType != 0) {
      return EFI_INVALID_PARAMETER;
    }
    return Live.Handles().InstallProtocol(Handle, *Protocol, Interface);
  });
}

EFI_STATUS EFIAPI HostHandleProtocol(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                     void** Interface) {
  return ServeCall(BootService, FailableOperation::HandleProtocol, [&](Firmware& Live) {
    return Live.Handles().HandleProtocol(Handle, Protocol, Interface);
  });
}

EFI_STATUS EFIAPI HostLocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE SearchType,
                                         const EFI_GUID* Protocol, void* /*SearchKey*/,
                                         UINTN* NoHandles, EFI_HANDLE** Buffer) {
  return ServeCall(BootService, FailableOperation::LocateHandleBuffer, [&](Firmware& Live) {
    return Live.Handles().LocateHandleBuffer(Live.Pool(), SearchType, Protocol, NoHandles, Buffer);
  });
}

EFI_STATUS EFIAPI HostLocateProtocol(const EFI_GUID* Protocol, void* /*Registration*/,
                                     void** Interface) {
  return ServeCall(BootService, FailableOperation::LocateProtocol, [&](Firmware& Live) {
    return Live.Handles().LocateProtocol(Protocol, Interface);
  });
}

// Every service the substitute does not provide.
EFI_STATUS EFIAPI HostUnsupportedService() {
  return EFI_UNSUPPORTED;
}

} // namespace

Firmware* Firmware::Current() {
  return CurrentFirmware;
}

Firmware& LiveFirmware(const char* Caller) {
  if (CurrentFirmware == nullptr) {
    std::fprintf(stderr, "host firmware: %s was called with no firmware alive\n", Caller);
    std::abort();
  }
  return *CurrentFirmware;
}

// The initializers read the saved pointers before the body overwrites them, so the destructor can
// put back whatever was there.
Firmware::Firmware()
    : PreviousSystemTable(SavedSystemTable), PreviousBootServices(SavedBootServices) {
  if (CurrentFirmware != nullptr) {
    std::fprintf(stderr, "host firmware: only one firmware may be alive at a time\n");
    std::abort();
  }
  // Every pointer-sized slot from RaiseTPL to the end of the table first gets the unsupported
  // stub, so calling a service with no implementation returns a status instead of jumping through
  // null. The real services must be assigned after this loop, or it would overwrite them.
  EFI_UNUSED_SERVICE* Slot = &Boot.RaiseTPL;
  EFI_UNUSED_SERVICE* End = reinterpret_cast<EFI_UNUSED_SERVICE*>(&Boot + 1);
  for (; Slot < End; ++Slot) {
    *Slot = HostUnsupportedService;
  }
  // The loop also filled this data field, which has to be null again.
  Boot.Reserved = nullptr;
  Boot.Hdr.Signature = EfiBootServicesSignature;
  // Major version in the upper 16 bits, minor times ten in the lower: 2.10 is 0x00020064.
  Boot.Hdr.Revision = (2 << 16) | 100;
  Boot.Hdr.HeaderSize = sizeof(EFI_BOOT_SERVICES);
  Boot.AllocatePages = HostAllocatePages;
  Boot.FreePages = HostFreePages;
  Boot.AllocatePool = HostAllocatePool;
  Boot.FreePool = HostFreePool;
  Boot.InstallProtocolInterface = HostInstallProtocolInterface;
  Boot.HandleProtocol = HostHandleProtocol;
  Boot.LocateHandleBuffer = HostLocateHandleBuffer;
  Boot.LocateProtocol = HostLocateProtocol;

  System.Hdr.Signature = EfiSystemTableSignature;
  System.Hdr.Revision = (2 << 16) | 100;
  System.Hdr.HeaderSize = sizeof(EFI_SYSTEM_TABLE);
  System.FirmwareVendor = VendorName;
  System.BootServices = &Boot;

  CurrentFirmware = this;
  SavedSystemTable = &System;
  SavedBootServices = &Boot;
}

// The tables are members of this object, so the saved pointers must stop referring to them before
// it goes.
Firmware::~Firmware() {
  CurrentFirmware = nullptr;
  SavedSystemTable = PreviousSystemTable;
  SavedBootServices = PreviousBootServices;
}

// The status needs no check: the handle was just created and carries no protocol yet, so it is
// neither unknown nor a duplicate.
HostVolume& Firmware::InstallVolume(ParsedVolume Volume) {
  EFI_HANDLE Handle = Database.CreateHandle();
  // Holding volumes by unique_ptr keeps each one's address fixed as the list grows; the database
  // and callers hold pointers into them.
  VolumeList.push_back(std::make_unique<HostVolume>(std::move(Volume), Handle));
  Database.InstallProtocol(&Handle, EfiFirmwareVolume2ProtocolGuid, VolumeList.back()->Protocol());
  return *VolumeList.back();
}

HostVolume* Firmware::VolumeOf(const EFI_FIRMWARE_VOLUME2_PROTOCOL* Interface) const {
  for (const auto& Volume : VolumeList) {
    if (Volume->Protocol() == Interface) {
      return Volume.get();
    }
  }
  return nullptr;
}

AcpiTableRecorder& Firmware::InstallAcpiTableProtocol() {
  // A second recorder would mean a second handle with the same protocol, and tables could be split
  // between the two.
  if (!Acpi) {
    EFI_HANDLE Handle = Database.CreateHandle();
    Acpi = std::make_unique<AcpiTableRecorder>(Handle);
    Database.InstallProtocol(&Handle, EfiAcpiTableProtocolGuid, Acpi->Protocol());
  }
  return *Acpi;
}

std::string Firmware::Leaks(EFI_MEMORY_TYPE Except) const {
  return Memory.DescribeLiveBlocks(Except);
}

} // namespace host
