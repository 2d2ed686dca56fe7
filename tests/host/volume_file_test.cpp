// Volume image files on disk: errors name the file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "host/firmware/firmware.h"
#include "host/firmware/volume_file.h"
#include "host/firmware/volume_protocol.h"
#include "testing/test_files.h"
#include "volume_test_support.h"

namespace {

using namespace volume_test;

class VolumeFile : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::make_unique<testing_files::TemporaryFolder>("volume_file");
    Directory = Folder->Path();
  }
  void TearDown() override { Folder.reset(); }
  std::unique_ptr<testing_files::TemporaryFolder> Folder;
  std::filesystem::path Directory;
};

TEST_F(VolumeFile, WritesAndLoadsAnImage) {
  std::vector<uint8_t> Image = Build({File(FileA, {host::SectionLayout::Raw("SSDT")})});
  std::filesystem::path Path = Directory / "ssdt.fv";
  ASSERT_TRUE(host::WriteImageFile(Path, Image).Ok());
  host::Result<host::ParsedVolume> Loaded = host::LoadVolumeFile(Path);
  ASSERT_TRUE(Loaded.Ok()) << Loaded.Message();
  EXPECT_EQ(Loaded->Image, Image);
  EXPECT_EQ(Loaded->DisplayName, Path.string());
  EXPECT_NE(Loaded->FindFile(FileA), nullptr);
}

TEST_F(VolumeFile, InstallsAnImageFile) {
  std::filesystem::path Path = Directory / "ssdt.fv";
  ASSERT_TRUE(
      host::WriteImageFile(Path, Build({File(FileA, {host::SectionLayout::Raw("SSDT")})})).Ok());
  host::Firmware Firmware;
  host::Result<host::HostVolume*> Installed = host::InstallVolumeFile(Firmware, Path);
  ASSERT_TRUE(Installed.Ok()) << Installed.Message();
  EXPECT_EQ(Firmware.Volumes().size(), 1u);
  EXPECT_NE(Installed.Value()->Volume().FindFile(FileA), nullptr);
  host::Result<host::HostVolume*> Missing = host::InstallVolumeFile(Firmware, Directory / "x.fv");
  ASSERT_FALSE(Missing.Ok());
  // rfind with position 0 can match only at the start, so a result of 0 means the message begins
  // with this text; what follows is left unchecked.
  EXPECT_EQ(Missing.Message().rfind((Directory / "x.fv").string() + ": cannot read", 0), 0u);
}

TEST_F(VolumeFile, ReadsAFileUpToItsCap) {
  const struct Case {
    const char* Name;
    size_t Size;
    uint64_t MaxBytes;
    bool Read;
  } Cases[] = {
      {"empty", 0, 16, true},
      {"exactly the cap", 0x30001, 0x30001, true},
      {"one byte past the cap", 0x30002, 0x30001, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Data(C.Size);
    for (size_t Index = 0; Index < Data.size(); ++Index) {
      Data[Index] = uint8_t(Index * 7 + Index / 251);
    }
    std::filesystem::path Path = Directory / "data.bin";
    ASSERT_TRUE(host::WriteImageFile(Path, Data).Ok());
    host::Result<std::vector<uint8_t>> Read = host::ReadImageFile(Path, C.MaxBytes);
    ASSERT_EQ(Read.Ok(), C.Read);
    if (C.Read) {
      EXPECT_EQ(Read.Value(), Data);
    } else {
      EXPECT_EQ(Read.Message(),
                Path.string() + ": larger than " + std::to_string(C.MaxBytes) + " bytes");
    }
  }
}

TEST_F(VolumeFile, ErrorsNameTheFile) {
  std::filesystem::path Garbage = Directory / "garbage.fv";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // first load. Its 66 + 40 = 106 bytes reach past the signature field at 0x28 (40), so the
  // signature is what fails, not the length.
  std::ofstream(Garbage) << "not a volume at all, just some text that is long enough to be read"
                         << std::string(40, '.');
  const struct Case {
    const char* Name;
    std::filesystem::path Path;
    std::string Expected;
  } Cases[] = {
      {"missing file", Directory / "none.fv",
       (Directory / "none.fv").string() + ": cannot read: No such file or directory"},
      {"a directory", Directory, Directory.string() + ": cannot read: is a directory"},
      {"not a volume", Garbage, Garbage.string() + ": offset 0x28: no volume signature \"_FVH\""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Result<host::ParsedVolume> Loaded = host::LoadVolumeFile(C.Path);
    ASSERT_FALSE(Loaded.Ok());
    EXPECT_EQ(Loaded.Message(), C.Expected);
  }
  // The parent directories do not exist and the write does not create them, so it fails.
  host::Outcome Written = host::WriteImageFile(Directory / "no" / "such" / "dir.fv", {});
  ASSERT_FALSE(Written.Ok());
  EXPECT_EQ(Written.Message().rfind(
                (Directory / "no" / "such" / "dir.fv").string() + ": cannot write: ", 0),
            0u);
}

} // namespace
