// devpath as a user runs it: the built program on real files, standard input and arguments; its
// exit statuses, the lines a person reads and the JSON a script reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "host/firmware/firmware.h"
#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "testing/corpus.h"
#include "testing/load_option_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"
#include "testing/test_guids.h"

namespace {

using nlohmann::json;
using testing_writer::Bytes;
using testing_writer::Hex;
using testing_writer::WriteLoadOption;
using testing_writer::WriteVariableFile;

const std::string& Guid = testing_guids::GlobalVariable;

using Outcome = testing_run::ProgramRun;
using testing_run::ShellQuote;

using testing_files::ReadFile;

// Replaces earlier content. The stream is a temporary that closes at the end of the statement, so
// the data is on disk before the next program run reads it.
void WriteFile(const std::string& Path, const std::string& Data) {
  std::ofstream(Path, std::ios::binary) << Data;
}
// The iterator pair keeps zero bytes, which device paths are full of; building the string from a
// bare pointer would stop at the first one.
void WriteFile(const std::string& Path, const Bytes& Data) {
  WriteFile(Path, std::string(Data.begin(), Data.end()));
}

class DevpathToolTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = std::make_unique<testing_files::TemporaryFolder>("devpath_tool");
    Dir = Folder->Path();
    Vars = Dir + "/efivars";
    std::filesystem::create_directories(Vars);
    std::filesystem::create_directories(Dir + "/no_machine"); // a root for -v: no disks to read
    Corpus = testing_corpus::DevicePathTexts();
    ASSERT_GE(Corpus.size(), 15u) << "corpus file not found";
    {
      host::Firmware Firmware;
      for (const std::string& Text : Corpus) {
        host::Result<Bytes> Path = host::PathTextToBytes(std::u16string(Text.begin(), Text.end()));
        ASSERT_TRUE(Path.Ok()) << Text;
        CorpusBytes.push_back(*Path);
      }
    }
    const Bytes& Pci = testing_writer::PciPath;
    auto Var = [](const std::string& Name, const Bytes& Data, uint32_t Attributes = 7) {
      WriteFile(Vars + "/" + Name + "-" + Guid, WriteVariableFile(Attributes, Data));
    };
    Var("Boot0000", WriteLoadOption(0x109, u"UEFI Shell", {CorpusBytes[14]}, {}));
    Var("Boot0001", WriteLoadOption(1, u"Linux", {CorpusBytes[0]},
                                    testing_writer::Ucs2(u"root=/dev/nvme0n1p2 ro")));
    Var("Boot0002", WriteLoadOption(1, u"Two paths", {CorpusBytes[1], CorpusBytes[2]}, {}));
    // A zero-length node after the Pci node: file offset 4 + 6 + 14 + 6 = 0x1E.
    Var("Boot0003", WriteLoadOption(1, u"Broken",
                                    {Hex("010106000001"
                                         "01010000"
                                         "7FFF0400")},
                                    Hex("AABB")));
    // FilePathListLength 0x200 runs past the data.
    Var("Boot0004", WriteLoadOption(1, u"Long", {Pci}, {}, 0x200));
    Var("Boot0005", WriteLoadOption(1, u"Stray", {Pci}, {}));
    WriteFile(Vars + "/Boot0006-" + Guid, Hex("0700")); // the attribute word cut short
    Var("BootOrder", Hex("0100"
                         "0300"
                         "0000"
                         "0200"
                         "0400"
                         "0600"
                         "0900"));
    Var("Driver0001", WriteLoadOption(1, u"Driver", {Pci}, {}));
    // Not boot entries: another vendor's GUID, lower-case digits, another global variable.
    WriteFile(Vars + "/Boot0007-12345678-93ca-11d2-aa0d-00e098032b8c",
              WriteVariableFile(7, WriteLoadOption(1, u"Other", {Pci}, {})));
    Var("Boot000a", WriteLoadOption(1, u"Lower", {Pci}, {}));
    Var("Timeout", Hex("0500"));

