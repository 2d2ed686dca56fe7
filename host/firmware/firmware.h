// The host firmware substitute: a system table and a boot-services table whose services run on
// Linux against a tracked pool, a handle database and a failure injector. While a Firmware
// object lives it is the current firmware and SavedSystemTable/SavedBootServices point at it,
// so the core and the library run unchanged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/uefi/efi_system_table.h"
#include "host/firmware/failure_injector.h"
#include "host/firmware/handle_database.h"
#include "host/firmware/host_processor.h"
#include "host/firmware/service_guard.h"
#include "host/firmware/tracked_pool.h"
#include "host/volume/volume_image.h"

namespace host {

class AcpiTableRecorder;
class HostVolume;

class Firmware {
public:
  // Becomes the current firmware; only one may live at a time.
  Firmware();
  ~Firmware();
  Firmware(const Firmware&) = delete;
  Firmware& operator=(const Firmware&) = delete;

  // The live firmware, or nullptr.
  static Firmware* Current();

  EFI_SYSTEM_TABLE* SystemTable() { return &System; }
  EFI_BOOT_SERVICES* BootServices() { return &Boot; }
  TrackedPool& Pool() { return Memory; }
  HandleDatabase& Handles() { return Database; }
  FailureInjector& Injector() { return Failures; }
  // The processor that the code under test reads while this firmware is current.
  HostProcessor& Processor() { return Cpu; }

  // Installs EFI_FIRMWARE_VOLUME2_PROTOCOL over Volume on a new handle; the volume lives as long
  // as the firmware. Volumes are listed by LocateHandleBuffer in installation order.
  HostVolume& InstallVolume(ParsedVolume Volume);
  // The installed volumes, in installation order.
  const std::vector<std::unique_ptr<HostVolume>>& Volumes() const { return VolumeList; }
  // The volume whose protocol interface is Interface, or nullptr.
  HostVolume* VolumeOf(const EFI_FIRMWARE_VOLUME2_PROTOCOL* Interface) const;

  // Installs EFI_ACPI_TABLE_PROTOCOL on a new handle (once; later calls return the same
  // recorder). Until then LocateProtocol finds no ACPI table protocol.
  AcpiTableRecorder& InstallAcpiTableProtocol();
  // The recorder, or nullptr when the protocol was not installed.
  AcpiTableRecorder* AcpiTables() const { return Acpi.get(); }

  // Counts a call of a named operation (a boot service or a protocol member) and returns the
  // status it must fail with, if the injector planned a failure for it.
  std::optional<EFI_STATUS> Enter(FailableOperation Operation) { return Failures.Enter(Operation); }

  // One line per live block other than those of type Except: what a run of the library or
  // the driver leaked. Empty when nothing is left.
  std::string Leaks(EFI_MEMORY_TYPE Except = EfiMaxMemoryType) const;

private:
  EFI_SYSTEM_TABLE System{};
  EFI_BOOT_SERVICES Boot{};
  TrackedPool Memory;
  HandleDatabase Database;
  FailureInjector Failures;
  HostProcessor Cpu;
  std::vector<std::unique_ptr<HostVolume>> VolumeList;
  std::unique_ptr<AcpiTableRecorder> Acpi;
  EFI_SYSTEM_TABLE* PreviousSystemTable;
  EFI_BOOT_SERVICES* PreviousBootServices;
};

// The live firmware for a service entry point. A call with none alive (an image that kept a
// service pointer past its firmware) ends the process naming Caller: nothing could answer it.
Firmware& LiveFirmware(const char* Caller);

// The frame of a service entry point that Operation names: an injected failure answers first,
// else Body(Live); nothing either throws crosses into the image's frames (GuardService, with
// its statuses NoMemory and Other).
template <typename Work>
EFI_STATUS ServeCall(const char* Caller, FailableOperation Operation, Work&& Body,
                     EFI_STATUS NoMemory = EFI_OUT_OF_RESOURCES,
                     EFI_STATUS Other = EFI_DEVICE_ERROR) noexcept {
  return GuardService(
      [&]() -> EFI_STATUS {
        Firmware& Live = LiveFirmware(Caller);
        if (std::optional<EFI_STATUS> Failure = Live.Enter(Operation)) {
          return *Failure;
        }
        return Body(Live);
      },
      NoMemory, Other);
}

} // namespace host
