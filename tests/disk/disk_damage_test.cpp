// The disk reader refuses what sfdisk wrote once it is damaged: the backup GPT header or array,
// both copies, the protective MBR, a disk cut short or grown, a backup that disagrees with the
// primary, an MBR that is a partition's boot sector; and inputs that are no disk at all. A damaged
// primary beside a sound backup is read from the backup, with a warning.
#include <gtest/gtest.h>
#include <lzma.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/disk/disk_partition.h"
#include "host/support/byte_reader.h"
#include "testing/sfdisk_image.h"

namespace {

using sfdisk_image::Bytes;
namespace fs = std::filesystem;

constexpr uint64_t Sector = 512;
constexpr uint64_t ImageBytes = 8 * 1024 * 1024;
constexpr uint64_t Primary = Sector;                       // LBA 1
constexpr uint64_t PrimaryArray = 2 * Sector;              // LBA 2
constexpr uint64_t Backup = ImageBytes - Sector;           // LBA 16383
constexpr uint64_t BackupArray = ImageBytes - 33 * Sector; // LBA 16351
constexpr uint64_t EntryName = 56, EntryStart = 32, EntryEnd = 40;

// The array and header CRCs of the header at Header recomputed, as a tool that wrote the damage
// on purpose would: what is left to find is the damage itself.
uint32_t Crc32(std::span<const uint8_t> Bytes) {
  return lzma_crc32(Bytes.data(), Bytes.size(), 0);
}

void Reseal(Bytes& Image, uint64_t Header) {
  host::ByteReader Reader(Image);
  const uint64_t Array = Reader.U64(Header + 72) * Sector;
  const uint64_t ArrayBytes = uint64_t(Reader.U32(Header + 80)) * Reader.U32(Header + 84);
  const uint32_t HeaderSize = Reader.U32(Header + 12);
  const std::span<const uint8_t> Whole(Image);
  host::ByteWriter Writer(Image);
  // An array the header puts past the image keeps its old CRC: the header's own is what counts.
  if (host::RangeInside(Image.size(), Array, ArrayBytes)) {
    Writer.PutU32(Header + 88, Crc32(Whole.subspan(Array, ArrayBytes)));
  }
  Writer.PutU32(Header + 16, 0);
  Writer.PutU32(Header + 16, Crc32(Whole.subspan(Header, HeaderSize)));
}

void PutU64(Bytes& Image, uint64_t Offset, uint64_t Value) {
  host::ByteWriter(Image).PutU64(Offset, Value);
}

class DamagedDisks : public ::testing::Test {
protected:
  void SetUp() override {
    Sfdisk = sfdisk_image::SfdiskProgram();
    if (Sfdisk.empty()) {
      GTEST_SKIP() << "sfdisk is not installed (Debian package fdisk): no disk images to damage";
    }
  }
  std::string Sfdisk;
};

TEST_F(DamagedDisks, AreRefusedAtTheDamage) {
  struct Case {
    const char* Name;
    const char* Script;
    void (*Damage)(Bytes&);
    uint64_t Offset;
    const char* Message;
  } const Cases[] = {
      // The primary damaged and the backup too: nothing is left to read the partition from.
      {"both header signatures", "gpt",
       [](Bytes& I) {
         I[Primary] ^= 0xFF;
         I[Backup] ^= 0xFF;
       },
       Primary, "there is no GPT header"},
      {"primary header CRC, backup array", "gpt",
       [](Bytes& I) {
         I[Primary + 16] ^= 0x01;
         I[BackupArray + EntryName] ^= 0x01;
       },
       Primary + 16, "the primary GPT header at LBA 1 has the CRC32 0x"},
      {"primary array, backup wiped", "gpt",
       [](Bytes& I) {
         I[PrimaryArray + EntryName] ^= 0x01;
         std::fill_n(I.begin() + Backup, Sector, uint8_t{0});
       },
       PrimaryArray,
       "the backup cannot stand in for it: the backup GPT header at LBA 16383 has no signature"},
      // A backup sound by its own CRCs that does not point back at LBA 1 cannot stand in.
      {"primary header CRC, backup names another primary", "gpt",
       [](Bytes& I) {
         I[Primary + 16] ^= 0x01;
         PutU64(I, Backup + 32, 2);
         Reseal(I, Backup);
       },
       Primary + 16, "names LBA 2 as the primary header's place"},
      {"backup header signature", "gpt", [](Bytes& I) { I[Backup] ^= 0xFF; }, Backup,
       "the backup GPT header at LBA 16383 has no signature"},
      {"backup header contents", "gpt", [](Bytes& I) { I[Backup + 56] ^= 0x01; }, Backup + 16,
       "the backup GPT header at LBA 16383 has the CRC32"},
      {"backup header wiped", "gpt",
       [](Bytes& I) { std::fill_n(I.begin() + Backup, Sector, uint8_t{0}); }, Backup,
       "the backup GPT header at LBA 16383 has no signature"},
      {"backup partition array", "gpt", [](Bytes& I) { I[BackupArray + EntryName] ^= 0x01; },
       BackupArray, "the backup GPT partition array at LBA 16351 gives the CRC32"},
      // Each copy sound by its own CRCs, but the two disagree.
      {"backup array resealed", "gpt",
       [](Bytes& I) {
         I[BackupArray + EntryName] ^= 0x01;
         Reseal(I, Backup);
       },
       BackupArray + EntryName, "the backup GPT partition array differs from the primary one"},
      {"backup disk GUID resealed", "gpt",
       [](Bytes& I) {
         I[Backup + 56] ^= 0x01;
         Reseal(I, Backup);
       },
       Backup + 56, "the backup GPT header's disk GUID differs"},
      {"backup names another primary", "gpt",
       [](Bytes& I) {
         PutU64(I, Backup + 32, 2);
         Reseal(I, Backup);
       },
       Backup + 32, "names LBA 2 as the primary header's place"},
      // Header fields sound by the CRCs but not by what a header may say.
      {"backup header size below 92", "gpt",
       [](Bytes& I) {
         host::ByteWriter(I).PutU32(Backup + 12, 91);
         Reseal(I, Backup);
       },
       Backup + 12, "claims a size of 91 bytes, outside 92 to the sector's 512"},
      // The CRC would have to cover bytes past the sector; it is not even computed.
      {"backup header size past the sector", "gpt",
       [](Bytes& I) { host::ByteWriter(I).PutU32(Backup + 12, 513); }, Backup + 12,
       "claims a size of 513 bytes"},
      {"backup header's own LBA", "gpt",
       [](Bytes& I) {
         PutU64(I, Backup + 24, 16382);
         Reseal(I, Backup);
       },
       Backup + 24, "the backup GPT header at LBA 16383 says it lies at LBA 16382"},
      {"backup first usable after last usable", "gpt",
       [](Bytes& I) {
         PutU64(I, Backup + 40, 16351);
         PutU64(I, Backup + 48, 2048);
         Reseal(I, Backup);
       },
       Backup + 40, "has its first usable LBA after its last"},
      {"backup array past the disk", "gpt",
       [](Bytes& I) {
         PutU64(I, Backup + 72, 16384);
         Reseal(I, Backup);
       },
       Backup + 72, "puts its partition array at LBA 16384, past the disk's last LBA"},
      // It starts on the disk, but its 32 sectors would end 28 sectors past it.
      {"backup array running off the disk", "gpt",
       [](Bytes& I) {
         PutU64(I, Backup + 72, 16380);
         Reseal(I, Backup);
       },
       16380 * Sector,
       "the backup GPT partition array at LBA 16380 lies past the end of the disk, which has "
       "0x800000 bytes"},
      // Both copies, and partition 1 with them, claim LBAs the disk does not have.
      {"last usable past the disk", "gpt",
       [](Bytes& I) {
         for (uint64_t Header : {Primary, Backup}) {
           PutU64(I, Header + 48, 20000);
         }
         PutU64(I, PrimaryArray + EntryEnd, 19999);
         PutU64(I, BackupArray + EntryEnd, 19999);
         Reseal(I, Primary);
         Reseal(I, Backup);
       },
       PrimaryArray + EntryEnd, "partition 1 ends at LBA 19999, past the disk's last LBA 16383"},
      // Each copy sound by its own CRCs and checks, but they describe different disks.
      {"backup first usable differs", "gpt",
       [](Bytes& I) {
         PutU64(I, Backup + 40, 2049);
         Reseal(I, Backup);
       },
       Backup + 40, "the backup GPT header's first usable LBA differs from the primary header's"},
      {"backup last usable differs", "gpt",
       [](Bytes& I) {
         PutU64(I, Backup + 48, 16349);
         Reseal(I, Backup);
       },
       Backup + 48, "the backup GPT header's last usable LBA differs"},
      {"backup entry count differs", "gpt",
       [](Bytes& I) {
         host::ByteWriter(I).PutU32(Backup + 80, 64);
         Reseal(I, Backup);
       },
       Backup + 80, "the backup GPT header's number of partition entries differs"},
      // Entries of 256 bytes, in an array moved to where its 64 sectors fit before the header.
      {"backup entry size differs", "gpt",
       [](Bytes& I) {
         host::ByteWriter(I).PutU32(Backup + 84, 256);
         PutU64(I, Backup + 72, 16319);
         Reseal(I, Backup);
       },
       Backup + 84, "the backup GPT header's partition entry size differs"},
      // The backup is no longer at the last LBA.
      {"disk cut short", "gpt", [](Bytes& I) { I.resize(ImageBytes - 1024 * 1024); }, Primary + 32,
       "puts its backup at LBA 16383, but the disk's last LBA is 14335"},
      {"disk grown", "gpt", [](Bytes& I) { I.resize(ImageBytes + 4096); }, Primary + 32,
       "but the disk's last LBA is 16391"},
      {"protective record removed", "gpt", [](Bytes& I) { I[0x1BE + 4] = 0; }, Primary,
       "a GPT header lies at LBA 1, but the MBR has no protective partition"},
      {"protective record moved", "gpt", [](Bytes& I) { I[0x1BE + 8] = 2; }, 0x1BE + 8,
       "the protective MBR partition starts at LBA 2"},
      {"boot signature", "gpt", [](Bytes& I) { I[0x1FE] = 0; }, 0x1FE,
       "no boot signature 0x55 0xAA"},
      // A header that claims 2^20 entries of 128 bytes: a 128 MiB array.
      {"absurd entry count", "gpt",
       [](Bytes& I) {
         host::ByteWriter(I).PutU32(Backup + 80, 1u << 20);
         Reseal(I, Backup);
       },
       Backup + 80, "claims 1048576 partition entries"},
      // Entries of 100 bytes would cut the 128 bytes of every entry's fields.
      {"entry size", "gpt",
       [](Bytes& I) {
         host::ByteWriter(I).PutU32(Backup + 84, 100);
         Reseal(I, Backup);
       },
       Backup + 84, "not 128 times a power of two"},
      // Partition 1 changed alike in both copies, every CRC right.
      {"partition ends before it starts", "gpt",
       [](Bytes& I) {
         PutU64(I, PrimaryArray + EntryEnd, 100);
         PutU64(I, BackupArray + EntryEnd, 100);
         Reseal(I, Primary);
         Reseal(I, Backup);
       },
       PrimaryArray + EntryEnd, "partition 1 ends at LBA 100, before its start at LBA 2048"},
      {"partition over the primary array", "gpt",
       [](Bytes& I) {
         PutU64(I, PrimaryArray + EntryStart, 2);
         PutU64(I, BackupArray + EntryStart, 2);
         Reseal(I, Primary);
         Reseal(I, Backup);
       },
       PrimaryArray + EntryStart, "lies outside the usable LBAs 2048 to"},
      // The first record's boot indicator, as a partition's own boot code might have it.
      {"MBR boot indicator", "dos", [](Bytes& I) { I[0x1BE] = 0x33; }, 0x1BE,
       "has the boot indicator 0x33"},
      {"MBR disk cut short", "dos", [](Bytes& I) { I.resize(ImageBytes / 2); }, 0x1BE + 8,
       "partition 1 (14336 sectors from LBA 2048) ends past the disk's 8192 sectors"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing_files::TemporaryFolder Folder("disk");
    const fs::path Image = Folder.Path() / "disk.img";
    { std::ofstream Create(Image); }
    fs::resize_file(Image, ImageBytes);
    const std::string Script = std::string("label: ") + C.Script + "\n,,\n";
    ASSERT_EQ(sfdisk_image::Partition(Sfdisk, Image.string(), Script, Folder.Path()), "");
    ASSERT_TRUE(host::ReadDiskPartition(Image.string(), 1).Ok()) << "before the damage";
    Bytes Contents = sfdisk_image::ReadAll(Image);
    C.Damage(Contents);
    sfdisk_image::WriteAll(Image, Contents);
    host::Result<host::DiskReading> Read = host::ReadDiskPartition(Image.string(), 1);
    ASSERT_FALSE(Read.Ok());
    EXPECT_NE(Read.Message().find(C.Message), std::string::npos) << Read.Message();
    EXPECT_EQ(Read.Failure().Offset, std::optional<uint64_t>(C.Offset)) << Read.Message();
  }
}

// A damaged primary GPT beside a sound backup: firmware reads the backup, and so does the reader,
// with the primary's fault as its one warning; the partition is the one the undamaged disk gives.
TEST_F(DamagedDisks, PrimaryIsReadFromTheBackupWithAWarning) {
  struct Case {
    const char* Name;
    void (*Damage)(Bytes&);
    uint64_t Offset;
    const char* Warning;
  } const Cases[] = {
      // "EFI PART" no longer at LBA 1 (nor at byte 4096).
      {"primary header signature", [](Bytes& I) { I[Primary] ^= 0xFF; }, Primary,
       "the MBR is protective, but there is no GPT header"},
      {"primary header wiped",
       [](Bytes& I) { std::fill_n(I.begin() + Primary, Sector, uint8_t{0}); }, Primary,
       "there is no GPT header"},
      // A byte of the disk GUID.
      {"primary header contents", [](Bytes& I) { I[Primary + 56] ^= 0x01; }, Primary + 16,
       "the primary GPT header at LBA 1 has the CRC32"},
      {"primary header CRC", [](Bytes& I) { I[Primary + 16] ^= 0x01; }, Primary + 16,
       "the primary GPT header at LBA 1 has the CRC32"},
      // A character of the first partition's name.
      {"primary partition array", [](Bytes& I) { I[PrimaryArray + EntryName] ^= 0x01; },
       PrimaryArray, "the primary GPT partition array at LBA 2 gives the CRC32"},
      // Sound by its CRCs, but a header no partition table has: 2^20 entries, a 128 MiB array.
      {"primary entry count",
       [](Bytes& I) {
         host::ByteWriter(I).PutU32(Primary + 80, 1u << 20);
         Reseal(I, Primary);
       },
       Primary + 80, "the primary GPT header at LBA 1 claims 1048576 partition entries"},
      // Sound by its CRC, but it says it lies elsewhere.
      {"primary header's own LBA",
       [](Bytes& I) {
         PutU64(I, Primary + 24, 7);
         Reseal(I, Primary);
       },
       Primary + 24, "the primary GPT header at LBA 1 says it lies at LBA 7"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing_files::TemporaryFolder Folder("disk");
    const fs::path Image = Folder.Path() / "disk.img";
    { std::ofstream Create(Image); }
    fs::resize_file(Image, ImageBytes);
    ASSERT_EQ(
        sfdisk_image::Partition(Sfdisk, Image.string(), "label: gpt\n,2M\n,,\n", Folder.Path()),
        "");
    host::Result<host::DiskReading> Sound = host::ReadDiskPartition(Image.string(), 2);
    ASSERT_TRUE(Sound.Ok()) << Sound.Message();
    Bytes Contents = sfdisk_image::ReadAll(Image);
    C.Damage(Contents);
    sfdisk_image::WriteAll(Image, Contents);
    host::Result<host::DiskReading> Read = host::ReadDiskPartition(Image.string(), 2);
    ASSERT_TRUE(Read.Ok()) << Read.Message();
    EXPECT_EQ(host::HardDriveNodeText(Read->Partition), host::HardDriveNodeText(Sound->Partition));
    EXPECT_EQ(Read->Partition.SectorSize, Sector);
    ASSERT_EQ(Read->Warnings.size(), 1u);
    const host::Error& Warning = Read->Warnings.front();
    EXPECT_EQ(Warning.Offset, std::optional<uint64_t>(C.Offset)) << Warning.Message;
    EXPECT_NE(Warning.Message.find(C.Warning), std::string::npos) << Warning.Message;
    EXPECT_NE(Warning.Message.find("read from the backup GPT at LBA 16383"), std::string::npos)
        << Warning.Message;
    // The backup's entries number partitions as the primary's did: an unused one is still none.
    host::Result<host::DiskReading> Unused = host::ReadDiskPartition(Image.string(), 3);
    ASSERT_FALSE(Unused.Ok());
    EXPECT_EQ(Unused.Failure().Offset, std::optional<uint64_t>(BackupArray + 2 * 128));
  }
}

TEST(NoDisk, IsRefusedNamingTheInput) {
  testing_files::TemporaryFolder Folder("disk");
  const fs::path Empty = Folder.Path() / "empty.img";
  sfdisk_image::WriteAll(Empty, {});
  const fs::path Blank = Folder.Path() / "blank.img";
  sfdisk_image::WriteAll(Blank, Bytes(64 * 1024, 0));
  struct Case {
    const char* Name;
    std::string Path;
    std::optional<uint64_t> Offset;
    const char* Message;
  } const Cases[] = {
      {"missing", (Folder.Path() / "missing.img").string(), std::nullopt, "cannot open"},
      // A folder opens read-only like a file, but holds no sectors.
      {"a folder", Folder.Path().string(), std::nullopt,
       "neither a disk image file nor a block device"},
      {"a character device", "/dev/null", std::nullopt,
       "neither a disk image file nor a block device"},
      // Not even the 512 bytes of an MBR.
      {"an empty file", Empty.string(), 0, "the MBR at LBA 0 lies past the end of the disk"},
      {"a blank disk", Blank.string(), 0x1FE, "no boot signature 0x55 0xAA"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Result<host::DiskReading> Read = host::ReadDiskPartition(C.Path, 1);
    ASSERT_FALSE(Read.Ok());
    EXPECT_NE(Read.Message().find(C.Message), std::string::npos) << Read.Message();
    EXPECT_EQ(Read.Failure().Offset, C.Offset);
    if (!C.Offset) {
      EXPECT_EQ(Read.Message().rfind(C.Path + ": ", 0), 0u) << Read.Message();
    }
  }
}

} // namespace