    WriteFile(Dir + "/raw_option", WriteLoadOption(1, u"Raw", {Pci}, {}));
    WriteFile(Dir + "/path.bin", CorpusBytes[0]);
    WriteFile(Dir + "/path.hex", host::HexBytes(CorpusBytes[0]) + "\n");
    WriteFile(Dir + "/path.txt", Corpus[0] + "\n");
  }
  static void TearDownTestSuite() { Folder.reset(); }

  // Runs devpath with Arguments (a shell word list; "@" stands for the test folder) and Input
  // on its standard input, in the working directory WorkDir when one is given.
  static Outcome Run(const std::string& Arguments, const std::string& Input = "",
                     const std::string& WorkDir = "") {
    testing_run::RunOptions Options;
    Options.Input = Input;
    Options.WorkDir = WorkDir;
    return testing_run::RunProgram(DEVPATH, testing_run::Placed(Arguments, "@", Dir), Options);
  }

  // Parses with exceptions off, so that output that is not JSON fails here with the text shown
  // instead of ending the test with a parse exception. The document is returned by value; a caller
  // that keeps an element of a temporary result must copy it, not bind a reference to it.
  static json Json(const Outcome& Result) {
    json Document = json::parse(Result.Output, nullptr, false);
    EXPECT_FALSE(Document.is_discarded()) << Result.Output;
    return Document;
  }

  static std::unique_ptr<testing_files::TemporaryFolder> Folder;
  // Static because gtest makes a new fixture object for each test, while SetUpTestSuite fills
  // these once before the first.
  static std::string Dir;
  static std::string Vars;
  static std::vector<std::string> Corpus;
  static std::vector<Bytes> CorpusBytes;
};
std::unique_ptr<testing_files::TemporaryFolder> DevpathToolTest::Folder;
std::string DevpathToolTest::Dir;
std::string DevpathToolTest::Vars;
std::vector<std::string> DevpathToolTest::Corpus;
std::vector<Bytes> DevpathToolTest::CorpusBytes;

TEST_F(DevpathToolTest, BootListsEntriesInBootOrderAndGoesOnPastMalformedOnes) {
  Outcome Result = Run("boot --json --dir @/efivars");
  EXPECT_EQ(Result.Exit, 1) << "malformed entries are bad data";
  json Document = Json(Result);
  std::vector<std::string> Names;
  for (const json& Entry : Document["entries"]) {
    Names.push_back(Entry["name"]);
  }
  // The BootOrder sequence 1, 3, 0, 2, 4, 6 comes first, with 9 skipped for want of a variable;
  // then the boot entry outside the order, then the driver. The malformed 0003, 0004 and 0006 keep
  // their places.
  EXPECT_EQ(Names, (std::vector<std::string>{"Boot0001", "Boot0003", "Boot0000", "Boot0002",
                                             "Boot0004", "Boot0006", "Boot0005", "Driver0001"}));
  EXPECT_EQ(Document["bootOrder"]["numbers"], json({1, 3, 0, 2, 4, 6, 9}));
  EXPECT_EQ(Document["notes"], json({"BootOrder names Boot0009, which has no variable"}));
  // The checks below pick entries by position, so a different count stops the test here instead of
  // comparing the wrong entries.
  ASSERT_EQ(Names.size(), 8u);
  const json& Linux = Document["entries"][0];
  EXPECT_EQ(Linux["description"], "Linux");
  EXPECT_EQ(Linux["variableAttributes"], 7);
  EXPECT_EQ(Linux["active"], true);
  EXPECT_EQ(Linux["paths"][0]["text"], Corpus[0]);
  EXPECT_EQ(Linux["optionalData"]["text"], "root=/dev/nvme0n1p2 ro");
  EXPECT_TRUE(Linux["error"].is_null());

  const json& Broken = Document["entries"][1];
  EXPECT_EQ(Broken["description"], "Broken");
  // The offset counts from the start of the file: 4 for the variable attribute word, 6 for the
  // load option's attributes and list length, 14 for "Broken" with its terminator in UTF-16, and 6
  // for the sound Pci node.
  EXPECT_EQ(Broken["error"]["offset"], 0x1E);
  EXPECT_EQ(Broken["error"]["message"], "node length 0 is below 4");
  // The nodes before the bad one are still shown, and complete tells a reader that the text is
  // only a part of the path.
  EXPECT_EQ(Broken["paths"][0]["text"], "Pci(0x1,0x0)");
  EXPECT_EQ(Broken["paths"][0]["complete"], false);
  EXPECT_EQ(Broken["optionalData"]["hex"], "AABB") << "the list length still places the data";

  const json& Shell = Document["entries"][2];
  EXPECT_EQ(Shell["hidden"], true);
  EXPECT_EQ(Shell["category"], "app");
  EXPECT_EQ(Shell["paths"][0]["text"], Corpus[14]);
  // The entry was written with no optional data, which must read as null and not as an empty
  // string.
  EXPECT_TRUE(Shell["optionalData"]["text"].is_null());

  EXPECT_EQ(Document["entries"][3]["paths"].size(), 2u);
  EXPECT_EQ(Document["entries"][3]["paths"][1]["text"], Corpus[2]);
  const json& Long = Document["entries"][4];
  // Points at the FilePathListLength field itself: 4 bytes of variable attributes and 4 of load
  // option attributes come before it.
  EXPECT_EQ(Long["error"]["offset"], 8);
  EXPECT_NE(Long["error"]["message"].get<std::string>().find("FilePathListLength 0x200"),
            std::string::npos);
  // The data starts where the path list ends, so with an unusable list length it cannot be
  // located. This differs from Broken, whose length is sound though a node is not.
  EXPECT_TRUE(Long["optionalData"].is_null());
  // Boot0006 holds two bytes, too few for the attribute word, so the error is at offset 0 and
  // there is no attribute value to report.
  const json& Cut = Document["entries"][5];
  EXPECT_EQ(Cut["error"]["offset"], 0);
  EXPECT_TRUE(Cut["variableAttributes"].is_null());
  EXPECT_EQ(Document["entries"][6]["inOrder"], false);
  EXPECT_EQ(Document["entries"][7]["kind"], "Driver");
}

