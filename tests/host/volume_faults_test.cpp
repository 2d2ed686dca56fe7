// The reader's answer to damaged, truncated and unsupported images: an error that names the
// image, the offset and the fault; never a read outside the image.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "host/byte_access.h"
#include "volume_test_support.h"

namespace {

using host::SectionSpec;
using host::VolumeSpec;
using namespace volume_test;

// The base image's layout: the header is 72 bytes, the first file starts right after it and its
// sections after its 24-byte header.
constexpr uint64_t FirstFile = 0x48;
constexpr uint64_t FirstSection = FirstFile + 24;

std::vector<uint8_t> BaseImage() {
  return Build({File(FileA, {SectionSpec::Raw("SSDT body"),
                             SectionSpec::Uncompressed({SectionSpec::Raw("abcd")}),
                             SectionSpec::Guided(PlainGuided, {SectionSpec::Raw("efgh")})}),
                File(FileB, {SectionSpec::Raw("second file")})});
}

// Offsets inside the base image's first file.
constexpr uint64_t RawSize = 4 + 9;                   // "SSDT body"
constexpr uint64_t Compression = FirstSection + 16;   // after padding
constexpr uint64_t CompressedChild = Compression + 9; // inside it
constexpr uint64_t Guided = Compression + 20;         // 4-byte aligned
constexpr uint64_t GuidedDataOffset = Guided + 4 + 16;

void Store(std::vector<uint8_t>& Image, uint64_t Offset, unsigned Width, uint64_t Value) {
  host::StoreLe(Image, Offset, Width, Value);
}

void RefreshFirstFile(std::vector<uint8_t>& Image) {
  host::RefreshFileChecksums(Image, FirstFile);
}

void RefreshHeader(std::vector<uint8_t>& Image) {
  host::RefreshVolumeChecksum(Image);
}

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
  EXPECT_EQ(Image.size(), 0x1000u);
}

TEST(VolumeFaults, EachFaultHasItsOwnErrorAndOffset) {
  const struct Case {
    const char* Name;
    std::function<void(std::vector<uint8_t>&)> Damage;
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
         I[55] = 1;
         RefreshHeader(I);
       },
       0x37, "volume header revision 1 (expected 2)"},
      {"FvLength past the image",
       [](auto& I) {
         Store(I, 32, 8, I.size() + 8);
         RefreshHeader(I);
       },
       0x20, "runs past the image"},
      {"FvLength shorter than the header",
       [](auto& I) {
         Store(I, 32, 8, 64);
         RefreshHeader(I);
       },
       0x20, "shorter than the header"},
      {"odd header length",
       [](auto& I) {
         Store(I, 48, 2, 73);
         RefreshHeader(I);
       },
       0x30, "is odd or shorter"},
      {"block map without its end",
       [](auto& I) {
         Store(I, 64, 4, 1);
         Store(I, 68, 4, 8);
         RefreshHeader(I);
       },
       0x48, "block map runs past the header"},
      {"block map entry of length 0",
       [](auto& I) {
         Store(I, 60, 4, 0);
         RefreshHeader(I);
       },
       0x38, "zero count or length"},
      {"unknown file system",
       [](auto& I) {
         I[16] ^= 0xFF;
         RefreshHeader(I);
       },
       0x10, "is neither FFS2 nor FFS3"},
      {"extended header past the volume",
       [](auto& I) {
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
         Store(I, FirstFile + 20, 3, 0xFFFFF0);
         RefreshFirstFile(I);
       },
       FirstFile, "runs past the volume end"},
      {"file size below its header",
       [](auto& I) {
         Store(I, FirstFile + 20, 3, 8);
         RefreshFirstFile(I);
       },
       FirstFile, "smaller than its header"},
      {"large file in an FFS2 volume",
       [](auto& I) {
         I[FirstFile + 19] |= host::FFS_ATTRIB_LARGE_FILE;
         RefreshFirstFile(I);
       },
       FirstFile, "large file in an FFS2 volume"},
      {"data in the free space", [](auto& I) { I[I.size() - 3] = 0x00; }, 0xFFD,
       "data in the free space"},
      // Sections.
      {"section past its file",
       [](auto& I) {
         Store(I, FirstSection, 3, 0x1000);
         RefreshFirstFile(I);
       },
       FirstSection, "section of 0x1000 bytes runs past its file"},
      {"section smaller than its header",
       [](auto& I) {
         Store(I, FirstSection, 3, 2);
         RefreshFirstFile(I);
       },
       FirstSection, "smaller than its header"},
      {"large section smaller than its header",
       [](auto& I) {
         Store(I, FirstSection, 3, 0xFFFFFF);
         Store(I, FirstSection + 4, 4, 7);
         RefreshFirstFile(I);
       },
       FirstSection, "section size 0x7 is smaller than its header"},
      {"section past the section that holds it",
       [](auto& I) {
         Store(I, CompressedChild, 3, 12);
         RefreshFirstFile(I);
       },
       CompressedChild, "runs past the section that holds it"},
      {"uncompressed length past the section",
       [](auto& I) {
         Store(I, Compression + 4, 4, 0x100);
         RefreshFirstFile(I);
       },
       Compression, "uncompressed length 0x100 runs past the section"},
      {"GUID-defined data offset inside the header",
       [](auto& I) {
         Store(I, GuidedDataOffset, 2, 4);
         RefreshFirstFile(I);
       },
       Guided, "data offset 0x4 lies outside the section"},
      {"GUID-defined data offset past the section",
       [](auto& I) {
         Store(I, GuidedDataOffset, 2, 0x200);
         RefreshFirstFile(I);
       },
       Guided, "data offset 0x200 lies outside the section"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Image = BaseImage();
    C.Damage(Image);
    host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "t.fv");
    ASSERT_FALSE(Parsed.Ok());
    char Prefix[64];
    std::snprintf(Prefix, sizeof Prefix,
                  "t.fv: offset 0x%llX: ", static_cast<unsigned long long>(C.Offset));
    EXPECT_EQ(Parsed.Message().rfind(Prefix, 0), 0u) << Parsed.Message();
    EXPECT_NE(Parsed.Message().find(C.What), std::string::npos) << Parsed.Message();
  }
}

