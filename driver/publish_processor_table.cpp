// The publication flow: find the SSDT file in a firmware volume, take the raw section that
// holds the table, give the table the processor information area, install it and release
// everything the firmware handed over, except the area.
#include "driver/publish_processor_table.h"

#include "base/saved_tables.h"
#include "base/uefi/acpi_table_format.h"
#include "base/uefi/efi_acpi_table.h"
#include "base/uefi/efi_firmware_volume.h"
#include "driver/processor_info_area.h"
#include "driver/processor_regions.h"
#include "driver/ssdt_table.h"
#include "driver/table_bytes.h"

namespace {

// The region offset holds 32 bits: the area must lie below 4 GiB for the region to cover it.
constexpr EFI_PHYSICAL_ADDRESS MaxRegionAddress = 0xFFFFFFFF;

// A search that ends without what it looked for reports an error, never a warning.
EFI_STATUS NotFoundUnlessError(EFI_STATUS Status) {
  return EFI_ERROR(Status) ? Status : EFI_NOT_FOUND;
}

// The first volume, in handle order, on which ReadFile finds SsdtFileGuid with EFI_SUCCESS.
// Size and AuthenticationStatus are the flow's, reset before each probe.
EFI_STATUS FindTableVolume(EFI_FIRMWARE_VOLUME2_PROTOCOL** Volume, UINTN* Size,
                           uint32_t* AuthenticationStatus) {
  UINTN HandleCount = 0;
  EFI_HANDLE* Handles = nullptr;
  EFI_STATUS Status = SavedBootServices->LocateHandleBuffer(
      ByProtocol, &EfiFirmwareVolume2ProtocolGuid, nullptr, &HandleCount, &Handles);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  // A success without handles ends the search like a volume list without the file.
  Status = EFI_NOT_FOUND;
  *Volume = nullptr;
  for (UINTN Index = 0; Index < HandleCount; ++Index) {
    void* Interface = nullptr;
    EFI_STATUS Located = SavedBootServices->HandleProtocol(
        Handles[Index], &EfiFirmwareVolume2ProtocolGuid, &Interface);
    if (EFI_ERROR(Located)) {
      SavedBootServices->FreePool(Handles);
      return Located;
    }
    auto* Candidate = static_cast<EFI_FIRMWARE_VOLUME2_PROTOCOL*>(Interface);
    EFI_FV_FILETYPE FoundType = 0;
    EFI_FV_FILE_ATTRIBUTES FileAttributes = 0;
    *Size = 0;
    *AuthenticationStatus = 0;
    Status = Candidate->ReadFile(Candidate, &SsdtFileGuid, nullptr, Size, &FoundType,
                                 &FileAttributes, AuthenticationStatus);
    if (Status == EFI_SUCCESS) {
      *Volume = Candidate;
      break;
    }
  }
  if (Handles != nullptr) {
    SavedBootServices->FreePool(Handles);
  }
  return *Volume != nullptr ? EFI_SUCCESS : NotFoundUnlessError(Status);
}

// Walks the file's raw sections from instance 0 to the first that begins with "SSDT" and
// hands over its buffer; every other section buffer is released.
EFI_STATUS ReadTableSection(EFI_FIRMWARE_VOLUME2_PROTOCOL* Volume, uint8_t** Table, UINTN* Size,
                            uint32_t* AuthenticationStatus) {
  for (UINTN SectionInstance = 0;; ++SectionInstance) {
    void* Buffer = nullptr;
    EFI_STATUS Status = Volume->ReadSection(Volume, &SsdtFileGuid, EFI_SECTION_RAW, SectionInstance,
                                            &Buffer, Size, AuthenticationStatus);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    const TableBytes Section{static_cast<uint8_t*>(Buffer), *Size};
    if (Section.Holds(0, 4) && Section.U32(AcpiTableHeader::Signature) == SsdtSignature) {
      *Table = Section.Bytes;
      return EFI_SUCCESS;
    }
    SavedBootServices->FreePool(Buffer);
    if (Status != EFI_SUCCESS) {
      return NotFoundUnlessError(Status);
    }
  }
}

// The patch and the checksum cover Length bytes: the section must hold them, and a table is
// never shorter than its header.
bool TableFitsSection(const uint8_t* Table, UINTN Size) {
  const TableBytes Section{const_cast<uint8_t*>(Table), Size};
  if (!Section.Holds(AcpiTableHeader::Length, 4)) {
    return false;
  }
  uint32_t Length = Section.U32(AcpiTableHeader::Length);
  return Length >= AcpiTableHeader::Size && Length <= Size;
}

// 256 bytes of EfiACPIMemoryNVS below 4 GiB, or nullptr. Pool first; pool at or above 4 GiB
// is given back for one page below it, since the region's offset holds only 32 bits.
uint8_t* ObtainProcessorArea() {
  void* Pool = nullptr;
  if (EFI_ERROR(
          SavedBootServices->AllocatePool(EfiACPIMemoryNVS, ProcessorInfoArea::Size, &Pool))) {
    return nullptr;
  }
  if (reinterpret_cast<uintptr_t>(Pool) <= MaxRegionAddress) {
    return static_cast<uint8_t*>(Pool);
  }
  SavedBootServices->FreePool(Pool);
  EFI_PHYSICAL_ADDRESS Page = MaxRegionAddress;
  if (EFI_ERROR(SavedBootServices->AllocatePages(AllocateMaxAddress, EfiACPIMemoryNVS, 1, &Page))) {
    return nullptr;
  }
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(Page));
}

} // namespace

EFI_STATUS PublishProcessorTable(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  EFI_FIRMWARE_VOLUME2_PROTOCOL* Volume = nullptr;
  UINTN Size = 0;
  uint32_t AuthenticationStatus = 0;
  EFI_STATUS Status = FindTableVolume(&Volume, &Size, &AuthenticationStatus);
  if (EFI_ERROR(Status)) {
    return Status;
  }

  uint8_t* Table = nullptr;
  Status = ReadTableSection(Volume, &Table, &Size, &AuthenticationStatus);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (!TableFitsSection(Table, Size)) {
    SavedBootServices->FreePool(Table);
    return EFI_VOLUME_CORRUPTED;
  }

  void* Interface = nullptr;
  Status = SavedBootServices->LocateProtocol(&EfiAcpiTableProtocolGuid, nullptr, &Interface);
  if (EFI_ERROR(Status)) {
    SavedBootServices->FreePool(Table);
    return Status;
  }
  auto* AcpiTable = static_cast<EFI_ACPI_TABLE_PROTOCOL*>(Interface);

  // Never released: once installed, the table's regions point at it.
  uint8_t* Area = ObtainProcessorArea();
  if (Area != nullptr) {
    FillProcessorInfoArea(Area, RunningProcessorFacts());
    PatchProcessorRegions(Table, reinterpret_cast<uintptr_t>(Area));
  }
  UpdateTableChecksum(Table);

  UINTN TableKey = 0;
  EFI_STATUS Installed = AcpiTable->InstallAcpiTable(AcpiTable, Table, Size, &TableKey);
  Status = SavedBootServices->FreePool(Table);
  return EFI_ERROR(Installed) ? Installed : Status;
}
