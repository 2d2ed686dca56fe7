// The reader's answer to damaged and truncated images: an error that names the image, the
// offset and the fault; never a read outside the image. Sections it cannot open are no fault:
// they are noted, with their offset.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "host/firmware/handle_database.h"
#include "host/support/byte_reader.h"
#include "volume_test_support.h"

namespace {

using host::SectionLayout;
using host::VolumeLayout;
using namespace volume_test;

// The base image's layout: the header is 72 bytes, the first file starts right after it and its
// sections after its 24-byte header.
constexpr uint64_t FirstFile = 0x48;
// 0x48 + 24 = 0x60.
constexpr uint64_t FirstSection = FirstFile + 24;

// The offsets below are worked out by hand from this layout. Changing a text, a section or their
// order moves them, and BaseImageLayoutIsWhatTheRowsAssume then fails.
std::vector<uint8_t> BaseImage() {
  return Build({File(FileA, {SectionLayout::Raw("SSDT body"),
                             SectionLayout::Uncompressed({SectionLayout::Raw("abcd")}),
                             SectionLayout::Guided(PlainGuided, {SectionLayout::Raw("efgh")})}),
                File(FileB, {SectionLayout::Raw("second file")})});
}

// Offsets inside the base image's first file.
constexpr uint64_t RawSize = 4 + 9;                   // "SSDT body"
// The raw section takes 13 bytes, 0x60 to 0x6D, and the next one starts on a multiple of 4: 0x70.
constexpr uint64_t Compression = FirstSection + 16;   // after padding
// A 4-byte section header and a 5-byte compression header come first, so the child is at 0x79. Its
// alignment counts from the start of the data that holds it, not from the image.
constexpr uint64_t CompressedChild = Compression + 9; // inside it
// The compression section is 4 + 5 + 8 = 17 bytes, padded to 20, which puts this one at 0x84.
constexpr uint64_t Guided = Compression + 20;         // 4-byte aligned
// The data offset field, two bytes wide, follows the 4-byte section header and the 16-byte GUID:
// 0x98.
constexpr uint64_t GuidedDataOffset = Guided + 4 + 16;

// Writes Value little-endian in Width bytes and leaves checksums alone. A caller that wants the
// reader to get as far as the changed field refreshes them afterwards.
void Store(std::vector<uint8_t>& Image, uint64_t Offset, unsigned Width, uint64_t Value) {
  host::ByteWriter(Image).PutLe(Offset, Width, Value);
}

// The reader refuses Image with an error that names it, the fault's offset and What.
void ExpectRefusal(const std::vector<uint8_t>& Image, uint64_t Offset, const char* What) {
  // The image name given here is the one the expected prefix starts with.
  host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
  ASSERT_FALSE(Parsed.Ok());
  // The longest prefix is 15 characters, 16 hex digits, a colon and a space, 33 in all, so 64
  // holds it with its terminator.
  char Prefix[64];
  std::snprintf(Prefix, sizeof Prefix,
                "t.fv: offset 0x%llX: ", static_cast<unsigned long long>(Offset));
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the prefix.
  EXPECT_EQ(Parsed.Message().rfind(Prefix, 0), 0u) << Parsed.Message();
  EXPECT_NE(Parsed.Message().find(What), std::string::npos) << Parsed.Message();
}

// Makes the file's checksums agree with its damaged bytes. Without it the reader would stop at a
// checksum mismatch and the check a row is about would not be reached.
void RefreshFirstFile(std::vector<uint8_t>& Image) {
  host::RefreshFileChecksums(Image, FirstFile);
}

// Does the same for the volume header, whose checksum covers the fields that the header rows
// change.
void RefreshHeader(std::vector<uint8_t>& Image) {
  host::RefreshVolumeChecksum(Image);
}

// Guards the constants above. If the writer's alignment or header sizes change, this fails and
// shows why the damage rows would hit the wrong bytes.
TEST(VolumeFaults, BaseImageLayoutIsWhatTheRowsAssume) {
  std::vector<uint8_t> Image = BaseImage();
  host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
  ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
  const host::ParsedFile& File = Parsed->Files[0];
  EXPECT_EQ(File.Offset, FirstFile);
  ASSERT_EQ(File.Sections.size(), 3u);
  EXPECT_EQ(File.Sections[0].Size, RawSize);
  EXPECT_EQ(File.Sections[1].Offset, Compression);
  EXPECT_EQ(File.Sections[1].Children[0].Offset, CompressedChild);
  EXPECT_EQ(File.Sections[2].Offset, Guided);
  // The row on free space damages the third byte from the end and expects offset 0xFFD, which
  // follows from this size.
  EXPECT_EQ(Image.size(), 0x1000u);
}

TEST(VolumeFaults, EachFaultHasItsOwnErrorAndOffset) {
  const struct Case {
    const char* Name;
    // Works on the image in place and may also shorten it. A damage that is not meant to be caught
    // by a checksum ends with a refresh.
    std::function<void(std::vector<uint8_t>&)> Damage;
    // Volume header faults are reported at the field or block map entry concerned, file faults at
    // the start of the file, section faults at the start of the section.
    uint64_t Offset;
    const char* What;
  } Cases[] = {
      // The volume header.
      {"image shorter than a header", [](auto& I) { I.resize(60); }, 0,
       "shorter than a volume header"},
      {"signature", [](auto& I) { I[40] = 'X'; }, 0x28, "no volume signature"},
      {"header checksum", [](auto& I) { I[44] ^= 0x01; }, 0x32, "volume header checksum mismatch"},
      {"revision 1",
       [](auto& I) {
         // The revision is the byte at 55, which is 0x37.
         I[55] = 1;
         RefreshHeader(I);
       },
       0x37, "volume header revision 1 (expected 2)"},
      {"FvLength past the image",
       [](auto& I) {
         // FvLength is the 8-byte field at 32. It now claims 8 bytes more than the image has.
         Store(I, 32, 8, I.size() + 8);
         RefreshHeader(I);
       },
       0x20, "runs past the image"},
      {"FvLength shorter than the header",
       [](auto& I) {
         // 64 is less than the 72 bytes of the header itself.
         Store(I, 32, 8, 64);
         RefreshHeader(I);
       },
       0x20, "shorter than the header"},
      {"odd header length",
       [](auto& I) {
         // 73 is more than the real length of 72, so it is the odd value alone that is refused.
         // The header checksum is a sum of 16-bit words and needs an even length.
         Store(I, 48, 2, 73);
         RefreshHeader(I);
       },
       0x30, "is odd or shorter"},
      {"block map without its end",
       [](auto& I) {
         // The block map has one entry at 56 and its zero terminator at 64. Overwriting the
         // terminator makes it a second entry, so the reader looks for the end at 72, or 0x48,
         // where the header is already over.
         Store(I, 64, 4, 1);
         Store(I, 68, 4, 8);
         RefreshHeader(I);
       },
       0x48, "block map runs past the header"},
      {"block map entry of length 0",
       [](auto& I) {
         // Bytes 60 to 63 are the length half of the entry at 56. The error gives the start of the
         // entry, 0x38, and not the field.
         Store(I, 60, 4, 0);
         RefreshHeader(I);
       },
       0x38, "zero count or length"},
      {"unknown file system",
       [](auto& I) {
         // The file system GUID starts at 16, and one changed byte is enough to match neither
         // known value.
         I[16] ^= 0xFF;
         RefreshHeader(I);
       },
       0x10, "is neither FFS2 nor FFS3"},
      {"extended header past the volume",
       [](auto& I) {
         // The extended header offset becomes 0xFF8. Only 8 bytes are left behind it, too few for
         // an extended header, which starts with a 16-byte GUID.
         Store(I, 52, 2, I.size() - 8);
         RefreshHeader(I);
       },
       0x34, "extended header offset"},
      // The first file's header and data.
      {"file header checksum", [](auto& I) { I[FirstFile + 18] ^= 0x01; }, FirstFile,
       "file header checksum mismatch"},
      {"file checksum", [](auto& I) { I[FirstSection + 5] ^= 0x01; }, FirstFile,
       "file checksum mismatch"},
      {"fixed checksum not 0xAA",
       [](auto& I) {
         // Without the checksum attribute the data checksum byte at 17 holds a fixed value instead
         // of a sum, so 0x55 is wrong there. The refresh is still needed because the header
         // checksum covers the attributes.
         I[FirstFile + 19] &= uint8_t(~host::FFS_ATTRIB_CHECKSUM);
         I[FirstFile + 17] = 0x55;
         RefreshFirstFile(I);
       },
       FirstFile, "is not 0xAA"},
      {"file state without a valid header",
       [](auto& I) { I[FirstFile + 23] = uint8_t(~host::EFI_FILE_HEADER_CONSTRUCTION); }, FirstFile,
       "file header is not valid (state 0xFE)"},
      {"file size past the volume",
       [](auto& I) {
         // The file size is a 3-byte field at 20. 0xFFFFF0 fits in it but is far more than the
         // 0x1000 bytes of the volume.
         Store(I, FirstFile + 20, 3, 0xFFFFF0);
         RefreshFirstFile(I);
       },
       FirstFile, "runs past the volume end"},
      {"file size below its header",
       [](auto& I) {
         // The header alone is 24 bytes.
         Store(I, FirstFile + 20, 3, 8);
         RefreshFirstFile(I);
       },
       FirstFile, "smaller than its header"},
      {"large file in an FFS2 volume",
       [](auto& I) {
         // Only the attribute changes. The volume keeps its FFS2 GUID, and large files belong to
         // FFS3.
         I[FirstFile + 19] |= host::FFS_ATTRIB_LARGE_FILE;
         RefreshFirstFile(I);
       },
       FirstFile, "large file in an FFS2 volume"},
      {"data in the free space", [](auto& I) { I[I.size() - 3] = 0x00; }, 0xFFD,
       "data in the free space"},
      // Sections.
      {"section past its file",
       [](auto& I) {
         // From 0x60 this would end at 0x1060, past the file and even past the image.
         Store(I, FirstSection, 3, 0x1000);
         RefreshFirstFile(I);
       },
       FirstSection, "section of 0x1000 bytes runs past its file"},
      {"section smaller than its header",
       [](auto& I) {
         // A section header is 4 bytes, so a size of 2 does not even cover the field it is stored
         // in.
         Store(I, FirstSection, 3, 2);
         RefreshFirstFile(I);
       },
       FirstSection, "smaller than its header"},
      {"large section smaller than its header",
       [](auto& I) {
         // 0xFFFFFF in the 3-byte size says that the real size is in the 4 bytes after the common
         // header. That makes the header 8 bytes long, and 7 is one short of it. The second write
         // lands on the first letters of the raw text.
         Store(I, FirstSection, 3, 0xFFFFFF);
         Store(I, FirstSection + 4, 4, 7);
         RefreshFirstFile(I);
       },
       FirstSection, "section size 0x7 is smaller than its header"},
      {"section past the section that holds it",
       [](auto& I) {
         // The child really has 8 bytes and fills its holder, which ends at 0x81. With 12 it would
         // end at 0x85, still inside the file, so the check has to be made against the holder.
         Store(I, CompressedChild, 3, 12);
         RefreshFirstFile(I);
       },
       CompressedChild, "runs past the section that holds it"},
      {"uncompressed length past the section",
       [](auto& I) {
         // The uncompressed length comes right after the common header. This section is stored
         // uncompressed and holds 8 bytes, so a length of 0x100 cannot be met.
         Store(I, Compression + 4, 4, 0x100);
         RefreshFirstFile(I);
       },
       Compression, "uncompressed length 0x100 runs past the section"},
      {"GUID-defined data offset inside the header",
       [](auto& I) {
         // The data cannot start before the end of the 24-byte header, and 4 points at the GUID.
         Store(I, GuidedDataOffset, 2, 4);
         RefreshFirstFile(I);
       },
       Guided, "data offset 0x4 lies outside the section"},
      {"GUID-defined data offset past the section",
       [](auto& I) {
         // The whole section is 4 + 20 + 8 = 32 bytes, so 0x200 lies well behind its end.
         Store(I, GuidedDataOffset, 2, 0x200);
         RefreshFirstFile(I);
       },
       Guided, "data offset 0x200 lies outside the section"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Built anew for each row so that damage does not add up.
    std::vector<uint8_t> Image = BaseImage();
    C.Damage(Image);
    // A failed ASSERT inside leaves only that function, so the remaining rows still run.
    ExpectRefusal(Image, C.Offset, C.What);
  }
}

TEST(VolumeFaults, DuplicateFileNamesAndDeepNesting) {
  // Files are looked up by their GUID, so a second file of the same name would be ambiguous. The
  // error also gives the offset of the first one.
  std::vector<uint8_t> Twice =
      Build({File(FileA, {SectionLayout::Raw("1")}), File(FileA, {SectionLayout::Raw("2")})});
  host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Twice, "t.fv");
  ASSERT_FALSE(Parsed.Ok());
  EXPECT_NE(Parsed.Message().find("appears twice (first at 0x48)"), std::string::npos)
      << Parsed.Message();

  // Each turn wraps the result of the last, giving 33 holders around the raw section, one more
  // than the 32 levels allowed. The limit bounds the depth of a walk over the sections.
  SectionLayout Deep = SectionLayout::Raw("core");
  for (int Level = 0; Level < 33; ++Level) {
    Deep = SectionLayout::Uncompressed({Deep});
  }
  std::vector<uint8_t> Nested = Build({File(FileA, {Deep})});
  Parsed = host::ParseVolumeImage(Nested, "t.fv");
  ASSERT_FALSE(Parsed.Ok());
  EXPECT_NE(Parsed.Message().find("nested deeper than 32 levels"), std::string::npos)
      << Parsed.Message();
}

// The section of List or of what it holds whose header is at Offset, or nullptr.
const host::ParsedSection* SectionAt(const std::vector<host::ParsedSection>& List,
                                     uint64_t Offset) {
  // Depth first, a section before its children. Offsets are compared without regard to the stream
  // they belong to, which is enough here because no image in these tests has an LZMA section.
  for (const host::ParsedSection& Section : List) {
    if (Section.Offset == Offset) {
      return &Section;
    }
    if (const host::ParsedSection* Inner = SectionAt(Section.Children, Offset)) {
      return Inner;
    }
  }
  return nullptr;
}

// std::span has no comparison operator, so the data is copied into a vector that EXPECT_EQ can
// compare and print.
std::vector<uint8_t> DataOf(const host::ParsedVolume& Volume, const host::ParsedSection& Section) {
  std::span<const uint8_t> Data = Volume.Data(Section);
  return std::vector<uint8_t>(Data.begin(), Data.end());
}

// A compressed section, or a GUID-defined one that needs processing, is kept unopened, noted,
// and the parse goes on past it.
TEST(VolumeFaults, UnopenedSectionsAreNotedWithTheirOffset) {
  // Seven bytes make a GUID-defined section 4 + 20 + 7 = 31 bytes long, so the raw section behind
  // it is found only if the padding byte is skipped.
  const std::vector<uint8_t> Payload = {1, 2, 3, 4, 5, 6, 7};
  // The stated length is far beyond the section: only a decoder could check it.
  SectionLayout Standard = SectionLayout::Compressed(Payload, 0x40000);
  // The stated length equals the stored one, yet the section must stay closed: the type decides,
  // not the lengths.
  SectionLayout OtherType = SectionLayout::Compressed(Payload, 7, 0x7F);
  SectionLayout Signed = SectionLayout::ProcessingRequired(
      SignedGuided, Payload, host::EFI_GUIDED_SECTION_AUTH_STATUS_VALID);
  // The base image uses the same GUID and its section is opened there. What keeps this one closed
  // is the attribute that asks for processing.
  SectionLayout Unnamed = SectionLayout::ProcessingRequired(PlainGuided, Payload);
  const struct Case {
    const char* Name;
    SectionLayout Section; // the first section of FileA; raw "after" follows it
    // In the nested row the holder's 9 header bytes and the 8 bytes of the raw section put it at
    // 0x60 + 17 = 0x71.
    uint64_t Offset;       // of the unopened section
    const char* Text;
  } Cases[] = {
      {"standard compression", Standard, FirstSection, "compressed section (standard compression)"},
      {"another compression type", OtherType, FirstSection,
       "compressed section (compression type 0x7F)"},
      {"signed section", Signed, FirstSection,
       "GUID-defined section A7717414-C616-4977-9420-844712A735BF (RSA2048/SHA-256 signature) "
       "that requires processing"},
      {"a GUID-defined kind without a name", Unnamed, FirstSection,
       "GUID-defined section 600DF00D-1234-5678-0908-070605040302 that requires processing"},
      {"inside an uncompressed section after a raw one",
       SectionLayout::Uncompressed({SectionLayout::Raw("abcd"), Standard}), FirstSection + 9 + 8,
       "compressed section (standard compression)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Image = Build({File(FileA, {C.Section, SectionLayout::Raw("after")}),
                                        File(FileB, {SectionLayout::Raw("second file")})});
    host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "bios.fv");
    ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
    ASSERT_EQ(Parsed->Notes.size(), 1u);
    const host::VolumeNote& Note = Parsed->Notes[0];
    EXPECT_EQ(Note.Offset, C.Offset);
    EXPECT_TRUE(host::SameGuid(Note.File, FileA));
    EXPECT_EQ(Note.Text, C.Text);
    char Offset[24];
    // Notes print offsets in capital hex digits without leading zeros, the same form as the
    // errors.
    std::snprintf(Offset, sizeof Offset, "0x%llX", static_cast<unsigned long long>(C.Offset));
    EXPECT_EQ(Parsed->NoteMessage(Note),
              std::string("bios.fv: offset ") + Offset +
                  ": file 5A5A0001-1111-2222-3344-5566778899AA: " + C.Text + " not opened");

