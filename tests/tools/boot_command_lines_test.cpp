// devpath's boot change commands run as a program on efivarfs-like folders, as a person types
// them: timeout, set, create's data, label and number options, the notes of changes with nothing
// to do, export's summary and import's difference list, and the listing of odd entries. Each
// row states the whole standard output and error, the exit status and what the folder holds after.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "boot_folder_fixture.h"
#include "testing/program_run.h"

namespace {

using namespace boot_change_testing;
using testing_writer::Bytes;
using testing_writer::Hex;
using testing_writer::Ucs2;
using testing_writer::WriteLoadOption;

// Two entries in BootOrder and a Timeout: what most of the rows change.
const Folder Two = {{"Boot0001", Entry(u"A")},
                    {"Boot0002", Entry(u"B", Pci)},
                    {"BootOrder", Le16({1, 2})},
                    {"Timeout", Le16({5})}};
// One entry, and no BootOrder, BootNext or Timeout.
const Folder Bare = {{"Boot0001", Entry(u"A")}};

// Copies the characters one byte each, with no terminator, as --data-text stores them. "ro quiet"
// is 8 bytes, so the 32-byte entry A grows to the 40 bytes its row states.
Bytes Text(const std::string& Characters) {
  return Bytes(Characters.begin(), Characters.end());
}

// Builds an expected folder from a starting one. Variables is taken by value, so the shared Two
// and Bare stay as they are for the other rows. A name already present gets the new data, and any
// other name is added.
Folder With(Folder Variables, const Folder& Changed) {
  for (const auto& [Name, Data] : Changed) {
    Variables[Name] = Data;
  }
  return Variables;
}

// The counterpart of With for deletions, also working on its own copy. Erasing a name that is not
// there does nothing, so a misspelt Name gives back the folder unchanged and the row then fails on
// its contents.
Folder Without(Folder Variables, const std::string& Name) {
  Variables.erase(Name);
  return Variables;
}

// Bytes that are no UTF-8 as one shell word.
std::string Quoted(const std::string& Bytes) {
  // The parameter Bytes hides the type of the same name inside this function. Quoting keeps bytes
  // such as 0xFF or a lone 0xC3 in one argument, so that devpath's own UTF-8 check is what the row
  // sees.
  return testing_run::ShellQuote(Bytes);
}

// Text with "@dir" (the folder the row runs on) and "@files" (a folder of further inputs)
// replaced.
std::string Place(const std::string& Text, const std::string& Dir, const std::string& Files) {
  // Arguments and expected texts both go through here, because the folders are made anew and their
  // paths are not known when a row is written. A message that repeats a path can then be compared
  // whole.
  return testing_run::Placed(testing_run::Placed(Text, "@files", Files), "@dir", Dir);
}

// Runs tables of command lines. Each test lists its rows as Cases and hands them one by one to
// Check, which makes a folder, runs devpath on it through Run and compares everything the row
// states. The rows of one test share Files but not the folder being changed.
class BootCommandLineTest : public BootChangeTest {
protected:
  // Rows fill this by position, so a new field belongs at the end with a default, as After has, or
  // the existing rows shift. Output and Errors are compared whole, down to the last newline, and
  // may hold the @dir and @files markers.
  struct Case {
    const char* Name;
    Folder Before;
    std::string Arguments; // after "boot", before "--dir @dir"
    // In these rows 0 also covers a change with nothing to do, 1 goes with data or a path text
    // that does not decode, and 2 with unusable arguments, a missing entry or a file that cannot
    // be opened or written.
    int Exit;
    std::string Output;
    std::string Errors;
    // Left out, it makes the row demand that nothing changed, which is how refused commands and
    // --dry-run are checked. An empty Folder is different: it would demand that no variable is
    // left.
    std::optional<Folder> After = std::nullopt; // none: as Before
  };

  // A folder of the data files rows name as @files/NAME, and @files/no_machine, an empty root
  // for -v, which would otherwise read this machine's disks.
  void SetUp() override {
    // GoogleTest makes a new fixture object for each TEST_F, so this folder is new for each test.
    // Within one test the rows share it, and a later export writes over the JSON file of an
    // earlier one.
    Files = MakeFolder({});
    std::filesystem::create_directory(Files + "/no_machine");
    // The length 4 is needed because the text holds a zero byte: without it the string would end
    // after "AB". Rows expect the same four bytes back as 414200FF, the zero and the non-ASCII
    // byte included.
    std::ofstream(Files + "/data.bin", std::ios::binary) << std::string("AB\0\xFF", 4);
    // This is 262145 bytes, one more than the 262144 the error message names as the largest size,
    // so the row tests the limit at its edge.
    std::ofstream(Files + "/big.bin", std::ios::binary) << std::string(256 * 1024 + 1, 'x');
  }