TEST(VolumeFaults, DuplicateFileNamesAndDeepNesting) {
  std::vector<uint8_t> Twice =
      Build({File(FileA, {SectionSpec::Raw("1")}), File(FileA, {SectionSpec::Raw("2")})});
  host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Twice, "t.fv");
  ASSERT_FALSE(Parsed.Ok());
  EXPECT_NE(Parsed.Message().find("appears twice (first at 0x48)"), std::string::npos)
      << Parsed.Message();

  SectionSpec Deep = SectionSpec::Raw("core");
  for (int Level = 0; Level < 33; ++Level) {
    Deep = SectionSpec::Uncompressed({Deep});
  }
  std::vector<uint8_t> Nested = Build({File(FileA, {Deep})});
  Parsed = host::ParseVolumeImage(Nested, "t.fv");
  ASSERT_FALSE(Parsed.Ok());
  EXPECT_NE(Parsed.Message().find("nested deeper than 32 levels"), std::string::npos)
      << Parsed.Message();
}

TEST(VolumeFaults, UnsupportedSectionsAreNamedWithTheirOffset) {
  SectionSpec Compressed;
  Compressed.Type = EFI_SECTION_COMPRESSION;
  Compressed.CompressionType = host::EFI_STANDARD_COMPRESSION;
  Compressed.Data = {1, 2, 3, 4, 5, 6, 7};
  SectionSpec OtherCompression = Compressed;
  OtherCompression.CompressionType = 0x7F;
  SectionSpec Signed = SectionSpec::Guided(SignedGuided, {},
                                           host::EFI_GUIDED_SECTION_PROCESSING_REQUIRED |
                                               host::EFI_GUIDED_SECTION_AUTH_STATUS_VALID);
  Signed.Data = {9, 9, 9, 9};
  const struct Case {
    const char* Name;
    std::vector<SectionSpec> Sections;
    uint64_t Offset;
    const char* What;
  } Cases[] = {
      {"standard compression",
       {Compressed},
       FirstSection,
       "compressed section (standard compression) is not supported"},
      {"another compression type",
       {OtherCompression},
       FirstSection,
       "compressed section (compression type 0x7F) is not supported"},
      {"signed section",
       {Signed},
       FirstSection,
       "GUID-defined section A7717414-C616-4977-9420-844712A735BF (RSA2048/SHA-256 signature) "
       "requires processing (not supported)"},
      {"a GUID-defined kind without a name",
       {SectionSpec::Guided(PlainGuided, {}, host::EFI_GUIDED_SECTION_PROCESSING_REQUIRED)},
       FirstSection,
       "GUID-defined section 600DF00D-1234-5678-0908-070605040302 requires processing"},
      {"inside an uncompressed section after a raw one",
       {SectionSpec::Uncompressed({SectionSpec::Raw("abcd"), Compressed})},
       FirstSection + 9 + 8,
       "standard compression"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Image = Build({File(FileA, C.Sections)});
    host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "bios.fv");
    ASSERT_FALSE(Parsed.Ok());
    char Prefix[64];
    std::snprintf(Prefix, sizeof Prefix,
                  "bios.fv: offset 0x%llX: ", static_cast<unsigned long long>(C.Offset));
    EXPECT_EQ(Parsed.Message().rfind(Prefix, 0), 0u) << Parsed.Message();
    EXPECT_NE(Parsed.Message().find(C.What), std::string::npos) << Parsed.Message();
  }
}

