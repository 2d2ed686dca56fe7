// devpath: UEFI device paths between their bytes and their text, and the firmware's boot
// entries (load options) read from efivarfs or files and built. The library's conversions run
// against the host firmware substitute, which provides their pool. Exit status 0 on success, 1
// for bad data (the message names the input and the byte or character offset), 2 for bad usage
// or an input or output file that cannot be used.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "host/bootvar/boot_entries.h"
#include "host/firmware/firmware.h"
#include "host/pathtext/dialect_choice.h"
#include "tools/common/command_line.h"
#include "tools/common/run_main.h"
#include "tools/common/shown_text.h"
#include "tools/devpath/boot_change_cli.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/devpath_reporter.h"

namespace {

// --dialect, of the commands that read a path text.
void AddDialectOption(CLI::App* Command, std::string* Dialect, const char* What) {
  Command
      ->add_option("--dialect", *Dialect,
                   std::string("how ") + What +
                       " is written: canonical, efibootmgr (as efibootmgr -v prints it), legacy "
                       "(efibootmgr before 0.11), shell (older UEFI shells), or auto: canonical, "
                       "and a dialect only where the canonical reading fails")
      ->check(CLI::IsMember(devpath::DialectWordTexts()))
      ->capture_default_str();
}

constexpr const char* TextFooter =
    R"(Input: hexadecimal on the command line, or --file, or standard input (-f -, or
no input named). A file is read as hexadecimal text when, once white space, the
separators ":" and "-" and a leading byte-order mark are removed, all of it is
hexadecimal digits; otherwise as the path's bytes (a binary path never looks
like that: its end node holds 7F FF). A file of hexadecimal digits with a few
stray characters is refused at the first of them, by its byte. --hex or
--binary says which a file is instead.
Without flags the text is the full form, which devpath bytes parses back to the
same bytes; where it would not, a warning on standard error names the first node
that does not come back: a file name holding "," or "/" reads back as two
instances or two nodes, and a few nodes hold values their text cannot carry.
Examples:
  devpath text 02010C00D041030A00000000 01010600011F 7FFF0400
  devpath text --display-only --file path.bin
  devpath bytes 'PciRoot(0x0)/Pci(0x1F,0x2)' | devpath text)";

constexpr const char* BytesFooter =
    R"(White space around the text and a leading byte-order mark are ignored, on the
command line and in files alike; a text holds at most 1000000 characters.
A parameter that the parse does not keep as written (a MAC address with colons,
a number too big for its field, a parameter the node does not take) is refused,
naming it and what it would become; --lenient takes it with a warning. Other
spellings of the same value (decimal or hexadecimal, leading zeros, the case of
hexadecimal digits, a keyword or its number, parameters left out) are taken.
Examples:
  devpath bytes 'PciRoot(0x0)/Pci(0x1D,0x0)/NVMe(0x1,00-25-38-5B-71-B0-3A-9C)'
  devpath bytes --file path.txt -o path.bin)";

constexpr const char* CheckFooter =
    R"(Parses the text, renders it, parses that again and prints the canonical text.
Exit status 1 when a node does not come back the same, which is then named, when
a file path is followed, across "/" or ",", by another file path (that text is
also the text of one file name holding the "/" or ",", which no text can give),
or when a written parameter does not say what the canonical text says (a MAC
address with colons, a number too big for its field, a parameter the node does
not take); --lenient makes the last a warning. Spellings of the same value
(decimal or hexadecimal, leading zeros, case, a keyword or its number,
parameters left out) pass.
Example:
  devpath check 'PciRoot(0)/Pci(31,2)/Sata(0,0xFFFF,0)')";

constexpr const char* BootFooter =
    R"(Shows BootNext, BootCurrent, Timeout and BootOrder when they are present, then
one line an entry, as efibootmgr does:
  Boot0001* Description<TAB>path
"*" marks an active entry and a space an inactive one; a tab comes before each
further path. --verbose shows every field of each entry instead, with optional
data in hexadecimal and also as text when it is clean text, its encoding named
(UCS-2, or 8-bit: ASCII or UTF-8).
Entries come Boot#### first, then Driver####, in BootOrder (DriverOrder) order,
then the entries no order names. A malformed entry shows what was valid and its fault with
the byte offset in its file, and the listing goes on (exit status 1); so does a
malformed BootOrder, DriverOrder, BootCurrent, BootNext or Timeout.
Examples:
  devpath boot
  devpath boot --verbose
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

void AddRenderFlags(CLI::App* Command, bool* DisplayOnly, bool* Shortcuts) {
  Command->add_flag("--display-only", *DisplayOnly,
                    "the shorter display form of some nodes (DisplayOnly); not always parseable");
  Command->add_flag("--shortcuts", *Shortcuts,
                    "well-known vendor nodes by their own names, VenUtf8() (AllowShortcuts)");
}

void AddLenientFlag(CLI::App* Command, bool* Lenient) {
  Command->add_flag("--lenient", *Lenient,
                    "take a path text whose parameters the parse does not keep as written, "
                    "with a warning on standard error");
}

