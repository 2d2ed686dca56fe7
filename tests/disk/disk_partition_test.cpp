// The disk reader against sfdisk: every partition of images that sfdisk wrote, at several layouts,
// sizes and sector sizes, gives the fields sfdisk --json reports and a hard-drive node text that
// the device-path library parses to those fields; numbers that name nothing are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/device_node_to_text.h"
#include "host/disk/disk_partition.h"
#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "testing/firmware_test.h"
#include "testing/sfdisk_image.h"

namespace {

using sfdisk_image::Bytes;
namespace fs = std::filesystem;

std::u16string Wide(const std::string& Text) {
  return std::u16string(Text.begin(), Text.end());
}

// The bytes the device-path library parses Text to; empty when it refuses the text.
Bytes ParsedPath(const std::string& Text) {
  const std::u16string Terminated = Wide(Text);
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  if (TextToDevicePath(Terminated.c_str(), &Path, &Size, nullptr) != EFI_SUCCESS) {
    return {};
  }
  const auto* Start = reinterpret_cast<const uint8_t*>(Path);
  Bytes Parsed(Start, Start + Size);
  SavedBootServices->FreePool(Path);
  return Parsed;
}

// The library's canonical text of the node at the start of Path.
std::u16string CanonicalNodeText(const Bytes& Path) {
  char16_t* Text = DeviceNodeToText(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Path.data()),
                                    false, false);
  if (Text == nullptr) {
    return u"";
  }
  std::u16string Result(Text);
  SavedBootServices->FreePool(Text);
  return Result;
}

// The library's reading of Text, which must be one hard-drive node: its fields must be
// Partition's and its canonical rendering Text itself.
void ExpectLibraryReads(const std::string& Text, const host::DiskPartition& Partition) {
  const Bytes Path = ParsedPath(Text);
  ASSERT_FALSE(Path.empty()) << Text << ": the library refuses it";
  ASSERT_EQ(Path.size(), 42u + 4u) << "one node of 42 bytes and the end node";
  host::ByteReader Node(Path);
  EXPECT_EQ(Node.U8(0), 0x04) << "media";
  EXPECT_EQ(Node.U8(1), 0x01) << "hard drive";
  EXPECT_EQ(Node.U16(2), 42);
  EXPECT_EQ(Node.U32(4), Partition.Number);
  EXPECT_EQ(Node.U64(8), Partition.StartLba);
  EXPECT_EQ(Node.U64(16), Partition.SizeLba);
  if (Partition.Gpt) {
    EXPECT_TRUE(host::SameGuid(Node.Guid(24), Partition.PartitionGuid));
  } else {
    EXPECT_EQ(Node.U32(24), Partition.MbrSignature);
    EXPECT_EQ(Node.U64(28) | Node.U32(36), 0u) << "the rest of the signature field is zero";
  }
  EXPECT_EQ(Node.U8(40), Partition.Gpt ? 2 : 1) << "partition format";
  EXPECT_EQ(Node.U8(41), Partition.Gpt ? 2 : 1) << "signature type";
  EXPECT_EQ(CanonicalNodeText(Path), Wide(Text)) << "the library's canonical text";
}

class HardDriveText : public FirmwareTest {};