// Parsed records must lie inside the image the parser kept.
void ExpectInside(const host::ParsedVolume& Volume, const std::vector<host::ParsedSection>& List) {
  for (const host::ParsedSection& Section : List) {
    EXPECT_TRUE(host::InBounds(Volume.Image, Section.Offset, Section.Size));
    EXPECT_TRUE(host::InBounds(Volume.Image, Section.DataOffset, Section.DataSize));
    ExpectInside(Volume, Section.Children);
  }
}

void ExpectSound(const host::Result<host::ParsedVolume>& Parsed) {
  if (!Parsed.Ok()) {
    EXPECT_EQ(Parsed.Message().rfind("cut.fv: offset 0x", 0), 0u) << Parsed.Message();
    return;
  }
  for (const host::ParsedFile& File : Parsed->Files) {
    EXPECT_TRUE(host::InBounds(Parsed->Image, File.Offset, File.Size));
    ExpectInside(Parsed.Value(), File.Sections);
  }
}

std::vector<uint8_t> RichImage() {
  VolumeSpec Spec;
  Spec.VolumeName = VolumeNameGuid;
  SectionSpec LargeRaw = SectionSpec::Raw("large header");
  LargeRaw.Large = true;
  host::FileSpec Big = File(FileB, {LargeRaw});
  Big.Large = true;
  Spec.Files = {File(FileA, {SectionSpec::Raw("SSDT"),
                             SectionSpec::Guided(
                                 PlainGuided, {SectionSpec::Uncompressed({SectionSpec::Raw("x")}),
                                               SectionSpec::Raw("yz")})}),
                Big};
  Spec.BlockSize = 512;
  return Build(Spec);
}

TEST(VolumeFaults, TruncatedImagesGiveErrorsAtEveryCut) {
  std::vector<uint8_t> Whole = RichImage();
  for (size_t Cut = 0; Cut < Whole.size(); ++Cut) {
    SCOPED_TRACE("cut at " + std::to_string(Cut));
    // As stored: the header still claims the whole length.
    std::vector<uint8_t> Image(Whole.begin(), Whole.begin() + Cut);
    host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "cut.fv");
    EXPECT_FALSE(Parsed.Ok());
    // With a header that agrees, so that the files themselves are cut.
    if (Cut >= host::VolumeHeader::MinimumSize) {
      Store(Image, host::VolumeHeader::FvLength, 8, Cut);
      RefreshHeader(Image);
      ExpectSound(host::ParseVolumeImage(Image, "cut.fv"));
    }
  }
}

TEST(VolumeFaults, RandomDamageNeverEscapesTheImage) {
  std::vector<uint8_t> Whole = RichImage();
  std::mt19937 Random(1234);
  for (int Round = 0; Round < 3000; ++Round) {
    std::vector<uint8_t> Image = Whole;
    int Changes = 1 + int(Random() % 4);
    for (int Change = 0; Change < Changes; ++Change) {
      // Mostly inside the header and the files, where the structure is.
      size_t Where = Random() % std::min<size_t>(Image.size(), 256);
      Image[Where] = uint8_t(Random());
    }
    if (Round % 2 == 0) {
      RefreshHeader(Image);
      host::RefreshFileChecksums(Image, FirstFile);
    }
    host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Image, "cut.fv");
    ExpectSound(Parsed);
  }
}

} // namespace