int Run(int ArgumentCount, char** Arguments) {
  CLI::App App{"UEFI device paths between bytes and text, and the firmware's boot entries.",
               "devpath"};
  App.require_subcommand(1);
  tool::AddVersionFlag(App, "devpath");

  devpath::TextOptions Text;
  CLI::App* TextCommand = App.add_subcommand("text", "print the text of a binary device path");
  TextCommand->add_option("hex", Text.Hex, "the path as hexadecimal (words are joined)");
  TextCommand
      ->add_option("-f,--file", Text.File, "read the path from a file (- for standard input)")
      ->excludes("hex");
  CLI::Option* ForceHex =
      TextCommand->add_flag("--hex", Text.ForceHex, "the file is hexadecimal text");
  TextCommand->add_flag("--binary", Text.ForceBinary, "the file is the path's bytes")
      ->excludes(ForceHex)
      ->excludes("hex");
  AddRenderFlags(TextCommand, &Text.DisplayOnly, &Text.AllowShortcuts);
  TextCommand
      ->add_option("--style", Text.Style,
                   "canonical, or efibootmgr: the forms efibootmgr -v prints, which devpath bytes "
                   "--dialect efibootmgr reads back")
      ->check(CLI::IsMember({"canonical", "efibootmgr"}))
      ->capture_default_str();
  TextCommand->add_flag("--json", Text.Json, "one JSON document on standard output");
  TextCommand->footer(TextFooter);

  devpath::BytesOptions Bytes;
  CLI::App* BytesCommand = App.add_subcommand("bytes", "write the bytes of a device path text");
  BytesCommand->add_option("text", Bytes.Text, "the path text");
  BytesCommand
      ->add_option("-f,--file", Bytes.File, "read the text from a file (- for standard input)")
      ->excludes("text");
  BytesCommand->add_option("-o,--output", Bytes.Output, "write the bytes to this file, in binary");
  AddLenientFlag(BytesCommand, &Bytes.Lenient);
  AddDialectOption(BytesCommand, &Bytes.Dialect, "the text");
  BytesCommand->add_flag("--json", Bytes.Json, "one JSON document on standard output");
  BytesCommand->footer(BytesFooter);

  devpath::CheckOptions Check;
  CLI::App* CheckCommand =
      App.add_subcommand("check", "check that a device path text survives bytes and back");
  CheckCommand->add_option("text", Check.Text, "the path text");
  CheckCommand
      ->add_option("-f,--file", Check.File, "read the text from a file (- for standard input)")
      ->excludes("text");
  AddLenientFlag(CheckCommand, &Check.Lenient);
  AddDialectOption(CheckCommand, &Check.Dialect, "the text");
  CheckCommand->add_flag("--json", Check.Json, "one JSON document on standard output");
  CheckCommand->footer(CheckFooter);

  devpath::BootOptions Boot;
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
                        "every field of each entry, not one line an entry");
  BootCommand->add_flag("--json", Boot.Json, "one JSON document on standard output");
  BootCommand->footer(std::string(BootFooter) + "\n" + tool::ShownTextRule);

  devpath::BootMakeOptions Make;
  CLI::App* MakeCommand = BootCommand->add_subcommand("make", "build a load option");
  MakeCommand->add_option("--from", Make.From, "start from this entry (efivarfs file)");
  MakeCommand->add_flag("--from-raw", Make.FromRaw, "the --from file holds a load option alone");
  MakeCommand->add_option("--description", Make.Description, "the description");
  MakeCommand->add_option("--path", Make.Paths, "a device path text; repeat for more paths");
  AddDialectOption(MakeCommand, &Make.Dialect, "each --path text");
  MakeCommand->add_option("--attributes", Make.Attributes,
                          "a number, or words: active, inactive, force-reconnect, hidden, boot, "
                          "app (default active)");
  auto* DataHex = MakeCommand->add_option("--data-hex", Make.DataHex, "optional data, hexadecimal");
  auto* DataText =
      MakeCommand->add_option("--data-text", Make.DataText, "optional data: this text in UCS-2");
  auto* DataFile =
      MakeCommand->add_option("--data-file", Make.DataFile, "optional data: this file's bytes");
  DataHex->excludes(DataText)->excludes(DataFile);
  DataText->excludes(DataFile);
  MakeCommand->add_option("--variable-attributes", Make.VariableAttributes,
                          "the file's attribute word (default 7: NV+BS+RT, or --from's)");
  MakeCommand->add_option("-o,--output", Make.Output, "write to this file");
  MakeCommand->add_flag("--raw", Make.Raw, "write the load option alone, without attribute word");
  AddLenientFlag(MakeCommand, &Make.Lenient);
  MakeCommand->add_flag("--json", Make.Json, "one JSON document on standard output");
  MakeCommand->footer(MakeFooter);
  devpath::BootChangeCommandLine BootChanges;
  BootChanges.Add(BootCommand);

  if (ArgumentCount <= 1) {
    // Nothing asked: what can be asked, as a usage error.
    fmt::print(stderr, "{}", App.help());
    return devpath::ExitBadUsage;
  }
  try {
    App.parse(ArgumentCount, Arguments);
  } catch (const CLI::ParseError& Error) {
    return tool::ExitForParseError("devpath", App, Error,
                                   tool::AsksForJson(ArgumentCount, Arguments));
  }

  // The library's pool, for every conversion the commands make.
  host::Firmware Firmware;
  if (*TextCommand) {
    return devpath::RunText(Text);
  }
  if (*BytesCommand) {
    return devpath::RunBytes(Bytes);
  }
  if (*CheckCommand) {
    return devpath::RunCheck(Check);
  }
  if (*MakeCommand) {
    return devpath::RunBootMake(Make);
  }
  if (std::optional<int> Changed = BootChanges.Run()) {
    return *Changed;
  }
  return devpath::RunBoot(Boot);
}

} // namespace

int main(int ArgumentCount, char** Arguments) {
  return tool::RunMain("devpath", [&] { return Run(ArgumentCount, Arguments); });
}