    const host::ParsedFile& First = Parsed->Files[0];
    const host::ParsedSection* Unopened = SectionAt(First.Sections, C.Offset);
    ASSERT_NE(Unopened, nullptr);
    // The section carries the same text as its note, so a walk over the sections can tell that it
    // is closed without searching the notes.
    EXPECT_EQ(Unopened->Unopened, C.Text);
    EXPECT_TRUE(Unopened->Children.empty());
    // The data range starts after the section's own headers, so just the payload comes back,
    // undecoded.
    EXPECT_EQ(DataOf(Parsed.Value(), *Unopened), Payload) << "the data as stored";
    // Holds for the nested row too: the closed section is a child there, and its holder and the
    // raw section are the two at the top.
    ASSERT_EQ(First.Sections.size(), 2u);
    EXPECT_EQ(DataOf(Parsed.Value(), First.Sections[1]), Bytes("after"));
    ASSERT_EQ(Parsed->Files.size(), 2u) << "the next file is read";
    EXPECT_TRUE(Parsed->Files[1].Sections.size() == 1);
  }

  // Several in several files, listed in image order.
  std::vector<uint8_t> Image =
      Build({File(FileA, {Standard, SectionLayout::Uncompressed({Signed})}),
             File(FileB, {SectionLayout::Raw("SSDT")}), File(FileC, {Unnamed})});
  // FileB has nothing closed and so gets no note. FileA gets two, one of them for a section inside
  // another.
  host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "bios.fv");
  ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
  ASSERT_EQ(Parsed->Notes.size(), 3u);
  const EFI_GUID* Files[] = {&FileA, &FileA, &FileC};
  for (size_t Index = 0; Index < 3; ++Index) {
    const host::VolumeNote& Note = Parsed->Notes[Index];
    EXPECT_TRUE(host::SameGuid(Note.File, *Files[Index])) << Index;
    // The note has only a GUID and an offset, and together they must lead back to the section it
    // describes.
    const host::ParsedFile* Holder = Parsed->FindFile(Note.File);
    ASSERT_NE(Holder, nullptr);
    const host::ParsedSection* Section = SectionAt(Holder->Sections, Note.Offset);
    ASSERT_NE(Section, nullptr) << Index;
    EXPECT_EQ(Section->Unopened, Note.Text);
    // Strictly rising offsets show image order and also that no section is noted twice.
    if (Index > 0) {
      EXPECT_GT(Note.Offset, Parsed->Notes[Index - 1].Offset);
    }
  }
}

