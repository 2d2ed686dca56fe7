// A real machine's object: a loop device over an sfdisk-made GPT image whose partition
// mkfs.vfat formats and the test mounts. The file's path, the refusal of the full form, and
// the way back to the partition and the file, through the library and through devpath. Needs
// root and loop devices; skipped with the reason otherwise, and always undone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "host/bootvar/load_option.h"
#include "host/machine/object_paths.h"
#include "host/machine/path_location.h"
#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "testing/firmware_test.h"
#include "testing/program_run.h"
#include "testing/sfdisk_image.h"

namespace {

namespace fs = std::filesystem;
using testing_run::RunProgram;
using testing_run::ShellQuote;

constexpr const char* PartitionGuid = "7A3C9E51-2B4D-4F60-8A1B-C2D3E4F50617";

bool Installed(const std::string& Program) {
  return RunProgram("sh", "-c " + ShellQuote("command -v " + Program + " || test -x /sbin/" +
                                             Program + " || test -x /usr/sbin/" + Program))
             .Exit == 0;
}

std::string Shell(const std::string& Command) {
  testing_run::RunOptions Options;
  Options.MergeErrors = true;
  testing_run::ProgramRun Done =
      RunProgram("sh", "-c " + ShellQuote("PATH=$PATH:/sbin:/usr/sbin; " + Command), Options);
  return Done.Exit == 0 ? "" : Command + ": " + Done.Output;
}

// The loop device and the mount, undone whatever the test's outcome.
struct LoopSetup {
  std::string Device;
  fs::path MountPoint;
  bool Mounted = false;
  ~LoopSetup() {
    if (Mounted) {
      Shell("umount " + ShellQuote(MountPoint.string()));
    }
    if (!Device.empty()) {
      Shell("losetup -d " + ShellQuote(Device));
    }
  }
};

// The partition device of a loop device, waiting a moment for the kernel's partition scan
// (and asking for it with partx where it did not happen). Empty when it never appears.
std::string PartitionOf(const std::string& Device) {
  const std::string Partition = Device + "p1";
  const std::string Sysfs = "/sys/class/block/" + fs::path(Partition).filename().string();
  for (int Attempt = 0; Attempt < 40; ++Attempt) {
    if (fs::exists(Sysfs) && fs::exists(Partition)) {
      return Partition;
    }
    if (Attempt == 5) {
      Shell("partx -a " + ShellQuote(Device));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// The text of the first path of the entry file File (attribute word, then the load option).
std::string EntryPathText(const fs::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  const std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(Stream)),
                                   std::istreambuf_iterator<char>());
  if (Bytes.size() < 4) {
    return "(no entry written)";
  }
  const host::LoadOption Option =
      host::DecodeLoadOption(std::span<const uint8_t>(Bytes).subspan(4));
  if (Option.Error || Option.FilePaths.empty()) {
    return "(an entry that does not decode)";
  }
  host::Result<host::PathText> Text =
      host::BytesToPathText(Option.FilePaths[0].Bytes, false, false);
  return Text ? host::Ucs2ToUtf8(Text->Text) : "(no text: " + Text.Message() + ")";
}

struct LoopCase {
  uint32_t SectorSize;
  std::string Extent;          // of the partition, in the disk's sectors
  std::string HardDriveExtent; // start and size in HD(), in the same, after "0x"
};

class MachineLoopTest : public FirmwareTest {
protected:
  void RunCase(const LoopCase& C) {
    testing_files::TemporaryFolder Folder("disk");
    const fs::path Image = Folder.Path() / "esp.img";
    std::ofstream(Image).close();
    fs::resize_file(Image, 16 << 20);
    LoopSetup Loop;
    Loop.MountPoint = Folder.Path() / "esp";
    fs::create_directory(Loop.MountPoint);
    testing_run::ProgramRun Attached = RunProgram(
        "sh", "-c " + ShellQuote("PATH=$PATH:/sbin:/usr/sbin; losetup -P --show -f -b " +
                                 std::to_string(C.SectorSize) + " " + ShellQuote(Image.string())));
    if (Attached.Exit != 0 || Attached.Output.empty()) {
      GTEST_SKIP() << "losetup cannot attach a loop device here: " << Attached.Errors;
    }
    Loop.Device = Attached.Output.substr(0, Attached.Output.find('\n'));
    // Partitioned through the loop device, which alone has the sector size.
    ASSERT_EQ(sfdisk_image::Partition(
                  sfdisk_image::SfdiskProgram(), Loop.Device,
                  "label: gpt\n" + C.Extent +
                      ", type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B, uuid=" + PartitionGuid + "\n",
                  Folder.Path()),
              "");
    const std::string Partition = PartitionOf(Loop.Device);
    if (Partition.empty()) {
      GTEST_SKIP() << "the kernel shows no partition of " << Loop.Device;
    }
    // A kernel without FAT (some virtual machines' own) still mounts ext2: the same partition and
    // mount, only without FAT's case-insensitive names.
    bool Fat = true;
    ASSERT_EQ(Shell("mkfs.vfat " + ShellQuote(Partition) + " >/dev/null"), "");
    const std::string Mount =
        "mount " + ShellQuote(Partition) + " " + ShellQuote(Loop.MountPoint.string());
    if (std::string Failure = Shell(Mount + " -t vfat"); !Failure.empty()) {
      Fat = false;
      std::cout << "[   NOTE   ] this kernel cannot mount vfat; ext2 instead\n";
      if (std::string Other = Shell("mkfs.ext2 -q " + ShellQuote(Partition) + " && " + Mount);
          !Other.empty()) {
        GTEST_SKIP() << "cannot mount here: " << Failure << Other;
      }
    }
    Loop.Mounted = true;
    fs::create_directories(Loop.MountPoint / "EFI" / "debian");
    std::ofstream(Loop.MountPoint / "EFI" / "debian" / "shimx64.efi") << "MZ";

    const machine::MachineRoot Root;
    // vfat finds the file whatever case it is asked in; the path carries the stored case.
    host::Result<machine::ObjectPaths> Paths = machine::DevicePathsOf(
        Root,
        (Loop.MountPoint / (Fat ? "efi/DEBIAN/SHIMX64.EFI" : "EFI/debian/shimx64.efi")).string());
    ASSERT_TRUE(Paths) << Paths.Message();
    const std::string Expected = std::string("HD(1,GPT,") + PartitionGuid + ",0x" +
                                 C.HardDriveExtent + ")/\\EFI\\debian\\shimx64.efi";
    ASSERT_TRUE(Paths->Short);
    EXPECT_EQ(Paths->Short->Text, Expected);
    EXPECT_FALSE(Paths->Full);
    EXPECT_NE(Paths->FullRefusal.find("is a loop device"), std::string::npos) << Paths->FullRefusal;

    // The way back looks names up regardless of case on any file system, as firmware does on FAT.
    const std::string Asked = std::string("HD(1,GPT,") + PartitionGuid + ",0x" + C.HardDriveExtent +
                              ")/\\efi\\DEBIAN\\shimx64.EFI";
    host::Result<std::vector<uint8_t>> Bytes =
        host::PathTextToBytes(host::Utf8ToUcs2(Asked).Value());
    ASSERT_TRUE(Bytes);
    host::Result<machine::PathLocation> Location = machine::LocateDevicePath(Root, *Bytes);
    ASSERT_TRUE(Location) << Location.Message();
    ASSERT_EQ(Location->Matches.size(), 1u);
    EXPECT_EQ(Location->Matches[0].Partition, Partition);
    EXPECT_EQ(Location->Matches[0].MountPoint, Loop.MountPoint.string());
    EXPECT_EQ(Location->Matches[0].File, (Loop.MountPoint / "EFI/debian/shimx64.efi").string());
    EXPECT_EQ(Location->Matches[0].FileExists, std::optional<bool>(true));

#ifdef DEVPATH
    testing_run::ProgramRun Device =
        RunProgram(DEVPATH, "device " + ShellQuote((Loop.MountPoint / "EFI/debian").string()));
    EXPECT_EQ(Device.Exit, 0) << Device.Errors;
    EXPECT_EQ(Device.Output, std::string("HD(1,GPT,") + PartitionGuid + ",0x" + C.HardDriveExtent +
                                 ")/\\EFI\\debian\n");
    testing_run::ProgramRun Full = RunProgram(DEVPATH, "device --full " + ShellQuote(Partition));
    EXPECT_EQ(Full.Exit, 1);
    // boot create on the mounted loader itself, on the partition device, and on the whole disk
    // with --part gives the entry the same path; --full is refused with the reason.
    const std::string Loaded = ShellQuote((Loop.MountPoint / "EFI/debian/shimx64.efi").string());
    const std::string Loader = " --loader '\\EFI\\debian\\shimx64.efi'";
    for (const std::string& Target :
         {" --file " + Loaded, " --disk " + ShellQuote(Partition) + Loader,
          " --disk " + ShellQuote(Loop.Device) + " --part 1" + Loader}) {
      SCOPED_TRACE(Target);
      testing_files::TemporaryFolder Variables("efivars");
      testing_run::ProgramRun Created = RunProgram(
          DEVPATH, "boot create -L Debian --dir " + ShellQuote(Variables.Path().string()) + Target);
      EXPECT_EQ(Created.Exit, 0) << Created.Errors;
      EXPECT_EQ(EntryPathText(Variables.Path() / "Boot0000-8be4df61-93ca-11d2-aa0d-00e098032b8c"),
                Expected);
      testing_run::ProgramRun NoFull =
          RunProgram(DEVPATH, "boot create --full -L Debian --dir " +
                                  ShellQuote(Variables.Path().string()) + Target);
      EXPECT_EQ(NoFull.Exit, 2);
      EXPECT_NE(NoFull.Errors.find("is a loop device"), std::string::npos) << NoFull.Errors;
    }
    fs::remove(Loop.MountPoint / "EFI" / "debian" / "shimx64.efi");
    testing_run::ProgramRun Gone = RunProgram(DEVPATH, "locate " + ShellQuote(Expected));
    EXPECT_EQ(Gone.Exit, 0) << Gone.Errors;
    EXPECT_NE(Gone.Output.find("shimx64.efi (missing)"), std::string::npos) << Gone.Output;

    // boot check on this machine flags the entry whose loader was deleted and one for a
    // partition that no disk here has.
    testing_files::TemporaryFolder Variables("efivars");
    const std::string Dir = " --dir " + ShellQuote(Variables.Path().string());
    const std::string Elsewhere =
        "HD(1,GPT,0D15EA5E-0000-4000-8000-000000000000,0x800,0x4000)/\\EFI\\old\\grubx64.efi";
    for (const std::string& Path : {Expected, Elsewhere}) {
      testing_run::ProgramRun Created =
          RunProgram(DEVPATH, "boot create -L Entry" + Dir + " --path " + ShellQuote(Path));
      ASSERT_EQ(Created.Exit, 0) << Created.Errors;
    }
    testing_run::ProgramRun Check = RunProgram(DEVPATH, "boot check" + Dir);
    EXPECT_EQ(Check.Exit, 1) << Check.Errors;
    EXPECT_NE(Check.Output.find("warning: Boot0000: its loader \\EFI\\debian\\shimx64.efi is "
                                "missing from " +
                                Partition),
              std::string::npos)
        << Check.Output;
    EXPECT_NE(Check.Output.find("warning: Boot0001: its partition HD(1,GPT,0D15EA5E-"),
              std::string::npos)
        << Check.Output;
#endif
  }
};

TEST_F(MachineLoopTest, FileOnAMountedLoopPartitionAndBack) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root: losetup and mount";
  }
  if (!fs::exists("/dev/loop-control")) {
    GTEST_SKIP() << "no loop devices here (/dev/loop-control)";
  }
  for (const char* Program : {"losetup", "mkfs.vfat", "mount", "sfdisk"}) {
    if (!Installed(Program)) {
      GTEST_SKIP() << Program << " is not installed";
    }
  }
  const LoopCase Cases[] = {
      {512, "start=2048, size=16384", "800,0x4000"},
      // 1 MiB from the start, 8 MiB long: LBAs of 4096 bytes, whatever sysfs counts in.
      {4096, "start=256, size=2048", "100,0x800"},
  };
  for (const LoopCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.SectorSize) + "-byte sectors");
    RunCase(C);
    if (HasFatalFailure() || IsSkipped()) {
      return;
    }
  }
}

} // namespace
