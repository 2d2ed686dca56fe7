// EFI_ACPI_TABLE_PROTOCOL (UEFI 2.10, 20.2) for the host firmware: it keeps a copy of every
// installed table, in installation order, for the test or tool to examine. Installed only when
// asked (Firmware::InstallAcpiTableProtocol), so a firmware without it can be had.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/uefi/efi_acpi_table.h"

namespace host {

struct InstalledTable {
  UINTN Key = 0;              // as returned through TableKey: non-zero, increasing
  UINTN SizePassed = 0;       // AcpiTableBufferSize as the caller passed it
  std::vector<uint8_t> Bytes; // the SizePassed bytes of the buffer at the time of the call

  // The Length field of the header (offset 4).
  uint32_t Length() const;
  // True when bytes 0 to Length - 1 add up to 0 modulo 256.
  bool ChecksumValid() const;
};

class AcpiTableRecorder {
public:
  explicit AcpiTableRecorder(EFI_HANDLE Handle);
  AcpiTableRecorder(const AcpiTableRecorder&) = delete;
  AcpiTableRecorder& operator=(const AcpiTableRecorder&) = delete;

  EFI_ACPI_TABLE_PROTOCOL* Protocol() { return &Interface; }
  EFI_HANDLE Handle() const { return ProtocolHandle; }
  // The tables installed and not uninstalled, in installation order.
  const std::vector<InstalledTable>& Tables() const { return Installed; }
  const InstalledTable* Find(UINTN Key) const;

  // The members' work, after the injector: EFI_INVALID_PARAMETER for an absent buffer or key
  // pointer, a size below the 36-byte header, or a header Length larger than the size;
  // EFI_OUT_OF_RESOURCES for a size past what a 32-bit Length states or past the room Capacity
  // leaves. A copy this process cannot hold throws std::bad_alloc, which the protocol's entry
  // point answers as EFI_OUT_OF_RESOURCES.
  EFI_STATUS Install(const void* AcpiTableBuffer, UINTN AcpiTableBufferSize, UINTN* TableKey);
  // EFI_NOT_FOUND for a key that names no installed table.
  EFI_STATUS Uninstall(UINTN TableKey);

  // The bytes the installed tables may hold together (each install copies its table): far above
  // any real platform's tables, far below what would exhaust this machine. A loop installing
  // tables, or one wild size, then runs out of room as firmware would, before any copy.
  static constexpr uint64_t DefaultCapacity = 256ull * 1024 * 1024;
  void SetCapacity(uint64_t Bytes) { CapacityBytes = Bytes; }
  // Whether a table of Size bytes would be refused for want of room.
  bool ExceedsRoom(uint64_t Size) const { return Size > CapacityBytes - KeptBytes; }

private:
  // First member, so that the protocol pointer is the object's address.
  EFI_ACPI_TABLE_PROTOCOL Interface{};
  EFI_HANDLE ProtocolHandle;
  std::vector<InstalledTable> Installed;
  UINTN NextKey = 1;
  uint64_t CapacityBytes = DefaultCapacity;
  uint64_t KeptBytes = 0; // of the installed tables
};

// The size of the ACPI description header (ACPI 6.5, 5.2.6).
constexpr UINTN AcpiHeaderSize = 36;

} // namespace host