  // Puts --dir last, so Arguments may start with any subcommand or be empty; empty gives "boot
  // --dir ...", the plain listing. Dir is quoted here, while the words inside Arguments must
  // already carry whatever shell quotes they need.
  testing_run::ProgramRun Run(const std::string& Arguments, const std::string& Dir) const {
    return testing_run::RunProgram(DEVPATH, "boot " + Place(Arguments, Dir, Files) + " --dir " +
                                                testing_run::ShellQuote(Dir));
  }

  // Makes a new folder for every row, so no row sees what another wrote and their order does not
  // matter there. The checks are EXPECT, not ASSERT: a failing row still reports all its
  // differences and the later rows still run, with the trace naming the row.
  void Check(const Case& C) {
    SCOPED_TRACE(C.Name);
    std::string Dir = MakeFolder(C.Before);
    testing_run::ProgramRun Result = Run(C.Arguments, Dir);
    EXPECT_EQ(Result.Exit, C.Exit);
    EXPECT_EQ(Result.Output, Place(C.Output, Dir, Files));
    EXPECT_EQ(Result.Errors, Place(C.Errors, Dir, Files));
    // Compares names and data only. A Folder has no place for a variable's attributes, so a row
    // that changes just those, such as the import of Timeout with 0x3, leaves After out and relies
    // on the printed line.
    EXPECT_EQ(Contents(Dir), C.After.value_or(C.Before));
  }

