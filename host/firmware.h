// The host firmware substitute: a system table and a boot-services table whose services run on
// Linux against a tracked pool, a handle database and a failure injector. While a Firmware
// object lives it is the current firmware and SavedSystemTable/SavedBootServices point at it,
// so the core and the library run unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/uefi/efi_system_table.h"
#include "host/failure_injector.h"
#include "host/handle_database.h"
#include "host/tracked_pool.h"

namespace host {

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

  // Counts a call of a named operation (a boot service or a protocol member) and returns the
  // status it must fail with, if the injector planned a failure for it.
  std::optional<EFI_STATUS> Enter(std::string_view Operation) { return Failures.Enter(Operation); }

  // One line per live block other than those of type Except: what a run of the library or
  // the driver leaked. Empty when nothing is left.
  std::string Leaks(EFI_MEMORY_TYPE Except = EfiMaxMemoryType) const;

private:
  EFI_SYSTEM_TABLE System{};
  EFI_BOOT_SERVICES Boot{};
  TrackedPool Memory;
  HandleDatabase Database;
  FailureInjector Failures;
  EFI_SYSTEM_TABLE* PreviousSystemTable;
  EFI_BOOT_SERVICES* PreviousBootServices;
};

} // namespace host
