// devpath run as a program on texts as people write them: white space and byte-order marks
// around a text, hexadecimal or binary files, file names that no text can give back, texts past
// the length limit, and where its messages place a fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "host/support/text_encoding.h"
#include "testing/load_option_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace {

using nlohmann::json;
using testing_run::ProgramRun;
using testing_run::ShellQuote;
using testing_writer::Bytes;
using testing_writer::Hex;

const std::string PciRootHex = "02010C00D041030A000000007FFF0400";
const std::string Bom = "\xEF\xBB\xBF";

// Text in UTF-16 after its byte-order mark, as Windows editors and PowerShell write it.
std::string Utf16(const std::u16string& Text, bool BigEndian) {
  std::string Bytes;
  for (char16_t Char : u"\uFEFF" + Text) {
    const char High = static_cast<char>(Char >> 8);
    const char Low = static_cast<char>(Char & 0xFF);
    Bytes += BigEndian ? std::string{High, Low} : std::string{Low, High};
  }
  return Bytes;
}

// A file path node holding Name, as hexadecimal.
std::string FilePathHex(const std::u16string& Name) {
  Bytes Node = {0x04, 0x04, 0, 0};
  Bytes Text = testing_writer::Ucs2(Name + u'\0');
  Node.insert(Node.end(), Text.begin(), Text.end());
  Node[2] = static_cast<uint8_t>(Node.size());
  return host::HexBytes(Node);
}

std::string Contains(const std::string& Haystack, const std::string& Needle) {
  return Haystack.find(Needle) == std::string::npos ? "missing: " + Needle + "\nin:\n" + Haystack
                                                    : "";
}

class DevpathTextInputTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = std::make_unique<testing_files::TemporaryFolder>("devpath_text_input");
    Dir = Folder->Path();
  }
  static void TearDownTestSuite() { Folder.reset(); }

  // Writes Contents to the test folder's file "input" when there are any, then runs devpath with
  // Arguments, in which "@" stands for that file's path.
  static ProgramRun Run(const std::string& Arguments, const std::string& Contents = "",
                        const std::string& Input = "") {
    const std::string File = Dir + "/input";
    if (!Contents.empty()) {
      std::ofstream(File, std::ios::binary) << Contents;
    }
    testing_run::RunOptions Options;
    Options.Input = Input;
    return testing_run::RunProgram(DEVPATH, testing_run::Placed(Arguments, "@", File), Options);
  }

  static json Json(const ProgramRun& Result) {
    json Document = json::parse(Result.Output, nullptr, false);
    EXPECT_FALSE(Document.is_discarded()) << Result.Output;
    return Document;
  }

  static std::unique_ptr<testing_files::TemporaryFolder> Folder;
  static std::string Dir;
};
std::unique_ptr<testing_files::TemporaryFolder> DevpathTextInputTest::Folder;
std::string DevpathTextInputTest::Dir;

