// Images made by the writer read back as the files and sections they were made of, in every
// form the writer offers.
#include <gtest/gtest.h>

#include "host/byte_access.h"
#include "host/handle_database.h"
#include "volume_test_support.h"

namespace {

using host::FileSpec;
using host::ParsedSection;
using host::ParsedVolume;
using host::SectionSpec;
using host::VolumeSpec;
using namespace volume_test;

// Sections start 4-byte aligned from the start of the stream that holds them: the file's data or
// an encapsulation section's data.
void ExpectSection(const ParsedVolume& Volume, const ParsedSection& Parsed, const SectionSpec& Spec,
                   uint64_t StreamStart) {
  EXPECT_EQ(Parsed.Type, Spec.Type);
  EXPECT_EQ((Parsed.Offset - StreamStart) % host::SectionAlignment, 0u) << "section alignment";
  if (Spec.Large) {
    EXPECT_TRUE(Parsed.Large);
  }
  if (Spec.Type == EFI_SECTION_GUID_DEFINED) {
    EXPECT_TRUE(host::SameGuid(Parsed.DefinitionGuid, Spec.DefinitionGuid));
    EXPECT_EQ(Parsed.GuidedAttributes, Spec.GuidedAttributes);
    EXPECT_EQ(Parsed.DataOffset - Parsed.Offset,
              Parsed.HeaderSize + host::GuidDefinedSection::Size + Spec.GuidSpecificHeader.size());
  }
  bool Opaque =
      (Spec.Type == EFI_SECTION_COMPRESSION && Spec.CompressionType != host::EFI_NOT_COMPRESSED) ||
      (Spec.Type == EFI_SECTION_GUID_DEFINED &&
       (Spec.GuidedAttributes & host::EFI_GUIDED_SECTION_PROCESSING_REQUIRED) != 0);
  EXPECT_EQ(Parsed.IsUnopened(), Opaque);
  if (Spec.Type == EFI_SECTION_COMPRESSION) {
    EXPECT_EQ(Parsed.CompressionType, Spec.CompressionType);
    if (Spec.UncompressedLength) {
      EXPECT_EQ(Parsed.UncompressedLength, *Spec.UncompressedLength);
    }
  }
  if (Spec.Children.empty()) {
    std::span<const uint8_t> Data = Volume.Data(Parsed);
    EXPECT_EQ(std::vector<uint8_t>(Data.begin(), Data.end()), Spec.Data);
    EXPECT_TRUE(Parsed.Children.empty());
    return;
  }
  ASSERT_EQ(Parsed.Children.size(), Spec.Children.size());
  for (size_t Index = 0; Index < Spec.Children.size(); ++Index) {
    ExpectSection(Volume, Parsed.Children[Index], Spec.Children[Index], Parsed.DataOffset);
  }
}

void ExpectVolume(const ParsedVolume& Volume, const VolumeSpec& Spec) {
  ASSERT_EQ(Volume.Files.size(), Spec.Files.size());
  for (size_t Index = 0; Index < Spec.Files.size(); ++Index) {
    const FileSpec& Want = Spec.Files[Index];
    const host::ParsedFile& Got = Volume.Files[Index];
    SCOPED_TRACE("file " + std::to_string(Index));
    EXPECT_TRUE(host::SameGuid(Got.Name, Want.Name));
    EXPECT_EQ(Got.Type, Want.Type);
    EXPECT_EQ(Got.Offset % host::FileAlignment, 0u) << "file alignment";
    EXPECT_EQ(Got.Large, Want.Large);
    EXPECT_EQ((Got.Attributes & host::FFS_ATTRIB_CHECKSUM) != 0, Want.Checksum);
    EXPECT_EQ(Volume.FindFile(Want.Name), &Got);
    if (Want.RawData) {
      EXPECT_FALSE(Got.HoldsSections);
      std::span<const uint8_t> Data = Volume.Data(Got);
      EXPECT_EQ(std::vector<uint8_t>(Data.begin(), Data.end()), *Want.RawData);
      continue;
    }
    ASSERT_EQ(Got.Sections.size(), Want.Sections.size());
    for (size_t Section = 0; Section < Want.Sections.size(); ++Section) {
      ExpectSection(Volume, Got.Sections[Section], Want.Sections[Section], Got.DataOffset);
    }
  }
}

SectionSpec Large(SectionSpec Spec) {
  Spec.Large = true;
  return Spec;
}

FileSpec WithoutChecksum(FileSpec Spec) {
  Spec.Checksum = false;
  return Spec;
}

FileSpec LargeFile(FileSpec Spec) {
  Spec.Large = true;
  return Spec;
}

FileSpec RawFile(const EFI_GUID& Name, std::vector<uint8_t> Data) {
  FileSpec Spec;
  Spec.Name = Name;
  Spec.Type = host::EFI_FV_FILETYPE_RAW;
  Spec.RawData = std::move(Data);
  return Spec;
}

VolumeSpec Volume(std::vector<FileSpec> Files) {
  VolumeSpec Spec;
  Spec.Files = std::move(Files);
  return Spec;
}

VolumeSpec Named(VolumeSpec Spec) {
  Spec.VolumeName = VolumeNameGuid;
  return Spec;
}

VolumeSpec ErasedToZero(VolumeSpec Spec) {
  Spec.Attributes &= ~host::EFI_FVB2_ERASE_POLARITY;
  return Spec;
}

TEST(VolumeRoundTrip, ReadsBackWhatWasWritten) {
  SectionSpec Guided = SectionSpec::Guided(PlainGuided, {SectionSpec::Raw("inner")});
  Guided.GuidSpecificHeader = {1, 2, 3, 4, 5};
  // Payloads stand for encoded data; the stated length is that of the decoded stream.
  SectionSpec Signed = SectionSpec::ProcessingRequired(SignedGuided, {9, 8, 7},
                                                       host::EFI_GUIDED_SECTION_AUTH_STATUS_VALID);
  Signed.GuidSpecificHeader = {0xAA, 0xBB};
  const struct Case {
    const char* Name;
    VolumeSpec Spec;
  } Cases[] = {
      {"one raw section", Volume({File(FileA, {SectionSpec::Raw("SSDT....")})})},
      {"odd section sizes are padded to 4",
       Volume({File(FileA, {SectionSpec::Raw("a"), SectionSpec::Raw("bc"), SectionSpec::Raw("def"),
                            SectionSpec::Raw("ghij")})})},
      {"files of several types",
       Volume({File(FileA,
                    {SectionSpec::Leaf(EFI_SECTION_PE32, Bytes("MZ")),
                     SectionSpec::Leaf(EFI_SECTION_USER_INTERFACE, {'D', 0, 0, 0})},
                    host::EFI_FV_FILETYPE_DRIVER),
               RawFile(FileB, Bytes("raw file data")), File(FileC, {})})},
      {"nested encapsulation",
       Volume({File(FileA,
                    {SectionSpec::Raw("first"),
                     SectionSpec::Guided(PlainGuided, {SectionSpec::Raw("second"),
                                                       SectionSpec::Uncompressed(
                                                           {SectionSpec::Raw("third"), Guided})}),
                     SectionSpec::Raw("last")})})},
      {"GUID-specific header bytes", Volume({File(FileA, {Guided})})},
      {"unopened sections keep their payload",
       Volume({File(FileA, {SectionSpec::Compressed({1, 2, 3, 4, 5}, 0x10000), Signed,
                            Large(SectionSpec::Compressed({6}, 1, 0x7F)),
                            SectionSpec::Uncompressed(
                                {SectionSpec::Raw("next to"), SectionSpec::Compressed({}, 0)}),
                            SectionSpec::Raw("after them")})})},
      {"large section form on request",
       Volume({File(FileA, {Large(SectionSpec::Raw("big")),
                            Large(SectionSpec::Uncompressed({Large(SectionSpec::Raw("x"))}))})})},
      {"large file form on request",
       Volume({LargeFile(File(FileA, {SectionSpec::Raw("in a large file")})),
               File(FileB, {SectionSpec::Raw("small")})})},
      {"fixed checksum", Volume({WithoutChecksum(File(FileA, {SectionSpec::Raw("abc")}))})},
      {"extended header names the volume", Named(Volume({File(FileA, {SectionSpec::Raw("abc")})}))},
      {"erase polarity 0", ErasedToZero(Volume({File(FileA, {SectionSpec::Raw("abc")}),
                                                File(FileB, {SectionSpec::Raw("de")})}))},
      {"empty volume", Volume({})},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Image = Build(C.Spec);
    host::Result<ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
    ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
    ExpectVolume(Parsed.Value(), C.Spec);
    EXPECT_EQ(Parsed->FvLength, Image.size());
    EXPECT_EQ(Parsed->FvLength % C.Spec.BlockSize, 0u);
    EXPECT_EQ(Parsed->VolumeName.has_value(), C.Spec.VolumeName.has_value());
    bool AnyLarge = false;
    for (const FileSpec& F : C.Spec.Files) {
      AnyLarge = AnyLarge || F.Large;
    }
    EXPECT_TRUE(host::SameGuid(Parsed->FileSystemGuid, AnyLarge
                                                           ? host::EfiFirmwareFileSystem3Guid
                                                           : host::EfiFirmwareFileSystem2Guid));
  }
}

TEST(VolumeRoundTrip, SizesBeyond24BitsTakeTheLargeForms) {
  std::vector<uint8_t> Big(0x1000000, 0x5A);
  Big[0] = 'S';
  std::vector<uint8_t> Image = Build(Volume({File(FileA, {SectionSpec::Raw(Big)})}));
  host::Result<ParsedVolume> Parsed = host::ParseVolumeImage(Image, "big.fv");
  ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
  ASSERT_EQ(Parsed->Files.size(), 1u);
  const host::ParsedFile& File = Parsed->Files[0];
  EXPECT_TRUE(File.Large);
  EXPECT_EQ(File.HeaderSize, host::FileHeader::LargeSize);
  EXPECT_TRUE(host::SameGuid(Parsed->FileSystemGuid, host::EfiFirmwareFileSystem3Guid));
  ASSERT_EQ(File.Sections.size(), 1u);
  EXPECT_TRUE(File.Sections[0].Large);
  EXPECT_EQ(File.Sections[0].DataSize, Big.size());
  EXPECT_EQ(Parsed->Data(File.Sections[0])[0], 'S');
}

TEST(VolumeRoundTrip, PadFilesAlignFileData) {
  const struct Case {
    const char* Name;
    uint8_t Attributes;
    bool Large;
    uint64_t Alignment;
  } Cases[] = {
      {"16 bytes", 1 << 3, false, 16},
      {"4 KiB", 5 << 3, false, 4096},
      {"4 KiB, large header", 5 << 3, true, 4096},
      {"128 KiB", host::FFS_ATTRIB_DATA_ALIGNMENT_2, false, 128 * 1024},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    FileSpec Aligned = File(FileB, {SectionSpec::Raw("aligned")});
    Aligned.ExtraAttributes = C.Attributes;
    Aligned.Large = C.Large;
    std::vector<uint8_t> Image = Build(Volume({File(FileA, {SectionSpec::Raw("first")}), Aligned}));
    host::Result<ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
    ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
    ASSERT_EQ(Parsed->Files.size(), 2u) << "the pad file is not listed";
    EXPECT_EQ(Parsed->Files[1].DataOffset % C.Alignment, 0u);
  }
  FileSpec TooAligned = File(FileB, {});
  TooAligned.ExtraAttributes = host::FFS_ATTRIB_DATA_ALIGNMENT_2 | (4 << 3); // 2 MiB
  EXPECT_FALSE(host::BuildVolumeImage(Volume({TooAligned})).Ok());
}

TEST(VolumeRoundTrip, LargeFileNeedsFfs3) {
  VolumeSpec Spec = Volume({LargeFile(File(FileA, {SectionSpec::Raw("x")}))});
  Spec.FileSystemGuid = host::EfiFirmwareFileSystem2Guid;
  host::Result<std::vector<uint8_t>> Image = host::BuildVolumeImage(Spec);
  ASSERT_FALSE(Image.Ok());
  EXPECT_NE(Image.Message().find("FFS3"), std::string::npos) << Image.Message();
}

TEST(VolumeRoundTrip, LeavesOutDeletedIncompleteAndPadFiles) {
  const struct Case {
    const char* Name;
    uint8_t State;
    bool Listed;
  } Cases[] = {
      {"valid", host::FileStateValid, true},
      {"marked for update", host::FileStateValid | host::EFI_FILE_MARKED_FOR_UPDATE, true},
      {"deleted", host::FileStateValid | host::EFI_FILE_DELETED, false},
      {"data never completed", host::EFI_FILE_HEADER_CONSTRUCTION | host::EFI_FILE_HEADER_VALID,
       false},
  };
  for (bool Polarity : {true, false}) {
    for (const Case& C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + (Polarity ? ", erase polarity 1" : ", erase polarity 0"));
      FileSpec Middle = File(FileB, {SectionSpec::Raw("b")});
      Middle.State = C.State;
      FileSpec Pad = File(FileC, {SectionSpec::Raw("pad data")}, host::EFI_FV_FILETYPE_FFS_PAD);
      VolumeSpec Spec = Volume({File(FileA, {SectionSpec::Raw("a")}), Middle, Pad,
                                File(FileD, {SectionSpec::Raw("after")})});
      if (!Polarity) {
        Spec = ErasedToZero(Spec);
      }
      std::vector<uint8_t> Image = Build(Spec);
      host::Result<ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
      ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
      EXPECT_EQ(Parsed->Files.size(), C.Listed ? 3u : 2u);
      EXPECT_EQ(Parsed->FindFile(FileB) != nullptr, C.Listed);
      EXPECT_EQ(Parsed->FindFile(FileC), nullptr) << "pad files are not listed";
      EXPECT_NE(Parsed->FindFile(FileD), nullptr) << "the walk goes on past them";
    }
  }
}

TEST(VolumeRoundTrip, GuidTextRoundTrips) {
  EXPECT_EQ(host::GuidText(host::EfiFirmwareFileSystem2Guid),
            "8C8CE578-8A3D-4F1C-9935-896185C32DD3");
  std::optional<EFI_GUID> Back = host::GuidFromText("8c8ce578-8a3d-4f1c-9935-896185c32dd3");
  ASSERT_TRUE(Back.has_value());
  EXPECT_TRUE(host::SameGuid(*Back, host::EfiFirmwareFileSystem2Guid));
  EXPECT_FALSE(host::GuidFromText("8C8CE578-8A3D-4F1C-9935-896185C32DD").has_value());  // short
  EXPECT_FALSE(host::GuidFromText("8C8CE578-8A3D-4F1C-9935_896185C32DD3").has_value()); // '_'
  EXPECT_FALSE(host::GuidFromText("8C8CE578-8A3D-4F1C-9935-896185C32DDG").has_value()); // 'G'
}

} // namespace