// The base image for damaged unopened sections: in the first file a compressed section, a
// signed one, and an uncompressed one that holds another compressed section.
std::vector<uint8_t> UnopenedImage() {
  // The constants after this function are its layout worked out by hand, and the test below checks
  // them before it damages anything.
  return Build(
      {File(FileA, {SectionLayout::Compressed(std::vector<uint8_t>(16, 0x5C), 0x1000),
                    SectionLayout::ProcessingRequired(SignedGuided, {1, 2, 3, 4, 5, 6, 7, 8}),
                    SectionLayout::Uncompressed({SectionLayout::Compressed({9, 9, 9, 9}, 64)}),
                    SectionLayout::Raw("after")})});
}
// 25 bytes from 0x60, padded to 28.
constexpr uint64_t OpaqueCompressed = FirstSection;  // 4 + 5 + 16 bytes
// 32 bytes from 0x7C, already a multiple of 4, so no padding follows.
constexpr uint64_t OpaqueSigned = FirstSection + 28; // 4 + 20 + 8 bytes
// 22 bytes from 0x9C. The 13 bytes of content are exactly the nested section.
constexpr uint64_t OpaqueHolder = OpaqueSigned + 32; // 4 + 5 + 13 bytes
// 13 bytes from 0xA5, ending where the holder ends.
constexpr uint64_t OpaqueNested = OpaqueHolder + 9;  // 4 + 5 + 4 bytes
// 0x7C + 20 = 0x90, the two bytes after the GUID.
constexpr uint64_t OpaqueSignedDataOffset = OpaqueSigned + 4 + 16;

