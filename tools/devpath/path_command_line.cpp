// The command lines of devpath text, bytes and check.
#include "tools/devpath/command_lines.h"
#include "tools/devpath/shared_options.h"

namespace devpath {
namespace {

// RunText carries out what is promised here: ClassifyHexText judges a file, the two force flags
// override it, and CheckTextParsesBack yields the warning. A change there needs this text changed
// too.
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

// The refusal described here is RefuseLosses in RunBytes, which runs before anything is written,
// so a refused text leaves no output file behind.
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

// The three reasons for status 1 match the three conditions at the end of RunCheck: the round trip
// failed, a file name was split, or a parameter changed without --lenient.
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

} // namespace

// Options are bound to the members Text, Bytes and Check, which CLI11 fills in while parsing; the
// object must therefore stay in place until that is done.
void PathCommandLine::Add(CLI::App& App) {
  TextCommand = App.add_subcommand("text", "print the text of a binary device path");
  // Takes several words, so hexadecimal may be typed with blanks; RunText joins "0201 0C00" again
  // with a blank between the words.
  TextCommand->add_option("hex", Text.Hex, "the path as hexadecimal (words are joined)");
  // excludes looks an option up by its name, so "hex" has to be added before this.
  TextCommand
      ->add_option("-f,--file", Text.File, "read the path from a file (- for standard input)")
      ->excludes("hex");
  // The pointer is kept so that --binary can exclude this flag; the exclusion works in both
  // directions. --hex may stand beside words on the command line, which are read as hexadecimal
  // anyway, while --binary may not.
  CLI::Option* ForceHex =
      TextCommand->add_flag("--hex", Text.ForceHex, "the file is hexadecimal text");
  TextCommand->add_flag("--binary", Text.ForceBinary, "the file is the path's bytes")
      ->excludes(ForceHex)
      ->excludes("hex");
  AddRenderFlags(TextCommand, &Text.DisplayOnly, &Text.AllowShortcuts);
  // RunText compares the word with "efibootmgr" and treats anything else as canonical, so a third
  // style needs a branch there as well as an entry in this list.
  TextCommand
      ->add_option("--style", Text.Style,
                   "canonical, or efibootmgr: the forms efibootmgr -v prints, which devpath bytes "
                   "--dialect efibootmgr reads back")
      ->check(CLI::IsMember({"canonical", "efibootmgr"}))
      ->capture_default_str();
  TextCommand->add_flag("--json", Text.Json, "one JSON document on standard output");
  TextCommand->footer(TextFooter);

  BytesCommand = App.add_subcommand("bytes", "write the bytes of a device path text");
  // Not marked as required, because the text can come through --file instead.
  BytesCommand->add_option("text", Bytes.Text, "the path text");
  BytesCommand
      ->add_option("-f,--file", Bytes.File, "read the text from a file (- for standard input)")
      ->excludes("text");
  // An empty Output means that no file was asked for, and RunBytes then prints the bytes as
  // hexadecimal.
  BytesCommand->add_option("-o,--output", Bytes.Output,
                           "write the bytes to this file, in binary (- for standard output)");
  AddLenientFlag(BytesCommand, &Bytes.Lenient);
  AddDialectOption(BytesCommand, &Bytes.Dialect, "the text");
  BytesCommand->add_flag("--json", Bytes.Json, "one JSON document on standard output");
  BytesCommand->footer(BytesFooter);

  CheckCommand =
      App.add_subcommand("check", "check that a device path text survives bytes and back");
  CheckCommand->add_option("text", Check.Text, "the path text");
  CheckCommand
      ->add_option("-f,--file", Check.File, "read the text from a file (- for standard input)")
      ->excludes("text");
  // In check, this turns changed parameters into warnings only; a failed round trip or a split
  // file name still gives status 1.
  AddLenientFlag(CheckCommand, &Check.Lenient);
  AddDialectOption(CheckCommand, &Check.Dialect, "the text");
  CheckCommand->add_flag("--json", Check.Json, "one JSON document on standard output");
  CheckCommand->footer(CheckFooter);
}

// Call it after Add and after parsing: the command pointers are dereferenced without a null test.
// The first command that was given runs, and its status is returned.
std::optional<int> PathCommandLine::Run() const {
  if (*TextCommand) {
    return RunText(Text);
  }
  if (*BytesCommand) {
    return RunBytes(Bytes);
  }
  if (*CheckCommand) {
    return RunCheck(Check);
  }
  // Empty means none of these three was given, and main goes on to the machine commands and then
  // the boot commands.
  return std::nullopt;
}

} // namespace devpath
