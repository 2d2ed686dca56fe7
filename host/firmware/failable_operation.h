// The firmware operations that the substitute can fail on request, and the status each fails
// with when the request names none: one table for the substitute, the tests and ssdt-publish's
// --fail option and its help.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/uefi/efi_types.h"

namespace host {

// Boot services, then protocol members. The injector keeps one tally per operation.
enum class FailableOperation : uint8_t {
  AllocatePages,
  FreePages,
  AllocatePool,
  FreePool,
  InstallProtocolInterface,
  HandleProtocol,
  LocateHandleBuffer,
  LocateProtocol,
  ReadFile,           // EFI_FIRMWARE_VOLUME2_PROTOCOL
  ReadSection,        // EFI_FIRMWARE_VOLUME2_PROTOCOL
  InstallAcpiTable,   // EFI_ACPI_TABLE_PROTOCOL
  UninstallAcpiTable, // EFI_ACPI_TABLE_PROTOCOL
};

struct FailableOperationRow {
  FailableOperation Operation;
  const char* Name; // as the UEFI and PI documents name the service or member
  // A status the real service returns for a failure of its own (UEFI 2.10, 7.2, 7.3, 20.2;
  // PI 1.8 vol. 3, 3.4.1).
  EFI_STATUS DefaultStatus;
};

// In the enumeration's order.
inline constexpr FailableOperationRow FailableOperations[] = {
    {FailableOperation::AllocatePages, "AllocatePages", EFI_OUT_OF_RESOURCES},
    {FailableOperation::FreePages, "FreePages", EFI_NOT_FOUND},
    {FailableOperation::AllocatePool, "AllocatePool", EFI_OUT_OF_RESOURCES},
    {FailableOperation::FreePool, "FreePool", EFI_INVALID_PARAMETER},
    {FailableOperation::InstallProtocolInterface, "InstallProtocolInterface", EFI_OUT_OF_RESOURCES},
    {FailableOperation::HandleProtocol, "HandleProtocol", EFI_UNSUPPORTED},
    {FailableOperation::LocateHandleBuffer, "LocateHandleBuffer", EFI_NOT_FOUND},
    {FailableOperation::LocateProtocol, "LocateProtocol", EFI_NOT_FOUND},
    {FailableOperation::ReadFile, "ReadFile", EFI_NOT_FOUND},
    {FailableOperation::ReadSection, "ReadSection", EFI_NOT_FOUND},
    {FailableOperation::InstallAcpiTable, "InstallAcpiTable", EFI_OUT_OF_RESOURCES},
    {FailableOperation::UninstallAcpiTable, "UninstallAcpiTable", EFI_NOT_FOUND},
};
inline constexpr size_t FailableOperationCount = std::size(FailableOperations);

constexpr bool FailableRowsInOrder() {
  for (size_t Index = 0; Index < FailableOperationCount; ++Index) {
    if (static_cast<size_t>(FailableOperations[Index].Operation) != Index ||
        !EFI_ERROR(FailableOperations[Index].DefaultStatus)) {
      return false;
    }
    for (size_t Other = Index + 1; Other < FailableOperationCount; ++Other) {
      if (std::string_view(FailableOperations[Index].Name) == FailableOperations[Other].Name) {
        return false;
      }
    }
  }
  return true;
}
static_assert(FailableRowsInOrder(), "one row per operation, in order, distinct names, errors");
static_assert(FailableOperations[FailableOperationCount - 1].Operation ==
                  FailableOperation::UninstallAcpiTable,
              "every operation has its row");

constexpr const FailableOperationRow& RowOf(FailableOperation Operation) {
  return FailableOperations[static_cast<size_t>(Operation)];
}
// The operation called Name, or nothing: the way from a command line or a test table.
constexpr std::optional<FailableOperation> FailableOperationNamed(std::string_view Name) {
  for (const FailableOperationRow& Row : FailableOperations) {
    if (Name == Row.Name) {
      return Row.Operation;
    }
  }
  return std::nullopt;
}

} // namespace host
