// One run of the driver's entry point against a fresh host firmware, with what a report needs:
// the firmware calls the driver made that matter to the story (volume probes, section reads,
// area allocations, the install) and what it left behind (the area, leaks, pool misuse).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/uefi/efi_types.h"
#include "host/firmware/emulated_processor.h"
#include "host/firmware/failable_operation.h"
#include "host/firmware/failure_injector.h"
#include "host/pe/pe_image.h"
#include "host/pe/volume_dispatch.h"
#include "host/volume/volume_image.h"

namespace publish {

struct PlannedFailure {
  host::FailableOperation Operation = host::FailableOperation::AllocatePool;
  uint64_t Nth = 1; // which call, counting from 1
  EFI_STATUS Status = EFI_DEVICE_ERROR;
};

struct RunOptions {
  std::vector<host::ParsedVolume> Volumes; // installed in this order
  // Volumes found in the inputs that could not be read, each its fault: reported, not installed.
  std::vector<std::string> Unread;
  std::optional<uint64_t> Msr194; // the value of MSR 0x194; 0 when absent
  // The processor whose CPUID the linked-in driver reads; an image runs CPUID natively.
  host::ProcessorModel Cpu = host::ProcessorModel::Host;
  std::vector<PlannedFailure> Failures;
  // A loaded .efi image whose entry point runs instead of the linked-in DriverEntry.
  const host::LoadedImage* Image = nullptr;
  // Dispatch the volumes' driver files instead (ssdt-publish run): each one whose dependency
  // expression holds is loaded from its PE32 section and run, in dependency order.
  bool Dispatch = false;
};

struct FileProbe {
  size_t Volume; // index into RunOptions::Volumes
  EFI_STATUS Status;
};

struct SectionRead {
  size_t Volume;
  uint64_t Instance;
  EFI_STATUS Status;
  std::vector<uint8_t> Data;           // what the driver received, when the read delivered data
  std::optional<uint64_t> ImageOffset; // of the section header in the volume image
  // Where the header lies in a stream decompressed from the image (ParsedVolume::PlaceText);
  // empty for a section of the image itself.
  std::string DecodedPlace;
};

struct Allocation {
  const char* Service; // "AllocatePool" or "AllocatePages"
  EFI_STATUS Status;
  uint64_t Address;
  // The FreePool that gave the block back, when one did: its status, and whether --fail made it.
  std::optional<EFI_STATUS> Released;
  bool ReleaseInjected = false;
};

struct InstallCall {
  EFI_STATUS Status;
  uint64_t Key;
  uint64_t SizePassed;        // AcpiTableBufferSize
  std::vector<uint8_t> Table; // the bytes passed, as many as the size passed (none for a size
                              // no copy can hold)
};

struct KeptArea {
  uint64_t Address;
  bool Pages;         // from AllocatePages rather than AllocatePool
  uint64_t BlockSize; // of the pool block or pages
  std::array<uint8_t, 256> Bytes;
};

struct ProcessorSummary {
  std::string Vendor; // CPUID leaf 0
  uint32_t MaxBasicLeaf;
  uint64_t Msr194;
  bool Msr194Read; // whether the driver asked for it
  bool TopologyRead;
};

struct RunRecord {
  EFI_STATUS Status = EFI_SUCCESS;
  std::vector<FileProbe> Probes;
  std::vector<SectionRead> Sections;
  std::vector<Allocation> AreaAllocations; // ACPI NVS requests only
  std::optional<InstallCall> Install;
  std::optional<KeptArea> Area;
  ProcessorSummary Processor;
  std::string Leaks;                 // pool blocks left behind other than ACPI NVS
  std::vector<std::string> Problems; // pool misuse the substitute saw
  // Firmware calls of the run missing from this record, or recorded without their bytes: there
  // was no memory to keep them (the driver was answered as usual).
  uint64_t UnrecordedCalls = 0;
  size_t NvsBlocksKept = 0;
  std::string ImageFault; // the image's entry point did not return: the fault; Status is 0
  // A dispatch run: every driver file, and Status the first of them not run or not returning
  // EFI_SUCCESS (EFI_NOT_STARTED for one not run), or EFI_NOT_FOUND when there is none.
  std::vector<host::DispatchedDriver> Dispatched;
  // The calls of each failable operation during the run, by host::FailableOperation.
  std::array<uint64_t, host::FailableOperationCount> Calls{};
  // The planned failures that fired, in order, each with the call that came after it.
  std::vector<host::FiredFailure> Injected;

  // The section read that delivered the table: the last one whose data begins with "SSDT".
  const SectionRead* TableSection() const;
};

// One run as Options says; BeforeRun is called before each dispatched driver's entry point (see
// host::DispatchDrivers).
RunRecord RunDriver(const RunOptions& Options, const host::BeforeDriverRun& BeforeRun = {});

} // namespace publish
