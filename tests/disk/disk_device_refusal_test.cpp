// The refusals of a block device given as --disk, through the kernel's answers substituted: a
// partition rather than a whole disk, a size or sector size the kernel will not give, a sector
// size no partition table uses, and a device that ends before the size it claims. The image
// behind the substitute is one sfdisk wrote, so a device whose answers are sound reads as the
// image does.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "host/disk/disk_device.h"
#include "host/disk/disk_partition.h"
#include "testing/sfdisk_image.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t ImageBytes = 8 * 1024 * 1024;

// The kernel's answers for a block device that the image file stands in for.
struct BlockDeviceAnswers : host::DiskQueries {
  bool Partition = false;
  int SizeErrno = 0;   // BLKGETSIZE64 fails with it when not 0
  int SectorErrno = 0; // BLKSSZGET fails with it when not 0
  uint64_t Bytes = ImageBytes;
  int Sector = 512;
  uint64_t CutTo = 0; // the image file cut to this size when not 0, its answers kept

  bool Status(int Descriptor, struct stat& Status) const override {
    if (!host::DiskQueries::Status(Descriptor, Status)) {
      return false;
    }
    Status.st_mode = (Status.st_mode & ~S_IFMT) | S_IFBLK;
    return true;
  }
  bool IsPartition(dev_t) const override { return Partition; }
  bool SizeInBytes(int, uint64_t& Size) const override {
    errno = SizeErrno;
    Size = Bytes;
    return SizeErrno == 0;
  }
  bool SectorSize(int, int& Size) const override {
    errno = SectorErrno;
    Size = Sector;
    return SectorErrno == 0;
  }
};

class DiskDeviceRefusals : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string Sfdisk = sfdisk_image::SfdiskProgram();
    if (Sfdisk.empty()) {
      GTEST_SKIP() << "sfdisk is not installed (Debian package fdisk): no disk image to stand in";
    }
    Image = Folder.Path() / "disk.img";
    { std::ofstream Create(Image); }
    fs::resize_file(Image, ImageBytes);
    ASSERT_EQ(sfdisk_image::Partition(Sfdisk, Image.string(), "label: gpt\n,,\n", Folder.Path()),
              "");
  }
  testing_files::TemporaryFolder Folder{"disk"};
  fs::path Image;
};

TEST_F(DiskDeviceRefusals, SoundAnswersReadAsTheImage) {
  BlockDeviceAnswers Sound;
  host::Result<host::DiskReading> AsDevice = host::ReadDiskPartition(Image.string(), 1, Sound);
  host::Result<host::DiskReading> AsImage = host::ReadDiskPartition(Image.string(), 1);
  ASSERT_TRUE(AsDevice.Ok()) << AsDevice.Message();
  ASSERT_TRUE(AsImage.Ok()) << AsImage.Message();
  EXPECT_EQ(host::HardDriveNodeText(AsDevice->Partition),
            host::HardDriveNodeText(AsImage->Partition));
  EXPECT_EQ(AsDevice->Partition.SectorSize, 512u);
}

TEST_F(DiskDeviceRefusals, AreSaidNamingTheDevice) {
  struct Case {
    const char* Name;
    void (*Answer)(BlockDeviceAnswers&);
    std::optional<uint64_t> Offset;
    const char* Message;
  } const Cases[] = {
      {"a partition", [](BlockDeviceAnswers& A) { A.Partition = true; }, std::nullopt,
       "a partition, not a whole disk: name the disk that holds it"},
      {"size refused", [](BlockDeviceAnswers& A) { A.SizeErrno = ENOTTY; }, std::nullopt,
       "cannot read its size (BLKGETSIZE64): Inappropriate ioctl for device"},
      {"sector size refused", [](BlockDeviceAnswers& A) { A.SectorErrno = EIO; }, std::nullopt,
       "cannot read its sector size (BLKSSZGET): Input/output error"},
      // Below 512, or not a power of two: no partition table is laid out in such sectors.
      {"sector size 0", [](BlockDeviceAnswers& A) { A.Sector = 0; }, std::nullopt,
       "the kernel reports a sector size of 0 bytes, which no partition table uses"},
      {"sector size 256", [](BlockDeviceAnswers& A) { A.Sector = 256; }, std::nullopt,
       "a sector size of 256 bytes"},
      {"sector size 520", [](BlockDeviceAnswers& A) { A.Sector = 520; }, std::nullopt,
       "a sector size of 520 bytes"},
      {"negative sector size", [](BlockDeviceAnswers& A) { A.Sector = -512; }, std::nullopt,
       "a sector size of -512 bytes"},
      // sfdisk wrote 512-byte sectors; read as 4096-byte ones, LBA 1 holds no header.
      {"sector size 4096", [](BlockDeviceAnswers& A) { A.Sector = 4096; }, 4096,
       "there is no GPT header (\"EFI PART\" at byte 0x1000, LBA 1)"},
      // A device larger than its table: the primary header's backup LBA is not the last.
      {"grown", [](BlockDeviceAnswers& A) { A.Bytes = ImageBytes + 1024 * 1024; }, 512 + 32,
       "puts its backup at LBA 16383, but the disk's last LBA is 18431"},
      // The device ends before the size it claims: the backup header's sector reads as nothing.
      {"cut short", [](BlockDeviceAnswers& A) { A.CutTo = ImageBytes / 2; }, ImageBytes - 512,
       "the backup GPT header at LBA 16383 is cut short: the disk ends early"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    BlockDeviceAnswers Answers;
    C.Answer(Answers);
    if (Answers.CutTo != 0) {
      fs::resize_file(Image, Answers.CutTo);
    }
    host::Result<host::DiskReading> Read = host::ReadDiskPartition(Image.string(), 1, Answers);
    ASSERT_FALSE(Read.Ok());
    EXPECT_NE(Read.Message().find(C.Message), std::string::npos) << Read.Message();
    EXPECT_EQ(Read.Failure().Offset, C.Offset) << Read.Message();
    if (!C.Offset) {
      EXPECT_EQ(Read.Message().rfind(Image.string() + ": ", 0), 0u) << Read.Message();
    }
  }
}

} // namespace