  // Path of the folder that SetUp fills and that Place puts in for @files. It is separate from the
  // folder under test, so exported files never show up in Contents.
  std::string Files;
};

// Timeout is a 16-bit little-endian number, which sets the limits 0 and 65535 and makes --dry-run
// print 9 as 0900. The argument is decimal: 00003 is read as 3, while 0x5, a sign, a sixth digit
// and an empty word are refused. The refused rows give no After, so they also prove that the old 5
// seconds stayed.
TEST_F(BootCommandLineTest, Timeout) {
  const Case Cases[] = {
      {"seconds", Two, "timeout 7", 0, "wrote Timeout (attributes 0x7, 2 bytes): 7 seconds\n", "",
       With(Two, {{"Timeout", Le16({7})}})},
      {"the least", Two, "timeout 0", 0, "wrote Timeout (attributes 0x7, 2 bytes): 0 seconds\n", "",
       With(Two, {{"Timeout", Le16({0})}})},
      {"the most, where there was none", Bare, "timeout 65535", 0,
       "wrote Timeout (attributes 0x7, 2 bytes): 65535 seconds\n", "",
       With(Bare, {{"Timeout", Le16({65535})}})},
      {"leading zeros", Two, "timeout 00003", 0,
       "wrote Timeout (attributes 0x7, 2 bytes): 3 seconds\n", "",
       With(Two, {{"Timeout", Le16({3})}})},
      {"--dry-run", Two, "timeout 9 --dry-run", 0,
       "would write Timeout (attributes 0x7, 2 bytes): 9 seconds\n  0900\n"
       "--dry-run: nothing changed in @dir\n",
       ""},
      {"--delete", Two, "timeout --delete", 0, "deleted Timeout\n", "", Without(Two, "Timeout")},
      {"--wait out of its range", Two, "timeout 9 --wait 90000", 2, "",
       "devpath: --wait: not a number of seconds from 0 to 86400: 90000\n"
       "Run with --help for more information.\n"},
      {"one past the most", Two, "timeout 65536", 2, "",
       "devpath: timeout 65536: not a number of seconds from 0 to 65535\n"},
      {"six digits", Two, "timeout 123456", 2, "",
       "devpath: timeout 123456: not a number of seconds from 0 to 65535\n"},
      {"below the least", Two, "timeout -1", 2, "",
       "devpath: timeout -1: not a number of seconds from 0 to 65535\n"},
      {"hexadecimal", Two, "timeout 0x5", 2, "",
       "devpath: timeout 0x5: not a number of seconds from 0 to 65535\n"},
      {"empty", Two, "timeout ''", 2, "",
       "devpath: timeout : not a number of seconds from 0 to 65535\n"},
      {"neither seconds nor --delete", Two, "timeout", 2, "",
       "devpath: boot timeout needs SECONDS or --delete\n"},
      {"both seconds and --delete", Two, "timeout 5 --delete", 2, "",
       "devpath: boot timeout takes SECONDS or --delete, not both\n"},
  };
  for (const Case& C : Cases) {
    Check(C);
  }
}

// Changes one part of an entry per row and expects the others to be kept, then several parts at
// once. Clearing the active bit shows as a blank in place of the star. With --driver the number
// names a Driver entry, so "set 1 --driver" fails although Boot0001 exists.
TEST_F(BootCommandLineTest, Set) {
  // The sizes follow from the layout: 4 bytes of attributes, 2 of path length, the UCS-2
  // description with its terminator, the path, then the data. "A" with the PciRoot path is 4 + 2 +
  // 4 + 22 = 32 bytes, and "Linux" makes it 40. "Two" with the short Pci path and one data byte is
  // 4 + 2 + 8 + 10 + 1 = 25.
  const Case Cases[] = {
      {"--inactive", Two, "set 1 --inactive", 0,
       "wrote Boot0001 (attributes 0x7, 32 bytes):   A\tPciRoot(0x0)/Pci(0x1F,0x2)\n", "",
       With(Two, {{"Boot0001", Entry(u"A", Sata, 0)}})},
      {"--active", With(Two, {{"Boot0001", Entry(u"A", Sata, 0)}}), "set 1 --active", 0,
       "wrote Boot0001 (attributes 0x7, 32 bytes): * A\tPciRoot(0x0)/Pci(0x1F,0x2)\n", "", Two},
      {"--active on an active entry", Two, "set 1 --active", 0,
       "Boot0001 already holds this: nothing to change\n", ""},
      {"--label", Two, "set 1 --label Linux", 0,
       "wrote Boot0001 (attributes 0x7, 40 bytes): * Linux\tPciRoot(0x0)/Pci(0x1F,0x2)\n", "",
       With(Two, {{"Boot0001", Entry(u"Linux")}})},
      {"--path, in efibootmgr's short form", Two, "set 2 --path 'PciRoot(0)/Pci(31,2)'", 0,
       "wrote Boot0002 (attributes 0x7, 32 bytes): * B\tPciRoot(0x0)/Pci(0x1F,0x2)\n", "",
       With(Two, {{"Boot0002", Entry(u"B")}})},
      {"--data-text", Two, "set 1 --data-text 'ro quiet'", 0,
       "wrote Boot0001 (attributes 0x7, 40 bytes): * A\tPciRoot(0x0)/Pci(0x1F,0x2)\n", "",
       With(Two, {{"Boot0001", Entry(u"A", Sata, 1, Text("ro quiet"))}})},
      {"--data-ucs2", Two, "set 1 --data-ucs2 ro", 0,
       "wrote Boot0001 (attributes 0x7, 36 bytes): * A\tPciRoot(0x0)/Pci(0x1F,0x2)\n", "",
       With(Two, {{"Boot0001", Entry(u"A", Sata, 1, Ucs2(u"ro"))}})},
      {"--data-hex", Two, "set 1 --data-hex AABB", 0,
       "wrote Boot0001 (attributes 0x7, 34 bytes): * A\tPciRoot(0x0)/Pci(0x1F,0x2)\n", "",
       With(Two, {{"Boot0001", Entry(u"A", Sata, 1, Hex("AABB"))}})},
      {"--data-file", Two, "set 1 --data-file @files/data.bin", 0,
       "wrote Boot0001 (attributes 0x7, 36 bytes): * A\tPciRoot(0x0)/Pci(0x1F,0x2)\n", "",
       With(Two, {{"Boot0001", Entry(u"A", Sata, 1, Hex("414200FF"))}})},
      {"several at once", Two, "set 2 --inactive --label Two --data-hex 00", 0,
       "wrote Boot0002 (attributes 0x7, 25 bytes):   Two\tPci(0x1,0x0)\n", "",
       With(Two, {{"Boot0002", Entry(u"Two", Pci, 0, Hex("00"))}})},
      {"--dry-run", Two, "set 2 --inactive --dry-run", 0,
       "would write Boot0002 (attributes 0x7, 20 bytes):   B\tPci(0x1,0x0)\n"
       "  000000000A00420000000101060000017FFF0400\n"
       "--dry-run: nothing changed in @dir\n",
       ""},
      {"nothing to change given", Two, "set 1", 2, "",
       "devpath: boot set needs --active, --inactive, --label, --path or --data-text, "
       "--data-ucs2, --data-file or --data-hex\n"},
      {"--active and --inactive", Two, "set 1 --active --inactive", 2, "",
       "devpath: --active excludes --inactive\nRun with --help for more information.\n"},
      {"two kinds of data", Two, "set 1 --data-text a --data-hex 00", 2, "",
       "devpath: --data-text excludes --data-hex\nRun with --help for more information.\n"},
      {"no such entry", Two, "set 9 --active", 2, "", "devpath: Boot0009: no such entry in @dir\n"},
      {"no such driver entry", Two, "set 1 --driver --active", 2, "",
       "devpath: Driver0001: no such entry in @dir\n"},
      {"a number that is none", Two, "set xyz --active", 2, "",
       "devpath: entry xyz: not a number of 1 to 4 hexadecimal digits\n"},
      {"an empty --path", Two, "set 1 --path ''", 2, "",
       "devpath: --path: an empty path text names no device\n"},
      {"an unclosed --path", Two, "set 1 --path 'Bogus('", 1, "",
       "devpath: --path: character 6: \")\" missing: the \"(\" at character 5 is still open at "
       "the end of the text\n  Bogus(\n        ^\n"},
      {"an odd --data-hex", Two, "set 1 --data-hex AAB", 2, "",
       "devpath: --data-hex: character 2: odd number of hexadecimal digits: this one has no "
       "partner\n"},
      {"a missing --data-file", Two, "set 1 --data-file @files/none.bin", 2, "",
       "devpath: @files/none.bin: cannot open: No such file or directory\n"},
      {"a bad --label", Two, "set 1 --label " + Quoted("ab\xFF"), 2, "",
       "devpath: --label: byte 0x2: malformed UTF-8\n"},
      {"a bad --data-ucs2", Two, "set 1 --data-ucs2 " + Quoted("\xC3"), 2, "",
       "devpath: --data-ucs2: byte 0x0: UTF-8 sequence cut short\n"},
      // Two bytes of load option: rewriting it would drop them. Bad data, not bad usage.
      {"an entry that does not decode", With(Two, {{"Boot0005", Hex("0100")}}), "set 5 --active", 1,
       "",
       "devpath: @dir/Boot0005-" + Guid +
           ": byte 0x4: the data ends inside the 4-byte Attributes (2 bytes); not changed\n"},
  };
  for (const Case& C : Cases) {
    Check(C);
  }
}

// Covers where create's data comes from, which labels and numbers it takes, and where the new
// number goes in BootOrder. The refused rows expect Two unchanged, so a bad argument must be found
// before either the entry or the order is written.
TEST_F(BootCommandLineTest, CreateDataLabelAndNumbers) {
  // The two lines a successful create prints: first the entry, then the order that names it. The
  // sizes are fixed, so this fits only an entry with no optional data (20 bytes) and an order of
  // three numbers (6 bytes). Number must be the four upper-case digits devpath prints.
  auto Created = [](const std::string& Number, const std::string& Order) {
    return "wrote Boot" + Number + " (attributes 0x7, 20 bytes): * N\tPci(0x1,0x0)\n" +
           "wrote BootOrder (attributes 0x7, 6 bytes): " + Order + "\n";
  };
  // The folder such a create leaves: Two with the new entry added and BootOrder replaced by Order.
  // The list must be given in full, the new number included, since nothing here adds Number to it.
  auto After = [](uint16_t Number, std::vector<uint16_t> Order, const Bytes& Optional = {}) {
    // Room for "Boot", four digits and the terminator. A uint16_t never needs more than four
    // hexadecimal digits, so the name is not cut: 0xA5 becomes Boot00A5.
    char Name[9];
    std::snprintf(Name, sizeof Name, "Boot%04X", Number);
    return With(Two, {{Name, Entry(u"N", Pci, 1, Optional)}, {"BootOrder", Le16(Order)}});
  };
  // BootOrder naming every number: no number is free, though no entry holds one.
  std::vector<uint16_t> Every(0x10000);
  // The counter is wider than the numbers it fills in. A uint16_t would go from 65535 back to 0,
  // never reach 65536, and the loop would not end.
  for (size_t Number = 0; Number < Every.size(); ++Number) {
    Every[Number] = static_cast<uint16_t>(Number);
  }
  // The command the rows extend. With no --bootnum it takes 0000, as Two holds only 1 and 2, and
  // with no --at-index the new number goes to the front of BootOrder.
  const std::string New = "create --label N --path 'Pci(1,0)'";
  // BootOrder holds 0001,0002 here, so --at-index 1 gives 0001,0000,0002, 2 appends, and 3 is
  // refused. Positions in messages count from zero and include blanks: in 'AA BB C' the digit
  // without a partner is character 6. For text they count bytes, so the character after "a" is at
  // byte 0x1. The last row shows that a number in BootOrder counts as taken even when no entry has
  // it.
  const Case Cases[] = {
      {"--data-file", Two, New + " --data-file @files/data.bin", 0,
       "wrote Boot0000 (attributes 0x7, 24 bytes): * N\tPci(0x1,0x0)\n"
       "wrote BootOrder (attributes 0x7, 6 bytes): 0000,0001,0002\n",
       "", After(0, {0, 1, 2}, Hex("414200FF"))},
      {"a missing --data-file", Two, New + " --data-file @files/none.bin", 2, "",
       "devpath: @files/none.bin: cannot open: No such file or directory\n"},
      {"a --data-file that is a folder", Two, New + " --data-file @files", 2, "",
       "devpath: @files: cannot read: Is a directory\n"},
      {"a --data-file past the cap", Two, New + " --data-file @files/big.bin", 2, "",
       "devpath: @files/big.bin: larger than 262144 bytes\n"},
      {"--data-ucs2 cut short", Two, New + " --data-ucs2 " + Quoted("\xC3"), 2, "",
       "devpath: --data-ucs2: byte 0x0: UTF-8 sequence cut short\n"},
      {"--data-ucs2 above U+FFFF", Two, New + " --data-ucs2 " + Quoted("\xF0\x9F\x98\x80"), 2, "",
       "devpath: --data-ucs2: byte 0x0: a character above U+FFFF, which UCS-2 cannot hold\n"},
      {"--data-hex of an odd number of digits", Two, New + " --data-hex 'AA BB C'", 2, "",
       "devpath: --data-hex: character 6: odd number of hexadecimal digits: this one has no "
       "partner\n"},
      {"--label not UTF-8", Two, "create --label " + Quoted("\xFF") + " --path 'Pci(1,0)'", 2, "",
       "devpath: --label: byte 0x0: malformed UTF-8\n"},
      {"--label above U+FFFF", Two,
       "create --label " + Quoted("a\xF0\x9F\x98\x80") + " --path 'Pci(1,0)'", 2, "",
       "devpath: --label: byte 0x1: a character above U+FFFF, which UCS-2 cannot hold\n"},
      {"--label holding a surrogate", Two,
       "create --label " + Quoted("\xED\xA0\x80") + " --path 'Pci(1,0)'", 2, "",
       "devpath: --label: byte 0x0: a UTF-16 surrogate, which is no character\n"},
      {"--bootnum of one digit", Two, New + " --bootnum 5", 0, Created("0005", "0005,0001,0002"),
       "", After(5, {5, 1, 2})},
      {"--bootnum of two digits", Two, New + " --bootnum A5", 0, Created("00A5", "00A5,0001,0002"),
       "", After(0xA5, {0xA5, 1, 2})},
      {"--bootnum of three digits, lower case", Two, New + " --bootnum abc", 0,
       Created("0ABC", "0ABC,0001,0002"), "", After(0xABC, {0xABC, 1, 2})},
      {"--bootnum of four digits", Two, New + " --bootnum 1F2E", 0,
       Created("1F2E", "1F2E,0001,0002"), "", After(0x1F2E, {0x1F2E, 1, 2})},
      {"--bootnum of five digits", Two, New + " --bootnum 12345", 2, "",
       "devpath: --bootnum 12345: not a number of 1 to 4 hexadecimal digits\n"},
      {"--bootnum with 0x", Two, New + " --bootnum 0x5", 2, "",
       "devpath: --bootnum 0x5: not a number of 1 to 4 hexadecimal digits\n"},
      {"--bootnum not hexadecimal", Two, New + " --bootnum g", 2, "",
       "devpath: --bootnum g: not a number of 1 to 4 hexadecimal digits\n"},
      {"--bootnum empty", Two, New + " --bootnum ''", 2, "",
       "devpath: --bootnum : not a number of 1 to 4 hexadecimal digits\n"},
      {"--bootnum of an entry", Two, New + " --bootnum 1", 2, "",
       "devpath: Boot0001 exists: boot set changes it, boot delete removes it\n"},
      {"--at-index 0", Two, New + " --at-index 0", 0, Created("0000", "0000,0001,0002"), "",
       After(0, {0, 1, 2})},
      {"--at-index 1", Two, New + " --at-index 1", 0, Created("0000", "0001,0000,0002"), "",
       After(0, {1, 0, 2})},
      {"--at-index at the end", Two, New + " --at-index 2", 0, Created("0000", "0001,0002,0000"),
       "", After(0, {1, 2, 0})},
      {"--at-index past the end", Two, New + " --at-index 3", 2, "",
       "devpath: --at-index 3: not a place in BootOrder, which holds 2 numbers: 0 is the front, 2 "
       "the end\n"},
      // Once read as a count, -1 was 18446744073709551615.
      {"--at-index below the front", Two, New + " --at-index -1", 2, "",
       "devpath: --at-index -1: not a place in BootOrder, which holds 2 numbers: 0 is the front, "
       "2 the end\n"},
      {"--at-index past 64 bits", Two, New + " --at-index 99999999999999999999", 2, "",
       "devpath: --at-index 99999999999999999999: not a place in BootOrder, which holds 2 "
       "numbers: 0 is the front, 2 the end\n"},
      // A place in an order that is left alone means nothing.
      {"--at-index with --create-only", Two, New + " --create-only --at-index 9", 2, "",
       "devpath: --at-index excludes --create-only\nRun with --help for more information.\n"},
      {"--at-index not a number", Two, New + " --at-index x", 2, "",
       "devpath: --at-index x: not a place in BootOrder, which holds 2 numbers: 0 is the front, 2 "
       "the end\n"},
      {"every number taken",
       {{"BootOrder", Le16(Every)}},
       New,
       2,
       "",
       "devpath: every Boot#### number is taken\n"},
  };
  for (const Case& C : Cases) {
    Check(C);
  }
}

// Changes with nothing to do say so on standard output and succeed.
TEST_F(BootCommandLineTest, NothingToDoNotes) {
  // These rows tell a missing variable ("no BootOrder") from one that already holds the wanted
  // value, and --dry-run adds its closing line even then. The last two rows are the contrast,
  // where something is written: 0001,0001 shrinks to 0001, and deleting the absent Boot0009 prints
  // a note but still takes 9 out of BootOrder.
  const Case Cases[] = {
      {"no BootOrder", Bare, "order --delete", 0, "no BootOrder: nothing to delete\n", ""},
      {"no DriverOrder", Bare, "order --delete --driver", 0, "no DriverOrder: nothing to delete\n",
       ""},
      {"no duplicates", Two, "order --remove-dups", 0,
       "BootOrder names no number twice: nothing to change\n", ""},
      {"no duplicates, for there is no BootOrder", Bare, "order --remove-dups", 0,
       "no BootOrder: nothing to change\n", ""},
      {"the Timeout it holds", Two, "timeout 5", 0,
       "Timeout already holds 5 seconds: nothing to change\n", ""},
      {"the BootNext it holds", With(Two, {{"BootNext", Le16({2})}}), "next 2", 0,
       "BootNext already holds 0002: nothing to change\n", ""},
      {"no BootNext", Two, "next --delete", 0, "no BootNext: nothing to delete\n", ""},
      {"no Timeout", Bare, "timeout --delete", 0, "no Timeout: nothing to delete\n", ""},
      {"no BootOrder, under --dry-run", Bare, "order --delete --dry-run", 0,
       "no BootOrder: nothing to delete\n--dry-run: nothing changed in @dir\n", ""},
      {"a duplicate dropped", With(Bare, {{"BootOrder", Le16({1, 1})}}), "order --remove-dups", 0,
       "wrote BootOrder (attributes 0x7, 2 bytes): 0001\n", "",
       With(Bare, {{"BootOrder", Le16({1})}})},
      {"an entry BootOrder names without its variable", With(Bare, {{"BootOrder", Le16({1, 9})}}),
       "delete 9", 0,
       "Boot0009 is not there; only what names it is changed\n"
       "wrote BootOrder (attributes 0x7, 2 bytes): 0001\n",
       "", With(Bare, {{"BootOrder", Le16({1})}})},
  };
  for (const Case& C : Cases) {
    Check(C);
  }
}

// Checks the count and the messages, not the JSON itself; the import rows read such a file back.
// An entry that does not decode does not stop the export: the status stays 0 and only a warning
// goes to standard error.
TEST_F(BootCommandLineTest, ExportSummaryAndWarning) {
  // BootCurrent is left out of the export: the first row's folder holds five variables and four
  // are counted. Boot0005 in the third row does count, which makes five. The rows write to the
  // same out.json in turn, so export must also replace an existing file.
  const Case Cases[] = {
      {"every boot variable", With(Two, {{"BootCurrent", Le16({1})}}), "export @files/out.json", 0,
       "exported 4 variables from @dir to @files/out.json\n", ""},
      {"none",
       {},
       "export @files/out.json",
       0,
       "exported 0 variables from @dir to @files/out.json\n",
       ""},
      // Two bytes of load option: exported as they are, with the warning.
      {"an entry that does not decode", With(Two, {{"Boot0005", Hex("0100")}}),
       "export @files/out.json", 0, "exported 5 variables from @dir to @files/out.json\n",
       "devpath: warning: Boot0005 does not decode; import refuses a file holding it\n"},
      {"a file that cannot be written", Two, "export @files/none/out.json", 2, "",
       "devpath: @files/none/out.json: cannot write: No such file or directory\n"},
  };
  for (const Case& C : Cases) {
    Check(C);
  }
}

// Each row exports Exported, then imports the file into Before.
TEST_F(BootCommandLineTest, ImportShowsTheDifference) {
  // Pairs an import with the folder its file comes from. Import.Before is the folder imported
  // into, and Import.After, when left out, again means that folder is unchanged.
  struct ImportCase {
    Case Import;
    Folder Exported;
    // The listing shows 0x7 as NV, BS, RT; 0x3 lacks the last. Null leaves the exported attributes
    // as MakeFolder wrote them.
    const char* NonVolatileBootOnly = nullptr; // a variable exported with attributes 0x3
  };
  // Starts the output of the rows that get as far as comparing. The two rows refused for bad data
  // print nothing on standard output, so the file is checked whole before the list is shown.
  const std::string Heading = "difference between @files/export.json and @dir:\n";
  // In the list "=" marks an equal variable, "+" a new one, "~" one that differs, with its new
  // value after "->", and "." one that only the folder has, which import keeps. Entries are
  // written before BootOrder, so the order does not name an entry still to come. variables[1]
  // counts from zero: Boot0001 is 0 and Boot0005 is 1.
  const ImportCase Cases[] = {
      {{"the same", Two, "import @files/export.json", 0,
        Heading + "  = Boot0001\n  = Boot0002\n  = Timeout\n  = BootOrder\n"
                  "the folder already holds every variable of the file: nothing to write\n",
        ""},
       Two},
      {{"new", Bare, "import @files/export.json", 0,
        Heading + "  = Boot0001\n  + Boot0002: * B\tPci(0x1,0x0)\n  + Timeout: 5 seconds\n"
                  "  + BootOrder: 0001,0002\n"
                  "wrote Boot0002 (attributes 0x7, 20 bytes): * B\tPci(0x1,0x0)\n"
                  "wrote Timeout (attributes 0x7, 2 bytes): 5 seconds\n"
                  "wrote BootOrder (attributes 0x7, 4 bytes): 0001,0002\n",
        "", Two},
       Two},
      {{"changed and kept",
        {{"Boot0001", Entry(u"Old")},
         {"Boot0009", Entry(u"Nine", Pci)},
         {"BootOrder", Le16({1, 1})},
         {"BootNext", Le16({9})}},
        "import @files/export.json",
        0,
        Heading + "  ~ Boot0001: * Old\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
                  "      -> * A\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
                  "  ~ BootOrder: 0001,0001\n      -> 0001\n"
                  "  . Boot0009: not in the file, left as it is\n"
                  "  . BootNext: not in the file, left as it is\n"
                  "wrote Boot0001 (attributes 0x7, 32 bytes): * A\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
                  "wrote BootOrder (attributes 0x7, 2 bytes): 0001\n",
        "",
        Folder{{"Boot0001", Entry(u"A")},
               {"Boot0009", Entry(u"Nine", Pci)},
               {"BootOrder", Le16({1})},
               {"BootNext", Le16({9})}}},
       With(Bare, {{"BootOrder", Le16({1})}})},
      {{"--dry-run", Bare, "import @files/export.json --dry-run", 0,
        Heading + "  = Boot0001\n  + Timeout: 5 seconds\n"
                  "would write Timeout (attributes 0x7, 2 bytes): 5 seconds\n  0500\n"
                  "--dry-run: nothing changed in @dir\n",
        ""},
       With(Bare, {{"Timeout", Le16({5})}})},
      // The attributes alone differ: the lines say which, rather than being the same twice.
      {{"attributes only", Two, "import @files/export.json", 0,
        Heading + "  = Boot0001\n  = Boot0002\n"
                  "  ~ Timeout: attributes 0x7: 5 seconds\n      -> attributes 0x3: 5 seconds\n"
                  "  = BootOrder\n"
                  "wrote Timeout (attributes 0x3, 2 bytes): 5 seconds\n",
        ""},
       Two,
       "Timeout"},
      {{"a variable that does not decode", Bare, "import @files/export.json", 1, "",
        "devpath: @files/export.json: variables[1] (Boot0005): does not decode: byte 0x0 of its "
        "data: the data ends inside the 4-byte Attributes (2 bytes); nothing written\n"},
       With(Bare, {{"Boot0005", Hex("0100")}})},
      {{"an order naming an entry neither holds",
        {},
        "import @files/export.json",
        1, // bad data in the file
        "",
        "devpath: @files/export.json: BootOrder names Boot0009, which neither the file nor @dir "
        "holds; nothing written\n"},
       With(Bare, {{"BootOrder", Le16({1, 9})}})},
  };
  for (const ImportCase& C : Cases) {
    SCOPED_TRACE(C.Import.Name);
    std::string From = MakeFolder(C.Exported);
    if (C.NonVolatileBootOnly != nullptr) {
      // An efivarfs file starts with the attributes as four little-endian bytes, so writing 3 over
      // the first turns 07 00 00 00 into 03 00 00 00. Opening for input as well as output keeps
      // the rest of the file, which output alone would empty. The temporary stream closes at the
      // end of the statement, so the byte is on file before the export runs.
      std::fstream(From + "/" + C.NonVolatileBootOnly + "-" + Guid,
                   std::ios::in | std::ios::out | std::ios::binary)
          .put(3);
    }
    testing_run::ProgramRun Exported = Run("export @files/export.json", From);
    // Stops the test here, because the import would otherwise read the export.json of the row
    // before, or none, and report a misleading difference. Rows with an undecodable entry pass,
    // since export only warns about it.
    ASSERT_EQ(Exported.Exit, 0) << Exported.Errors;
    Check(C.Import);
  }
}

// The listing of entries a firmware or another tool may leave: the compact form, or with -v
// the long one that starts with the folder's name.
TEST_F(BootCommandLineTest, ListingOfOddEntries) {
  // Offsets in errors count from the start of the efivarfs file: FilePathListLength follows 4
  // bytes of variable attributes and 4 of the option's own, hence byte 0x8. In 0x12345601 the
  // lowest bit is active and 0x1600 the category, which leaves 0x12344000. The UCS-2 text is 12
  // characters, so 0x18 bytes. An entry with a bad path is still listed, with status 1.
  const Case Cases[] = {
      {"BootOrder naming an entry twice",
       {{"Boot0001", Entry(u"A")}, {"Boot0002", Entry(u"B", Pci)}, {"BootOrder", Le16({1, 2, 1})}},
       "",
       0,
       "BootOrder: 0001,0002,0001\nnote: BootOrder names Boot0001 more than once\n"
       "Boot0001* A\tPciRoot(0x0)/Pci(0x1F,0x2)\nBoot0002* B\tPci(0x1,0x0)\n",
       ""},
      // Active, category 0x1600 (neither boot nor app), and bits of no meaning yet.
      {"unknown attribute bits",
       {{"Boot0002", Entry(u"Bits", Pci, 0x12345601)}},
       "-v --root @files/no_machine",
       0,
       "@dir\n\nBoot0002  \"Bits\"\n  not in BootOrder\n"
       "  variable     0x00000007: NV, BS, RT\n"
       "  attributes   0x12345601: active, category 0x1600, other bits 0x12344000\n"
       "  path         Pci(0x1,0x0)\n"
       "  location     not a disk path: a device with no HD() node\n  optional     none\n",
       ""},
      {"an empty path list",
       {{"Boot0003", WriteLoadOption(1, u"NoPath", {}, {})}},
       "",
       1,
       "Boot0003* NoPath\n  error        byte 0x8: FilePathListLength is 0: no device path\n",
       "devpath: @dir/Boot0003-" + Guid + ": byte 0x8: FilePathListLength is 0: no device path\n"},
      // U+00E9, U+00E8 and U+00FF in UCS-2, shown in UTF-8; 8-bit Latin-1 is shown as bytes only.
      {"Latin-1 description and optional text",
       {{"Boot0004", Entry(u"Caf\u00E9", Pci, 1, Ucs2(u"caf\u00E9 cr\u00E8me \u00FF"))},
        {"Boot0005", Entry(u"x", Pci, 1, Hex("636166E9"))}},
       "-v --root @files/no_machine",
       0,
       "@dir\n\nBoot0004  \"Caf\u00E9\"\n  not in BootOrder\n"
       "  variable     0x00000007: NV, BS, RT\n"
       "  attributes   0x00000001: active, category boot\n  path         Pci(0x1,0x0)\n"
       "  location     not a disk path: a device with no HD() node\n"
       "  optional     0x18 bytes: 630061006600E900200063007200E8006D0065002000FF00\n"
       "  as text      \"caf\u00E9 cr\u00E8me \u00FF\"  (UCS-2)\n"
       "\nBoot0005  \"x\"\n  not in BootOrder\n"
       "  variable     0x00000007: NV, BS, RT\n"
       "  attributes   0x00000001: active, category boot\n  path         Pci(0x1,0x0)\n"
       "  location     not a disk path: a device with no HD() node\n"
       "  optional     0x4 bytes: 636166E9\n",
       ""},
  };
  for (const Case& C : Cases) {
    Check(C);
  }
}

} // namespace