TEST_F(DevpathToolTest, BootListingForAPerson) {
  Outcome Result = Run("boot -v --root @/no_machine --dir @/efivars");
  EXPECT_EQ(Result.Exit, 1);
  for (const char* Line :
       {"BootOrder: 0001,0003,0000,0002,0004,0006,0009",
        "note: BootOrder names Boot0009, which has no variable", "Boot0003  \"Broken\"",
        "  path         Pci(0x1,0x0)  (cut short",
        "  error        byte 0x1E: node length 0 is below 4",
        "  attributes   0x00000109: active, hidden, category app",
        "  variable     0x00000007: NV, BS, RT", "  as text      \"root=/dev/nvme0n1p2 ro\"",
        "Boot0005  \"Stray\"\n  not in BootOrder", "Driver0001  \"Driver\""}) {
    EXPECT_NE(Result.Output.find(Line), std::string::npos) << Line << "\n" << Result.Output;
  }
  EXPECT_NE(Result.Errors.find("Boot0003-" + Guid + ": byte 0x1E: node length 0 is below 4"),
            std::string::npos)
      << Result.Errors;
  EXPECT_EQ(Result.Output.find("Other"), std::string::npos) << "another vendor's variable";
  EXPECT_EQ(Result.Output.find("Lower"), std::string::npos) << "no load option name";
}

