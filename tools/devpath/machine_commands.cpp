// devpath device and locate over the machine library (host/machine), with their options.
#include "tools/devpath/machine_commands.h"

#include <fmt/format.h>

#include "host/bootvar/boot_variables.h"
#include "host/machine/object_paths.h"
#include "host/machine/path_location.h"
#include "host/pathtext/dialect_choice.h"
#include "host/support/text_encoding.h"
#include "tools/devpath/boot_check_commands.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/devpath_reporter.h"
#include "tools/devpath/location_report.h"

namespace devpath {
namespace {

// A raw string: quotes, backslashes and line breaks stand as typed, and the text must not hold a
// closing parenthesis directly followed by a double quote, which would end it. The refusals and
// the exit status described here are carried out by RunDevice, so change the two together.
constexpr const char* DeviceFooter =
    R"(OBJECT is a block device (/dev/nvme0n1p1, /dev/sda2, a whole disk), a file or
folder on a mounted file system (its partition, then its path there with "\" and
the case stored on disk), or a network interface (eth0). The short form is
HD(...) and the file path, what efibootmgr writes; --full gives the whole path
from the PCI root, which a loop or device-mapper device has not (refused, exit
status 1, with the reason). A whole disk and a network card have only the full
form. The partition's GUID or signature is read from the disk's partition table,
which needs root on most machines.
--root DIR reads /sys, /dev and /proc/self/mountinfo below DIR.
Examples:
  devpath device /boot/efi/EFI/debian/shimx64.efi
  devpath device --full /dev/nvme0n1p1
  devpath device --full eth0 --uri http://boot.example/grubx64.efi)";

// The exit statuses promised here come from the match count in RunLocate, and the reading of
// BOOTNUM from its first branch; keep the wording in step with both.
constexpr const char* LocateFooter =
    R"(Finds the partition an entry's HD() node names by reading the partition tables
of the disks under /sys/class/block (GPT: the partition GUID; MBR: the disk
signature and the partition number), and, when it is mounted, the file of the
path, looked up without regard to case as FAT does. For a full path also the PCI
function of the disk and whether the nodes above HD() are this machine's.
Exit status 0 when one partition matches, 1 when none does (not on this
machine), when several do (a cloned disk: all are named) or for a bad text.
BOOTNUM, 1 to 4 hexadecimal digits, takes the first path of entry Boot#### of
--dir.
Examples:
  devpath locate 0003
  devpath locate 'HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)/\EFI\debian\shimx64.efi'
  devpath locate --root ./fixture --json 'PciRoot(0x0)/Pci(0x1D,0x0)/Pci(0x0,0x0)/NVMe(0x1,00-25-38-5B-71-B0-4E-1D)/HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x1000)')";

// These words serve as the "kind" value in the JSON and also complete the sentence "... is a
// partition" in an error, so a new one has to read well in both places. The switch has no default,
// which lets a compiler warn about a kind without a word.
const char* KindName(machine::ObjectKind Kind) {
  switch (Kind) {
  case machine::ObjectKind::Disk:
    return "disk";
  case machine::ObjectKind::Partition:
    return "partition";
  case machine::ObjectKind::File:
    return "file";
  case machine::ObjectKind::NetworkInterface:
    return "network interface";
  }
  return "";
}

// Bad data or "not on this machine": exit status 1, the message on standard error or as JSON.
int NotHere(Reporter& Report, const std::string& Message) {
  // With --json a failure is a document too, so a program reading the output gets JSON either way.
  // The status is the same in both forms, and callers return it directly.
  if (Report.JsonOutput()) {
    Report.PrintJson({{"error", {{"message", Message}}}});
  } else {
    fmt::print(stderr, "devpath: {}\n", Message);
  }
  return ExitBadData;
}

// An absent path becomes null. Otherwise the document holds the whole path as text and bytes, then
// each node with its own text, bytes and the source of every value.
nlohmann::ordered_json PathJson(const std::optional<machine::MachinePath>& Path) {
  if (!Path) {
    return nullptr;
  }
  nlohmann::ordered_json Nodes = nlohmann::ordered_json::array();
  // One index walks Nodes and NodeTexts together, so the two must have the same length and order.
  for (size_t Index = 0; Index < Path->Nodes.size(); ++Index) {
    nlohmann::ordered_json Values = nlohmann::ordered_json::array();
    for (const machine::ValueSource& Value : Path->Nodes[Index].Values) {
      Values.push_back({{"field", Value.Field}, {"value", Value.Value}, {"source", Value.Source}});
    }
    Nodes.push_back({{"text", Path->NodeTexts[Index]},
                     {"bytes", host::HexBytes(Path->Nodes[Index].Bytes)},
                     {"values", Values}});
  }
  return {{"text", Path->Text}, {"bytes", host::HexBytes(Path->Bytes)}, {"nodes", Nodes}};
}

// The long form of one match, on standard output. FoundLine in location_report.cpp puts the same
// facts on a single line, so a new fact may belong in both.
void PrintMatch(const machine::LocatedPartition& Match, const std::string& FirmwareFile) {
  fmt::print("{} (partition {} of {})\n", Match.Partition, Match.Number, Match.Disk);
  if (!Match.PciFunction.empty()) {
    // Only the part after the last slash is shown; without a slash, npos + 1 wraps to 0 and the
    // whole string is printed.
    fmt::print("  PCI function: {} ({})\n",
               Match.PciFunction.substr(Match.PciFunction.rfind('/') + 1),
               *Match.FullPathMatches ? "the path's nodes above HD() are this machine's"
                                      : "the path's nodes above HD() differ from this machine's");
  }
  // An unmounted partition leaves the file unchecked, which is said only when the path names one:
  // ": \EFI\debian\shimx64.efi unchecked" follows "not mounted".
  if (Match.MountPoint.empty()) {
    fmt::print("  not mounted{}\n", FirmwareFile.empty() ? "" : ": " + FirmwareFile + " unchecked");
  } else {
    fmt::print("  mounted on {}\n", Match.MountPoint);
  }
  // Tests for an answer, not for a file that exists: a stored false prints "missing", and an empty
  // optional prints no file line.
  if (Match.FileExists) {
    fmt::print("  file: {} ({})\n", Match.File, *Match.FileExists ? "exists" : "missing");
  }
  for (const std::string& Note : Match.Notes) {
    fmt::print("  note: {}\n", Note);
  }
}

} // namespace