TEST_F(DevpathTextInputTest, WhiteSpaceAndAByteOrderMarkAroundATextAreIgnored) {
  const std::string Option =
      host::HexBytes(testing_writer::WriteLoadOption(1, u"x", {Hex(PciRootHex)}, {}));
  struct Case {
    const char* Name;
    std::string Arguments;
    std::string File;  // the contents of "@", when given
    std::string Input; // standard input
    std::string Output;
  } const Cases[] = {
      {"leading blanks", "bytes '  PciRoot(0x0)'", "", "", PciRootHex + "\n"},
      {"a trailing blank", "bytes 'PciRoot(0x0) '", "", "", PciRootHex + "\n"},
      {"tabs and line breaks", "bytes " + ShellQuote("\t\nPciRoot(0x0)\r\n\t"), "", "",
       PciRootHex + "\n"},
      {"a byte-order mark on the command line", "bytes " + ShellQuote(Bom + "PciRoot(0x0)"), "", "",
       PciRootHex + "\n"},
      {"a file with a mark", "bytes -f @", Bom + "PciRoot(0x0)\n", "", PciRootHex + "\n"},
      {"a file with a mark, blanks and CRLF", "bytes -f @", Bom + " \tPciRoot(0x0) \r\n\r\n", "",
       PciRootHex + "\n"},
      {"a file with blank lines first", "bytes -f @", "\n\nPciRoot(0x0)", "", PciRootHex + "\n"},
      {"standard input with a mark", "bytes", "", Bom + "PciRoot(0x0)\n", PciRootHex + "\n"},
      {"check", "check ' PciRoot(0) '", "", "", "PciRoot(0x0)\n"},
      {"check a file with a mark", "check -f @", Bom + "PciRoot(0)\r\n", "", "PciRoot(0x0)\n"},
      {"a UTF-16LE file", "bytes -f @", Utf16(u"PciRoot(0x0)\r\n", false), "", PciRootHex + "\n"},
      {"UTF-16BE on standard input", "bytes", "", Utf16(u"\tPciRoot(0x0)\n", true),
       PciRootHex + "\n"},
      {"check a UTF-16LE file", "check -f @", Utf16(u"PciRoot(0)/\\\u00E9.efi", false), "",
       "PciRoot(0x0)/\\\xC3\xA9.efi\n"},
      {"boot make --path", "boot make --raw --description x --path ' PciRoot(0x0)\t'", "", "",
       Option + "\n"},
      // White space inside the text is the text's: here the start of a file name.
      {"white space inside stays", "bytes 'PciRoot(0x0)/ a'", "", "",
       "02010C00D041030A0000000004040A002000610000007FFF0400\n"},
      {"a hex file with a mark", "text -f @", Bom + PciRootHex + "\r\n", "", "PciRoot(0x0)\n"},
      {"hex on the command line with a mark", "text " + ShellQuote(Bom + PciRootHex), "", "",
       "PciRoot(0x0)\n"},
      {"hex on standard input with blanks", "text", "", "  " + PciRootHex + " \n",
       "PciRoot(0x0)\n"},
      {"--data-hex with a mark",
       "boot make --raw --description x --path 'PciRoot(0x0)' --data-hex " + ShellQuote(Bom + " "),
       "", "", Option + "\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ProgramRun Result = Run(C.Arguments, C.File, C.Input);
    EXPECT_EQ(Result.Exit, 0) << Result.Errors;
    EXPECT_EQ(Result.Output, C.Output);
    EXPECT_EQ(Result.Errors, "");
  }
  // The JSON gives the text as written.
  json Document = Json(Run("bytes --json ' PciRoot(0x0)'"));
  EXPECT_EQ(Document["text"], " PciRoot(0x0)");
  EXPECT_EQ(Document["hex"], PciRootHex);
}

TEST_F(DevpathTextInputTest, APathTextGivenToTextIsNamedAsOne) {
  const std::string Hint = "this looks like a device-path text; `devpath bytes` reads texts";
  struct Case {
    const char* Name;
    std::string Arguments;
    std::string Input; // standard input
    bool Hinted;
  } const Cases[] = {
      {"piped", "text", "PciRoot(0x0)/Pci(0x1F,0x2)\n", true},
      {"on the command line", "text 'PciRoot(0x0)/Pci(0x1F,0x2)'", "", true},
      {"a dialect text", "text -f -", "ACPI(a0341d0,0)PCI(1f,2)", true},
      // Any word reads as a file path: only a text with a node is named one.
      {"no node", "text", "0201\n", false},
      {"bad hex", "text 02GG", "", false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ProgramRun Result = Run(C.Arguments, "", C.Input);
    EXPECT_EQ(Result.Exit, 1);
    EXPECT_EQ(Result.Errors.find(Hint) != std::string::npos, C.Hinted) << Result.Errors;
  }
}

TEST_F(DevpathTextInputTest, FileNamesHoldingACommaOrSlashAreNamed) {
  const std::string Root = "02010C00D041030A00000000";
  const std::string Comma = Root + FilePathHex(u"\\EFI\\a,b.efi") + "7FFF0400";
  const std::string Slash = FilePathHex(u"\\EFI") + FilePathHex(u"a/b.efi") + "7FFF0400";
  struct Case {
    const char* Name;
    std::string Arguments;
    int Exit;
    std::string Output; // part of standard output
    std::string Errors; // part of standard error; empty: nothing on standard error
  } const Cases[] = {
      // The text names two instances where the bytes hold one file name.
      {"text of a comma", "text " + Comma, 0, "PciRoot(0x0)/\\EFI\\a,b.efi\n",
       "command line: byte 0xC: warning: this path's text does not parse back to these bytes: "
       "node 2, \"\\EFI\\a,b.efi\": its file name holds \",\", which a path text reads as the "
       "start "
       "of another instance"},
      // The text names three nodes where the bytes hold two.
      {"text of a slash", "text " + Slash, 0, "\\EFI/a/b.efi\n",
       "byte 0xE: warning: this path's text does not parse back to these bytes: node 2, "
       "\"a/b.efi\": its file name holds \"/\""},
      {"text of a sound file name", "text " + Root + FilePathHex(u"\\EFI\\a.efi") + "7FFF0400", 0,
       "PciRoot(0x0)/\\EFI\\a.efi\n", ""},
      {"the display form promises nothing", "text --display-only " + Comma, 0,
       "PciRoot(0x0)/\\EFI\\a,b.efi\n", ""},
      // What text printed for the comma above, checked: it is also the text of two instances.
      {"check of a comma", "check '\\EFI\\a,b.efi'", 1,
       "node 1, the file path \"\\EFI\\a\" at character 0 of that text, is followed by another "
       "file path: a \",\" there starts another instance",
       ""},
      {"check of a slash", "check 'PciRoot(0x0)/\\EFI/BOOT\\x.efi'", 1,
       "node 2, the file path \"\\EFI\" at character 13 of that text, is followed by another file "
       "path: a \"/\" there starts another node",
       ""},
      {"check of file paths after other nodes", "check 'PciRoot(0x0)/\\a.efi,PciRoot(0x0)/\\b.efi'",
       0, "PciRoot(0x0)/\\a.efi,PciRoot(0x0)/\\b.efi\n", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ProgramRun Result = Run(C.Arguments);
    EXPECT_EQ(Result.Exit, C.Exit) << Result.Errors;
    EXPECT_EQ(Contains(Result.Output, C.Output), "");
    if (C.Errors.empty()) {
      EXPECT_EQ(Result.Errors, "");
    } else {
      EXPECT_EQ(Contains(Result.Errors, C.Errors), "");
    }
  }
  json Text = Json(Run("text --json " + Comma));
  EXPECT_EQ(Text["parsesBack"], false);
  EXPECT_EQ(Text["notParsedBack"]["nodeIndex"], 1);
  EXPECT_EQ(Text["notParsedBack"]["offset"], 12);
  EXPECT_EQ(Text["notParsedBack"]["text"], "\\EFI\\a,b.efi");
  EXPECT_EQ(Json(Run("text --json " + Root + "7FFF0400"))["parsesBack"], true);
  EXPECT_TRUE(Json(Run("text --json --display-only " + Comma))["parsesBack"].is_null());
  json Check = Json(Run("check --json '\\EFI\\a,b.efi'"));
  EXPECT_EQ(Check["survived"], true) << "the bytes come back; the text is what is in doubt";
  EXPECT_EQ(Check["splitFileName"]["nodeIndex"], 0);
  EXPECT_EQ(Check["splitFileName"]["separator"], ",");
  EXPECT_EQ(Run("check --json '\\EFI\\a,b.efi'").Exit, 1);

  const std::string Help = Run("text --help").Output;
  EXPECT_EQ(Contains(Help, "a warning on standard error names the first node"), "");
  EXPECT_EQ(Contains(Help, "a file name holding \",\" or \"/\" reads back as two"), "");
  EXPECT_EQ(Contains(Run("check --help").Output, "Exit status 1 when a node does not come back"),
            "");
}

TEST_F(DevpathTextInputTest, ATextPastTheLimitSaysSo) {
  // 1,000,000 characters exactly: "Pci(0x000,0x0)" and 76922 times "/Pci(0x0,0x0)".
  std::string AtLimit = "Pci(0x000,0x0)";
  for (int Node = 0; Node < 76922; ++Node) {
    AtLimit += "/Pci(0x0,0x0)";
  }
  ASSERT_EQ(AtLimit.size(), 1000000u);
  struct Case {
    const char* Name;
    std::string Arguments;
    std::string File;
    int Exit;
    std::string Errors; // part of standard error; empty: nothing on standard error
  } const Cases[] = {
      {"at the limit, with white space around", "bytes -f @", "  " + AtLimit + "\r\n", 0, ""},
      // One character more than a path text may hold.
      {"one past the limit", "bytes -f @", AtLimit + "0", 1,
       "input: character 1000000: a path text holds at most 1000000 characters; this one has "
       "1000001\n"},
      // Past the limit after leading white space, counted in the text as given.
      {"past the limit after blanks", "check -f @", "\t" + AtLimit + "/Pci(0x0,0x0)", 1,
       "input: character 1000001: a path text holds at most 1000000 characters; this one has "
       "1000013\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ProgramRun Result = Run(C.Arguments, C.File);
    EXPECT_EQ(Result.Exit, C.Exit) << Result.Errors.substr(0, 300);
    if (C.Errors.empty()) {
      EXPECT_EQ(Result.Errors, "");
    } else {
      EXPECT_EQ(Contains(Result.Errors, C.Errors), "");
      EXPECT_EQ(Result.Errors.find("malformed"), std::string::npos) << Result.Errors;
    }
  }
}

TEST_F(DevpathTextInputTest, HexOrBinaryByAStatedRule) {
  const Bytes Binary = Hex(PciRootHex);
  const std::string BinaryFile(Binary.begin(), Binary.end());
  struct Case {
    const char* Name;
    std::string Arguments;
    std::string File;
    int Exit;
    std::string Output;   // the whole standard output
    std::string Errors;   // part of standard error; empty: nothing on standard error
    bool OneLine = false; // standard error is the message alone, no line of the input under it
  } const Cases[] = {
      {"hex", "text -f @", PciRootHex, 0, "PciRoot(0x0)\n", ""},
      {"hex with separators", "text -f @", "02:01:0C:00-D0:41:03:0A 00000000\n7F-FF-04-00", 0,
       "PciRoot(0x0)\n", ""},
      {"binary", "text -f @", BinaryFile, 0, "PciRoot(0x0)\n", ""},
      // Hexadecimal with a stray "zz": reported at its byte, not read as binary.
      {"nearly hex", "text -f @", PciRootHex + " zz", 1, "",
       "input: byte 0x21: not a hexadecimal digit (the input is read as hexadecimal text, as "
       "most of it is digits; --binary reads its bytes as the path)\n"
       "  " +
           PciRootHex +
           " zz\n"
           "                                   ^"},
      // The same on standard input, and after a byte-order mark, whose bytes are counted.
      {"nearly hex after a mark", "text -f @", Bom + "7FFF0400 x", 1, "",
       "input: byte 0xC: not a hexadecimal digit"},
      // A path text is not hexadecimal spoilt: it is read as bytes, as before.
      {"a path text", "text -f @", "PciRoot(0x0)", 1, "", "byte 0x0: node runs past the end"},
      {"--binary on hex digits", "text --binary -f @", PciRootHex, 1, "",
       "byte 0x0: node runs past the end"},
      {"--binary on nearly hex", "text --binary -f @", PciRootHex + " zz", 1, "",
       "byte 0x0: node runs past the end"},
      // The binary path's first byte, 0x02, is no digit; bytes that are no text are not shown.
      {"--hex on binary", "text --hex -f @", BinaryFile, 1, "",
       "input: byte 0x0: not a hexadecimal digit\n", true},
      {"--hex on hex", "text --hex -f @", PciRootHex, 0, "PciRoot(0x0)\n", ""},
      {"--hex and words", "text --hex " + PciRootHex, "", 0, "PciRoot(0x0)\n", ""},
      // Words on the command line are always hexadecimal: their faults stay by character.
      {"a stray in words", "text " + PciRootHex + " zz", "", 1, "",
       "command line: character 33: not a hexadecimal digit\n"},
      {"--binary and words", "text --binary " + PciRootHex, "", 2, "", "excludes"},
      {"--binary and --hex", "text --binary --hex -f @", PciRootHex, 2, "", "excludes"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ProgramRun Result = Run(C.Arguments, C.File);
    EXPECT_EQ(Result.Exit, C.Exit) << Result.Errors;
    EXPECT_EQ(Result.Output, C.Output);
    if (C.Errors.empty()) {
      EXPECT_EQ(Result.Errors, "");
    } else {
      EXPECT_EQ(Contains(Result.Errors, C.Errors), "");
    }
    if (C.OneLine) {
      EXPECT_EQ(Result.Errors.find('\n'), Result.Errors.size() - 1) << Result.Errors;
    }
  }
  ProgramRun Piped = Run("text", "", PciRootHex + " zz");
  EXPECT_EQ(Contains(Piped.Errors, "standard input: byte 0x21: not a hexadecimal digit"), "");
  json Error = Json(Run("text --json -f @", PciRootHex + " zz"));
  EXPECT_EQ(Error["error"]["offset"], 33);
  EXPECT_EQ(Error["error"]["unit"], "byte");

  const std::string Help = Run("text --help").Output;
  for (const char* Rule :
       {"A file is read as hexadecimal text when, once white space, the",
        "separators \":\" and \"-\" and a leading byte-order mark are removed, all of it is",
        "stray characters is refused at the first of them, by its byte. --hex or",
        "--binary says which a file is instead.", "--hex", "--binary"}) {
    EXPECT_EQ(Contains(Help, Rule), "");
  }
}

TEST_F(DevpathTextInputTest, FaultsArePlacedWhereTheyAreOnTheirLine) {
  struct Case {
    const char* Name;
    std::string Arguments;
    std::string File;
    std::string Errors; // part of standard error
  } const Cases[] = {
      // The ")" was wanted at the end of the text, not at the node's start.
      {"missing parenthesis", "bytes 'PciRoot(0x0'", "",
       "command line: character 11: \")\" missing: the \"(\" at character 7 is still open at the "
       "end of the text\n"
       "  PciRoot(0x0\n"
       "             ^\n"},
      {"missing in the last node", "check 'Pci(0x1,0x0)/Pci(0x2'", "",
       "character 20: \")\" missing: the \"(\" at character 16"},
      {"missing before trailing blanks", "bytes ' Pci(0x1,0x0)/Pci(0x2  '", "",
       "character 21: \")\" missing: the \"(\" at character 17"},
      {"missing in --path", "boot make --description x --path 'PciRoot(0x0'", "",
       "--path 1: character 11: \")\" missing"},
      // Line 2 holds the fault: the caret stands under it there.
      {"second line", "bytes -f @", "PciRoot(0x0)/Pci(0x1,\n0x0)/Foo(1)\n",
       "input: character 27 (line 2, column 6): unknown node name\n"
       "  0x0)/Foo(1)\n"
       "       ^\n"},
      {"second line, missing parenthesis", "check -f @", "PciRoot(0x0)/Pci(0x1,\r\n0x0\r\n",
       "input: character 26 (line 2, column 4): \")\" missing: the \"(\" at character 16 is still "
       "open at the end of the text\n"
       "  0x0\n"
       "     ^\n"},
      // A tab before the fault stays a tab before the caret, so that both line up.
      {"a tab on the line", "bytes -f @", "PciRoot(0x0)/Pci(0x1,\n\t0x0)/Foo(1)",
       "(line 2, column 7): unknown node name\n"
       "  \t0x0)/Foo(1)\n"
       "  \t     ^\n"},
      // "é" is one character and one column.
      {"a character of two bytes", "bytes -f @", "\\\xC3\xA9/Foo(1)",
       "input: character 3: unknown node name\n"
       "  \\\xC3\xA9/Foo(1)\n"
       "     ^\n"},
      // A byte-order mark is the text's first character, and takes no column.
      {"after a byte-order mark", "bytes -f @", Bom + "Foo(1)",
       "input: character 1: unknown node name\n"
       "  Foo(1)\n"
       "  ^\n"},
      {"hex on its third line", "text -f @", "02010C00\nD041030A00000000\n7FFF0400 zz\n",
       "input: byte 0x23 (line 3, column 10): not a hexadecimal digit"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ProgramRun Result = Run(C.Arguments, C.File);
    EXPECT_EQ(Result.Exit, 1) << Result.Errors;
    EXPECT_EQ(Contains(Result.Errors, C.Errors), "");
  }
  json Error = Json(Run("check --json 'PciRoot(0x0'"));
  EXPECT_EQ(Error["error"]["offset"], 11);
  EXPECT_EQ(Error["error"]["unit"], "character");
}

} // namespace