TEST_F(HardDriveText, IsTheLibrarysCanonicalText) {
  const EFI_GUID Guid{0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};
  struct Case {
    const char* Name;
    host::DiskPartition Partition;
    const char* Text;
  } const Cases[] = {
      {"GPT",
       {2, true, 0x100800, 0x3200000, Guid, 0, 512},
       "HD(2,GPT,0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0,0x100800,0x3200000)"},
      {"GPT past 32 bits",
       {128, true, 0x1'0000'0000, 0xFFFF'FFFF'FF, Guid, 0, 4096},
       "HD(128,GPT,0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0,0x100000000,0xFFFFFFFFFF)"},
      {"MBR",
       {1, false, 0x800, 0x3B9F800, {}, 0xA1B2C3D4, 512},
       "HD(1,MBR,0xA1B2C3D4,0x800,0x3B9F800)"},
      // The signature keeps its eight digits.
      {"MBR with a short signature",
       {4, false, 0x3F, 0x1, {}, 0xABC, 512},
       "HD(4,MBR,0x00000ABC,0x3F,0x1)"},
      {"MBR without a signature", {3, false, 0, 0, {}, 0, 512}, "HD(3,MBR,0x00000000,0x0,0x0)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(host::HardDriveNodeText(C.Partition), C.Text);
    ExpectLibraryReads(C.Text, C.Partition);
  }
}

bool IsExtendedType(const std::string& Type) {
  return Type == "5" || Type == "f" || Type == "85";
}

// Every partition sfdisk --json reports of Device (written there by sfdisk) read from Disk (the
// same device, or the image file behind it), and every other number refused.
void ExpectAsSfdiskSays(const nlohmann::json& Description, const std::string& Disk) {
  ASSERT_TRUE(Description.is_object()) << "sfdisk --json gave nothing";
  const nlohmann::json& Table = Description["partitiontable"];
  const bool Gpt = Table["label"] == "gpt";
  const uint32_t SectorSize = Table["sectorsize"];
  const uint32_t Signature =
      Gpt ? 0 : static_cast<uint32_t>(std::stoul(Table["id"].get<std::string>(), nullptr, 16));
  std::vector<uint32_t> Present;
  for (const nlohmann::json& Entry : Table["partitions"]) {
    const uint32_t Number = sfdisk_image::NodeNumber(Entry["node"]);
    SCOPED_TRACE(fmt::format("partition {}", Number));
    Present.push_back(Number);
    host::Result<host::DiskReading> Read = host::ReadDiskPartition(Disk, Number);
    const std::string Type = Entry["type"];
    if (!Gpt && (Number > 4 || IsExtendedType(Type))) {
      // Logical partitions, and the extended one that holds them, cannot be named.
      ASSERT_FALSE(Read.Ok());
      EXPECT_NE(Read.Message().find(Number > 4 ? "logical" : "extended"), std::string::npos)
          << Read.Message();
      continue;
    }
    ASSERT_TRUE(Read.Ok()) << Read.Message();
    EXPECT_TRUE(Read->Warnings.empty()) << Read->Warnings.front().Message;
    const host::DiskPartition& Partition = Read->Partition;
    const uint64_t Start = Entry["start"], Size = Entry["size"];
    EXPECT_EQ(Partition.Number, Number);
    EXPECT_EQ(Partition.Gpt, Gpt);
    EXPECT_EQ(Partition.StartLba, Start);
    EXPECT_EQ(Partition.SizeLba, Size);
    EXPECT_EQ(Partition.SectorSize, SectorSize);
    std::string Form;
    if (Gpt) {
      const std::string Uuid = Entry["uuid"];
      std::optional<EFI_GUID> Guid = host::GuidFromText(Uuid);
      ASSERT_TRUE(Guid.has_value()) << Uuid;
      EXPECT_TRUE(host::SameGuid(Partition.PartitionGuid, *Guid)) << Uuid;
      Form = "GPT," + Uuid;
    } else {
      EXPECT_EQ(Partition.MbrSignature, Signature);
      Form = fmt::format("MBR,0x{:08X}", Signature);
    }
    const std::string Text = fmt::format("HD({},{},0x{:X},0x{:X})", Number, Form, Start, Size);
    EXPECT_EQ(host::HardDriveNodeText(Partition), Text);
    ExpectLibraryReads(Text, Partition);
  }
  const uint32_t Entries = Gpt ? std::stoul(Table.value("table-length", std::string("128"))) : 4;
  for (uint32_t Number = 1; Number <= Entries; ++Number) {
    if (std::find(Present.begin(), Present.end(), Number) == Present.end()) {
      SCOPED_TRACE(fmt::format("unused partition {}", Number));
      host::Result<host::DiskReading> Read = host::ReadDiskPartition(Disk, Number);
      ASSERT_FALSE(Read.Ok());
      EXPECT_NE(Read.Message().find("there is no partition"), std::string::npos) << Read.Message();
    }
  }
}

class SfdiskImages : public FirmwareTest {
protected:
  void SetUp() override {
    Sfdisk = sfdisk_image::SfdiskProgram();
    if (Sfdisk.empty()) {
      GTEST_SKIP() << "sfdisk is not installed (Debian package fdisk): no disk images to read";
    }
  }
  std::string Sfdisk;
};

constexpr uint64_t MiB = 1024 * 1024;

TEST_F(SfdiskImages, EveryPartitionIsWhatSfdiskReports) {
  struct Case {
    const char* Name;
    uint64_t Bytes;
    const char* Script;
  } const Cases[] = {
      {"GPT: one partition filling a small disk", 4 * MiB, "label: gpt\n,,U\n"},
      {"GPT: three partitions", 8 * MiB, "label: gpt\n,1M,U\n,2M,L\n,\n"},
      {"GPT: GUIDs given, partitions out of order", 16 * MiB,
       "label: gpt\nlabel-id: 8BE4DF61-93CA-11D2-AA0D-00E098032B8C\n"
       "disk.img2 : start=2048, size=4096, type=U, uuid=3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E\n"
       "disk.img1 : start=8192, size=8192, type=L, uuid=0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\n"},
      {"GPT: a table of 8 entries with 2 and 4 to 8 unused", 8 * MiB,
       "label: gpt\ntable-length: 8\ndisk.img1 : start=2048, size=2048\n"
       "disk.img3 : start=8192, size=2048\n"},
      {"GPT: a table of 256 entries", 16 * MiB, "label: gpt\ntable-length: 256\n,4M\n,4M\n,\n"},
      // A sparse file: LBAs and sizes past 32 bits, and a reader that must not read it all.
      {"GPT: partitions past 2 TiB", 3 * 1024 * 1024 * MiB,
       "label: gpt\n,1M,U\nstart=4294967296, size=2048, type=L\n,\n"},
      {"MBR: one partition", 4 * MiB, "label: dos\nlabel-id: 0x12345678\n,,c,*\n"},
      {"MBR: four primary partitions", 16 * MiB,
       "label: dos\nlabel-id: 0xA1B2C3D4\n,2M,83\n,2M,ef\n,2M,83\n,\n"},
      {"MBR: partitions 1 and 3 only", 16 * MiB,
       "label: dos\nlabel-id: 0x00000ABC\ndisk.img1 : start=2048, size=4096, type=83\n"
       "disk.img3 : start=8192, size=4096, type=83\n"},
      {"MBR: an extended partition holding two logical ones", 16 * MiB,
       "label: dos\nlabel-id: 0xDEADBEEF\nstart=2048, size=4096, type=83\n"
       "start=6144, size=24576, type=5\nstart=8192, size=4096, type=83\n"
       "start=14336, size=4096, type=83\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing_files::TemporaryFolder Folder("disk");
    const fs::path Image = Folder.Path() / "disk.img";
    { std::ofstream Create(Image); }
    fs::resize_file(Image, C.Bytes);
    ASSERT_EQ(sfdisk_image::Partition(Sfdisk, Image.string(), C.Script, Folder.Path()), "");
    ExpectAsSfdiskSays(sfdisk_image::Describe(Sfdisk, Image.string()), Image.string());
  }
}

// A loop device over an image file, detached when done.
class LoopDevice {
public:
  LoopDevice(const fs::path& Image, uint32_t SectorSize) {
    testing_run::ProgramRun Run = testing_run::RunProgram(
        "losetup", fmt::format("--sector-size {} --find --show {}", SectorSize,
                               testing_run::ShellQuote(Image.string())));
    if (Run.Exit == 0) {
      Device = Run.Output.substr(0, Run.Output.find('\n'));
    } else {
      Why = Run.Errors;
    }
  }
  ~LoopDevice() {
    if (!Device.empty()) {
      testing_run::RunProgram("losetup", "--detach " + testing_run::ShellQuote(Device));
    }
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  std::string Device; // empty when none could be set up
  std::string Why;
};

// sfdisk here writes 4096-byte sectors only to a device that has them: a loop device with that
// sector size, which only root can set up. The image file behind it is then read as well.
TEST_F(SfdiskImages, BlockDevicesAndTheirImagesAtBothSectorSizes) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "not root: no loop device, so no block device and no 4096-byte sectors";
  }
  struct Case {
    const char* Name;
    uint32_t SectorSize;
    const char* Script;
  } const Cases[] = {
      {"GPT, 512-byte sectors", 512, "label: gpt\n,1M,U\n,2M,L\n,\n"},
      {"GPT, 4096-byte sectors", 4096, "label: gpt\n,4M,U\n,8M,L\n,\n"},
      {"MBR, 512-byte sectors", 512, "label: dos\nlabel-id: 0x0BADCAFE\n,4M,ef\n,\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing_files::TemporaryFolder Folder("disk");
    const fs::path Image = Folder.Path() / "disk.img";
    { std::ofstream Create(Image); }
    fs::resize_file(Image, 32 * MiB);
    LoopDevice Loop(Image, C.SectorSize);
    if (Loop.Device.empty()) {
      GTEST_SKIP() << "no loop device could be set up: " << Loop.Why;
    }
    ASSERT_EQ(sfdisk_image::Partition(Sfdisk, Loop.Device, C.Script, Folder.Path()), "");
    const nlohmann::json Description = sfdisk_image::Describe(Sfdisk, Loop.Device);
    ASSERT_EQ(Description["partitiontable"]["sectorsize"], C.SectorSize);
    {
      SCOPED_TRACE("the block device");
      ExpectAsSfdiskSays(Description, Loop.Device);
    }
    {
      SCOPED_TRACE("the image file");
      ExpectAsSfdiskSays(Description, Image.string());
    }
  }
}

class RefusedNumbers : public SfdiskImages {};

TEST_F(RefusedNumbers, NameTheEntryOrTheTableThatLacksThem) {
  struct Case {
    const char* Name;
    const char* Script;
    uint32_t Number;
    std::optional<uint64_t> Offset;
    const char* Message;
  } const Cases[] = {
      // No partition has the number 0.
      {"GPT partition 0", "label: gpt\n,1M\n", 0, std::nullopt, "partition numbers start at 1"},
      // The entry after the last one used.
      {"GPT unused entry", "label: gpt\n,1M\n,1M\n", 3, 0x400 + 2 * 128,
       "there is no partition 3: its GPT entry is unused"},
      // One past the 128 entries of the table.
      {"GPT past the table", "label: gpt\n,1M\n", 129, 0x200 + 80,
       "there is no partition 129: the GPT has 128 entries"},
      {"MBR partition 0", "label: dos\n,1M\n", 0, std::nullopt, "partition numbers start at 1"},
      // The second of four records, empty.
      {"MBR unused record", "label: dos\n,1M\n", 2, 0x1BE + 16 + 4,
       "there is no partition 2: its MBR partition record is unused"},
      // Logical partitions have numbers from 5, but no HD node of theirs.
      {"MBR past the primary records", "label: dos\n,1M\n", 5, std::nullopt,
       "only the primary partitions 1 to 4"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing_files::TemporaryFolder Folder("disk");
    const fs::path Image = Folder.Path() / "disk.img";
    { std::ofstream Create(Image); }
    fs::resize_file(Image, 8 * MiB);
    ASSERT_EQ(sfdisk_image::Partition(Sfdisk, Image.string(), C.Script, Folder.Path()), "");
    host::Result<host::DiskReading> Read = host::ReadDiskPartition(Image.string(), C.Number);
    ASSERT_FALSE(Read.Ok());
    EXPECT_NE(Read.Message().find(C.Message), std::string::npos) << Read.Message();
    EXPECT_EQ(Read.Failure().Offset, C.Offset);
    if (!C.Offset) {
      EXPECT_NE(Read.Message().find(Image.string()), std::string::npos)
          << "a message without an offset names the disk: " << Read.Message();
    }
  }
}

} // namespace
