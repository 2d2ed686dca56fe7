// Whole flash images: volumes found by their headers at any 8-byte-aligned offset, volumes
// inside firmware-volume-image sections (also LZMA-compressed ones), damaged ones kept with their
// fault while the others are read.
#include <gtest/gtest.h>

#include "host/support/byte_reader.h"
#include "host/volume/flash_image.h"
#include "testing/flash_images.h"
#include "volume_test_support.h"

namespace {

using namespace volume_test;
using testing_flash::Erased;
using testing_flash::Flash;
using testing_flash::VolumeImageFile;

// The tests assemble firmware volumes in memory, place them in flash images with erased gaps, and
// check what host::ScanFlashImage reports for each one. An entry holds either a readable volume or
// a fault, and its name tells where it was found, including the path through enclosing volumes and
// decompressed sections. The expected offsets follow from the layout of the built volumes, so a
// change to the builders or to alignment moves them. A scan succeeds with damaged entries as long
// as something else could be read, and fails as a whole otherwise. Header checks and the limits on
// nesting and decompression are tested separately.
std::vector<uint8_t> VolumeHolding(const EFI_GUID& Name, std::string_view Text) {
  return Build({File(Name, {host::SectionLayout::Raw(Text)})});
}

// A volume whose only file fails its data checksum.
std::vector<uint8_t> DamagedVolume() {
  std::vector<uint8_t> Image = VolumeHolding(FileD, "damaged");
  // Skips the volume header, the file header and the 4-byte section header to reach the first byte
  // of the text. Both headers stay intact, so the volume is found and only the file's data
  // checksum fails.
  Image[host::VolumeHeader::MinimumSize + host::FileHeader::SmallSize + 4] ^= 0x01;
  return Image;
}

struct Found {
  std::string Name; // "@" stands for the image's display name
  bool Read;        // false: kept with a fault
  // When left empty, the test does not look for a particular file.
  std::optional<EFI_GUID> Holds = std::nullopt;
};

// Expected is in the order the scan reports: an outer volume comes before the ones inside it, and
// those before the next volume in the image.
struct Case {
  const char* Name;
  std::vector<uint8_t> Image;
  std::vector<Found> Expected;
};

std::vector<Case> Cases() {
  std::vector<uint8_t> Plain = VolumeHolding(FileA, "SSDT plain");
  std::vector<uint8_t> Inner = VolumeHolding(FileB, "SSDT inner");
  // Places the section at 0x88: the first file starts at 0x48, its section at 0x60 ends at 0x69
  // after the 4-byte header and the 5 letters of "outer", the next file starts at the 8-byte
  // boundary 0x70, and its header takes 0x18 bytes. The decompressed data begins with a 4-byte
  // section header, hence the inner offset 0x4.
  std::vector<uint8_t> Outer = Build(
      {File(FileA, {host::SectionLayout::Raw("outer")}), VolumeImageFile(FileC, Inner, true)});
  // Stored uncompressed, so the inner volumes are named by offsets in this one. The first lies at
  // 0x48 + 0x18 + 4 = 0x64 and is 0x1000 bytes long. Its file ends at 0x1064, the next starts at
  // 0x1068, and 0x1C further on the second volume begins at 0x1084.
  std::vector<uint8_t> Damage =
      Build({VolumeImageFile(FileA, DamagedVolume(), false), VolumeImageFile(FileB, Inner, false)});
  return {
      {"a volume that is the whole image", Plain, {{"@", true, FileA}}},
      {"a volume after padding",
       Flash({Erased(0x1000), Plain}, 0x4000),
       {{"@, volume at offset 0x1000", true, FileA}}},
      {"a volume inside an LZMA section inside a volume",
       Outer,
       {{"@", true, FileA},
        {"@, inner volume at offset 0x4 of the data decompressed from the section at 0x88", true,
         FileB}}},
      {"two volumes, the second one holding the file",
       Flash({Build({File(FileC, {host::SectionLayout::Raw("other")})}), Erased(0x800), Inner}),
       {{"@, volume at offset 0x0", true, FileC}, {"@, volume at offset 0x1800", true, FileB}}},
      // The inner volume's file fails its checksum: kept with its fault, the others are read.
      {"a damaged inner volume",
       Flash({Erased(0x100), Damage, Plain}),
       {{"@, volume at offset 0x100", true},
        {"@, volume at offset 0x100, inner volume at offset 0x64", false},
        {"@, volume at offset 0x100, inner volume at offset 0x1084", true, FileB},
        {"@, volume at offset 0x3100", true, FileA}}},
      // Both headers fail their checksum: neither is a volume; the one at 0x2000 is found.
      {"a volume whose header checksum is wrong is passed over",
       [&] {
         // Works on a copy, because the untouched Plain follows in the same image: 0x1000 bytes of
         // Bad and 0x1000 erased bytes put it at 0x2000.
         std::vector<uint8_t> Bad = Plain;
         Bad[host::VolumeHeader::Checksum] ^= 0x01;
         return Flash({Bad, Erased(0x1000), Plain});
       }(),
       {{"@, volume at offset 0x2000", true, FileA}}},
  };
}

TEST(FlashImage, FindsEveryVolume) {
  for (const Case& C : Cases()) {
    SCOPED_TRACE(C.Name);
    auto Scanned = host::ScanFlashImage(C.Image, "flash.bin");
    ASSERT_TRUE(Scanned.Ok()) << Scanned.Message();
    // Stops the test on a wrong count, since the loop indexes both lists together.
    ASSERT_EQ(Scanned->size(), C.Expected.size());
    for (size_t Index = 0; Index < C.Expected.size(); ++Index) {
      const host::FlashVolume& Volume = (*Scanned)[Index];
      const Found& Want = C.Expected[Index];
      std::string Name = Want.Name;
      // Each expected name starts with "@", so replacing one character at position 0 inserts the
      // display name passed to the scan.
      Name.replace(0, 1, "flash.bin");
      EXPECT_EQ(Volume.Name, Name);
      EXPECT_EQ(Volume.Volume.has_value(), Want.Read) << Volume.Fault;
      if (Volume.Volume) {
        EXPECT_EQ(Volume.Volume->DisplayName, Name);
        if (Want.Holds) {
          EXPECT_NE(Volume.Volume->FindFile(*Want.Holds), nullptr);
        }
      } else {
        // The offset in the fault counts from the start of the damaged volume, not of the image:
        // its first file follows the header at 0x48, though the volume itself lies deeper in the
        // flash.
        EXPECT_EQ(Volume.Fault.rfind(Name + ": offset 0x48: file checksum mismatch", 0), 0u)
            << Volume.Fault;
      }
    }
  }
}

TEST(FlashImage, RefusesAnImageWithoutAVolume) {
  const struct {
    const char* Name;
    std::vector<uint8_t> Image;
    std::string Message;
  } Refused[] = {
      {"erased flash", Erased(0x10000),
       "flash.bin: offset 0x28: no volume signature \"_FVH\"; no other 8-byte-aligned offset holds "
       "a volume header"},
      // The header is found; its file is not readable, and nothing else is there.
      {"only a damaged volume", DamagedVolume(), "flash.bin: offset 0x48: file checksum mismatch"},
      {"empty", {}, "flash.bin: offset 0x0: image of 0 bytes is shorter than a volume header"},
  };
  for (const auto& C : Refused) {
    SCOPED_TRACE(C.Name);
    auto Scanned = host::ScanFlashImage(C.Image, "flash.bin");
    ASSERT_FALSE(Scanned.Ok());
    EXPECT_EQ(Scanned.Message().rfind(C.Message, 0), 0u) << Scanned.Message();
  }
}

TEST(FlashImage, HeadersAreCheckedBeforeUse) {
  std::vector<uint8_t> Plain = VolumeHolding(FileA, "SSDT");
  // The unchanged header must pass first; otherwise the refusals below would prove nothing.
  EXPECT_TRUE(host::VolumeHeaderAt(Plain, 0));
  // Each row overwrites one header field. The signature row changes only the lowest byte, 0x5F to
  // 0x5E, which turns "_FVH" into "^FVH".
  const struct {
    const char* Name;
    uint64_t Offset;
    unsigned Width;
    uint64_t Value;
  } Broken[] = {
      {"FvLength past the image", host::VolumeHeader::FvLength, 8, Plain.size() + 8},
      {"FvLength shorter than the header", host::VolumeHeader::FvLength, 8, 8},
      {"odd header length", host::VolumeHeader::HeaderLength, 2, 0x49},
      {"header length past the image", host::VolumeHeader::HeaderLength, 2, 0xFFFE},
      {"no signature", host::VolumeHeader::Signature, 4, 0x4856465E},
  };
  for (const auto& C : Broken) {
    SCOPED_TRACE(C.Name);
    // A fresh copy for each row, so that one broken field does not carry over into the next.
    std::vector<uint8_t> Image = Plain;
    host::ByteWriter(Image).PutLe(C.Offset, C.Width, C.Value);
    // Brings the checksum back in line with the changed field. Without it the checksum alone could
    // refuse the header, and the check under test would not be reached.
    host::RefreshVolumeChecksum(Image);
    EXPECT_FALSE(host::VolumeHeaderAt(Image, 0));
  }
  // A header cut by the end of the image.
  EXPECT_FALSE(host::VolumeHeaderAt(std::span<const uint8_t>(Plain).first(0x40), 0));
}

// Nothing is copied: each volume views the flash bytes, a volume in an LZMA section views the
// stream it was decompressed to, and a volume kept alone keeps those buffers alive.
TEST(FlashImage, VolumesViewTheBytesTheyWereReadFrom) {
  std::vector<uint8_t> Inner = VolumeHolding(FileB, "SSDT inner");
  std::vector<uint8_t> Outer = Build({VolumeImageFile(FileC, Inner, true)});
  std::optional<host::ParsedVolume> Kept;
  {
    const host::SharedBytes Image(Flash({Erased(0x1000), Outer}));
    auto Scanned = host::ScanFlashImage(Image, "flash.bin");
    ASSERT_TRUE(Scanned.Ok()) << Scanned.Message();
    ASSERT_EQ(Scanned->size(), 2u);
    const host::ParsedVolume& Holder = *(*Scanned)[0].Volume;
    const host::ParsedVolume& Nested = *(*Scanned)[1].Volume;
    EXPECT_EQ(Holder.Image.data(), Image.data() + 0x1000);
    EXPECT_EQ(Holder.Image.size(), Outer.size());
    ASSERT_EQ(Holder.Decoded.size(), 1u);
    EXPECT_EQ(Nested.Image.data(), Holder.Decoded[0].Bytes.data() + (*Scanned)[1].Offset);
    EXPECT_EQ(Nested.Image, Inner);
    Kept = Nested;
  }
  const host::ParsedFile* Found = Kept->FindFile(FileB);
  ASSERT_NE(Found, nullptr);
  ASSERT_EQ(Found->Sections.size(), 1u);
  std::span<const uint8_t> Text = Kept->Data(Found->Sections[0]);
  EXPECT_EQ(std::vector<uint8_t>(Text.begin(), Text.end()), Bytes("SSDT inner"));
}

TEST(FlashImage, NestingAndDecompressionAreCapped) {
  // Each level an LZMA-compressed volume inside the one around it.
  std::vector<uint8_t> Image = VolumeHolding(FileA, "deepest");
  // Three wraps around the innermost volume make four volumes, at depths 0 to 3.
  for (int Level = 0; Level < 3; ++Level) {
    Image = Build({VolumeImageFile(FileB, Image, true)});
  }
  host::FlashScanOptions Shallow;
  // Depths 0 to 2 are read and the volume at depth 3 is not opened. It still appears as the fourth
  // entry, with the limit as its fault.
  Shallow.MaxDepth = 2;
  auto Scanned = host::ScanFlashImage(Image, "deep.bin", Shallow);
  ASSERT_TRUE(Scanned.Ok()) << Scanned.Message();
  ASSERT_EQ(Scanned->size(), 4u);
  EXPECT_FALSE((*Scanned)[3].Volume);
  EXPECT_NE((*Scanned)[3].Fault.find("volumes nested deeper than 2 levels"), std::string::npos);

  host::FlashScanOptions Little;
  // The limit is 512 bytes of decompressed data, less than the single volume of 0x1000 bytes or
  // more that the outermost section holds. The outermost volume cannot be read, nothing else is in
  // the image, and so the whole scan fails.
  Little.Read.MaxDecodedTotal = 0x200;
  Scanned = host::ScanFlashImage(Image, "deep.bin", Little);
  ASSERT_FALSE(Scanned.Ok());
  EXPECT_NE(Scanned.Message().find("allowed"), std::string::npos) << Scanned.Message();
}

} // namespace