// Looks the object up first, then picks one of its paths, then prints. The checks come in that
// order because the kind of object, and which forms it has, are known only from the lookup.
int RunDevice(const DeviceOptions& Options) {
  Reporter Report(Options.Json);
  machine::NetworkChoice Network;
  Network.Ipv6 = Options.Ipv6;
  Network.Uri = Options.Uri;
  host::Result<machine::ObjectPaths> Paths =
      machine::DevicePathsOf(machine::MachineRoot(Options.Root), Options.Object, Network);
  // An object that cannot be resolved is reported with the library's own message and the bad-data
  // status.
  if (!Paths) {
    return NotHere(Report, Paths.Message());
  }
  // The network options were already passed to the lookup, but whether they suit the object shows
  // only now. Refusing them here keeps a disk or file from quietly ignoring --uri.
  if ((Options.Ipv6 || Options.Uri) && Paths->Kind != machine::ObjectKind::NetworkInterface) {
    return Report.Fail(host::Error("--ipv6 and --uri are for a network interface; " +
                                   Options.Object + " is a " + KindName(Paths->Kind)));
  }
  // This has to stay a reference: the "form" member below compares its address with that of
  // Paths->Full. A copy would have an address of its own, and a full path would be labelled
  // "short".
  const std::optional<machine::MachinePath>& Chosen =
      Options.Full ? Paths->Full : Paths->Preferred();
  // Both output forms below dereference Chosen, so an empty choice must end here, with the reason
  // why there is no full path.
  if (!Chosen) {
    return NotHere(Report, Options.Object + ": no full path: " + Paths->FullRefusal);
  }
  if (Report.JsonOutput()) {
    nlohmann::ordered_json Document = {{"object", Options.Object},
                                       {"kind", KindName(Paths->Kind)},
                                       {"device", Paths->Device},
                                       {"sysfs", Paths->SysfsFolder}};
    // These two keys exist only for a file; for other kinds they are absent, not null.
    if (Paths->Kind == machine::ObjectKind::File) {
      Document["mountPoint"] = Paths->MountPoint;
      Document["file"] = Paths->FirmwareFile;
    }
    // The label follows the path actually chosen, not the --full flag, so a full path that
    // Preferred() hands back is still called "full".
    Document["form"] = &Chosen == &Paths->Full ? "full" : "short";
    Document["path"] = PathJson(Chosen);
    // Both forms and both refusals are listed whichever was chosen, with null for what does not
    // apply, so one call tells a reader what the object has.
    Document["short"] = Paths->Short ? nlohmann::ordered_json(Paths->Short->Text) : nullptr;
    Document["shortRefused"] = Paths->ShortRefusal.empty()
                                   ? nlohmann::ordered_json(nullptr)
                                   : nlohmann::ordered_json(Paths->ShortRefusal);
    Document["full"] = Paths->Full ? nlohmann::ordered_json(Paths->Full->Text) : nullptr;
    Document["fullRefused"] = Paths->FullRefusal.empty()
                                  ? nlohmann::ordered_json(nullptr)
                                  : nlohmann::ordered_json(Paths->FullRefusal);
    Document["notes"] = Paths->Notes;
    Report.PrintJson(Document);
    return ExitSuccess;
  }
  // The path goes alone to standard output and the notes to standard error, so a script that
  // captures the output gets just the path. With --json the notes are inside the document instead.
  fmt::print("{}\n", Chosen->Text);
  for (const std::string& Note : Paths->Notes) {
    fmt::print(stderr, "devpath: note: {}\n", Note);
  }
  return ExitSuccess;
}