TEST(VolumeFaults, DamagedUnopenedSectionsAreStillFaults) {
  {
    // The undamaged image has to parse first. Otherwise a wrong offset below could damage some
    // other byte and fail for a reason hard to see.
    std::vector<uint8_t> Image = UnopenedImage();
    host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
    ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
    ASSERT_EQ(Parsed->Notes.size(), 3u) << "the layout the rows assume";
    EXPECT_EQ(Parsed->Notes[0].Offset, OpaqueCompressed);
    EXPECT_EQ(Parsed->Notes[1].Offset, OpaqueSigned);
    EXPECT_EQ(Parsed->Notes[2].Offset, OpaqueNested);
    EXPECT_EQ(Parsed->Files[0].Sections[2].Offset, OpaqueHolder);
  }
  const struct Case {
    const char* Name;
    std::function<void(std::vector<uint8_t>&)> Damage;
    uint64_t Offset;
    const char* What;
  } Cases[] = {
      // The data checksum covers the payload that is not opened.
      {"file checksum over the payload", [](auto& I) { I[OpaqueCompressed + 12] ^= 0x01; },
       FirstFile, "file checksum mismatch"},
      // Section size 8 leaves 4 bytes for the 5-byte compression header.
      {"compression header cut",
       [](auto& I) {
         Store(I, OpaqueCompressed, 3, 8);
         RefreshFirstFile(I);
       },
       OpaqueCompressed, "compression section header runs past the section"},
      {"compressed section past its file",
       [](auto& I) {
         // Not opening a section does not excuse its size: the reader needs it to find the next
         // section.
         Store(I, OpaqueCompressed, 3, 0x1000);
         RefreshFirstFile(I);
       },
       OpaqueCompressed, "section of 0x1000 bytes runs past its file"},
      {"compressed section smaller than its header",
       [](auto& I) {
         // One byte less than the 4-byte common header.
         Store(I, OpaqueCompressed, 3, 3);
         RefreshFirstFile(I);
       },
       OpaqueCompressed, "smaller than its header"},
      // Section size 23 leaves 19 bytes for the 20-byte GUID-defined header.
      {"GUID-defined header cut",
       [](auto& I) {
         Store(I, OpaqueSigned, 3, 23);
         RefreshFirstFile(I);
       },
       OpaqueSigned, "GUID-defined section header runs past the section"},
      {"signed data offset inside the header",
       [](auto& I) {
         Store(I, OpaqueSignedDataOffset, 2, 4);
         RefreshFirstFile(I);
       },
       OpaqueSigned, "data offset 0x4 lies outside the section"},
      {"signed data offset past the section",
       [](auto& I) {
         // The section is 0x20 bytes long, so 0x21 is one byte past its end.
         Store(I, OpaqueSignedDataOffset, 2, 0x21);
         RefreshFirstFile(I);
       },
       OpaqueSigned, "data offset 0x21 lies outside the section"},
      {"nested compressed section past the section that holds it",
       [](auto& I) {
         // One byte more than the 13 that the holder has for it. The raw section behind the holder
         // means the file itself does not end there, so only the holder's limit is broken.
         Store(I, OpaqueNested, 3, 14);
         RefreshFirstFile(I);
       },
       OpaqueNested, "runs past the section that holds it"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Image = UnopenedImage();
    C.Damage(Image);
    ExpectRefusal(Image, C.Offset, C.What);
  }
}

// Parsed records must lie inside the image the parser kept.
void ExpectInside(const host::ParsedVolume& Volume, const std::vector<host::ParsedSection>& List) {
  // Checks the whole section and its data range separately, because the data offset is read from
  // the image for GUID-defined sections and could be wrong on its own. Children go through the
  // same checks.
  for (const host::ParsedSection& Section : List) {
    EXPECT_TRUE(host::ByteReader(Volume.Image).Contains(Section.Offset, Section.Size));
    EXPECT_TRUE(host::ByteReader(Volume.Image).Contains(Section.DataOffset, Section.DataSize));
    ExpectInside(Volume, Section.Children);
  }
}

// For images whose outcome is not known beforehand. Either the parse fails with an error that
// names the image and an offset, or everything it returned lies inside the image and each note
// leads to a closed section. Callers must parse under the name cut.fv.
void ExpectSound(const host::Result<host::ParsedVolume>& Parsed) {
  if (!Parsed.Ok()) {
    EXPECT_EQ(Parsed.Message().rfind("cut.fv: offset 0x", 0), 0u) << Parsed.Message();
    return;
  }
  for (const host::ParsedFile& File : Parsed->Files) {
    EXPECT_TRUE(host::ByteReader(Parsed->Image).Contains(File.Offset, File.Size));
    ExpectInside(Parsed.Value(), File.Sections);
  }
  for (const host::VolumeNote& Note : Parsed->Notes) {
    const host::ParsedFile* File = Parsed->FindFile(Note.File);
    // Section is looked up through File next, so a missing file ends the check here.
    ASSERT_NE(File, nullptr);
    const host::ParsedSection* Section = SectionAt(File->Sections, Note.Offset);
    ASSERT_NE(Section, nullptr);
    EXPECT_TRUE(Section->IsUnopened());
  }
}

// Brings together a volume name, large file and section headers, nested sections and both kinds of
// closed section, so that the cuts and the random damage meet more of the reader than the base
// image would offer.
std::vector<uint8_t> RichImage() {
  VolumeLayout Layout;
  Layout.VolumeName = VolumeNameGuid;
  SectionLayout LargeRaw = SectionLayout::Raw("large header");
  LargeRaw.Large = true;
  host::FileLayout Big = File(FileB, {LargeRaw});
  Big.Large = true;
  Layout.Files = {File(FileA, {SectionLayout::Raw("SSDT"),
                               SectionLayout::Guided(PlainGuided, {SectionLayout::Uncompressed(
                                                                       {SectionLayout::Raw("x")}),
                                                                   SectionLayout::Raw("yz")}),
                               SectionLayout::Compressed({1, 2, 3}, 100),
                               SectionLayout::ProcessingRequired(SignedGuided, {4, 5})}),
                  Big};
  // The truncation test parses up to twice for each byte of this image, so its length decides how
  // long that test runs.
  Layout.BlockSize = 512;
  return Build(Layout);
}

TEST(VolumeFaults, TruncatedImagesGiveErrorsAtEveryCut) {
  std::vector<uint8_t> Whole = RichImage();
  // Stops one short of the full size, so at least the last byte is missing in each round.
  for (size_t Cut = 0; Cut < Whole.size(); ++Cut) {
    SCOPED_TRACE("cut at " + std::to_string(Cut));
    // As stored: the header still claims the whole length.
    std::vector<uint8_t> Image(Whole.begin(), Whole.begin() + Cut);
    host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "cut.fv");
    EXPECT_FALSE(Parsed.Ok());
    // With a header that agrees, so that the files themselves are cut.
    if (Cut >= host::VolumeHeader::MinimumSize) {
      // The length is lowered to the cut and the checksum renewed, which takes the reader past the
      // header to the cut files. The condition above keeps both writes inside the shortened image.
      Store(Image, host::VolumeHeader::FvLength, 8, Cut);
      RefreshHeader(Image);
      // Success is allowed here, since a cut may fall where no file is touched.
      ExpectSound(host::ParseVolumeImage(Image, "cut.fv"));
    }
  }
}

TEST(VolumeFaults, RandomDamageNeverEscapesTheImage) {
  std::vector<uint8_t> Whole = RichImage();
  // A fixed seed gives the same damage on each run, because the standard defines the sequence of
  // mt19937. A failing round can be repeated.
  std::mt19937 Random(1234);
  for (int Round = 0; Round < 3000; ++Round) {
    std::vector<uint8_t> Image = Whole;
    // One to four bytes. Two changes may hit the same place or store the value already there, so a
    // round can leave the image intact, which ExpectSound accepts.
    int Changes = 1 + int(Random() % 4);
    for (int Change = 0; Change < Changes; ++Change) {
      // Mostly inside the header and the files, where the structure is.
      size_t Where = Random() % std::min<size_t>(Image.size(), 256);
      Image[Where] = uint8_t(Random());
    }
    // Even rounds repair the checksums so that the damage reaches the checks behind them, and odd
    // rounds leave them stale. The two helpers thus work on damaged headers as well and must
    // themselves stay inside the image.
    if (Round % 2 == 0) {
      RefreshHeader(Image);
      host::RefreshFileChecksums(Image, FirstFile);
    }
    host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "cut.fv");
    ExpectSound(Parsed);
  }
}

} // namespace
