// devpath boot's listing run as a program on efivarfs-like folders: the compact form a Linux
// user knows from efibootmgr, the escapes that keep a variable's text from acting on the
// terminal, BootCurrent/BootNext/Timeout, optional data as text with its encoding, and the
// variable attributes and paths boot make refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/load_option_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"
#include "testing/test_guids.h"

namespace {

using nlohmann::json;
using testing_writer::Bytes;
using testing_writer::Hex;
using testing_writer::Ucs2;
using testing_writer::WriteLoadOption;
using testing_writer::WriteVariableFile;

const std::string& Guid = testing_guids::GlobalVariable;
const Bytes& Pci = testing_writer::PciPath;
const Bytes& Sata = testing_writer::SataPath;

// A file-path node holding Name (UCS-2, with its 0 character), then the end node.
Bytes FilePath(const std::u16string& Name) {
  Bytes Node = {0x04, 0x04, static_cast<uint8_t>(4 + 2 * (Name.size() + 1)), 0x00};
  Bytes Text = Ucs2(Name + u'\0');
  Node.insert(Node.end(), Text.begin(), Text.end());
  Node.insert(Node.end(), {0x7F, 0xFF, 0x04, 0x00});
  return Node;
}

// An efivarfs file: attributes NV+BS+RT, then Data.
Bytes Var(const Bytes& Data) {
  return WriteVariableFile(7, Data);
}

// Variables by name (without the GUID) and the files' contents.
using Folder = std::map<std::string, Bytes>;

class DevpathListingTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Temporary = std::make_unique<testing_files::TemporaryFolder>("devpath_listing");
    Root = Temporary->Path();
    NoMachine = Root + "/no_machine";
    std::filesystem::create_directory(NoMachine);
  }
  static void TearDownTestSuite() { Temporary.reset(); }

  // A fresh folder holding Variables, each named NAME-GUID; returns its path.
  static std::string MakeFolder(const Folder& Variables) {
    std::string Dir = Root + "/vars" + std::to_string(++Folders);
    EXPECT_EQ(std::system(("mkdir -p " + Dir).c_str()), 0);
    for (const auto& [Name, Data] : Variables) {
      std::ofstream(Dir + "/" + Name + "-" + Guid, std::ios::binary)
          << std::string(Data.begin(), Data.end());
    }
    return Dir;
  }

  static testing_run::ProgramRun Run(const std::string& Arguments) {
    return testing_run::RunProgram(DEVPATH, Arguments);
  }

  static std::unique_ptr<testing_files::TemporaryFolder> Temporary;
  static std::string Root;
  // An empty root for -v, which would otherwise read this machine's disks.
  static std::string NoMachine;
  static int Folders;
};
std::unique_ptr<testing_files::TemporaryFolder> DevpathListingTest::Temporary;
std::string DevpathListingTest::Root;
std::string DevpathListingTest::NoMachine;
int DevpathListingTest::Folders = 0;

