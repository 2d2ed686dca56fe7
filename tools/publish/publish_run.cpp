#include "tools/publish/publish_run.h"

#include <algorithm>
#include <cstring>

#include "base/uefi/efi_acpi_table.h"
#include "driver/driver_entry.h"
#include "host/firmware/acpi_table_recorder.h"
#include "host/firmware/firmware.h"
#include "host/firmware/volume_protocol.h"
#include "host/support/guid.h"

namespace publish {
namespace {

// The run being recorded and the members the tracing entry points forward to. The driver runs
// once per RunDriver, single-threaded, so one set of globals is enough.
struct Tracer {
  RunRecord* Record = nullptr;
  host::Firmware* Firmware = nullptr;
  EFI_FV_READ_FILE ReadFile = nullptr;
  EFI_FV_READ_SECTION ReadSection = nullptr;
  EFI_ACPI_TABLE_INSTALL_ACPI_TABLE InstallAcpiTable = nullptr;
  EFI_ALLOCATE_POOL AllocatePool = nullptr;
  EFI_ALLOCATE_PAGES AllocatePages = nullptr;
  EFI_FREE_POOL FreePool = nullptr;
  uint64_t Unrecorded = 0;   // calls whose record could not be kept
  uint64_t SectionBytes = 0; // of the section reads' data kept
};
Tracer Trace;

// Keeps the record of a call that has happened. The tracing entry points stand between the image
// and the substitute, so nothing may be thrown from them, and a record that finds no memory must
// not change what the driver is told: it is counted as missing instead.
template <typename Keeping>
void Keep(Keeping&& Record) noexcept {
  try {
    Record();
  } catch (...) {
    ++Trace.Unrecorded;
  }
}

// A driver calling in a loop makes a record no larger than this: each list keeps its first
// MaxTracedCalls calls and the section reads their first MaxTracedBytes of data; the calls past
// that are counted as missing, as a call without memory for its record is.
constexpr size_t MaxTracedCalls = 4096;
constexpr uint64_t MaxTracedBytes = 64ull * 1024 * 1024;

template <typename List, typename Keeping>
void KeepIn(List& Calls, Keeping&& Record) noexcept {
  if (Calls.size() >= MaxTracedCalls) {
    ++Trace.Unrecorded;
    return;
  }
  Keep(Record);
}

// Finds the volume by the identity of its protocol pointer. An unknown pointer gives the number of
// volumes, one past the last index (2 when there are two), so check the result before indexing
// with it.
size_t VolumeIndex(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This) {
  const auto& Volumes = Trace.Firmware->Volumes();
  for (size_t Index = 0; Index < Volumes.size(); ++Index) {
    if (Volumes[Index]->Protocol() == This) {
      return Index;
    }
  }
  return Volumes.size();
}

EFI_STATUS EFIAPI TracedReadFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                                 const EFI_GUID* NameGuid, void** Buffer, UINTN* BufferSize,
                                 EFI_FV_FILETYPE* FoundType, EFI_FV_FILE_ATTRIBUTES* FileAttributes,
                                 uint32_t* AuthenticationStatus) {
  EFI_STATUS Status = Trace.ReadFile(This, NameGuid, Buffer, BufferSize, FoundType, FileAttributes,
                                     AuthenticationStatus);
  KeepIn(Trace.Record->Probes, [&] {
    Trace.Record->Probes.push_back({VolumeIndex(This), Status});
  });
  return Status;
}

// Room: what a caller's buffer holds; the data recorded is no more than that.
void RecordSectionRead(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This, const EFI_GUID* NameGuid,
                       EFI_SECTION_TYPE SectionType, UINTN SectionInstance, void** Buffer,
                       const UINTN* BufferSize, UINTN Room, EFI_STATUS Status) {
  SectionRead Read{VolumeIndex(This), SectionInstance, Status, {}, {}, {}};
  if (const host::HostVolume* Volume = Trace.Firmware->VolumeOf(This); Volume && NameGuid) {
    if (const host::ParsedFile* File = Volume->Volume().FindFile(*NameGuid)) {
      if (const host::ParsedSection* Section =
              Volume->FindSection(*File, SectionType, SectionInstance).Found) {
        if (Section->Stream == 0) {
          Read.ImageOffset = Section->Offset;
        } else {
          Read.DecodedPlace = Volume->Volume().PlaceText(Section->Stream, Section->Offset);
        }
      }
    }
  }
  if (!EFI_ERROR(Status) && Buffer != nullptr && *Buffer != nullptr && BufferSize != nullptr) {
    const uint64_t Size = std::min(*BufferSize, Room);
    if (Size > MaxTracedBytes - Trace.SectionBytes) {
      ++Trace.Unrecorded; // the read is kept, without its data
    } else {
      const auto* Data = static_cast<const uint8_t*>(*Buffer);
      Read.Data.assign(Data, Data + Size);
      Trace.SectionBytes += Size;
    }
  }
  Trace.Record->Sections.push_back(std::move(Read));
}

EFI_STATUS EFIAPI TracedReadSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                                    const EFI_GUID* NameGuid, EFI_SECTION_TYPE SectionType,
                                    UINTN SectionInstance, void** Buffer, UINTN* BufferSize,
                                    uint32_t* AuthenticationStatus) {
  // A caller's buffer holds no more than its room, whatever size the answer then states (with the
  // warning EFI_WARN_BUFFER_TOO_SMALL, the size the data needs).
  const bool CallerBuffer = Buffer != nullptr && *Buffer != nullptr;
  const UINTN Room = CallerBuffer && BufferSize != nullptr ? *BufferSize : UINTN(-1);
  EFI_STATUS Status = Trace.ReadSection(This, NameGuid, SectionType, SectionInstance, Buffer,
                                        BufferSize, AuthenticationStatus);
  KeepIn(Trace.Record->Sections, [&] {
    RecordSectionRead(This, NameGuid, SectionType, SectionInstance, Buffer, BufferSize, Room,
                      Status);
  });
  return Status;
}

