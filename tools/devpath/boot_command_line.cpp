// The command lines of devpath boot and boot make; the boot change commands' are in
// boot_change_command_line.cpp.
#include "host/bootvar/boot_entries.h"
#include "tools/common/shown_text.h"
#include "tools/devpath/command_lines.h"
#include "tools/devpath/shared_options.h"

namespace devpath {
namespace {

constexpr const char* BootFooter =
    R"(Shows BootNext, BootCurrent, Timeout and BootOrder when they are present, then
one line an entry, as efibootmgr does:
  Boot0001* Description<TAB>path
"*" marks an active entry and a space an inactive one; a tab comes before each
further path. --verbose shows every field of each entry instead, with optional
data in hexadecimal and also as text when it is clean text, its encoding named
(UCS-2, or 8-bit: ASCII or UTF-8), and where the entry points as --resolve does.
--resolve adds a "location" line under each entry: the partition its first path
names on this machine and, when it is mounted, the loader file and whether it is
there; "not on this machine", "ambiguous", "not resolved" with the reason (a disk
that could not be read: reading disks needs root), or "not a disk path" (network,
firmware application, vendor). The disks are read once; the exit status stays
the listing's. --root DIR reads /sys, /dev and /proc/self/mountinfo below DIR.
Entries come Boot#### first, then Driver####, in BootOrder (DriverOrder) order,
then the entries no order names. A malformed entry shows what was valid and its fault with
the byte offset in its file, and the listing goes on (exit status 1); so does a
malformed BootOrder, DriverOrder, BootCurrent, BootNext or Timeout.
Examples:
  devpath boot
  devpath boot --verbose
  sudo devpath boot --resolve
  devpath boot --dir ./efivars-copy --json
  devpath boot /sys/firmware/efi/efivars/Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c)";

constexpr const char* MakeFooter =
    R"(Writes an efivarfs file (attribute word, then the load option) or, with --raw,
the load option alone; without --output, hexadecimal on standard output.
Nothing is written into /sys/firmware/efi/efivars unless --output names a file
there by its full path. A --path whose parameters the parse does not keep as
written is refused, as by devpath bytes; --lenient takes it with a warning.
Examples:
  devpath boot make --description 'Linux' \
    --path 'HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)/\EFI\debian\shimx64.efi' \
    --data-text 'root=/dev/nvme0n1p2 ro' -o Boot0005-8be4df61-93ca-11d2-aa0d-00e098032b8c
  devpath boot make --from Boot0005-8be4df61-93ca-11d2-aa0d-00e098032b8c \
    --attributes active,hidden -o Boot0005.new)";

} // namespace

void BootCommandLine::Add(CLI::App& App) {
  Boot.Directory = host::DefaultVariableDirectory;
  CLI::App* BootCommand =
      App.add_subcommand("boot", "list the firmware's boot entries (UEFI load options)");
  BootCommand->add_option("files", Boot.Files,
                          "single load option files instead of the directory (efivarfs format)");
  BootCommand->add_option("-d,--dir", Boot.Directory, "the efivarfs directory")
      ->capture_default_str()
      ->excludes("files");
  BootCommand->add_flag("--raw", Boot.Raw, "the files hold a load option alone, no attribute word");
  AddRenderFlags(BootCommand, &Boot.DisplayOnly, &Boot.AllowShortcuts);
  BootCommand->add_flag("-v,--verbose", Boot.Verbose,
                        "every field of each entry and where it points, not one line an entry");
  BootCommand->add_flag("--resolve", Boot.Resolve,
                        "where each entry points on this machine: partition, file (also -v)");
  BootCommand->add_option("--root", Boot.Root, "read /sys, /dev and mountinfo below DIR")
      ->capture_default_str();
  BootCommand->add_flag("--json", Boot.Json, "one JSON document on standard output");
  BootCommand->footer(std::string(BootFooter) + "\n" + tool::ShownTextRule);

  MakeCommand = BootCommand->add_subcommand("make", "build a load option");
  MakeCommand->add_option("--from", Make.From, "start from this entry (efivarfs file)");
  MakeCommand->add_flag("--from-raw", Make.FromRaw, "the --from file holds a load option alone");
  MakeCommand->add_option("--description", Make.Description, "the description");
  MakeCommand->add_option("--path", Make.Paths, "a device path text; repeat for more paths");
  AddDialectOption(MakeCommand, &Make.Dialect, "each --path text");
  MakeCommand->add_option("--attributes", Make.Attributes,
                          "a number, or words: active, inactive, force-reconnect, hidden, boot, "
                          "app (default active)");
  AddDataOptions(MakeCommand, &Make.Data);
  MakeCommand->add_option("--variable-attributes", Make.VariableAttributes,
                          "the file's attribute word (default 7: NV+BS+RT, or --from's)");
  MakeCommand->add_option("-o,--output", Make.Output, "write to this file (- for standard output)");
  MakeCommand->add_flag("--raw", Make.Raw, "write the load option alone, without attribute word");
  AddLenientFlag(MakeCommand, &Make.Lenient);
  MakeCommand->add_flag("--json", Make.Json, "one JSON document on standard output");
  MakeCommand->footer(MakeFooter);
  Changes.Add(BootCommand);
  Check.Add(BootCommand);
}

int BootCommandLine::Run() const {
  if (*MakeCommand) {
    return RunBootMake(Make);
  }
  if (std::optional<int> Checked = Check.Run()) {
    return *Checked;
  }
  if (std::optional<int> Changed = Changes.Run()) {
    return *Changed;
  }
  return RunBoot(Boot);
}

} // namespace devpath