// Gets the path's bytes, from a boot entry or from a text, and from there treats both alike: one
// search, one status, two ways of printing.
int RunLocate(const LocateOptions& Options) {
  Reporter Report(Options.Json);
  std::vector<uint8_t> Path;
  // The number is tried first, so "0003" means entry Boot0003 and is never read as a path text.
  // What does not parse as a number falls through to the text reading.
  if (std::optional<uint16_t> Number = host::ParseOptionNumber(Options.Text)) {
    host::Result<std::vector<uint8_t>> Entry = EntryPathBytes(Options.Directory, *Number);
    if (!Entry) {
      return NotHere(Report, Entry.Message());
    }
    Path = std::move(*Entry);
  } else {
    host::Result<std::u16string> Text = host::Utf8ToUcs2(Options.Text);
    if (!Text) {
      return Report.Fail("command line", Text.Failure());
    }
    // The command line checks the dialect word while parsing; falling back to Auto covers a
    // LocateOptions filled in by other code.
    host::Result<host::DialectReading> Read = host::ReadDialectText(
        *Text, host::DialectChoiceOf(Options.Dialect).value_or(host::DialectChoice::Auto));
    if (!Read) {
      // The text goes along with the failure here, as its offset refers to it; the UTF-8 failure
      // above is reported without it.
      return Report.Fail("command line", Read.Failure(), &Options.Text);
    }
    Path = std::move(Read->Bytes);
  }
  host::Result<machine::PathLocation> Location =
      machine::LocateDevicePath(machine::MachineRoot(Options.Root), Path);
  if (!Location) {
    return NotHere(Report, Location.Message());
  }
  const size_t Count = Location->Matches.size();
  // One match gives success; 0 matches or, say, 2 on a cloned disk give bad data. It is worked out
  // before the output form is chosen, so --json does not change the status.
  const int Status = Count == 1 ? ExitSuccess : ExitBadData;
  const machine::Placement Verdict = machine::PlacementOf(*Location);
  // NotResolvedReason takes the first unread disk, so it is called for this placement only.
  const std::string Reason =
      Verdict == machine::Placement::NotResolved ? NotResolvedReason(*Location) : "";
  if (Report.JsonOutput()) {
    Report.PrintJson(LocationJson(machine::PlacementName(Verdict), Reason, &*Location));
    return Status;
  }
  // Every match is printed, so the candidates of an ambiguous path are on standard output before
  // the verdict appears on standard error.
  for (const machine::LocatedPartition& Match : Location->Matches) {
    PrintMatch(Match, Location->FirmwareFile);
  }
  if (Verdict == machine::Placement::NotOnThisMachine) {
    fmt::print(stderr, "devpath: {} is not on this machine\n", Location->HardDrive);
  } else if (Verdict == machine::Placement::NotResolved) {
    fmt::print(stderr, "devpath: not resolved: {}\n", Reason);
  } else if (Count > 1) {
    fmt::print(stderr, "devpath: ambiguous: {} partitions answer to {}\n", Count,
               Location->HardDrive);
  }
  // Unread disks are listed even when a match was found, since another copy could be on one of
  // them; they do not alter the status.
  for (const std::string& Disk : Location->Unreadable) {
    fmt::print(stderr, "devpath: not read: {}\n", Disk);
  }
  return Status;
}

