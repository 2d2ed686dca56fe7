// devpath boot create from what a user has at hand, on the fixture machine: a partition device,
// a whole disk with --part, the mounted loader (--file), a network card (--net), short and
// --full; each entry read back from its variable folder as path text, and each refusal (exit 2,
// nothing written).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/bootvar/load_option.h"
#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "machine/fixture_machine.h"
#include "testing/firmware_test.h"
#include "testing/program_run.h"
#include "testing/sfdisk_image.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture_machine;
using testing_run::ShellQuote;

// Runs the devpath program as a child process on the fixture tree and judges it by what it leaves
// behind. Every row of a table gets its own empty variable folder, and its arguments are appended
// to a common boot create command. Where success is expected, WrittenPath decodes the entry file
// back to path text, which must match in full; where a refusal is expected, a part of standard
// error must match and the folder must still be empty. A second test holds a dry run to both the
// planned path and an empty folder.
constexpr const char* Entry = "Boot0000-8be4df61-93ca-11d2-aa0d-00e098032b8c";

// The text of the first path of the entry file File (attribute word, then the load option).
std::string WrittenPath(const fs::path& File) {
  // A missing file needs no check here: the stream then yields no bytes, and the size test below
  // reports it.
  std::ifstream Stream(File, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(Stream)),
                             std::istreambuf_iterator<char>());
  // Keeps subspan(4) below in range. A file of exactly 4 bytes passes, and the decoder then gets
  // an empty span.
  if (Bytes.size() < 4) {
    return "(no entry written)";
  }
  host::LoadOption Option = host::DecodeLoadOption(std::span<const uint8_t>(Bytes).subspan(4));
  // The emptiness test protects FilePaths[0] below. Failures come back as bracketed text, so the
  // caller's comparison fails and shows the reason.
  if (Option.Error || Option.FilePaths.empty()) {
    return "(an entry that does not decode)";
  }
  host::Result<host::PathText> Text =
      host::BytesToPathText(Option.FilePaths[0].Bytes, false, false);
  return Text ? host::Ucs2ToUtf8(Text->Text) : "(no text: " + Text.Message() + ")";
}

// Tree is built once for the suite and shared by its tests, so they read it and write to variable
// folders of their own.
class BootCreateMachineTest : public FixtureMachineTest<FirmwareTest> {
protected:
  static void SetUpTestSuite() {
    // The base's setup is hidden by this one and has to be called by name, before Tree is used.
    FixtureMachineTest::SetUpTestSuite();
    // A file on no mount of the machine.
    Tree->Write("/srv/loader.efi", "MZ");
  }
};

