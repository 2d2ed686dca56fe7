// The linked-in driver and the built .efi image, run against the same volumes and processor
// settings, must leave the same firmware behind: the same status, the same installed tables and
// areas byte for byte, the same calls of every firmware operation, nothing else kept.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver/driver_entry.h"
#include "driver/ssdt_table.h"
#include "efi/image_files.h"
#include "host/firmware/acpi_table_recorder.h"
#include "host/firmware/firmware.h"
#include "host/firmware/volume_protocol.h"
#include "host/pe/pe_image.h"
#include "host/volume/volume_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs every scenario twice, each time on a firmware of its own: once through RunLinkedIn and once
// through RunBuiltImage. RunScenario builds and installs the volumes, applies the scenario's
// settings, runs the driver and boils the firmware's final state down to an Outcome. The area's
// address differs between runs, so WithoutAreaAddress checks and then zeroes the bytes that depend
// on it, which lets two Outcomes be compared directly. Ssdt, Region, Join and FileOf assemble the
// tables and files from raw bytes. A second test checks absolute results, because two runs that
// fail alike would also agree.
const std::string DriverImageFile = PROCESSORSSDTDXE_FILE;
// The volume that ssdt-publish bundles: the example SSDT compiled by iasl.
const std::string ExampleVolumeFile = EXAMPLE_VOLUME;

// The operations whose call counts must agree.
const char* const Operations[] = {
    "LocateHandleBuffer", "HandleProtocol", "ReadFile", "ReadSection",      "LocateProtocol",
    "AllocatePool",       "AllocatePages",  "FreePool", "InstallAcpiTable",
};

// An SSDT header followed by Body, with its Length set.
Bytes Ssdt(const Bytes& Body) {
  // These are the 36 header bytes. Length at offset 4 is filled in below, while the checksum at
  // offset 9 stays 0.
  Bytes Table = {'S', 'S', 'D', 'T', 0,   0,   0, 0, 2, 0, 'P', 'R', 'C', 'S', 'S', 'D', 'S', 'A',
                 'M', 'E', 'R', 'S', 'L', 'T', 1, 0, 0, 0, 'I', 'N', 'T', 'L', 1,   0,   0,   0};
  Table.insert(Table.end(), Body.begin(), Body.end());
  // Length counts header and body: a single 17-byte region gives 36 + 17 = 53, stored as 35 00 00
  // 00.
  uint32_t Length = static_cast<uint32_t>(Table.size());
  std::memcpy(Table.data() + 4, &Length, 4);
  return Table;
}

// OperationRegion (GGGT, SystemMemory, 0xFFFF0000, <length>) with the length as LengthBytes.
Bytes Region(const Bytes& LengthBytes) {
  // The fixed part is 12 bytes: two opcode bytes, the four-byte name, the address space, a
  // double-word prefix and the offset 0xFFFF0000 in little-endian order. LengthBytes brings its
  // own prefix, so callers choose the encoding: {0x0B, 0x34, 0x12} is the word 0x1234.
  Bytes Term = {0x5B, 0x80, 'G', 'G', 'G', 'T', 0x00, 0x0C, 0x00, 0x00, 0xFF, 0xFF};
  Term.insert(Term.end(), LengthBytes.begin(), LengthBytes.end());
  return Term;
}

Bytes Join(std::vector<Bytes> Parts) {
  Bytes All;
  for (const Bytes& Part : Parts) {
    All.insert(All.end(), Part.begin(), Part.end());
  }
  return All;
}

// Each byte vector becomes one raw section, in the order given. The list is taken by value because
// its elements are moved out.
host::FileLayout FileOf(const EFI_GUID& Name, std::vector<Bytes> RawSections) {
  host::FileLayout File;
  File.Name = Name;
  for (Bytes& Section : RawSections) {
    File.Sections.push_back(host::SectionLayout::Raw(std::move(Section)));
  }
  return File;
}

