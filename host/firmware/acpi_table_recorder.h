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
  // EFI_OUT_OF_RESOURCES for a size past what a 32-bit Length states. A copy this process cannot
  // hold throws std::bad_alloc, which the protocol's entry point answers as EFI_OUT_OF_RESOURCES.
  EFI_STATUS Install(const void* AcpiTableBuffer, UINTN AcpiTableBufferSize, UINTN* TableKey);
  // EFI_NOT_FOUND for a key that names no installed table.
  EFI_STATUS Uninstall(UINTN TableKey);

private:
  // First member, so that the protocol pointer is the object's address.
  EFI_ACPI_TABLE_PROTOCOL Interface{};
  EFI_HANDLE ProtocolHandle;
  std::vector<InstalledTable> Installed;
  UINTN NextKey = 1;
};

// The size of the ACPI description header (ACPI 6.5, 5.2.6).
constexpr UINTN AcpiHeaderSize = 36;

} // namespace host