TEST_F(DevpathToolTest, BootOnSingleFilesAndMissingInputs) {
  struct Case {
    const char* Name;
    std::string Arguments;
    int Exit;
    std::string Shows; // in standard output, or standard error for exit 2
  } const Cases[] = {
      {"one variable file", "boot -v --root @/no_machine @/efivars/Boot0001-" + Guid, 0,
       "Boot0001  \"Linux\""},
      {"a raw load option", "boot -v --root @/no_machine --raw @/raw_option", 0,
       "raw_option  \"Raw\""},
      {"a malformed file", "boot @/efivars/Boot0003-" + Guid, 1, "byte 0x1E"},
      {"a missing file", "boot @/nothing", 2, "@/nothing: cannot open"},
      {"a missing directory", "boot --dir @/nowhere", 2, "@/nowhere: no such directory"},
      {"a file for a directory", "boot --dir @/raw_option", 2, "not a directory"},
      {"an empty directory", "boot --dir /", 0, "no Boot#### or Driver#### variables"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Outcome Result = Run(C.Arguments);
    EXPECT_EQ(Result.Exit, C.Exit) << Result.Output << Result.Errors;
    const std::string Shows = testing_run::Placed(C.Shows, "@", Dir);
    const std::string& Where = C.Exit == 2 ? Result.Errors : Result.Output;
    EXPECT_NE(Where.find(Shows), std::string::npos) << Where;
    if (C.Exit == 0) {
      EXPECT_EQ(Result.Errors, "") << "a sound entry has nothing to complain about";
    }
  }
  json Missing = Json(Run("boot --json --dir @/nowhere"));
  EXPECT_NE(Missing["error"]["message"].get<std::string>().find("no such directory"),
            std::string::npos);
}

TEST_F(DevpathToolTest, TextReadsHexFilesAndStandardInput) {
  const std::string Hex0 = host::HexBytes(CorpusBytes[0]);
  const std::string Bin0(CorpusBytes[0].begin(), CorpusBytes[0].end());
  struct Case {
    const char* Name;
    std::string Arguments;
    std::string Input;
    int Exit;
    std::string Output; // the whole standard output
    std::string Errors; // part of standard error; empty: nothing on standard error
  } const Cases[] = {
      {"hex argument", "text " + Hex0, "", 0, Corpus[0] + "\n", ""},
      {"hex in words", "text 02010C00 D041030A 00000000 7FFF0400", "", 0, "PciRoot(0x0)\n", ""},
      {"binary file", "text --file @/path.bin", "", 0, Corpus[0] + "\n", ""},
      {"hex file", "text -f @/path.hex", "", 0, Corpus[0] + "\n", ""},
      {"binary on standard input", "text", Bin0, 0, Corpus[0] + "\n", ""},
      {"hex on standard input", "text -f -", Hex0 + "\n", 0, Corpus[0] + "\n", ""},
      {"display only", "text --display-only " + host::HexBytes(CorpusBytes[6]), "", 0,
       "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x2,0xFFFF,0x0)/CDROM(0x1)\n", ""},
      {"shortcuts", "text --shortcuts " + host::HexBytes(CorpusBytes[12]), "", 0,
       "PciRoot(0x0)/Pci(0x1F,0x0)/Serial(0x0)/Uart(115200,8,N,1)/VenUtf8()\n", ""},
      {"bytes after the end node", "text 7FFF0400AABB", "", 0, "\n",
       "command line: byte 0x4: 2 bytes after the end-of-path node ignored"},
      // A node of length 0 cannot be stepped over.
      {"zero-length node", "text 010106000001 01010000", "", 1, "",
       "command line: byte 0x6: node length below 4"},
      // The bytes stop before an end node.
      {"no end node", "text 010106000001", "", 1, "", "byte 0x6: no end-of-path node"},
      // A node whose Length passes the end of the input.
      {"node past the end", "text 01010800000000", "", 1, "", "byte 0x0: node runs past"},
      {"empty standard input", "text", "", 1, "",
       "standard input: byte 0x0: no device path: the input is empty"},
      // "G" is no hexadecimal digit.
      {"bad hex digit", "text 7FFG0400", "", 1, "", "command line: character 3: not a hexadecimal"},
      {"odd digit count", "text 7FFF040", "", 1, "", "character 6: odd number"},
      {"missing file", "text -f @/nothing", "", 2, "", "cannot open"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Outcome Result = Run(C.Arguments, C.Input);
    EXPECT_EQ(Result.Exit, C.Exit) << Result.Errors;
    EXPECT_EQ(Result.Output, C.Output);
    if (C.Errors.empty()) {
      EXPECT_EQ(Result.Errors, "");
    } else {
      EXPECT_NE(Result.Errors.find(C.Errors), std::string::npos) << Result.Errors;
    }
  }
  json Document = Json(Run("text --json 7FFF0400AABB"));
  EXPECT_EQ(Document["text"], "");
  EXPECT_EQ(Document["size"], 6);
  EXPECT_EQ(Document["consumed"], 4);
  EXPECT_EQ(Document["trailingBytes"], 2);
  json Error = Json(Run("text --json 010106000001 01010000"));
  EXPECT_EQ(Error["error"]["offset"], 6);
  EXPECT_EQ(Error["error"]["unit"], "byte");
  EXPECT_EQ(Error["error"]["input"], "command line");
}

TEST_F(DevpathToolTest, BytesWritesHexOrABinaryFile) {
  Outcome Hex = Run("bytes " + ShellQuote(Corpus[0]));
  EXPECT_EQ(Hex.Exit, 0);
  EXPECT_EQ(Hex.Output, host::HexBytes(CorpusBytes[0]) + "\n");
  EXPECT_EQ(Run("bytes -f @/path.txt").Output, Hex.Output);
  EXPECT_EQ(Run("bytes", Corpus[0] + "\n").Output, Hex.Output);

  Outcome Written = Run("bytes -o @/out.bin " + ShellQuote(Corpus[3]));
  EXPECT_EQ(Written.Exit, 0);
  EXPECT_EQ(ReadFile(Dir + "/out.bin"), std::string(CorpusBytes[3].begin(), CorpusBytes[3].end()));

  json Document = Json(Run("bytes --json " + ShellQuote(Corpus[1])));
  EXPECT_EQ(Document["text"], Corpus[1]);
  EXPECT_EQ(Document["size"], CorpusBytes[1].size());
  EXPECT_EQ(Document["hex"], host::HexBytes(CorpusBytes[1]));

  Outcome Unknown = Run("bytes 'Pci(0x1,0x0)/Foo(1)'");
  EXPECT_EQ(Unknown.Exit, 1);
  EXPECT_EQ(Unknown.Output, "");
  EXPECT_NE(Unknown.Errors.find("command line: character 13: unknown node name\n"
                                "  Pci(0x1,0x0)/Foo(1)\n"
                                "               ^"),
            std::string::npos)
      << Unknown.Errors;
  // The ")" is missing at the end of the text, where it was wanted.
  json Error = Json(Run("bytes --json 'Pci(0x1,0x0)/Pci(0x2'"));
  EXPECT_EQ(Error["error"]["offset"], 20);
  EXPECT_EQ(Error["error"]["unit"], "character");
  Outcome BadUtf8 = Run("bytes -f -", std::string("Pci(0x1,\xFF)"));
  EXPECT_EQ(BadUtf8.Exit, 1);
  EXPECT_NE(BadUtf8.Errors.find("standard input: byte 0x8: malformed UTF-8"), std::string::npos)
      << BadUtf8.Errors;
}

TEST_F(DevpathToolTest, CheckSaysWhichNodeDidNotSurvive) {
  for (const std::string& Text : Corpus) {
    SCOPED_TRACE(Text);
    json Document = Json(Run("check --json " + ShellQuote(Text)));
    EXPECT_EQ(Document["survived"], true);
    EXPECT_EQ(Document["canonical"], Text);
  }
  Outcome Canonical = Run("check 'PciRoot(0)/Pci(31,2)'");
  EXPECT_EQ(Canonical.Exit, 0);
  EXPECT_EQ(Canonical.Output, "PciRoot(0x0)/Pci(0x1F,0x2)\n");

  // An address list with a lone last byte: its text holds whole addresses only.
  const std::string Lossy = "PciRoot(0x0)/Path(2,3,01000000FF)";
  Outcome Lost = Run("check " + ShellQuote(Lossy));
  EXPECT_EQ(Lost.Exit, 1);
  EXPECT_NE(Lost.Output.find("node 2, \"AcpiAdr("), std::string::npos) << Lost.Output;
  EXPECT_NE(Lost.Output.find("at character 13 of that text, did not survive"), std::string::npos);
  json Document = Json(Run("check --json " + ShellQuote(Lossy)));
  EXPECT_EQ(Document["survived"], false);
  EXPECT_EQ(Document["lost"]["nodeIndex"], 1);
  EXPECT_EQ(Document["lost"]["canonicalOffset"], 13);
  EXPECT_NE(Document["lost"]["bytes"], Document["lost"]["returnedBytes"]);

  // Texts refused before any round trip, at the character where the parse stops.
  struct Refused {
    const char* Name;
    std::string Text;
    std::string Errors; // part of standard error
  } const Refusals[] = {
      // An end node written out would hide the Pci node after it: the text is refused there.
      {"end node before the last node", "Pci(0x2,0x0)/Path(0x7F,0xFF)/Pci(0x1,0x0)",
       "character 13: malformed node text"},
      // A character after the last node's closing parenthesis.
      {"text after the last node", "Pci(0x1,0x0)x", "character 12: malformed node text"},
  };
  for (const Refused& C : Refusals) {
    SCOPED_TRACE(C.Name);
    Outcome Result = Run("check " + ShellQuote(C.Text));
    EXPECT_EQ(Result.Exit, 1);
    EXPECT_NE(Result.Errors.find(C.Errors), std::string::npos) << Result.Errors;
  }
}

TEST_F(DevpathToolTest, BootMakeBuildsEntriesThatReadBack) {
  std::string Out = Dir + "/made/Boot0005-" + Guid;
  ASSERT_EQ(std::system(("mkdir -p " + Dir + "/made").c_str()), 0);
  Outcome Made = Run("boot make --description 'Debian' --path " + ShellQuote(Corpus[1]) +
                     " --path " + ShellQuote(Corpus[2]) + " --data-text 'quiet' -o " + Out);
  ASSERT_EQ(Made.Exit, 0) << Made.Errors;
  json Read = Json(Run("boot --json " + Out));
  ASSERT_EQ(Read["entries"].size(), 1u);
  const json& Entry = Read["entries"][0];
  EXPECT_EQ(Entry["name"], "Boot0005");
  EXPECT_EQ(Entry["variableAttributes"], 7) << "NV+BS+RT by default";
  EXPECT_EQ(Entry["attributes"], 1) << "active by default";
  EXPECT_EQ(Entry["description"], "Debian");
  EXPECT_EQ(Entry["paths"][0]["text"], Corpus[1]);
  EXPECT_EQ(Entry["paths"][1]["text"], Corpus[2]);
  EXPECT_EQ(Entry["optionalData"]["text"], "quiet");
  // --data-text is the text's own bytes, as efibootmgr passes a loader's arguments.
  EXPECT_EQ(ReadFile(Out).size(), 4 + 6 + 14 + CorpusBytes[1].size() + CorpusBytes[2].size() + 5);

  // Read, change, write back: the paths and data stay.
  std::string Edited = Dir + "/made/Boot0005.edited";
  ASSERT_EQ(Run("boot make --from " + Out +
                " --description 'Debian (old)' --attributes active,hidden -o " + Edited)
                .Exit,
            0);
  json Again = Json(Run("boot --json " + Edited))["entries"][0];
  EXPECT_EQ(Again["description"], "Debian (old)");
  EXPECT_EQ(Again["hidden"], true);
  ASSERT_EQ(Again["paths"].size(), 2u);
  for (size_t Index = 0; Index < 2; ++Index) {
    EXPECT_EQ(Again["paths"][Index]["hex"], Entry["paths"][Index]["hex"]);
  }
  EXPECT_EQ(Again["optionalData"]["hex"], Entry["optionalData"]["hex"]);

  // Raw: the load option alone; the hex on standard output without -o.
  Outcome Raw = Run("boot make --raw --description x --path 'Pci(0x1,0x0)' --attributes 0x9 "
                    "--data-hex AABB");
  EXPECT_EQ(Raw.Exit, 0);
  EXPECT_EQ(Raw.Output,
            host::HexBytes(WriteLoadOption(9, u"x", {Hex("0101060000017FFF0400")}, Hex("AABB"))) +
                "\n");
  json Document = Json(Run("boot make --json --description x --path 'Pci(0x1,0x0)' "
                           "--variable-attributes 0x27"));
  EXPECT_EQ(Document["variableAttributes"], 0x27);
  EXPECT_EQ(Document["loadOption"]["paths"][0]["offset"], 4 + 10) << "offsets in the file";
}

TEST_F(DevpathToolTest, BootMakeRefusesBadInputAndSilentFirmwareWrites) {
  // Exit 2 stands for a command line that cannot be carried out as given, exit 1 for input whose
  // content is malformed. WorkDir is empty except in the last case, where / makes the relative
  // path lead into /sys/firmware/efi/efivars.
  struct Case {
    const char* Name;
    std::string Arguments;
    int Exit;
    std::string Errors;
    std::string WorkDir = "";
  } const Cases[] = {
      {"no path", "boot make --description x", 2, "needs --description and at least one --path"},
      // The second --path names no node kind at its character 13.
      {"bad path", "boot make --description x --path 'Pci(0x1,0x0)' --path 'Pci(0x1,0x0)/Foo()'", 1,
       "--path 2: character 13: unknown node name"},
      {"bad attributes", "boot make --description x --path 'Pci(0x1,0x0)' --attributes loud", 2,
       "--attributes loud"},
      // "GG" is no hexadecimal byte.
      {"bad data", "boot make --description x --path 'Pci(0x1,0x0)' --data-hex AAGG", 1,
       "--data-hex: character 2"},
      {"two kinds of data",
       "boot make --description x --path 'Pci(0x1,0x0)' --data-hex AA --data-text b", 2,
       "excludes"},
      {"malformed --from", "boot make --from @/efivars/Boot0003-" + Guid + " -o @/never", 1,
       "byte 0x1E: node length 0 is below 4"},
      // efivarfs only takes files named NAME-GUID.
      {"efivarfs file without a GUID",
       "boot make --description x --path 'Pci(0x1,0x0)' -o /sys/firmware/efi/efivars/Boot0009", 2,
       "must be named NAME-GUID"},
      // A relative path into efivarfs is no explicit choice of a firmware variable. (Into a
      // folder efivarfs cannot hold, so that even a write that got past the check would fail.)
      {"relative path into efivarfs",
       "boot make --description x --path 'Pci(0x1,0x0)' -o "
       "sys/firmware/efi/efivars/none/Boot0009-" +
           Guid,
       2, "name it by its full path there", "/"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Outcome Result = Run(C.Arguments, "", C.WorkDir);
    EXPECT_EQ(Result.Exit, C.Exit) << Result.Errors;
    EXPECT_NE(Result.Errors.find(C.Errors), std::string::npos) << Result.Errors;
  }
  // The refused --from run named this file with -o; a malformed source must not leave an output
  // behind.
  EXPECT_NE(access((Dir + "/never").c_str(), F_OK), 0);
}

// --data-text, --data-ucs2, --path and --dialect mean the same in boot make, create and set.
TEST_F(DevpathToolTest, EntryOptionsMeanTheSameInEveryCommand) {
  const std::string Efibootmgr = "'PciRoot(0x0)/Pci(0x1f,0x2)'";
  const std::string Make = "boot make --json --description x ";
  const std::string Create = "boot create --json --dry-run --dir @/efivars --label x ";
  const std::string Set = "boot set --json --dry-run --dir @/efivars 0005 ";
  struct Case {
    const char* Name;
    std::string Arguments;
    std::string OptionalDataHex; // of the entry made or planned
  } const Cases[] = {
      {"make, text", Make + "--path " + Efibootmgr + " --data-text ab", "6162"},
      {"make, UCS-2", Make + "--path " + Efibootmgr + " --data-ucs2 ab", "61006200"},
      {"create, text", Create + "--path " + Efibootmgr + " --data-text ab", "6162"},
      {"create, UCS-2", Create + "--path " + Efibootmgr + " --data-ucs2 ab", "61006200"},
      {"set, text", Set + "--dialect efibootmgr --path " + Efibootmgr + " --data-text ab", "6162"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Outcome Result = Run(C.Arguments);
    ASSERT_EQ(Result.Exit, 0) << Result.Errors;
    json Document = json::parse(Result.Output);
    std::string Hex = Document.contains("hex") ? Document["hex"].get<std::string>()
                                               : Document["plan"][0]["hex"].get<std::string>();
    EXPECT_EQ(Hex.substr(Hex.size() - C.OptionalDataHex.size()), C.OptionalDataHex);
  }
  // A --path fault is bad data at its character, the line shown with a caret under it.
  for (const std::string& Command : {Make, Create, Set}) {
    SCOPED_TRACE(Command);
    Outcome Result =
        Run(Command.substr(0, Command.find("--json")) + Command.substr(Command.find("--json") + 7) +
            "--path 'Pci(0x1,0x0)/Foo()'");
    EXPECT_EQ(Result.Exit, 1) << Result.Errors;
    EXPECT_NE(Result.Errors.find("character 13: unknown node name"), std::string::npos)
        << Result.Errors;
    EXPECT_NE(Result.Errors.find("  Pci(0x1,0x0)/Foo()\n               ^\n"), std::string::npos)
        << Result.Errors;
  }
}

TEST_F(DevpathToolTest, UsageAndHelp) {
  // Usage errors exit with 2, apart from the 1 that stands for bad data, so that a script can tell
  // them apart.
  EXPECT_EQ(Run("").Exit, 2) << "a subcommand is required";
  EXPECT_EQ(Run("frobnicate").Exit, 2);
  EXPECT_EQ(Run("text --bogus").Exit, 2);
  EXPECT_EQ(Run("text --file @/path.bin 7FFF0400").Exit, 2) << "a file or hex, not both";
  for (const char* Help : {"--help", "text --help", "bytes --help", "check --help", "boot --help",
                           "boot make --help"}) {
    SCOPED_TRACE(Help);
    Outcome Result = Run(Help);
    EXPECT_EQ(Result.Exit, 0);
    EXPECT_NE(Result.Output.find("Usage"), std::string::npos);
  }
  // The help must name the efivarfs folder, since writing there takes the full path.
  EXPECT_NE(Run("boot make --help").Output.find("/sys/firmware/efi/efivars"), std::string::npos);
}

TEST_F(DevpathToolTest, RandomFilesNeverCrashTheTool) {
  // A fixed seed gives the same files in each run, so the round number in a failure's trace is
  // enough to reproduce it.
  std::mt19937 Random(20240611);
  const Bytes Seed = WriteVariableFile(7, WriteLoadOption(1, u"Seed", {CorpusBytes[0]}, Hex("AA")));
  for (int Round = 0; Round < 24; ++Round) {
    SCOPED_TRACE(Round);
    Bytes Data = Seed;
    // Even rounds use 0 to 63 random bytes, which mostly tests the outermost checks. Odd rounds
    // damage a sound variable file, so that more of the structure holds and the parser gets
    // further in.
    if (Round % 2 == 0) {
      Data.resize(Random() % 64);
      for (uint8_t& Byte : Data) {
        Byte = static_cast<uint8_t>(Random());
      }
    } else {
      // The flips come before the cut because the index is taken modulo the size, which must not
      // be zero. Two flips may hit the same bit and cancel out.
      for (int Flip = 0; Flip < 4; ++Flip) {
        Data[Random() % Data.size()] ^= static_cast<uint8_t>(1u << (Random() % 8));
      }
      // The + 1 lets the full length through as well as every shorter one down to an empty file.
      Data.resize(Random() % (Data.size() + 1));
    }
    WriteFile(Dir + "/random", Data);
    for (const char* Arguments : {"text -f @/random", "boot @/random", "boot --raw @/random",
                                  "bytes -f @/random", "check -f @/random"}) {
      SCOPED_TRACE(Arguments);
      int Exit = Run(Arguments).Exit;
      // Damaged content may be accepted or reported as bad data. Exit 2 fails too, because the
      // file exists and the command lines are valid.
      EXPECT_TRUE(Exit == 0 || Exit == 1) << Exit;
    }
  }
}

} // namespace
