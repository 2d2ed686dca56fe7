// The options and help of the boot subcommands that change or save the firmware's variables.
#include "tools/devpath/boot_change_command_line.h"

#include <cstdlib>
#include <string>

#include "host/bootvar/boot_entries.h"
#include "tools/devpath/boot_check_commands.h"
#include "tools/devpath/shared_options.h"

namespace devpath {

using namespace host;
namespace {

// Declares the options of eight boot subcommands, binds each option to a field of the options
// struct its command function takes, and later calls the function of the subcommand given. Add
// comes first, then CLI11's parse, then Run: Add stores the subcommand pointers that Run tests,
// and the parse writes through the field addresses Add handed over. CLI11 is told here which
// options exclude, need or require one another. Some rules are left to the command functions, such
// as exactly one of a number and --delete for next and timeout.
constexpr const char* SafetyFooter =
    R"(Changes are made one variable at a time, in an order that a failure or a crash
at any point cannot turn into a dangling reference: an entry is written before
BootOrder names it, and BootOrder and BootNext stop naming an entry before it
is deleted. When a step fails, the message says which steps were done and which
were not. An immutable efivarfs file has its flag cleared only for its own
change and put back after. One change at a time: each takes a lock on the folder
for its whole read, plan and write, and waits up to --wait seconds for another.
--dry-run prints every write (with its bytes) and
delete in order, and changes nothing.)";

// Kept apart from SafetyFooter because export has neither --dry-run nor --wait, and a help text
// that spoke of them would mislead.
constexpr const char* ExportFooter =
    R"(Writes Boot####, Driver####, BootOrder, DriverOrder, BootNext and Timeout of the
folder, each with its attribute word, its bytes in hexadecimal and their decoded
form, to one JSON file ("-": standard output), written through a temporary and a
rename. devpath boot import writes such a file back, and refuses one whose
decoded form no longer says what its bytes hold.
Example:
  devpath boot export efivars.json)";

// Seven subcommands share these, export being the one without them. Options must point into an
// object that lives on after this call, since CLI11 writes through the addresses only when it
// parses.
void AddChangeOptions(CLI::App* Command, ChangeOptions* Options) {
  // Set before the option is added: capture_default_str copies the value as it stands at that
  // moment into the help.
  Options->Directory = DefaultVariableDirectory;
  Command->add_option("-d,--dir", Options->Directory, "the efivarfs directory")
      ->capture_default_str();
  Command->add_flag("--dry-run", Options->DryRun,
                    "print what would be written and deleted, in order, and change nothing");
  Command->add_flag("--json", Options->Json, "one JSON document on standard output");
  Command
      ->add_option(
          "--wait", Options->WaitSeconds,
          "seconds to wait while another process changes the folder (0: do not wait; at most "
          "86400)")
      ->check(CLI::Validator(
          [](std::string& Text) {
            // strtod leaves End at the first character it could not use, so "5s" is read as 5 with
            // End on the "s".
            char* End = nullptr;
            const double Seconds = std::strtod(Text.c_str(), &End);
            // An empty text needs its own test: strtod leaves End at its start, which is also its
            // end, and it would pass as 0.
            const bool Whole = !Text.empty() && End == Text.c_str() + Text.size();
            // A validator answers with an empty string for a good value and with the message for a
            // bad one. "1.5" passes; "nan" fails because it is neither at least 0 nor at most
            // 86400, and "inf" fails at the upper bound.
            return Whole && Seconds >= 0 && Seconds <= 86400
                       ? std::string()
                       : "not a number of seconds from 0 to 86400: " + Text;
          },
          ""))
      ->type_name("SECONDS")
      ->capture_default_str();
  Command->footer(SafetyFooter);
}

} // namespace

