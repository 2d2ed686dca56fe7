// The whole publication flow (DriverEntry) on arbitrary tables and sections, in real volume
// images installed on the host firmware. Input: a flag byte, the processor's values, an
// operation to fail and its call number, then the file's sections (see ReadCase). Checks
// against what the flow's contract implies for the case: its status; the table installed, if
// any, is the first raw section that begins with "SSDT", patched for the area and checksummed
// exactly as the byte-by-byte model does it, at the size ReadSection reported; the area is one
// block of ACPI NVS below 4 GiB filled from the processor's values; nothing else is left in the
// pool and nothing is misused. With a failure injected only what holds on every path is checked.
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/uefi/efi_firmware_volume.h"
#include "driver/driver_entry.h"
#include "driver/processor_info_area.h"
#include "driver/ssdt_table.h"
#include "fuzz_support.h"
#include "host/firmware/acpi_table_recorder.h"
#include "host/firmware/volume_protocol.h"
#include "host/volume/volume_writer.h"
#include "table_model.h"

namespace {

namespace Flag {
constexpr uint8_t NoAcpiProtocol = 0x01;
constexpr uint8_t NvsBelow4GiB = 0x02;
constexpr uint8_t EmptyVolumeFirst = 0x04;
constexpr uint8_t Encapsulated = 0x08;
constexpr uint8_t InjectFailure = 0x10;
constexpr uint8_t NotIntel = 0x20;
constexpr uint8_t OtherFileName = 0x40;
constexpr uint8_t Warning = 0x80;
} // namespace Flag

// The operations an error can be injected into, by the names the substitute counts them under.
// The injector fails a call before it does anything, which is what an error is; a warning comes
// with the outputs filled, so warnings go through the volume's own answer (Flag::Warning).
constexpr const char* Operations[] = {"LocateHandleBuffer", "HandleProtocol",   "ReadFile",
                                      "ReadSection",        "LocateProtocol",   "AllocatePool",
                                      "AllocatePages",      "InstallAcpiTable", "FreePool"};
constexpr EFI_STATUS Errors[] = {EFI_OUT_OF_RESOURCES, EFI_DEVICE_ERROR, EFI_NOT_FOUND};
constexpr EFI_STATUS Warnings[] = {EFI_WARN_BUFFER_TOO_SMALL, EFI_WARN_STALE_DATA};

struct Processor {
  uint8_t MaxBasicLeaf;
  uint32_t Signature;
  uint32_t Level0;
  uint32_t Level1;
  uint64_t Msr194;
  bool Intel;
};

struct Case {
  uint8_t Flags = 0;
  Processor Cpu{};
  uint8_t FailedOperation = 0;
  uint8_t FailedCall = 0;
  uint8_t FailedStatus = 0;
  // With Flag::Warning: ReadFile (0) or ReadSection of raw instance WarnedAt - 1 answers a
  // warning, outputs filled as usual.
  uint8_t WarnedAt = 0;
  // The file's sections: type and data.
  std::vector<std::pair<EFI_SECTION_TYPE, fuzz::Bytes>> Sections;
};

// After the flags, the processor and the failure: per section, a kind byte (bit 0 another leaf type
// than raw; bit 1 the data begins with an ACPI header "SSDT" and a Length; bit 2 that Length is the
// section's size, else the next 32 bits), a 16-bit data size, then the data.
Case ReadCase(fuzz::InputReader& Input) {
  Case Read;
  Read.Flags = Input.U8();
  Read.Cpu = {Input.U8(),  Input.U32(), Input.U32(),
              Input.U32(), Input.U64(), (Read.Flags & Flag::NotIntel) == 0};
  Read.FailedOperation = Input.U8();
  Read.FailedCall = Input.U8();
  Read.FailedStatus = Input.U8();
  Read.WarnedAt = Input.U8() % 8;
  unsigned Count = Input.U8() % 6 + 1;
  for (unsigned Index = 0; Index < Count && Input.Remaining() > 0; ++Index) {
    uint8_t Kind = Input.U8();
    uint32_t LengthField = (Kind & 4) == 0 ? Input.U32() : 0;
    std::span<const uint8_t> Data = Input.Take(Input.U16() % 4096);
    fuzz::Bytes Section;
    if ((Kind & 2) != 0) {
      Section = {'S', 'S', 'D', 'T', 0, 0, 0, 0};
    }
    Section.insert(Section.end(), Data.begin(), Data.end());
    if ((Kind & 2) != 0) {
      fuzz::Store(Section, AcpiTableHeader::Length,
                  (Kind & 4) != 0 ? static_cast<uint32_t>(Section.size()) : LengthField, 4);
    }
    Read.Sections.emplace_back((Kind & 1) != 0 ? EFI_SECTION_USER_INTERFACE : EFI_SECTION_RAW,
                               std::move(Section));
  }
  return Read;
}

void SetProcessor(host::HostProcessor& Cpu, const Processor& Values) {
  Cpu.UseMachineCpuid(false);
  Cpu.SetVendor(Values.Intel ? "GenuineIntel" : "AuthenticAMD", Values.MaxBasicLeaf);
  Cpu.SetCpuid(0x01, 0, {Values.Signature, 0, 0, 0});
  Cpu.SetCpuid(0x0B, 0, {0, Values.Level0, 0, 0});
  Cpu.SetCpuid(0x0B, 1, {0, Values.Level1, 0, 0});
  Cpu.SetMsr(0x194, Values.Msr194);
}

// The area as its contract fills it from these values.
fuzz::Bytes AreaModel(const Processor& Values) {
  fuzz::Bytes Area(ProcessorInfoArea::Size, 0);
  fuzz::Store(Area, ProcessorInfoArea::Signature, ProcessorAreaSignature, 4);
  fuzz::Store(Area, ProcessorInfoArea::ProcessorSignature, Values.Signature, 4);
  if (Values.MaxBasicLeaf >= 0x0B) {
    uint32_t Threads = Values.Level0 & 0xFFFF;
    uint32_t Logical = Values.Level1 & 0xFFFF;
    Area[ProcessorInfoArea::ThreadsPerCore] = static_cast<uint8_t>(Threads);
    Area[ProcessorInfoArea::CoresPerPackage] =
        static_cast<uint8_t>(Threads == 0 ? 0 : Logical / Threads);
  }
  if (Values.Intel) {
    Area[ProcessorInfoArea::Msr194Flag] = (Values.Msr194 & 0xE0000) == 0xE0000;
  }
  return Area;
}

std::optional<std::vector<uint8_t>> BuildImage(const Case& Read) {
  host::FileLayout File;
  File.Name = SsdtFileGuid;
  if ((Read.Flags & Flag::OtherFileName) != 0) {
    File.Name.Data4[7] ^= 1;
  }
  std::vector<host::SectionLayout> Sections;
  for (const auto& [Type, Data] : Read.Sections) {
    Sections.push_back(host::SectionLayout::Leaf(Type, Data));
  }
  if ((Read.Flags & Flag::Encapsulated) != 0) {
    Sections = {host::SectionLayout::Uncompressed(std::move(Sections))};
  }
  File.Sections = std::move(Sections);
  host::VolumeLayout Volume;
  Volume.Files.push_back(std::move(File));
  host::Result<std::vector<uint8_t>> Image = host::BuildVolumeImage(Volume);
  if (!Image) {
    return std::nullopt;
  }
  return std::move(Image).Value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::InputReader Input({Data, Size});
  const Case Read = ReadCase(Input);
  std::optional<std::vector<uint8_t>> Image = BuildImage(Read);
  if (!Image) {
    return 0;
  }

  host::Firmware Firmware;
  if ((Read.Flags & Flag::EmptyVolumeFirst) != 0) {
    std::optional<std::vector<uint8_t>> Empty = host::BuildVolumeImage({}).Value();
    FUZZ_REQUIRE(host::InstallVolumeImage(Firmware, *Empty, "empty").Ok(),
                 "an empty volume does not install");
  }
  host::Result<host::HostVolume*> Installed = host::InstallVolumeImage(Firmware, *Image, "fuzz");
  FUZZ_REQUIRE(Installed.Ok(), "a built volume does not parse: " + Installed.Message());
  if ((Read.Flags & Flag::NoAcpiProtocol) == 0) {
    Firmware.InstallAcpiTableProtocol();
  }
  if ((Read.Flags & Flag::NvsBelow4GiB) != 0) {
    Firmware.Pool().SetPlacement(EfiACPIMemoryNVS, host::PoolPlacement::Below4GiB);
  }
  SetProcessor(Firmware.Processor(), Read.Cpu);
  const bool Warned = (Read.Flags & Flag::Warning) != 0;
  if (Warned) {
    EFI_STATUS Warning = Warnings[Read.FailedStatus % std::size(Warnings)];
    if (Read.WarnedAt == 0) {
      Installed.Value()->SetReadFileStatus(Warning);
    } else {
      Installed.Value()->SetReadSectionStatus(Read.WarnedAt - 1, Warning);
    }
  }
  const bool Injected = (Read.Flags & Flag::InjectFailure) != 0;
  if (Injected) {
    const char* Failed = Operations[Read.FailedOperation % std::size(Operations)];
    Firmware.Injector().Fail(Failed, Read.FailedCall % 8 + 1,
                             Errors[Read.FailedStatus % std::size(Errors)]);
  }

  EFI_HANDLE Image0 = Firmware.Handles().CreateHandle();
  EFI_STATUS Status = DriverEntry(Image0, Firmware.SystemTable());

  // What the contract implies for this case.
  // A warning from ReadFile passes the volume over; one from ReadSection ends the walk after
  // that section.
  const fuzz::Bytes* Table = nullptr;
  if ((Read.Flags & Flag::OtherFileName) == 0 && !(Warned && Read.WarnedAt == 0)) {
    unsigned Instance = 0;
    for (const auto& [Type, Section] : Read.Sections) {
      if (Type != EFI_SECTION_RAW) {
        continue;
      }
      if (Section.size() >= 4 && std::memcmp(Section.data(), "SSDT", 4) == 0) {
        Table = &Section;
        break;
      }
      if (Warned && Instance++ == Read.WarnedAt - 1u) {
        break;
      }
    }
  }
  const bool Fits = Table != nullptr && Table->size() >= 8 &&
                    fuzz::Load32(*Table, AcpiTableHeader::Length) >= AcpiTableHeader::Size &&
                    fuzz::Load32(*Table, AcpiTableHeader::Length) <= Table->size();
  const bool Acpi = (Read.Flags & Flag::NoAcpiProtocol) == 0;

  fuzz::CheckPool(Firmware, EfiACPIMemoryNVS);
  const uint8_t* Area = nullptr;
  for (const auto& [Block, Info] : Firmware.Pool().LiveBlocks()) {
    FUZZ_REQUIRE(Area == nullptr, "more than one block of ACPI NVS is left");
    FUZZ_REQUIRE(Info.Size >= ProcessorInfoArea::Size, "an area smaller than 256 bytes");
    Area = static_cast<const uint8_t*>(Block);
  }
  host::AcpiTableRecorder* Recorder = Firmware.AcpiTables();
  const std::vector<host::InstalledTable> NoTables;
  const std::vector<host::InstalledTable>& Tables = Recorder ? Recorder->Tables() : NoTables;
  FUZZ_REQUIRE(Tables.size() <= 1, "more than one table installed");

  if (Area != nullptr) {
    FUZZ_REQUIRE(reinterpret_cast<uintptr_t>(Area) + ProcessorInfoArea::Size - 1 <= 0xFFFFFFFF,
                 "an area that a 32-bit region offset cannot reach");
    fuzz::Bytes Expected = AreaModel(Read.Cpu);
    FUZZ_REQUIRE(std::memcmp(Area, Expected.data(), Expected.size()) == 0,
                 "the area departs from its model");
  }
  if (!Tables.empty()) {
    FUZZ_REQUIRE(Fits && Acpi, "a table installed where none fits");
    fuzz::Bytes Expected = *Table;
    if (Area != nullptr) {
      fuzz::PatchModel(Expected, reinterpret_cast<uintptr_t>(Area));
    }
    fuzz::ChecksumModel(Expected);
    FUZZ_REQUIRE(Tables[0].SizePassed == Table->size() && Tables[0].Bytes == Expected,
                 "the installed table departs from the model");
  }
  if (Injected) {
    return 0;
  }

  EFI_STATUS Expected = !Table  ? EFI_NOT_FOUND
                        : !Fits ? EFI_VOLUME_CORRUPTED
                        : !Acpi ? EFI_NOT_FOUND
                                : EFI_SUCCESS;
  FUZZ_REQUIRE(Status == Expected, "the flow returns " + std::to_string(Status) + " where " +
                                       std::to_string(Expected) + " was due");
  FUZZ_REQUIRE((Expected == EFI_SUCCESS) == (Area != nullptr) &&
                   (Expected == EFI_SUCCESS) == (Tables.size() == 1),
               "an area or a table where the flow should have made none, or none where due");
  return 0;
}