// CLI11 keeps references to the option members and writes to them during parsing, so this object
// must stay at the same address from here until then.
void MachineCommandLine::Add(CLI::App* App) {
  DeviceCommand = App->add_subcommand(
      "device", "print the device path of a disk, partition, file or network interface");
  // The value is required, so RunDevice is not started from the command line without an object.
  DeviceCommand->add_option("object", Device.Object, "a /dev node, a file or folder, or eth0")
      ->required();
  DeviceCommand->add_flag("--full", Device.Full, "the whole path from the PCI root");
  DeviceCommand->add_flag("--ipv6", Device.Ipv6, "a network entry: IPv6() rather than IPv4()");
  // Left out, the optional stays empty, which is how RunDevice tells "no --uri" from one that was
  // given.
  DeviceCommand->add_option("--uri", Device.Uri, "a network entry: add Uri(URL), for HTTP boot");
  // capture_default_str copies the member's present value, "/", into the help, so a default has to
  // be set before this call.
  DeviceCommand->add_option("--root", Device.Root, "read /sys, /dev and mountinfo below DIR")
      ->capture_default_str();
  DeviceCommand->add_flag("--json", Device.Json,
                          "one JSON document: every node, each value with where it came from");
  DeviceCommand->footer(DeviceFooter);

  LocateCommand =
      App->add_subcommand("locate", "name the partition and file a device path points at here");
  LocateCommand
      ->add_option("text", Locate.Text, "the path text, or an entry's number (BOOTNUM) in --dir")
      ->required();
  LocateCommand->add_option("-d,--dir", Locate.Directory, "the efivarfs directory of BOOTNUM")
      ->capture_default_str();
  // A word outside the list is a parse error, raised before RunLocate starts.
  LocateCommand
      ->add_option("--dialect", Locate.Dialect,
                   "how the text is written: canonical, efibootmgr, legacy, shell, or auto")
      ->check(CLI::IsMember(host::DialectWordTexts()))
      ->capture_default_str();
  LocateCommand->add_option("--root", Locate.Root, "read /sys, /dev and mountinfo below DIR")
      ->capture_default_str();
  LocateCommand->add_flag("--json", Locate.Json, "one JSON document on standard output");
  LocateCommand->footer(LocateFooter);
}

// A subcommand converts to true once it was given on the command line, so call this after parsing.
// The pointers are tested first, as they are null until Add has run. An empty result tells the
// caller to try the other groups of commands.
std::optional<int> MachineCommandLine::Run() const {
  if (DeviceCommand != nullptr && *DeviceCommand) {
    return RunDevice(Device);
  }
  if (LocateCommand != nullptr && *LocateCommand) {
    return RunLocate(Locate);
  }
  return std::nullopt;
}

} // namespace devpath
