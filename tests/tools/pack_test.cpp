// The pack command's work without a process: the AML check and its checksum repair, the image
// check's refusal, and the volume the two files make, read back by the volume reader.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/ssdt_table.h"
#include "host/support/guid.h"
#include "host/volume/lzma_format.h"
#include "host/volume/volume_image.h"
#include "tools/publish/pack.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An SSDT of Body with Length the whole and a right checksum.
Bytes Table(const Bytes& Body) {
  Bytes All(36 + Body.size(), 0);
  std::memcpy(All.data(), "SSDT", 4);
  std::copy(Body.begin(), Body.end(), All.begin() + 36);
  uint32_t Length = uint32_t(All.size());
  std::memcpy(All.data() + 4, &Length, 4);
  uint8_t Sum = 0;
  for (uint8_t Byte : All) {
    Sum = uint8_t(Sum + Byte);
  }
  All[9] = uint8_t(-Sum);
  return All;
}

struct AmlCase {
  const char* Name;
  Bytes Aml;
  const char* Warning; // empty when the table is packed as it is
  const char* Refusal; // empty when it is packed
};

Bytes WithChecksum(Bytes Aml, uint8_t Checksum) {
  Aml[9] = Checksum;
  return Aml;
}

Bytes WithTrailer(Bytes Aml) {
  Aml.push_back(0);
  return Aml;
}

TEST(Pack, ChecksTheAmlAndFixesItsChecksum) {
  const Bytes Right = Table({0x10, 0x20});
  const AmlCase Cases[] = {
      {"a right table", Right, "", ""},
      // The checksum one too high.
      {"a wrong checksum", WithChecksum(Right, uint8_t(Right[9] + 1)),
       "t.aml: offset 0x9: checksum", ""},
      // A byte past Length.
      {"Length short of the file", WithTrailer(Right), "",
       "t.aml: offset 0x4: table Length 0x26 is not the file's size (0x27 bytes)"},
      // Shorter than the header.
      {"a cut header", Bytes(Right.begin(), Right.begin() + 20), "",
       "t.aml: offset 0x14: file ends inside the 36-byte ACPI table header"},
  };
  for (const AmlCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Checked = publish::CheckAmlForPacking(C.Aml, "t.aml");
    if (*C.Refusal != 0) {
      ASSERT_FALSE(Checked);
      EXPECT_EQ(Checked.Message().rfind(C.Refusal, 0), 0u) << Checked.Message();
      continue;
    }
    ASSERT_TRUE(Checked) << Checked.Message();
    EXPECT_EQ(Checked.Value().Warning.rfind(C.Warning, 0), 0u) << Checked.Value().Warning;
    EXPECT_EQ(Checked.Value().Warning.empty(), *C.Warning == 0);
    EXPECT_EQ(Checked.Value().Bytes, Right);
  }
}

TEST(Pack, RefusesAFileThatIsNoImage) {
  auto Checked = publish::CheckDriverImage(Bytes{'M', 'Z', 0, 0}, "x.efi");
  ASSERT_FALSE(Checked);
  EXPECT_EQ(Checked.Message().rfind("x.efi: truncated image", 0), 0u) << Checked.Message();
}

TEST(Pack, TheVolumeHoldsTheDriverFileThenTheTableFile) {
  const Bytes Image = {'M', 'Z', 1, 2, 3};
  const Bytes Aml = Table({0x10});
  publish::PackOptions Options;
  Options.BlockSize = 512;
  Options.Attributes = 0x30407; // erase polarity 0
  auto Volume = publish::PackVolume(publish::PackFiles(Image, Aml, Options), Options);
  ASSERT_TRUE(Volume) << Volume.Message();
  auto Parsed = host::ParseVolumeImage(Volume.Value(), "packed.fv");
  ASSERT_TRUE(Parsed) << Parsed.Message();
  const host::ParsedVolume& V = Parsed.Value();
  EXPECT_EQ(V.Attributes, 0x30407u);
  ASSERT_EQ(V.BlockMap.size(), 1u);
  EXPECT_EQ(V.BlockMap[0].Length, 512u);
  EXPECT_EQ(V.FvLength % 512, 0u);
  ASSERT_EQ(V.Files.size(), 2u);

  const host::ParsedFile& Driver = V.Files[0];
  EXPECT_TRUE(host::SameGuid(Driver.Name, publish::DefaultDriverFileGuid));
  EXPECT_EQ(host::GuidText(publish::DefaultDriverFileGuid), publish::DefaultDriverFileGuidText);
  EXPECT_EQ(Driver.Type, host::EFI_FV_FILETYPE_DRIVER);
  ASSERT_EQ(Driver.Sections.size(), 4u);
  const EFI_SECTION_TYPE Types[] = {EFI_SECTION_DXE_DEPEX, EFI_SECTION_PE32,
                                    EFI_SECTION_USER_INTERFACE, EFI_SECTION_VERSION};
  for (size_t Index = 0; Index < 4; ++Index) {
    EXPECT_EQ(Driver.Sections[Index].Type, Types[Index]) << Index;
  }
  auto Pe32 = V.Data(Driver.Sections[1]);
  EXPECT_EQ(Bytes(Pe32.begin(), Pe32.end()), Image);

  const host::ParsedFile& File = V.Files[1];
  EXPECT_TRUE(host::SameGuid(File.Name, SsdtFileGuid));
  EXPECT_EQ(File.Type, host::EFI_FV_FILETYPE_FREEFORM);
  ASSERT_EQ(File.Sections.size(), 1u);
  EXPECT_EQ(File.Sections[0].Type, EFI_SECTION_RAW);
  auto Raw = V.Data(File.Sections[0]);
  EXPECT_EQ(Bytes(Raw.begin(), Raw.end()), Aml);
}

// --lzma: the table file holds one LZMA GUID-defined section, whose stream is the raw section.
TEST(Pack, LzmaWrapsTheTablesRawSection) {
  const Bytes Image = {'M', 'Z'};
  const Bytes Aml = Table({0x10});
  publish::PackOptions Options;
  Options.CompressTable = true;
  auto Volume = publish::PackVolume(publish::PackFiles(Image, Aml, Options), Options);
  ASSERT_TRUE(Volume) << Volume.Message();
  auto Parsed = host::ParseVolumeImage(Volume.Value(), "packed.fv");
  ASSERT_TRUE(Parsed) << Parsed.Message();
  const host::ParsedFile& File = Parsed->Files[1];
  ASSERT_EQ(File.Sections.size(), 1u);
  EXPECT_EQ(File.Sections[0].Type, EFI_SECTION_GUID_DEFINED);
  EXPECT_TRUE(host::SameGuid(File.Sections[0].DefinitionGuid, host::LzmaSectionGuid));
  // Its decompressed stream: the raw section, header (size, type) and the AML.
  Bytes Raw = {uint8_t(Aml.size() + 4), uint8_t((Aml.size() + 4) >> 8), 0, EFI_SECTION_RAW};
  Raw.insert(Raw.end(), Aml.begin(), Aml.end());
  auto Stream = Parsed->Data(File.Sections[0]);
  EXPECT_EQ(Bytes(Stream.begin(), Stream.end()), Raw);
}

} // namespace