EFI_STATUS EFIAPI TracedInstallAcpiTable(const EFI_ACPI_TABLE_PROTOCOL* This,
                                         const void* AcpiTableBuffer, UINTN AcpiTableBufferSize,
                                         UINTN* TableKey) {
  InstallCall Call{EFI_SUCCESS, 0, AcpiTableBufferSize, {}};
  // A size no table has, or no copy can hold, is kept out of the record; the substitute refuses it.
  // Nor is a size past the recorder's room, or a pool block read past its end (the substitute
  // refuses those too).
  if (AcpiTableBuffer != nullptr && AcpiTableBufferSize <= UINT32_MAX &&
      !Trace.Firmware->AcpiTables()->ExceedsRoom(AcpiTableBufferSize) &&
      !Trace.Firmware->Pool().RunsPastItsBlock(AcpiTableBuffer, AcpiTableBufferSize)) {
    const auto* Bytes = static_cast<const uint8_t*>(AcpiTableBuffer);
    Keep([&] { Call.Table.assign(Bytes, Bytes + AcpiTableBufferSize); });
  }
  Call.Status = Trace.InstallAcpiTable(This, AcpiTableBuffer, AcpiTableBufferSize, TableKey);
  // The key is written only on success: a failed call leaves a bad pointer untouched.
  Call.Key = !EFI_ERROR(Call.Status) && TableKey != nullptr ? *TableKey : 0;
  Trace.Record->Install = std::move(Call);
  return Trace.Record->Install->Status;
}

EFI_STATUS EFIAPI TracedAllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer) {
  EFI_STATUS Status = Trace.AllocatePool(PoolType, Size, Buffer);
  if (PoolType == EfiACPIMemoryNVS) {
    uint64_t Address = !EFI_ERROR(Status) && Buffer ? reinterpret_cast<uintptr_t>(*Buffer) : 0;
    KeepIn(Trace.Record->AreaAllocations, [&] {
      Trace.Record->AreaAllocations.push_back({"AllocatePool", Status, Address, {}, false});
    });
  }
  return Status;
}

EFI_STATUS EFIAPI TracedAllocatePages(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType,
                                      UINTN Pages, EFI_PHYSICAL_ADDRESS* Memory) {
  EFI_STATUS Status = Trace.AllocatePages(Type, MemoryType, Pages, Memory);
  if (MemoryType == EfiACPIMemoryNVS) {
    uint64_t Address = !EFI_ERROR(Status) && Memory ? *Memory : 0;
    KeepIn(Trace.Record->AreaAllocations, [&] {
      Trace.Record->AreaAllocations.push_back({"AllocatePages", Status, Address, {}, false});
    });
  }
  return Status;
}

// A release of an area allocation is marked on it, so that the report says how it went.
EFI_STATUS EFIAPI TracedFreePool(void* Buffer) {
  size_t FiredBefore = Trace.Firmware->Injector().Fired().size();
  EFI_STATUS Status = Trace.FreePool(Buffer);
  uint64_t Address = reinterpret_cast<uintptr_t>(Buffer);
  for (Allocation& Call : Trace.Record->AreaAllocations) {
    if (std::strcmp(Call.Service, "AllocatePool") == 0 && !EFI_ERROR(Call.Status) &&
        Call.Address == Address && !Call.Released) {
      Call.Released = Status;
      Call.ReleaseInjected = Trace.Firmware->Injector().Fired().size() > FiredBefore;
      break;
    }
  }
  return Status;
}

void Intercept(host::Firmware& Firmware, RunRecord& Record) {
  Trace = Tracer{&Record, &Firmware};
  EFI_BOOT_SERVICES* Boot = Firmware.BootServices();
  Trace.AllocatePool = Boot->AllocatePool;
  Trace.AllocatePages = Boot->AllocatePages;
  Boot->AllocatePool = TracedAllocatePool;
  Boot->AllocatePages = TracedAllocatePages;
  Trace.FreePool = Boot->FreePool;
  Boot->FreePool = TracedFreePool;
  for (const auto& Volume : Firmware.Volumes()) {
    EFI_FIRMWARE_VOLUME2_PROTOCOL* Protocol = Volume->Protocol();
    Trace.ReadFile = Protocol->ReadFile;
    Trace.ReadSection = Protocol->ReadSection;
    Protocol->ReadFile = TracedReadFile;
    Protocol->ReadSection = TracedReadSection;
  }
  EFI_ACPI_TABLE_PROTOCOL* Acpi = Firmware.InstallAcpiTableProtocol().Protocol();
  Trace.InstallAcpiTable = Acpi->InstallAcpiTable;
  Acpi->InstallAcpiTable = TracedInstallAcpiTable;
}