TEST_F(BootCreateMachineTest, PathsFromWhatIsAtHand) {
  // The path begins with a backslash, so joining it to an HD() node with "/" gives
  // "HD(...)/\EFI\debian\shimx64.efi".
  const std::string Shim = "\\EFI\\debian\\shimx64.efi";
  // Ends without a slash; the rows add "/" before the loader.
  const std::string NvmeFull = "PciRoot(0x0)/Pci(0x1D,0x0)/Pci(0x0,0x0)/"
                               "NVMe(0x1,00-25-38-5B-71-B0-4E-1D)/" +
                               Hd(1, NvmeGuid);
  const std::string Eth0 = "PciRoot(0x0)/Pci(0x1F,0x6)/MAC(3C970E123456,0x1)";
  // One run and its expected result. Exit picks which of the last two fields is compared; the
  // other stays empty. As an example of an exact error offset, the loader "\EFI\" followed by 0xFF
  // has five good bytes at 0 to 4, so the message names byte 0x5.
  struct Case {
    const char* Name;
    // Shell text, appended as it stands: a row must quote its own backslashes and spaces.
    std::string Arguments; // after boot create --dir --root -L
    int Exit;
    std::string Path;       // the entry's path text, exactly; or
    std::string ErrorsHold; // a part of standard error, nothing written
  } const Cases[] = {
      {"a partition device", "--disk /dev/sda1 --loader " + ShellQuote(Shim), 0,
       Hd(1, SataGuid) + "/" + Shim, ""},
      {"a partition device and the same --part",
       "--disk /dev/nvme0n1p1 --part 1 --loader " + ShellQuote(Shim), 0,
       Hd(1, NvmeGuid) + "/" + Shim, ""},
      {"a whole disk and --part", "--disk /dev/nvme0n1 -p 1 -l " + ShellQuote(Shim), 0,
       Hd(1, NvmeGuid) + "/" + Shim, ""},
      {"an eMMC partition", "--disk /dev/mmcblk0p1 --loader " + ShellQuote(Shim), 0,
       Hd(1, EmmcGuid) + "/" + Shim, ""},
      {"a loop partition", "--disk /dev/loop3p1 --loader " + ShellQuote(Shim), 0,
       Hd(1, LoopGuid) + "/" + Shim, ""},
      {"--full of an MBR partition device",
       "--full --disk /dev/sdb2 --loader '\\EFI\\BOOT\\BOOTX64.EFI'", 0,
       "PciRoot(0x0)/Pci(0x17,0x0)/Sata(0x1,0xFFFF,0x0)/HD(2,MBR,0x1234ABCD,0x1000,0x800)/"
       "\\EFI\\BOOT\\BOOTX64.EFI",
       ""},
      {"--full of a whole disk and --part",
       "--full --disk /dev/nvme0n1 --part 1 --loader " + ShellQuote(Shim), 0, NvmeFull + "/" + Shim,
       ""},
      {"the mounted loader", "--file /boot/efi/EFI/debian/shimx64.efi", 0,
       Hd(1, NvmeGuid) + "/" + Shim, ""},
      {"the mounted loader, --full", "--full --file /boot/efi/EFI/Boot/BOOTX64.EFI", 0,
       NvmeFull + "/\\EFI\\Boot\\BOOTX64.EFI", ""},
      {"a loader where the mount point holds a space",
       "--file '/media/my stick/EFI/Boot/bootx64.efi'", 0,
       Hd(1, UsbGuid) + "/\\EFI\\Boot\\bootx64.efi", ""},
      {"a network card", "--net eth0", 0, Eth0 + "/IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
       ""},
      {"a network card, IPv6 and HTTP boot",
       "--net eth0 --ipv6 --uri http://boot.example/grubx64.efi", 0,
       Eth0 + "/IPv6(0000:0000:0000:0000:0000:0000:0000:0000,0x0,Static,"
              "0000:0000:0000:0000:0000:0000:0000:0000,0x40,0000:0000:0000:0000:0000:0000:0000:"
              "0000)/Uri(http://boot.example/grubx64.efi)",
       ""},
      // Refusals: what cannot be known, what disagrees, and what does not go together.
      {"--part disagreeing with the partition device",
       "--disk /dev/sda1 --part 2 --loader " + ShellQuote(Shim), 2, "",
       "--part 2 disagrees with --disk /dev/sda1, which is partition 1 of /dev/sda"},
      {"a whole disk without --part", "--disk /dev/nvme0n1 --loader " + ShellQuote(Shim), 2, "",
       "--disk /dev/nvme0n1 is a whole disk: give its partition's number with --part"},
      {"a --loader that is no UTF-8", "--disk /dev/sda1 --loader " + ShellQuote("\\EFI\\\xFF"), 2,
       "", "--loader: byte 0x5: malformed UTF-8"},
      {"--disk without --loader", "--disk /dev/sda1", 2, "", "--disk /dev/sda1 needs --loader"},
      {"--full of a loop device", "--full --disk /dev/loop3p1 --loader " + ShellQuote(Shim), 2, "",
       "--full: /dev/loop3p1 has no full path: loop3 is a loop device"},
      {"--full of a partition the kernel does not show",
       "--full --disk /dev/nvme0n1 --part 4 --loader " + ShellQuote(Shim), 2, "",
       "--full: the kernel shows no partition 4 of /dev/nvme0n1"},
      {"a loader that is not there", "--file /boot/efi/EFI/debian/grubx64.efi", 2, "", "--file: "},
      {"a folder", "--file /boot/efi/EFI/debian", 2, "", "--file /boot/efi/EFI/debian is a folder"},
      {"a file on no partition", "--file /srv/loader.efi", 2, "",
       "--file: /srv/loader.efi is on rootfs (tmpfs, device 0:21, mounted on /), which is not a "
       "block device"},
      {"a device as --file", "--file /dev/sda1", 2, "", "is a block device; give it as --disk"},
      {"a virtual interface", "--net br0", 2, "", "--net: br0: "},
      {"no such interface", "--net eth9", 2, "", "--net eth9: no network interface"},
      {"--file and --disk", "--file /boot/efi/EFI/debian/shimx64.efi --disk /dev/sda1", 2, "",
       "excludes"},
      {"--net and --file", "--net eth0 --file /boot/efi/EFI/debian/shimx64.efi", 2, "", "excludes"},
      {"--ipv6 without --net", "--ipv6 --file /boot/efi/EFI/debian/shimx64.efi", 2, "",
       "--ipv6 requires --net"},
      {"--uri without --net", "--uri http://x/ --disk /dev/sda1 --loader '\\x.efi'", 2, "",
       "--uri requires --net"},
      {"--part without --disk", "--part 1 --file /boot/efi/EFI/debian/shimx64.efi", 2, "",
       "--part requires --disk"},
      {"nothing to point at", "", 2, "",
       "boot create needs one of --path, --disk (with --loader), --file and --net"},
  };
  for (const Case& C : Cases) {
    // Adds the row's name to a failure message, since all rows share the same checks.
    SCOPED_TRACE(C.Name);
    // A new folder for each row keeps the name Boot0000 predictable and makes the emptiness check
    // below meaningful.
    testing_files::TemporaryFolder Variables("efivars");
    testing_run::ProgramRun Run = testing_run::RunProgram(
        DEVPATH, "boot create --dir " + ShellQuote(Variables.Path().string()) + " --root " +
                     ShellQuote(Tree->Root().string()) + " -L Linux " + C.Arguments);
    // EXPECT and not ASSERT, so one failing row does not stop the rows after it.
    EXPECT_EQ(Run.Exit, C.Exit) << Run.Output << Run.Errors;
    // Branches on the expected status, not the actual one. A run that refuses when it should
    // succeed still reaches WrittenPath, which answers "(no entry written)".
    if (C.Exit == 0) {
      EXPECT_EQ(WrittenPath(Variables.Path() / Entry), C.Path);
    } else {
      // A search for a part, so rows can give a single word such as "excludes" where the full
      // wording does not matter.
      EXPECT_NE(Run.Errors.find(C.ErrorsHold), std::string::npos) << Run.Errors;
      // Covers any file at all, so a leftover BootOrder would fail it as well as an entry.
      EXPECT_TRUE(fs::is_empty(Variables.Path()));
    }
  }
}

// --dry-run plans the entry from the machine and leaves the folder as it was.
TEST_F(BootCreateMachineTest, DryRunWritesNothing) {
  testing_files::TemporaryFolder Variables("efivars");
  testing_run::ProgramRun Run = testing_run::RunProgram(
      DEVPATH, "boot create --dry-run --dir " + ShellQuote(Variables.Path().string()) + " --root " +
                   ShellQuote(Tree->Root().string()) +
                   " -L Debian --file /boot/efi/EFI/debian/shimx64.efi");
  EXPECT_EQ(Run.Exit, 0) << Run.Errors;
  // The mount point is cut off and the rest turned into a firmware path:
  // /boot/efi/EFI/debian/shimx64.efi becomes \EFI\debian\shimx64.efi on the partition mounted at
  // /boot/efi.
  EXPECT_NE(Run.Output.find(Hd(1, NvmeGuid) + "/\\EFI\\debian\\shimx64.efi"), std::string::npos)
      << Run.Output;
  // Exit 0 and a printed plan would also fit a real write; this check tells the two apart.
  EXPECT_TRUE(fs::is_empty(Variables.Path()));
}

} // namespace