TEST_F(DevpathListingTest, CompactListingIsEfibootmgrs) {
  const Bytes Linux = Var(WriteLoadOption(1, u"Linux", {Pci}, {}));
  struct Case {
    const char* Name;
    Folder Variables;
    int Exit;
    std::string Output; // the whole standard output
    std::string Errors; // part of standard error; empty: nothing there
  } const Cases[] = {
      {"header lines and one line an entry",
       {{"BootCurrent", Var(Hex("0100"))},
        {"Timeout", Var(Hex("0500"))},
        {"BootOrder", Var(Hex("01000200"))},
        {"Boot0001", Linux},
        {"Boot0002", Var(WriteLoadOption(0, u"Old", {Sata}, {}))}},
       0,
       "BootCurrent: 0001\nTimeout: 5 seconds\nBootOrder: 0001,0002\n"
       "Boot0001* Linux\tPci(0x1,0x0)\nBoot0002  Old\tPciRoot(0x0)/Pci(0x1F,0x2)\n",
       ""},
      {"BootNext comes first, as efibootmgr prints it",
       {{"BootNext", Var(Hex("0200"))}, {"BootCurrent", Var(Hex("0100"))}, {"Boot0001", Linux}},
       0,
       "BootNext: 0002\nBootCurrent: 0001\nBoot0001* Linux\tPci(0x1,0x0)\n",
       ""},
      {"no header variables: entry lines only",
       {{"Boot0001", Linux}},
       0,
       "Boot0001* Linux\tPci(0x1,0x0)\n",
       ""},
      {"a tab before each further path",
       {{"Boot0003", Var(WriteLoadOption(1, u"Two", {Pci, Sata}, {}))}},
       0,
       "Boot0003* Two\tPci(0x1,0x0)\tPciRoot(0x0)/Pci(0x1F,0x2)\n",
       ""},
      {"an inactive hidden app",
       {{"Boot0004", Var(WriteLoadOption(0x108, u"Tool", {Pci}, {}))}},
       0,
       "Boot0004  Tool\tPci(0x1,0x0)\n",
       ""},
      {"Driver entries after the boot entries",
       {{"Driver0001", Var(WriteLoadOption(1, u"Drv", {Pci}, {}))},
        {"DriverOrder", Var(Hex("0100"))},
        {"Boot0001", Linux}},
       0,
       "DriverOrder: 0001\nBoot0001* Linux\tPci(0x1,0x0)\nDriver0001* Drv\tPci(0x1,0x0)\n",
       ""},
      // The load option holds 2 bytes: no Attributes to show as active or inactive.
      {"ends inside its attribute word",
       {{"Boot0005", Var(Hex("0100"))}},
       1,
       "Boot0005\n  error        byte 0x4: the data ends inside the 4-byte Attributes (2 bytes)\n",
       "Boot0005-" + Guid + ": byte 0x4: the data ends inside the 4-byte Attributes"},
      // Attributes and FilePathListLength, then a description without its 0 character.
      {"ends inside its description",
       {{"Boot0006", Var(Hex("01000000"
                             "0400"
                             "4100"))}},
       1,
       "Boot0006*\n  error        byte 0xA: Description has no terminating 0 character\n",
       "byte 0xA: Description has no terminating 0 character"},
      // The variable file itself ends inside its attribute word.
      {"variable file cut short",
       {{"Boot0007", Hex("0700")}},
       1,
       "Boot0007\n  error        byte 0x0: the file ends inside its 4-byte attribute word "
       "(2 bytes)\n",
       "byte 0x0: the file ends inside its 4-byte attribute word"},
      // One byte: half a number.
      {"BootCurrent cut short",
       {{"BootCurrent", Var(Hex("01"))}, {"Boot0001", Linux}},
       1,
       "BootCurrent: (no value)\n  error        byte 0x4: the data ends inside its 2-byte "
       "number (1 byte)\nBoot0001* Linux\tPci(0x1,0x0)\n",
       "BootCurrent-" + Guid + ": byte 0x4: the data ends inside its 2-byte number"},
      // A byte after the number: the number is shown, and the fault.
      {"Timeout with a byte too many",
       {{"Timeout", Var(Hex("050000"))}},
       1,
       "Timeout: 5 seconds\n  error        byte 0x6: 1 byte follows its 2-byte number\n"
       "no Boot#### or Driver#### variables\n",
       "Timeout-" + Guid + ": byte 0x6: 1 byte follows its 2-byte number"},
      // No attribute word at all.
      {"BootNext file cut short",
       {{"BootNext", Hex("07")}},
       1,
       "BootNext: (no value)\n  error        byte 0x0: the file ends inside its 4-byte "
       "attribute word (1 bytes)\nno Boot#### or Driver#### variables\n",
       "BootNext-" + Guid + ": byte 0x0"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing_run::ProgramRun Result = Run("boot --dir " + MakeFolder(C.Variables));
    EXPECT_EQ(Result.Exit, C.Exit) << Result.Errors;
    EXPECT_EQ(Result.Output, C.Output);
    if (C.Errors.empty()) {
      EXPECT_EQ(Result.Errors, "");
    } else {
      EXPECT_NE(Result.Errors.find(C.Errors), std::string::npos) << Result.Errors;
    }
  }
}

TEST_F(DevpathListingTest, SingleFilesListOneLineEach) {
  std::string Dir = MakeFolder({{"Boot0001", Var(WriteLoadOption(1, u"Linux", {Pci}, {}))}});
  testing_run::ProgramRun Result = Run("boot " + Dir + "/Boot0001-" + Guid);
  EXPECT_EQ(Result.Exit, 0) << Result.Errors;
  EXPECT_EQ(Result.Output, "Boot0001* Linux\tPci(0x1,0x0)\n");
  testing_run::ProgramRun Verbose =
      Run("boot --verbose --root " + NoMachine + " " + Dir + "/Boot0001-" + Guid);
  EXPECT_EQ(Verbose.Output.find("\nBoot0001  \"Linux\"\n  variable     0x00000007: NV, BS, RT\n"
                                "  attributes   0x00000001: active, category boot\n"),
            0u)
      << Verbose.Output;
}

TEST_F(DevpathListingTest, ControlCharactersAreShownEscaped) {
  struct Case {
    const char* Name;
    std::u16string Description;
    Bytes Path;
    std::string Line; // the compact line, whole
  } const Cases[] = {
      {"plain", u"Linux", Pci, "Boot0001* Linux\tPci(0x1,0x0)"},
      // ESC [ 3 1 m would turn the terminal red.
      {"escape sequence", u"Li\x1B[31mnux", Pci, "Boot0001* Li\\x1B[31mnux\tPci(0x1,0x0)"},
      // A line feed would start a line that looks like another entry.
      {"line feed", u"A\nBoot0009* B", Pci, "Boot0001* A\\nBoot0009* B\tPci(0x1,0x0)"},
      // A tab would split the description from itself where the path should start.
      {"tab and carriage return", u"A\tB\rC", Pci, "Boot0001* A\\tB\\rC\tPci(0x1,0x0)"},
      {"bell and delete", u"A\aB\x7F", Pci, "Boot0001* A\\x07B\\x7F\tPci(0x1,0x0)"},
      // C1 controls: U+0085 is a line break, U+009B a terminal's control introducer.
      {"C1 controls", u"A\u0085B\u009B", Pci, "Boot0001* A\\u0085B\\u009B\tPci(0x1,0x0)"},
      // A right-to-left override makes the rest of the line read backwards.
      {"bidirectional override", u"A\u202EB\u2066", Pci,
       "Boot0001* A\\u202EB\\u2066\tPci(0x1,0x0)"},
      // U+2028 breaks the line in some terminals.
      {"line separator", u"A\u2028B", Pci, "Boot0001* A\\u2028B\tPci(0x1,0x0)"},
      // Half a surrogate pair is no character: shown as its code unit, not as U+FFFD.
      {"surrogate half",
       u"A\xD800"
       u"B",
       Pci, "Boot0001* A\\uD800B\tPci(0x1,0x0)"},
      // A backslash in a description is escaped, so that "\x1B" written out stays readable.
      {"backslash", u"C:\\x1B", Pci, "Boot0001* C:\\\\x1B\tPci(0x1,0x0)"},
      {"printable Unicode stays", u"Caf\u00E9 \u4E2D", Pci,
       "Boot0001* Caf\xC3\xA9 \xE4\xB8\xAD\tPci(0x1,0x0)"},
      // A file name with ESC in it: escaped, its backslashes kept as the path's own.
      {"control character in a path", u"x", FilePath(u"\\EFI\x1B[2J.efi"),
       "Boot0001* x\t\\EFI\\x1B[2J.efi"},
      // Half a surrogate pair in a file name: its code unit, as in a description.
      {"surrogate half in a path", u"x", FilePath(u"\\a\xDC00"), "Boot0001* x\t\\a\\uDC00"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Dir =
        MakeFolder({{"Boot0001", Var(WriteLoadOption(1, C.Description, {C.Path}, {}))}});
    testing_run::ProgramRun Result = Run("boot --dir " + Dir);
    EXPECT_EQ(Result.Exit, 0) << Result.Errors;
    EXPECT_EQ(Result.Output, C.Line + "\n");
    testing_run::ProgramRun Verbose = Run("boot -v --root " + NoMachine + " --dir " + Dir);
    std::string Description = C.Line.substr(10, C.Line.find('\t') - 10);
    EXPECT_NE(Verbose.Output.find("Boot0001  \"" + Description + "\"\n"), std::string::npos)
        << Verbose.Output;
  }
}

TEST_F(DevpathListingTest, OptionalDataIsTextWithItsEncodingWhenItDecodesCleanly) {
  struct Case {
    const char* Name;
    Bytes Data;
    std::string Shown;    // the verbose "as text" value, as printed; empty: no such line
    std::string Text;     // the JSON text
    std::string Encoding; // the JSON encoding; empty: text and encoding are null
  } const Cases[] = {
      {"UCS-2 command line", Ucs2(u"root=/dev/sda1 ro"), "\"root=/dev/sda1 ro\"  (UCS-2)",
       "root=/dev/sda1 ro", "UCS-2"},
      {"ASCII command line", Hex("726F6F743D2F6465762F736461"), "\"root=/dev/sda\"  (ASCII)",
       "root=/dev/sda", "ASCII"},
      {"ASCII with its 0 byte", Hex("717569657400"), "\"quiet\"  (ASCII)", "quiet", "ASCII"},
      // A file written by echo ends in a line feed.
      {"ASCII with a line feed", Hex("71756965740A"), "\"quiet\\n\"  (ASCII)", "quiet\n", "ASCII"},
      {"UTF-8", Hex("6361666EC3A9"), "\"cafn\xC3\xA9\"  (UTF-8)", "cafn\xC3\xA9", "UTF-8"},
      {"UCS-2 with a tab and a backslash", Ucs2(u"a\t\\EFI"), "\"a\\t\\\\EFI\"  (UCS-2)",
       "a\t\\EFI", "UCS-2"},
      // Binary bytes: 0xAA is no UTF-8 lead byte, and U+BBAA no Latin-1 character.
      {"binary", Hex("AABB"), "", "", ""},
      // A lead byte whose sequence is cut short.
      {"UTF-8 cut short", Hex("41C3"), "", "", ""},
      // "/" written in two bytes: an overlong form.
      {"overlong UTF-8", Hex("41C0AF"), "", "", ""},
      // ESC in 8-bit data: binary, not text.
      {"8-bit control character", Hex("1B5B33316D"), "", "", ""},
      // U+0085 in UTF-8: a C1 control.
      {"UTF-8 C1 control", Hex("41C285"), "", "", ""},
      // A 0 byte before the end, as in Windows' "WINDOWS\0" header.
      {"0 inside", Hex("4142004344"), "", "", ""},
      // A lone 0 byte is no text.
      {"only a 0 byte", Hex("00"), "", "", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Dir = MakeFolder({{"Boot0001", Var(WriteLoadOption(1, u"x", {Pci}, C.Data))}});
    testing_run::ProgramRun Verbose = Run("boot -v --root " + NoMachine + " --dir " + Dir);
    EXPECT_EQ(Verbose.Exit, 0) << Verbose.Errors;
    size_t Line = Verbose.Output.find("  as text      ");
    if (C.Shown.empty()) {
      EXPECT_EQ(Line, std::string::npos) << Verbose.Output;
    } else {
      EXPECT_NE(Verbose.Output.find("  as text      " + C.Shown + "\n"), std::string::npos)
          << Verbose.Output;
    }
    json Document = json::parse(Run("boot --json --dir " + Dir).Output, nullptr, false);
    ASSERT_FALSE(Document.is_discarded());
    const json& Optional = Document["entries"][0]["optionalData"];
    if (C.Encoding.empty()) {
      EXPECT_TRUE(Optional["text"].is_null()) << Optional;
      EXPECT_TRUE(Optional["encoding"].is_null()) << Optional;
    } else {
      EXPECT_EQ(Optional["text"], C.Text);
      EXPECT_EQ(Optional["encoding"], C.Encoding);
    }
  }
}

TEST_F(DevpathListingTest, JsonAddsBootCurrentBootNextAndTimeout) {
  std::string Dir = MakeFolder({{"BootCurrent", Var(Hex("0100"))},
                                {"Timeout", Var(Hex("05"))},
                                {"BootOrder", Var(Hex("0100"))},
                                {"Boot0001", Var(WriteLoadOption(1, u"Linux", {Pci}, {}))}});
  testing_run::ProgramRun Result = Run("boot --json --dir " + Dir);
  EXPECT_EQ(Result.Exit, 1) << "a malformed Timeout is bad data";
  json Document = json::parse(Result.Output, nullptr, false);
  ASSERT_FALSE(Document.is_discarded()) << Result.Output;
  EXPECT_EQ(Document["bootCurrent"]["file"], Dir + "/BootCurrent-" + Guid);
  EXPECT_EQ(Document["bootCurrent"]["value"], 1);
  EXPECT_TRUE(Document["bootCurrent"]["error"].is_null());
  EXPECT_TRUE(Document["bootNext"].is_null()) << "absent";
  EXPECT_TRUE(Document["timeout"]["value"].is_null());
  EXPECT_EQ(Document["timeout"]["error"]["offset"], 4);
  EXPECT_EQ(Document["timeout"]["error"]["message"],
            "the data ends inside its 2-byte number (1 byte)");
  // What was there before stays as it was.
  EXPECT_EQ(Document["bootOrder"]["numbers"], json({1}));
  EXPECT_EQ(Document["entries"][0]["description"], "Linux");
  EXPECT_EQ(Document["entries"][0]["active"], true);

  json Single = json::parse(Run("boot --json " + Dir + "/Boot0001-" + Guid).Output);
  EXPECT_TRUE(Single["bootCurrent"].is_null()) << "single files are no listing";
}

TEST_F(DevpathListingTest, BootMakeRefusesAnEmptyPathAndAttributesEfivarfsCannotKeep) {
  struct Case {
    const char* Name;
    std::string Arguments;
    int Exit;
    std::string Errors; // part of standard error; empty: nothing there
  } const Cases[] = {
      // An empty text would make a path of its end node alone.
      {"empty path", "--path ''", 2, "devpath: --path 1: an empty path text names no device"},
      // White space only is as empty.
      {"blank path", "--path 'Pci(0x1,0x0)' --path '  '", 2, "--path 2: an empty path text"},
      // No attribute at all: a write that deletes the variable.
      {"attributes 0", "--path 'Pci(0x1,0x0)' --variable-attributes 0", 2,
       "devpath: --variable-attributes 0x0: a boot entry's variable needs at least NV and BS"},
      // Boot-service and runtime access, but gone at the next reset.
      {"volatile", "--path 'Pci(0x1,0x0)' --variable-attributes 0x6", 2,
       "--variable-attributes 0x6: a boot entry's variable needs at least NV and BS"},
      // Non-volatile, but no boot-service access.
      {"no boot-service access", "--path 'Pci(0x1,0x0)' --variable-attributes 0x1", 2,
       "--variable-attributes 0x1"},
      {"NV and BS", "--path 'Pci(0x1,0x0)' --variable-attributes 0x3", 0, ""},
      {"NV, BS and RT", "--path 'Pci(0x1,0x0)' --variable-attributes 7", 0, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing_run::ProgramRun Result = Run("boot make --description x " + C.Arguments);
    EXPECT_EQ(Result.Exit, C.Exit) << Result.Errors;
    if (C.Errors.empty()) {
      EXPECT_EQ(Result.Errors, "");
      EXPECT_FALSE(Result.Output.empty());
    } else {
      EXPECT_NE(Result.Errors.find(C.Errors), std::string::npos) << Result.Errors;
      EXPECT_EQ(Result.Output, "");
    }
  }
  json Error = json::parse(
      Run("boot make --json --description x --path 'Pci(0x1,0x0)' --variable-attributes 0").Output,
      nullptr, false);
  ASSERT_FALSE(Error.is_discarded());
  EXPECT_NE(Error["error"]["message"].get<std::string>().find("needs at least NV and BS"),
            std::string::npos);
}

TEST_F(DevpathListingTest, HelpStatesTheFormsAndTheEscapes) {
  testing_run::ProgramRun Help = Run("boot --help");
  EXPECT_EQ(Help.Exit, 0);
  for (const char* Said : {"-v,--verbose", "Boot0001* Description<TAB>path", "\\x1B", "\\u0085",
                           "\\\\", "UCS-2", "ASCII or UTF-8"}) {
    EXPECT_NE(Help.Output.find(Said), std::string::npos) << Said << "\n" << Help.Output;
  }
}

} // namespace