// CPUID leaf 0 spells the vendor in the order EBX, EDX, ECX. EBX 0x756E6547 lies in memory as 47
// 65 6E 75, "Genu"; the thirteenth byte stays zero and ends the string.
std::string VendorText(const host::CpuidRegisters& Leaf0) {
  char Text[13] = {};
  std::memcpy(Text, &Leaf0.Ebx, 4);
  std::memcpy(Text + 4, &Leaf0.Edx, 4);
  std::memcpy(Text + 8, &Leaf0.Ecx, 4);
  return Text;
}

// The status of a dispatch run as a whole; Fault names the first driver whose entry point did
// not return.
EFI_STATUS DispatchStatus(const std::vector<host::DispatchedDriver>& Drivers, std::string& Fault) {
  // The first driver that did not finish with EFI_SUCCESS decides, and later ones are not
  // examined: success, not run, error gives EFI_NOT_STARTED. A driver that did not return yields
  // EFI_SUCCESS with Fault filled, so test Fault before trusting the status.
  if (Drivers.empty()) {
    return EFI_NOT_FOUND;
  }
  for (const host::DispatchedDriver& Driver : Drivers) {
    if (!Driver.Ran) {
      return EFI_NOT_STARTED;
    }
    if (!Driver.Run.Returned) {
      Fault = host::GuidText(Driver.File) + ": " + Driver.Run.Error;
      return EFI_SUCCESS;
    }
    if (Driver.Run.Status != EFI_SUCCESS) {
      return Driver.Run.Status;
    }
  }
  return EFI_SUCCESS;
}

} // namespace

// The result points into Sections and is invalid once that vector changes or the record is
// destroyed. Reads that delivered no data fail the size test and are skipped.
const SectionRead* RunRecord::TableSection() const {
  for (auto Read = Sections.rbegin(); Read != Sections.rend(); ++Read) {
    if (Read->Data.size() >= 4 && std::memcmp(Read->Data.data(), "SSDT", 4) == 0) {
      return &*Read;
    }
  }
  return nullptr;
}

RunRecord RunDriver(const RunOptions& Options, const host::BeforeDriverRun& BeforeRun) {
  RunRecord Record;
  host::Firmware Firmware;
  for (const host::ParsedVolume& Volume : Options.Volumes) {
    Firmware.InstallVolume(Volume);
  }
  host::HostProcessor& Processor = Firmware.Processor();
  host::Emulate(Processor, Options.Cpu);
  if (Options.Msr194) {
    Processor.SetMsr(0x194, *Options.Msr194);
  }
  for (const PlannedFailure& Failure : Options.Failures) {
    Firmware.Injector().Fail(Failure.Operation, Failure.Nth, Failure.Status);
  }
  Intercept(Firmware, Record);

  if (Options.Dispatch) {
    Record.Dispatched = host::DispatchDrivers(Firmware, BeforeRun);
    Record.Status = DispatchStatus(Record.Dispatched, Record.ImageFault);
  } else if (Options.Image != nullptr) {
    host::ImageRun Run =
        Options.Image->Run(Firmware.Handles().CreateHandle(), Firmware.SystemTable());
    Record.Status = Run.Status;
    Record.ImageFault = Run.Error;
  } else {
    Record.Status = DriverEntry(nullptr, Firmware.SystemTable());
  }

  for (const host::FailableOperationRow& Row : host::FailableOperations) {
    Record.Calls[static_cast<size_t>(Row.Operation)] = Firmware.Injector().Calls(Row.Operation);
  }
  Record.Injected = Firmware.Injector().Fired();
  host::CpuidRegisters Leaf0 = Processor.Cpuid(0, 0);
  Record.Processor = {VendorText(Leaf0), Leaf0.Eax, Processor.Msr(0x194),
                      Processor.MsrReads(0x194) != 0, Processor.CpuidCalls(0x0B) != 0};
  for (const auto& [Buffer, Block] : Firmware.Pool().LiveBlocks()) {
    if (Block.Type != EfiACPIMemoryNVS) {
      continue;
    }
    ++Record.NvsBlocksKept;
    KeptArea Area{reinterpret_cast<uintptr_t>(Buffer), Block.Pages, Block.Size, {}};
    std::memcpy(Area.Bytes.data(), Buffer, std::min<uint64_t>(Block.Size, Area.Bytes.size()));
    Record.Area = Area;
  }
  Record.Leaks = Firmware.Leaks(EfiACPIMemoryNVS);
  Record.Problems = Firmware.Pool().Problems();
  Record.UnrecordedCalls = Trace.Unrecorded;
  Trace = Tracer{};
  return Record;
}

} // namespace publish
