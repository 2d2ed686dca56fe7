// The ACPI table protocol members and their entry points (injector first, then the recorder
// whose interface This is), each through ServeCall.
#include "host/firmware/acpi_table_recorder.h"

#include <cstdio>
#include <cstdlib>

#include "host/firmware/firmware.h"
#include "host/support/byte_reader.h"

namespace host {
namespace {

constexpr const char* Caller = "the ACPI table protocol";

// Yields nullptr both when the firmware has no recorder and when This is another interface; the
// entry points answer either with EFI_INVALID_PARAMETER.
AcpiTableRecorder* RecorderOf(Firmware& Live, const EFI_ACPI_TABLE_PROTOCOL* This) {
  AcpiTableRecorder* Recorder = Live.AcpiTables();
  return Recorder != nullptr && Recorder->Protocol() == This ? Recorder : nullptr;
}

EFI_STATUS EFIAPI RecorderInstall(const EFI_ACPI_TABLE_PROTOCOL* This, const void* AcpiTableBuffer,
                                  UINTN AcpiTableBufferSize, UINTN* TableKey) {
  return ServeCall(Caller, FailableOperation::InstallAcpiTable, [&](Firmware& Live) {
    AcpiTableRecorder* Recorder = RecorderOf(Live, This);
    if (Recorder == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    // A table in a pool block is read no further than the block: a size past it is a damaged
    // caller's, refused and reported as pool misuse rather than read from whatever lies beyond.
    if (AcpiTableBuffer != nullptr && !Recorder->ExceedsRoom(AcpiTableBufferSize) &&
        Live.Pool().RunsPastItsBlock(AcpiTableBuffer, AcpiTableBufferSize)) {
      char Problem[128];
      std::snprintf(Problem, sizeof Problem,
                    "InstallAcpiTable of 0x%llX bytes at %p runs past the end of its pool block",
                    static_cast<unsigned long long>(AcpiTableBufferSize), AcpiTableBuffer);
      Live.Pool().Report(Problem);
      return EFI_INVALID_PARAMETER;
    }
    return Recorder->Install(AcpiTableBuffer, AcpiTableBufferSize, TableKey);
  });
}

EFI_STATUS EFIAPI RecorderUninstall(const EFI_ACPI_TABLE_PROTOCOL* This, UINTN TableKey) {
  return ServeCall(Caller, FailableOperation::UninstallAcpiTable, [&](Firmware& Live) {
    AcpiTableRecorder* Recorder = RecorderOf(Live, This);
    if (Recorder == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    return Recorder->Uninstall(TableKey);
  });
}

} // namespace

// The length the table states at offset 4 of its header, which may be less than the number of
// bytes held.
uint32_t InstalledTable::Length() const {
  return ByteReader(Bytes).U32(4);
}

bool InstalledTable::ChecksumValid() const {
  ByteReader Table(Bytes);
  // The range test must come first, because the sum runs over the stated length; bytes beyond that
  // length do not count.
  return Table.Contains(0, Length()) && Table.Sum8(0, Length()) == 0;
}

AcpiTableRecorder::AcpiTableRecorder(EFI_HANDLE Handle) : ProtocolHandle(Handle) {
  Interface.InstallAcpiTable = RecorderInstall;
  Interface.UninstallAcpiTable = RecorderUninstall;
}

const InstalledTable* AcpiTableRecorder::Find(UINTN Key) const {
  for (const InstalledTable& Table : Installed) {
    if (Table.Key == Key) {
      return &Table;
    }
  }
  return nullptr;
}

EFI_STATUS AcpiTableRecorder::Install(const void* AcpiTableBuffer, UINTN AcpiTableBufferSize,
                                      UINTN* TableKey) {
  // UEFI 2.10, 20.2 InstallAcpiTable: the buffer and the key pointer are required, and the
  // size must cover the header and the length the header states.
  if (AcpiTableBuffer == nullptr || TableKey == nullptr || AcpiTableBufferSize < AcpiHeaderSize) {
    return EFI_INVALID_PARAMETER;
  }
  const auto* Bytes = static_cast<const uint8_t*>(AcpiTableBuffer);
  // No table is longer than its 32-bit Length can state: a larger size is a damaged caller's,
  // answered as firmware out of room would, before any copy. A copy that cannot be held throws,
  // and the entry point's ServeCall answers it; the key is written only once the table is kept.
  if (AcpiTableBufferSize > UINT32_MAX || ExceedsRoom(AcpiTableBufferSize)) {
    return EFI_OUT_OF_RESOURCES;
  }
  InstalledTable Table;
  Table.Bytes.assign(Bytes, Bytes + AcpiTableBufferSize);
  if (Table.Length() > AcpiTableBufferSize) {
    return EFI_INVALID_PARAMETER;
  }
  Table.SizePassed = AcpiTableBufferSize;
  Table.Key = NextKey;
  Installed.push_back(std::move(Table));
  KeptBytes += AcpiTableBufferSize;
  ++NextKey;
  *TableKey = Installed.back().Key;
  return EFI_SUCCESS;
}

EFI_STATUS AcpiTableRecorder::Uninstall(UINTN TableKey) {
  for (auto Table = Installed.begin(); Table != Installed.end(); ++Table) {
    if (Table->Key == TableKey) {
      KeptBytes -= Table->SizePassed;
      Installed.erase(Table);
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

} // namespace host