// The App objects belong to Boot; the pointers kept here only borrow them, so Boot must still
// exist when Run tests them.
void BootChangeCommandLine::Add(CLI::App* Boot) {
  CreateCommand = Boot->add_subcommand("create", "add a boot entry (efibootmgr -c)");
  AddChangeOptions(CreateCommand, &Create.Change);
  // The new entry's path has four sources that shut each other out: --path, --disk, --file and
  // --net. The option pointers are kept because each later source names the earlier ones; CLI11
  // applies an exclusion in both directions, so stating it once is enough.
  CLI::Option* CreatePath =
      CreateCommand->add_option("--path", Create.Path, "the entry's device path text");
  CLI::Option* Disk =
      CreateCommand
          ->add_option("--disk", Create.Disk,
                       "a partition (/dev/sda2), or a whole disk or disk image with --part: the "
                       "entry is HD(...)/LOADER")
          ->excludes(CreatePath);
  // A partition number means nothing without the disk it counts on, so --part alone is refused
  // while parsing; --loader follows the same rule.
  CLI::Option* Part =
      CreateCommand->add_option("-p,--part", Create.Partition, "the partition's number (from 1)")
          ->needs(Disk);
  CLI::Option* Loader =
      CreateCommand->add_option("-l,--loader", Create.Loader, "the loader on it: '\\EFI\\...'")
          ->needs(Disk);
  // The loader file itself stands for both partition and path, so the options that state those two
  // are excluded along with --disk.
  CLI::Option* File =
      CreateCommand
          ->add_option("--file", Create.File,
                       "the mounted loader itself: its partition and its path there")
          ->excludes(CreatePath)
          ->excludes(Disk)
          ->excludes(Part)
          ->excludes(Loader);
  CLI::Option* Net = CreateCommand
                         ->add_option("--net", Create.Interface,
                                      "a network entry for this interface: MAC(...)/IPv4(...)")
                         ->excludes(CreatePath)
                         ->excludes(Disk)
                         ->excludes(Part)
                         ->excludes(Loader)
                         ->excludes(File);
  CreateCommand->add_flag("--ipv6", Create.Ipv6, "with --net: IPv6() rather than IPv4()")
      ->needs(Net);
  CreateCommand->add_option("--uri", Create.Uri, "with --net: add Uri(URL), for HTTP boot")
      ->needs(Net);
  // A typed path is taken at the length it was written, so asking for a longer form of it is
  // refused.
  CreateCommand->add_flag("--full", Create.Full, "the whole path from the PCI root")
      ->excludes(CreatePath);
  CreateCommand
      ->add_option("--root", Create.Root,
                   "read /sys, /dev and mountinfo below DIR (--disk, --file, --net)")
      ->excludes(CreatePath)
      ->capture_default_str();
  AddDialectOption(CreateCommand, &Create.Dialect, "the --path text");
  CreateCommand->add_flag("--lenient", Create.Lenient,
                          "take a --path whose parameters the parse does not keep as written");
  CreateCommand->add_option("-L,--label", Create.Label, "the entry's description")->required();
  AddDataOptions(CreateCommand, &Create.Data);
  CLI::Option* AtIndex = CreateCommand
                             ->add_option("--at-index", Create.AtIndex,
                                          "its place in BootOrder, 0 the front (the default)")
                             ->type_name("N");
  CreateCommand->add_flag("--inactive", Create.Inactive, "create it inactive");
  CreateCommand->add_flag("--driver", Create.Driver, "a Driver#### entry, in DriverOrder");
  // With BootOrder left alone there is no place to insert at, hence the exclusion of --at-index.
  CreateCommand->add_flag("--create-only", Create.CreateOnly, "leave BootOrder as it is")
      ->excludes(AtIndex);
  // Taken as text, because the digits are hexadecimal and NumberArgument reads them later: "10" is
  // entry 0010, sixteen in decimal.
  CreateCommand->add_option("-b,--bootnum", Create.Number,
                            "its number, hexadecimal (default: the lowest free one)");

  DeleteCommand = Boot->add_subcommand("delete", "remove an entry and every mention of it (-B)");
  AddChangeOptions(DeleteCommand, &Delete.Change);
  // Neither the number nor --name is marked required. Run tells the two forms apart by whether the
  // number is empty.
  DeleteCommand->add_option("number", Delete.Number, "the entry's number, hexadecimal")
      ->excludes(DeleteCommand->add_option("--name", Delete.Name,
                                           "a variable's whole name, as "
                                           "boot check names it"));
  DeleteCommand->add_flag("--driver", Delete.Driver, "a Driver#### entry, in DriverOrder");

  OrderCommand = Boot->add_subcommand("order", "set BootOrder (-o, -D, -O)");
  AddChangeOptions(OrderCommand, &Order.Change);
  // The numbers, --remove-dups and --delete are not tied together here; RunBootOrder counts them
  // and wants exactly one.
  OrderCommand->add_option("numbers", Order.Numbers, "numbers joined by \",\": 0003,0001");
  OrderCommand->add_flag("--remove-dups", Order.RemoveDuplicates,
                         "drop the numbers named a second time");
  OrderCommand->add_flag("--delete", Order.Delete, "delete BootOrder");
  OrderCommand->add_flag("--driver", Order.Driver, "DriverOrder instead");

  NextCommand =
      Boot->add_subcommand("next", "set BootNext, the entry of the next boot only (-n, -N)");
  AddChangeOptions(NextCommand, &Next.Change);
  NextCommand->add_option("number", Next.Number, "the entry's number, hexadecimal");
  NextCommand->add_flag("--delete", Next.Delete, "delete BootNext");

  TimeoutCommand = Boot->add_subcommand("timeout", "set the boot manager's Timeout (-t, -T)");
  AddChangeOptions(TimeoutCommand, &Timeout.Change);
  // Next and Timeout share one struct type but not one notation: "10" is ten seconds here, and
  // entry 0010 for boot next.
  TimeoutCommand->add_option("seconds", Timeout.Number, "seconds, 0 to 65535");
  TimeoutCommand->add_flag("--delete", Timeout.Delete, "delete Timeout");

  SetCommand = Boot->add_subcommand("set", "change one entry (-a, -A, -L, -e)");
  AddChangeOptions(SetCommand, &Set.Change);
  SetCommand->add_option("number", Set.Number, "the entry's number, hexadecimal")->required();
  // The pointer is kept so that --inactive can exclude it; one call cannot both set and clear the
  // same bit.
  auto* Active = SetCommand->add_flag("--active", Set.Active, "make it active");
  SetCommand->add_flag("--inactive", Set.Inactive, "make it inactive")->excludes(Active);
  SetCommand->add_option("-L,--label", Set.Label, "a new description");
  SetCommand->add_option("--path", Set.Path, "a new device path text, in place of its paths");
  AddDialectOption(SetCommand, &Set.Dialect, "the --path text");
  SetCommand->add_flag("--lenient", Set.Lenient,
                       "take a --path whose parameters the parse does not keep as written");
  AddDataOptions(SetCommand, &Set.Data);
  SetCommand->add_flag("--driver", Set.Driver, "a Driver#### entry");

  ExportCommand = Boot->add_subcommand(
      "export", "write every boot variable, with its attributes, to one JSON file");
  // Export skips AddChangeOptions, so it sets its own default folder, again before
  // capture_default_str reads it.
  Export.Directory = DefaultVariableDirectory;
  ExportCommand->add_option("file", Export.File, "the JSON file (- for standard output)")
      ->required();
  ExportCommand->add_option("-d,--dir", Export.Directory, "the efivarfs directory")
      ->capture_default_str();
  ExportCommand->add_flag("--json", Export.Json, "one JSON document on standard output");
  // Its own help, not the listing's that a subcommand would inherit.
  ExportCommand->footer(ExportFooter);

  ImportCommand = Boot->add_subcommand(
      "import", "write the variables of an export file back, showing the difference first");
  AddChangeOptions(ImportCommand, &Import.Change);
  ImportCommand
      ->add_option("file", Import.File, "the JSON file of boot export (- for standard input)")
      ->required();
}

// Call it after parsing: a CLI::App converts to true once its subcommand was met on the command
// line. The first match in this order is the one that runs.
std::optional<int> BootChangeCommandLine::Run() const {
  if (*CreateCommand) {
    return RunBootCreate(Create);
  }
  // "boot delete --name X" leaves Number empty and goes to the deletion by whole name; "boot
  // delete 0003" goes to the one that also mends BootOrder and BootNext.
  if (*DeleteCommand) {
    return Delete.Number.empty() ? RunBootDeleteByName(Delete) : RunBootDelete(Delete);
  }
  if (*OrderCommand) {
    return RunBootOrder(Order);
  }
  if (*NextCommand) {
    return RunBootNext(Next);
  }
  if (*TimeoutCommand) {
    return RunBootTimeout(Timeout);
  }
  if (*SetCommand) {
    return RunBootSet(Set);
  }
  if (*ExportCommand) {
    return RunBootExport(Export);
  }
  if (*ImportCommand) {
    return RunBootImport(Import);
  }
  // No status rather than an error, so the caller can go on to other commands.
  return std::nullopt;
}

} // namespace devpath
