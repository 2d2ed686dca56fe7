// ASL fixtures compiled by iasl at build time go through the whole flow; iasl then
// disassembles the installed table: each GGGT region must read the area's address and 0x100
// (or keep the encodings the driver must not rewrite), and iasl must find the checksum right.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver_entry.h"
#include "driver/ssdt_table.h"
#include "host/firmware/acpi_table_recorder.h"
#include "host/firmware/volume_file.h"
#include "host/firmware/volume_protocol.h"
#include "host/volume/volume_writer.h"
#include "testing/firmware_test.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace {

constexpr uint64_t Area = ~uint64_t(0); // stands for "the area's address"
constexpr uint64_t AreaLength = 0x100;

struct Region {
  uint64_t Offset;
  uint64_t Length;
  std::string Space = "SystemMemory";
};

struct Case {
  const char* Fixture;
  std::vector<Region> Expected; // in table order
};

const Case Cases[] = {
    {"one_region", {{Area, AreaLength}}},
    {"two_scopes", {{Area, AreaLength}, {Area, AreaLength}}},
    // A BytePrefix offset: the region is left alone. A BytePrefix length: kept as it was.
    {"short_forms", {{0x10, 0xAA55AA55}, {Area, 0x10}, {Area, AreaLength}}},
    // Regions of other address spaces are left alone.
    {"other_spaces",
     {{0xFFFF0000, 0xAA55AA55, "SystemIO"},
      {Area, AreaLength},
      {0xFFFF0000, 0xAA55AA55, "PCI_Config"}}},
};

std::string ReadText(const std::string& Path) {
  std::ifstream In(Path);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

class IaslRoundTripTest : public FirmwareTest, public ::testing::WithParamInterface<Case> {
protected:
  IaslRoundTripTest() { KeptType = EfiACPIMemoryNVS; }

  // The installed table of Fixture, or empty; Address receives the area's address.
  std::vector<uint8_t> Publish(const std::string& Fixture, uint64_t& Address) {
    auto Aml = host::ReadImageFile(std::string(FIXTURE_AML_DIR) + "/" + Fixture + ".aml");
    EXPECT_TRUE(Aml.Ok()) << Aml.Message();
    if (!Aml) {
      return {};
    }
    host::FileLayout File;
    File.Name = SsdtFileGuid;
    File.Sections = {host::SectionLayout::Raw(Aml.Value())};
    host::VolumeLayout Layout;
    Layout.Files = {File};
    auto Image = host::BuildVolumeImage(Layout);
    EXPECT_TRUE(Image.Ok()) << Image.Message();
    EXPECT_TRUE(host::InstallVolumeImage(Firmware, Image.Value(), Fixture).Ok());
    host::AcpiTableRecorder& Recorder = Firmware.InstallAcpiTableProtocol();

    EXPECT_EQ(DriverEntry(nullptr, Firmware.SystemTable()), EFI_SUCCESS);
    for (const auto& [Buffer, Block] : Firmware.Pool().LiveBlocks()) {
      if (Block.Type == EfiACPIMemoryNVS) {
        Address = reinterpret_cast<uintptr_t>(Buffer);
      }
    }
    return Recorder.Tables().size() == 1 ? Recorder.Tables()[0].Bytes : std::vector<uint8_t>{};
  }
};

TEST_P(IaslRoundTripTest, DisassembledRegionsCoverTheArea) {
  const Case& C = GetParam();
  uint64_t Address = 0;
  std::vector<uint8_t> Table = Publish(C.Fixture, Address);
  ASSERT_FALSE(Table.empty());

  const testing_files::TemporaryFolder Folder("ssdt_round_trip");
  const std::string Base = Folder / C.Fixture;
  ASSERT_TRUE(host::WriteImageFile(Base + ".aml", Table).Ok());
  testing_run::RunOptions Merged;
  Merged.MergeErrors = true;
  testing_run::ProgramRun Disassembly =
      testing_run::RunProgram(IASL_PROGRAM, "-vs -p " + Base + " -d " + Base + ".aml", Merged);
  ASSERT_EQ(Disassembly.Exit, 0) << Disassembly.Output;
  std::string Listing = ReadText(Base + ".dsl");
  ASSERT_NE(Listing.find("Signature        \"SSDT\""), std::string::npos) << Listing;
  EXPECT_EQ(Listing.find("Incorrect checksum"), std::string::npos) << Listing;

  // "OperationRegion (GGGT, SystemMemory, 0x7E5F1000, 0x00000100)"
  const std::string Head = "OperationRegion (GGGT, ";
  std::vector<Region> Found;
  for (size_t At = Listing.find(Head); At != std::string::npos; At = Listing.find(Head, At + 1)) {
    size_t SpaceAt = At + Head.size();
    size_t OffsetAt = Listing.find(", ", SpaceAt) + 2;
    size_t Comma = 0;
    uint64_t Offset = std::stoull(Listing.substr(OffsetAt), &Comma, 16);
    uint64_t Length = std::stoull(Listing.substr(OffsetAt + Comma + 2), nullptr, 16);
    Found.push_back({Offset, Length, Listing.substr(SpaceAt, OffsetAt - 2 - SpaceAt)});
  }
  ASSERT_EQ(Found.size(), C.Expected.size()) << Listing;
  for (size_t Index = 0; Index < Found.size(); ++Index) {
    uint64_t Offset = C.Expected[Index].Offset == Area ? Address : C.Expected[Index].Offset;
    EXPECT_EQ(Found[Index].Offset, Offset) << "region " << Index;
    EXPECT_EQ(Found[Index].Length, C.Expected[Index].Length) << "region " << Index;
    EXPECT_EQ(Found[Index].Space, C.Expected[Index].Space) << "region " << Index;
  }
  for (const char* Suffix : {".aml", ".dsl"}) {
    std::remove((Base + Suffix).c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IaslRoundTripTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& Info) {
                           return std::string(Info.param.Fixture);
                         });

} // namespace