// A file under this name is one the driver must pass over, even when it holds a perfectly good
// SSDT.
constexpr EFI_GUID OtherFile = {0x0DDF11E0, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// The cases fill this mostly by position, so the order of the fields matters. The outer vector of
// Volumes has one entry for each volume, and an empty inner vector is a volume without files.
// VolumeImages holds finished images, which are installed as they are instead of being built from
// a layout.
struct Scenario {
  const char* Name;
  std::vector<std::vector<host::FileLayout>> Volumes;
  bool AcpiTableProtocol = true;
  std::function<void(host::Firmware&)> Arrange = [](host::Firmware&) {};
  std::vector<Bytes> VolumeImages = {}; // installed after Volumes
};

// What a run left behind, with each table's region offsets and checksum taken out: they hold
// the area's address, which differs from run to run.
struct Outcome {
  EFI_STATUS Status = 0;
  std::string RunError;
  std::vector<Bytes> Tables;
  std::vector<UINTN> SizesPassed;
  Bytes Area;
  std::map<std::string, uint64_t> Calls;
  std::string Kept;     // pool left other than the area
  std::string Problems; // pool misuse
};

// Replaces the offset of every GGGT region with 0 after checking that it is the area's, and
// the checksum with 0 after checking that it is right.
Bytes WithoutAreaAddress(const host::InstalledTable& Table, uint64_t Area) {
  EXPECT_TRUE(Table.ChecksumValid());
  Bytes Plain = Table.Bytes;
  uint32_t Length = Table.Length();
  // At stands on the region's name, two bytes past its opcode, so the offset value lies at At + 6,
  // after the name, the address space and the prefix. For a region at the start of the body At is
  // 38 and the offset fills bytes 44 to 47. Matching the opcode too keeps a plain reference to
  // GGGT untouched. With no area the loop is skipped, and the offsets are compared as they were
  // installed.
  for (size_t At = 36; Area != 0 && At + 10 <= Length; ++At) {
    if (std::memcmp(&Plain[At - 2], "\x5B\x80GGGT", 6) == 0) {
      uint32_t Offset;
      std::memcpy(&Offset, &Plain[At + 6], 4);
      EXPECT_EQ(Offset, static_cast<uint32_t>(Area)) << "region at " << At;
      std::memset(&Plain[At + 6], 0, 4);
    }
  }
  Plain[9] = 0;
  return Plain;
}

template <typename RunDriver>
Outcome RunScenario(const Scenario& Case, RunDriver Run) {
  host::Firmware Firmware;
  // Region offsets in these tables are 32 bits wide. Below 4 GiB the area's address fits whole, so
  // the cast in WithoutAreaAddress loses nothing.
  Firmware.Pool().SetPlacement(EfiACPIMemoryNVS, host::PoolPlacement::Below4GiB);
  Firmware.Processor().SetMsr(0x194, 0xE0000); // CPUID stays this machine's
  for (const auto& Files : Case.Volumes) {
    host::VolumeLayout Layout;
    Layout.Files = Files;
    auto Image = host::BuildVolumeImage(Layout);
    EXPECT_TRUE(Image.Ok()) << Image.Message();
    auto Volume = host::InstallVolumeImage(Firmware, Image.Value(), "volume");
    EXPECT_TRUE(Volume.Ok()) << Volume.Message();
  }
  for (const Bytes& Image : Case.VolumeImages) {
    auto Volume = host::InstallVolumeImage(Firmware, Image, "volume image");
    EXPECT_TRUE(Volume.Ok()) << Volume.Message();
  }
  if (Case.AcpiTableProtocol) {
    Firmware.InstallAcpiTableProtocol();
  }
  // Runs last in the set-up, so a failure ordered here is not yet in place while the volumes and
  // the protocol are installed.
  Case.Arrange(Firmware);
  EFI_HANDLE ImageHandle = Firmware.Handles().CreateHandle();

  Outcome Result;
  Result.Status = Run(ImageHandle, Firmware.SystemTable(), Result.RunError);
  uint64_t AreaAddress = 0;
  // The area is recognised by its memory type alone. If no such block is live, AreaAddress stays 0
  // and Area stays empty. Otherwise 256 bytes are copied, so the block must be at least that
  // large.
  for (const auto& [Buffer, Block] : Firmware.Pool().LiveBlocks()) {
    if (Block.Type == EfiACPIMemoryNVS) {
      AreaAddress = reinterpret_cast<uint64_t>(Buffer);
      const uint8_t* Area = static_cast<const uint8_t*>(Buffer);
      Result.Area.assign(Area, Area + 256);
    }
  }
  // Without the protocol there is no recorder, and the outcome simply has no tables.
  if (const host::AcpiTableRecorder* Recorder = Firmware.AcpiTables()) {
    for (const host::InstalledTable& Table : Recorder->Tables()) {
      Result.Tables.push_back(WithoutAreaAddress(Table, AreaAddress));
      Result.SizesPassed.push_back(Table.SizePassed);
    }
  }
  for (const char* Operation : Operations) {
    Result.Calls[Operation] = Firmware.Injector().Calls(Operation);
  }
  Result.Kept = Firmware.Leaks(EfiACPIMemoryNVS);
  for (const std::string& Problem : Firmware.Pool().Problems()) {
    Result.Problems += Problem + "\n";
  }
  return Result;
}

// Has the same signature as RunBuiltImage so that RunScenario can take either. A direct call has
// no loading step to report on, so the error string stays empty.
EFI_STATUS RunLinkedIn(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable, std::string&) {
  return DriverEntry(ImageHandle, SystemTable);
}

EFI_STATUS RunBuiltImage(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable,
                         std::string& Error) {
  // The file is loaded anew for each run. A failure to load travels in Error, which the tests
  // check before they look at anything else.
  auto Image = host::LoadedImage::LoadFile(DriverImageFile);
  if (!Image) {
    Error = Image.Message();
    return EFI_LOAD_ERROR;
  }
  host::ImageRun Run = Image.Value()->Run(ImageHandle, SystemTable);
  Error = Run.Error;
  return Run.Status;
}

TEST(SameResult, LinkedInDriverAndBuiltImageAgree) {
  // The region length here is the double word 0x1000, different from the 256 the driver is
  // expected to write.
  const Bytes Example = Ssdt(Region({0x0C, 0x00, 0x10, 0x00, 0x00}));
  const Bytes ExampleVolume = efi_test::ReadFileBytes(ExampleVolumeFile);
  ASSERT_FALSE(ExampleVolume.empty()) << ExampleVolumeFile;
  const Scenario Cases[] = {
      {.Name = "the bundled example volume", .Volumes = {}, .VolumeImages = {ExampleVolume}},
      {"the example: one volume, one region", {{FileOf(SsdtFileGuid, {Example})}}},
      {"the file in the third of three volumes, the table in its second raw section",
       {{FileOf(OtherFile, {Example})},
        {},
        {FileOf(OtherFile, {Bytes{1, 2, 3}}),
         FileOf(SsdtFileGuid, {Bytes{'D', 'S', 'D', 'T', 0, 0, 0, 0}, Example})}}},
      {"several regions: double-word, word and byte lengths, a 64-bit length, a name reference",
       {{FileOf(SsdtFileGuid, {Ssdt(Join({Region({0x0C, 0x34, 0x12, 0x00, 0x00}),
                                          Region({0x0B, 0x34, 0x12}),
                                          Region({0x0A, 0x10}),
                                          Region({0x0E, 1, 2, 3, 4, 5, 6, 7, 8}),
                                          {0x70, 'G', 'G', 'G', 'T', 0x60},
                                          Region({0x0C, 0, 0, 0, 0})}))})}}},
      {"a failing install",
       {{FileOf(SsdtFileGuid, {Example})}},
       true,
       [](host::Firmware& Firmware) {
         // Area is compared as well, so both drivers must agree on whether it outlives a refused
         // install.
         Firmware.Injector().Fail("InstallAcpiTable", 1, EFI_OUT_OF_RESOURCES);
       }},
      {"no area: the table goes in unpatched",
       {{FileOf(SsdtFileGuid, {Example})}},
       true,
       [](host::Firmware& Firmware) {
         // No area block exists afterwards, so the region offsets are compared unmasked.
         Firmware.Injector().Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
       }},
      {"no ACPI table protocol", {{FileOf(SsdtFileGuid, {Example})}}, false},
      {"no volume holds the file", {{FileOf(OtherFile, {Example})}}},
      {"no firmware volume at all", {}},
  };
  for (const Scenario& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Outcome LinkedIn = RunScenario(Case, RunLinkedIn);
    Outcome Built = RunScenario(Case, RunBuiltImage);
    // An image that did not load or did not return leaves nothing worth comparing, so this ends
    // the whole test instead of going on to the next case.
    ASSERT_EQ(Built.RunError, "");
    EXPECT_EQ(Built.Status, LinkedIn.Status);
    EXPECT_EQ(Built.Tables, LinkedIn.Tables);
    EXPECT_EQ(Built.SizesPassed, LinkedIn.SizesPassed);
    EXPECT_EQ(Built.Area, LinkedIn.Area);
    EXPECT_EQ(Built.Calls, LinkedIn.Calls);
    // Both sides are held against the empty string, not against each other, because equal leaks or
    // equal misuse would otherwise pass.
    EXPECT_EQ(Built.Kept, "");
    EXPECT_EQ(LinkedIn.Kept, "");
    EXPECT_EQ(Built.Problems, "");
    EXPECT_EQ(LinkedIn.Problems, "");
  }
}

// The scenarios above must exercise what they name: the flow really published.
TEST(SameResult, TheExampleIsPublishedByTheImage) {
  const Scenario Case = {"the example",
                         {{FileOf(SsdtFileGuid, {Ssdt(Region({0x0C, 0x00, 0x10, 0x00, 0x00}))})}}};
  Outcome Built = RunScenario(Case, RunBuiltImage);
  ASSERT_EQ(Built.RunError, "");
  EXPECT_EQ(Built.Status, EFI_SUCCESS);
  ASSERT_EQ(Built.Tables.size(), 1u);
  // RunScenario copies either 256 bytes or none, so this size shows that the area was found.
  ASSERT_EQ(Built.Area.size(), 256u);
  EXPECT_EQ(std::memcmp(Built.Area.data(), "GGGT", 4), 0);
  uint32_t Length;
  // The length value starts 13 bytes into the region: 12 fixed bytes and the length's own prefix.
  // That is bytes 49 to 52 of the table, which held 0x1000 before the run.
  std::memcpy(&Length, &Built.Tables[0][36 + 13], 4);
  EXPECT_EQ(Length, 256u) << "the region length was patched";
}

} // namespace
