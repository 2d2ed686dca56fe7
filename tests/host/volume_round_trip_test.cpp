// Images made by the writer read back as the files and sections they were made of, in every
// form the writer offers.
#include <gtest/gtest.h>

#include "host/firmware/handle_database.h"
#include "host/support/byte_reader.h"
#include "volume_test_support.h"

namespace {

using host::FileLayout;
using host::ParsedSection;
using host::ParsedVolume;
using host::SectionLayout;
using host::VolumeLayout;
using namespace volume_test;

// Sections start 4-byte aligned from the start of the stream that holds them: the file's data or
// an encapsulation section's data.
void ExpectSection(const ParsedVolume& Volume, const ParsedSection& Parsed,
                   const SectionLayout& Layout, uint64_t StreamStart) {
  EXPECT_EQ(Parsed.Type, Layout.Type);
  // Measured from the stream and not from the volume, because an encapsulation section's data may
  // itself start at an unaligned offset. Its children still pass when they are aligned from that
  // start.
  EXPECT_EQ((Parsed.Offset - StreamStart) % host::SectionAlignment, 0u) << "section alignment";
  // Checked in one direction only: the writer may take the large form by itself when a size needs
  // it, so a large section that the layout did not ask for is no failure.
  if (Layout.Large) {
    EXPECT_TRUE(Parsed.Large);
  }
  if (Layout.Type == EFI_SECTION_GUID_DEFINED) {
    EXPECT_TRUE(host::SameGuid(Parsed.DefinitionGuid, Layout.DefinitionGuid));
    EXPECT_EQ(Parsed.GuidedAttributes, Layout.GuidedAttributes);
    // The data follows the section header, the fixed GUID-defined fields and then the
    // GUID-specific bytes. A parser that left out the last part would hand those bytes over as
    // payload.
    EXPECT_EQ(Parsed.DataOffset - Parsed.Offset, Parsed.HeaderSize +
                                                     host::GuidDefinedSection::Size +
                                                     Layout.GuidSpecificHeader.size());
  }
  // Two kinds of section stay closed to the reader: compressed data, and guided data whose
  // attributes say it must be processed first. An uncompressed compression section or a guided
  // section without that attribute is opened into its children.
  bool Opaque = (Layout.Type == EFI_SECTION_COMPRESSION &&
                 Layout.CompressionType != host::EFI_NOT_COMPRESSED) ||
                (Layout.Type == EFI_SECTION_GUID_DEFINED &&
                 (Layout.GuidedAttributes & host::EFI_GUIDED_SECTION_PROCESSING_REQUIRED) != 0);
  EXPECT_EQ(Parsed.IsUnopened(), Opaque);
  if (Layout.Type == EFI_SECTION_COMPRESSION) {
    EXPECT_EQ(Parsed.CompressionType, Layout.CompressionType);
    // A layout that states no uncompressed length leaves the value to the writer, so there is
    // nothing to compare here.
    if (Layout.UncompressedLength) {
      EXPECT_EQ(Parsed.UncompressedLength, *Layout.UncompressedLength);
    }
  }
  // This branch takes leaf sections and unopened ones alike. In both cases the payload bytes must
  // come back unchanged, and the reader must not have made children out of them.
  if (Layout.Children.empty()) {
    std::span<const uint8_t> Data = Volume.Data(Parsed);
    EXPECT_EQ(std::vector<uint8_t>(Data.begin(), Data.end()), Layout.Data);
    EXPECT_TRUE(Parsed.Children.empty());
    return;
  }
  // The loop below indexes both lists, so a difference in count has to stop here. The assertion
  // returns from this call only; the caller goes on with the next sibling.
  ASSERT_EQ(Parsed.Children.size(), Layout.Children.size());
  for (size_t Index = 0; Index < Layout.Children.size(); ++Index) {
    // Each level passes its own data offset down, so alignment is checked against the innermost
    // stream that holds the section.
    ExpectSection(Volume, Parsed.Children[Index], Layout.Children[Index], Parsed.DataOffset);
  }
}

// Compares files by position, so the reader has to keep the order of the layout. Layouts with pad,
// deleted or incomplete files do not fit here, since the reader leaves those out and the counts
// would differ.
void ExpectVolume(const ParsedVolume& Volume, const VolumeLayout& Layout) {
  ASSERT_EQ(Volume.Files.size(), Layout.Files.size());
  for (size_t Index = 0; Index < Layout.Files.size(); ++Index) {
    const FileLayout& Want = Layout.Files[Index];
    const host::ParsedFile& Got = Volume.Files[Index];
    SCOPED_TRACE("file " + std::to_string(Index));
    EXPECT_TRUE(host::SameGuid(Got.Name, Want.Name));
    EXPECT_EQ(Got.Type, Want.Type);
    EXPECT_EQ(Got.Offset % host::FileAlignment, 0u) << "file alignment";
    // Unlike the section check, this one works in both directions: a layout passed here must say
    // Large itself for any file that gets the large header.
    EXPECT_EQ(Got.Large, Want.Large);
    EXPECT_EQ((Got.Attributes & host::FFS_ATTRIB_CHECKSUM) != 0, Want.Checksum);
    // Compares addresses: the lookup must return the very element of Files. File names within one
    // layout therefore have to be distinct, as a repeated name would find the same element twice.
    EXPECT_EQ(Volume.FindFile(Want.Name), &Got);
    // A file given as raw bytes has no section stream, so the contents are compared as a whole and
    // the section loop is skipped.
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

// Like the other wrappers below, takes the layout by value and returns the changed copy, so that
// calls can be nested inside the case table without touching a shared layout.
SectionLayout Large(SectionLayout Layout) {
  Layout.Large = true;
  return Layout;
}

FileLayout WithoutChecksum(FileLayout Layout) {
  Layout.Checksum = false;
  return Layout;
}

FileLayout LargeFile(FileLayout Layout) {
  Layout.Large = true;
  return Layout;
}

// Setting RawData is what makes ExpectVolume compare plain bytes. Sections stays empty.
FileLayout RawFile(const EFI_GUID& Name, std::vector<uint8_t> Data) {
  FileLayout Layout;
  Layout.Name = Name;
  Layout.Type = host::EFI_FV_FILETYPE_RAW;
  Layout.RawData = std::move(Data);
  return Layout;
}

VolumeLayout Volume(std::vector<FileLayout> Files) {
  VolumeLayout Layout;
  Layout.Files = std::move(Files);
  return Layout;
}

VolumeLayout Named(VolumeLayout Layout) {
  Layout.VolumeName = VolumeNameGuid;
  return Layout;
}

// Clears the one polarity bit and keeps the other default attributes.
VolumeLayout ErasedToZero(VolumeLayout Layout) {
  Layout.Attributes &= ~host::EFI_FVB2_ERASE_POLARITY;
  return Layout;
}

TEST(VolumeRoundTrip, ReadsBackWhatWasWritten) {
  SectionLayout Guided = SectionLayout::Guided(PlainGuided, {SectionLayout::Raw("inner")});
  // Five is not a multiple of four, so the data of this section starts off a 4-byte boundary of
  // its parent stream. Children aligned from the wrong base would show up here.
  Guided.GuidSpecificHeader = {1, 2, 3, 4, 5};
  // Payloads stand for encoded data; the stated length is that of the decoded stream.
  SectionLayout Signed = SectionLayout::ProcessingRequired(
      SignedGuided, {9, 8, 7}, host::EFI_GUIDED_SECTION_AUTH_STATUS_VALID);
  // The two header bytes count towards the data offset but are no part of the payload, which must
  // read back as 9, 8, 7.
  Signed.GuidSpecificHeader = {0xAA, 0xBB};
  const struct Case {
    const char* Name;
    VolumeLayout Layout;
  } Cases[] = {
      {"one raw section", Volume({File(FileA, {SectionLayout::Raw("SSDT....")})})},
      {"odd section sizes are padded to 4",
       Volume({File(FileA, {SectionLayout::Raw("a"), SectionLayout::Raw("bc"),
                            SectionLayout::Raw("def"), SectionLayout::Raw("ghij")})})},
      {"files of several types",
       Volume({File(FileA,
                    {SectionLayout::Leaf(EFI_SECTION_PE32, Bytes("MZ")),
                     SectionLayout::Leaf(EFI_SECTION_USER_INTERFACE, {'D', 0, 0, 0})},
                    host::EFI_FV_FILETYPE_DRIVER),
               RawFile(FileB, Bytes("raw file data")), File(FileC, {})})},
      {"nested encapsulation",
       Volume({File(
           FileA, {SectionLayout::Raw("first"),
                   SectionLayout::Guided(PlainGuided, {SectionLayout::Raw("second"),
                                                       SectionLayout::Uncompressed(
                                                           {SectionLayout::Raw("third"), Guided})}),
                   SectionLayout::Raw("last")})})},
      {"GUID-specific header bytes", Volume({File(FileA, {Guided})})},
      {"unopened sections keep their payload",
       Volume({File(FileA, {SectionLayout::Compressed({1, 2, 3, 4, 5}, 0x10000), Signed,
                            Large(SectionLayout::Compressed({6}, 1, 0x7F)),
                            SectionLayout::Uncompressed(
                                {SectionLayout::Raw("next to"), SectionLayout::Compressed({}, 0)}),
                            SectionLayout::Raw("after them")})})},
      {"large section form on request",
       Volume(
           {File(FileA, {Large(SectionLayout::Raw("big")),
                         Large(SectionLayout::Uncompressed({Large(SectionLayout::Raw("x"))}))})})},
      {"large file form on request",
       Volume({LargeFile(File(FileA, {SectionLayout::Raw("in a large file")})),
               File(FileB, {SectionLayout::Raw("small")})})},
      {"fixed checksum", Volume({WithoutChecksum(File(FileA, {SectionLayout::Raw("abc")}))})},
      {"extended header names the volume",
       Named(Volume({File(FileA, {SectionLayout::Raw("abc")})}))},
      {"erase polarity 0", ErasedToZero(Volume({File(FileA, {SectionLayout::Raw("abc")}),
                                                File(FileB, {SectionLayout::Raw("de")})}))},
      {"empty volume", Volume({})},
  };
  // An assertion that fails directly in this loop ends the whole test, and later cases do not run.
  // One that fails inside ExpectVolume ends only that helper, and the checks after it still run.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Image = Build(C.Layout);
    host::Result<ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
    ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
    ExpectVolume(Parsed.Value(), C.Layout);
    // The length in the volume header must cover the image exactly, and must be whole blocks, even
    // for the volume without files.
    EXPECT_EQ(Parsed->FvLength, Image.size());
    EXPECT_EQ(Parsed->FvLength % C.Layout.BlockSize, 0u);
    EXPECT_EQ(Parsed->VolumeName.has_value(), C.Layout.VolumeName.has_value());
    // Only large files call for the FFS3 file system GUID. Large sections inside a small file do
    // not, so the case "large section form on request" still expects FFS2.
    bool AnyLarge = false;
    for (const FileLayout& F : C.Layout.Files) {
      AnyLarge = AnyLarge || F.Large;
    }
    EXPECT_TRUE(host::SameGuid(Parsed->FileSystemGuid, AnyLarge
                                                           ? host::EfiFirmwareFileSystem3Guid
                                                           : host::EfiFirmwareFileSystem2Guid));
  }
}

TEST(VolumeRoundTrip, SizesBeyond24BitsTakeTheLargeForms) {
  // 0x1000000 is one more than 0xFFFFFF, the largest size that 24 bits hold, so the payload alone
  // is already too big for the small headers.
  std::vector<uint8_t> Big(0x1000000, 0x5A);
  // The first byte differs from the 0x5A fill, so the last check notices a data offset that is off
  // by a few bytes.
  Big[0] = 'S';
  // Neither the file nor the section asks for the large form; the writer has to choose it from the
  // sizes.
  std::vector<uint8_t> Image = Build(Volume({File(FileA, {SectionLayout::Raw(Big)})}));
  host::Result<ParsedVolume> Parsed = host::ParseVolumeImage(Image, "big.fv");
  ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
  ASSERT_EQ(Parsed->Files.size(), 1u);
  // From here on this name hides the File() helper, so the image has to be built before it.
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
    // Bits 3 to 5 hold a code and not a size: 1 gives 16 bytes and 5 gives 4 KiB. With
    // FFS_ATTRIB_DATA_ALIGNMENT_2 the codes start again at 128 KiB.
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
    FileLayout Aligned = File(FileB, {SectionLayout::Raw("aligned")});
    Aligned.ExtraAttributes = C.Attributes;
    // The large header is longer, so the same data alignment needs a different amount of padding
    // in front of the file.
    Aligned.Large = C.Large;
    std::vector<uint8_t> Image =
        Build(Volume({File(FileA, {SectionLayout::Raw("first")}), Aligned}));
    host::Result<ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
    ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
    ASSERT_EQ(Parsed->Files.size(), 2u) << "the pad file is not listed";
    EXPECT_EQ(Parsed->Files[1].DataOffset % C.Alignment, 0u);
  }
  FileLayout TooAligned = File(FileB, {});
  TooAligned.ExtraAttributes = host::FFS_ATTRIB_DATA_ALIGNMENT_2 | (4 << 3); // 2 MiB
  // Code 4 in the upper range is 128 KiB shifted left by 4, or 2 MiB, which the builder must
  // refuse. It is called directly because Build() would turn the expected error into a test
  // failure.
  EXPECT_FALSE(host::BuildVolumeImage(Volume({TooAligned})).Ok());
}

TEST(VolumeRoundTrip, LargeFileNeedsFfs3) {
  VolumeLayout Layout = Volume({LargeFile(File(FileA, {SectionLayout::Raw("x")}))});
  // Naming FFS2 takes the choice away from the writer. It must report an error and not switch the
  // file system or drop the requested large header.
  Layout.FileSystemGuid = host::EfiFirmwareFileSystem2Guid;
  host::Result<std::vector<uint8_t>> Image = host::BuildVolumeImage(Layout);
  ASSERT_FALSE(Image.Ok());
  // The message has to keep the word FFS3, which tells the caller what the layout needs.
  EXPECT_NE(Image.Message().find("FFS3"), std::string::npos) << Image.Message();
}

TEST(VolumeRoundTrip, LeavesOutDeletedIncompleteAndPadFiles) {
  const struct Case {
    const char* Name;
    // Bits are given in their logical sense. The same rows run under both erase polarities, so any
    // inversion in the stored byte has to cancel out between writer and reader.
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
      FileLayout Middle = File(FileB, {SectionLayout::Raw("b")});
      Middle.State = C.State;
      // The pad file has a name and a readable section, so its type alone must keep it out of the
      // list.
      FileLayout Pad = File(FileC, {SectionLayout::Raw("pad data")}, host::EFI_FV_FILETYPE_FFS_PAD);
      VolumeLayout Layout = Volume({File(FileA, {SectionLayout::Raw("a")}), Middle, Pad,
                                    File(FileD, {SectionLayout::Raw("after")})});
      if (!Polarity) {
        Layout = ErasedToZero(Layout);
      }
      std::vector<uint8_t> Image = Build(Layout);
      host::Result<ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
      ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
      // The first and last files are listed in every case. The middle one makes it three when its
      // state counts as present.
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
  // Text is written in upper case but accepted in lower case too.
  std::optional<EFI_GUID> Back = host::GuidFromText("8c8ce578-8a3d-4f1c-9935-896185c32dd3");
  ASSERT_TRUE(Back.has_value());
  EXPECT_TRUE(host::SameGuid(*Back, host::EfiFirmwareFileSystem2Guid));
  EXPECT_FALSE(host::GuidFromText("8C8CE578-8A3D-4F1C-9935-896185C32DD").has_value());  // short
  EXPECT_FALSE(host::GuidFromText("8C8CE578-8A3D-4F1C-9935_896185C32DD3").has_value()); // '_'
  EXPECT_FALSE(host::GuidFromText("8C8CE578-8A3D-4F1C-9935-896185C32DDG").has_value()); // 'G'
}

} // namespace
