// devpath run as a program on path texts whose parameters the parse does not keep: bytes, check
// and boot make refuse them, naming the node, the parameter, its character and what it became,
// and take them with a warning under --lenient; other spellings of the same values pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "testing/corpus.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace {

using nlohmann::json;
using testing_run::ProgramRun;
using testing_run::ShellQuote;

ProgramRun Devpath(const std::string& Arguments) {
  return testing_run::RunProgram(DEVPATH, Arguments);
}

// The canonical reader alone: under the default --dialect auto, a loss of the canonical reading
// sends the text on to the dialects, which read some of these (a MAC with colons, a GUID in
// braces) as the slips they are (tests/tools/devpath_dialect_test.cpp).
const std::string CanonicalOnly = "--dialect canonical ";

struct Loss {
  const char* Name;
  std::string Text;
  size_t Node;      // from 1, as the message counts
  size_t Parameter; // from 1
  uint64_t Offset;
  std::string Written;
  std::optional<std::string> Became; // absent: dropped
};

const Loss Losses[] = {
    // Colons are no part of the MAC parameter: all twelve digits become 0.
    {"MAC address with colons", "MAC(00:11:22:33:44:55,0x1)", 1, 1, 4, "00:11:22:33:44:55",
     "000000000000"},
    // A GUID in braces converts to nothing: the partition GUID is zeros.
    {"partition GUID in braces", "HD(1,GPT,{3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E},0x800,0x100000)",
     1, 3, 9, "{3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E}", "00000000-0000-0000-0000-000000000000"},
    // A GUID without its dashes: the same.
    {"partition GUID without dashes", "HD(1,GPT,3E2B1C4D5A6F4B8C9D0E1F2A3B4C5D6E,0x800,0x100000)",
     1, 3, 9, "3E2B1C4D5A6F4B8C9D0E1F2A3B4C5D6E", "00000000-0000-0000-0000-000000000000"},
    // Vendor data is digit pairs: "0x" is not a digit, so all data is zero.
    {"vendor data as a number", "VenHw(99E275E7-75A0-4B37-A2E6-C5385E6C00CB,0xABCD)", 1, 2, 43,
     "0xABCD", "000000"},
    // The PCI device number has 8 bits.
    {"device number past its field", "Pci(0x100,2)", 1, 1, 4, "0x100", "0x0"},
    // The URI is its first parameter; the rest is dropped.
    {"URI cut at a comma", "Uri(http://h/a,b.efi)", 1, 2, 15, "b.efi", std::nullopt},
    // In the second node: a keyword in the wrong case reads as the number 0.
    {"keyword in the wrong case", "PciRoot(0)/IPv4(1.2.3.4,tcp)", 2, 2, 24, "tcp", "0x0"},
};

// What a message says of a loss: "node K NAME, parameter P "W" is read as "B"".
std::string Finding(const Loss& C, const std::string& NodeName) {
  std::string Text = "node " + std::to_string(C.Node) + " " + NodeName + ", parameter " +
                     std::to_string(C.Parameter) + " \"" + C.Written + "\" ";
  return Text + (C.Became ? "is read as \"" + *C.Became + "\"" : "is dropped");
}

// The same, placed: "character N: " before it.
std::string Message(const Loss& C, const std::string& NodeName) {
  return "character " + std::to_string(C.Offset) + ": " + Finding(C, NodeName);
}

// The node's name: the text of the node that holds the offset, up to its "(".
std::string NodeNameAt(const Loss& C) {
  size_t Open = C.Text.rfind('(', C.Offset);
  size_t Start = C.Text.rfind('/', Open);
  Start = Start == std::string::npos ? 0 : Start + 1;
  return C.Text.substr(Start, Open - Start);
}

TEST(DevpathMeaningTest, LossesAreRefusedByEveryCommandThatTakesAPath) {
  for (const Loss& C : Losses) {
    SCOPED_TRACE(C.Name);
    const std::string Said = Message(C, NodeNameAt(C));
    ProgramRun Bytes = Devpath("bytes " + CanonicalOnly + ShellQuote(C.Text));
    EXPECT_EQ(Bytes.Exit, 1);
    EXPECT_EQ(Bytes.Output, "");
    EXPECT_NE(Bytes.Errors.find("devpath: command line: " + Said), std::string::npos)
        << Bytes.Errors;
    EXPECT_NE(Bytes.Errors.find("--lenient"), std::string::npos) << "the way out is named";

    ProgramRun Check = Devpath("check " + CanonicalOnly + ShellQuote(C.Text));
    EXPECT_EQ(Check.Exit, 1);
    EXPECT_NE(Check.Output.find("command line: " + Said), std::string::npos) << Check.Output;

    ProgramRun Make = Devpath("boot make " + CanonicalOnly +
                              "--description x --path 'Pci(0x1,0x0)' --path " + ShellQuote(C.Text));
    EXPECT_EQ(Make.Exit, 1);
    EXPECT_EQ(Make.Output, "") << "no entry is written";
    EXPECT_NE(Make.Errors.find("devpath: --path 2: " + Said), std::string::npos) << Make.Errors;
  }
}

TEST(DevpathMeaningTest, LenientTakesALossWithAWarning) {
  for (const Loss& C : Losses) {
    SCOPED_TRACE(C.Name);
    const std::string Warning = "devpath: command line: character " + std::to_string(C.Offset) +
                                ": warning: " + Finding(C, NodeNameAt(C));
    ProgramRun Lenient = Devpath("bytes " + CanonicalOnly + "--lenient " + ShellQuote(C.Text));
    EXPECT_EQ(Lenient.Exit, 0);
    EXPECT_NE(Lenient.Errors.find(Warning), std::string::npos) << Lenient.Errors;
    EXPECT_NE(Lenient.Errors.find("warning: "), std::string::npos) << Lenient.Errors;
    // What it is taken as: the bytes of the canonical text, which says what became of it.
    std::string Canonical =
        Devpath("check " + CanonicalOnly + "--lenient " + ShellQuote(C.Text)).Output;
    ASSERT_FALSE(Canonical.empty());
    Canonical.pop_back();
    EXPECT_EQ(Lenient.Output, Devpath("bytes " + CanonicalOnly + ShellQuote(Canonical)).Output);

    ProgramRun Make = Devpath("boot make " + CanonicalOnly + "--lenient --description x --path " +
                              ShellQuote(C.Text));
    EXPECT_EQ(Make.Exit, 0) << Make.Errors;
    EXPECT_NE(Make.Errors.find("warning: "), std::string::npos) << Make.Errors;
  }
}

TEST(DevpathMeaningTest, CheckAndBytesSayItInJson) {
  json Check = json::parse(
      Devpath("check " + CanonicalOnly + "--json " + ShellQuote(Losses[0].Text)).Output);
  EXPECT_EQ(Check["survived"], true) << "the canonical text itself survives the trip";
  EXPECT_EQ(Check["meaningKept"], false);
  ASSERT_EQ(Check["changedParameters"].size(), 1u);
  const json& Changed = Check["changedParameters"][0];
  EXPECT_EQ(Changed["nodeIndex"], 0);
  EXPECT_EQ(Changed["node"], "MAC");
  EXPECT_EQ(Changed["parameterIndex"], 0);
  EXPECT_EQ(Changed["offset"], 4);
  EXPECT_EQ(Changed["written"], "00:11:22:33:44:55");
  EXPECT_EQ(Changed["became"], "000000000000");
  json Dropped = json::parse(
      Devpath("check " + CanonicalOnly + "--json " + ShellQuote("Uri(http://h/a,b.efi)")).Output);
  EXPECT_TRUE(Dropped["changedParameters"][0]["became"].is_null());

  json Bytes = json::parse(Devpath("bytes --json 'Pci(0x100,2)'").Output);
  EXPECT_EQ(Bytes["error"]["offset"], 4);
  EXPECT_EQ(Bytes["error"]["unit"], "character");
}

TEST(DevpathMeaningTest, RespellingsOfTheSameValuesPass) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Canonical;
  } const Cases[] = {
      {"decimal numbers", "PciRoot(0)/Pci(31,2)/Sata(0,65535,0)",
       "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)"},
      {"leading zeros and lower-case digits", "Pci(0x01f,002)", "Pci(0x1F,0x2)"},
      {"lower-case GUID, start and size in decimal",
       "HD(1,GPT,3e2b1c4d-5a6f-4b8c-9d0e-1f2a3b4c5d6e,2048,1048576)",
       "HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)"},
      {"a number for a keyword", "IPv4(192.168.0.1,6,DHCP)",
       "IPv4(192.168.0.1,TCP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)"},
      {"optional parameters left out", "Sata(1)", "Sata(0x1,0xFFFF,0x0)"},
      {"a MAC address in lower case, its interface type left out", "MAC(0011223344aa)",
       "MAC(0011223344AA,0x0)"},
      {"the quotes of a serial number left out", "UsbWwid(0x781,0x5583,0,4C530001)",
       "UsbWwid(0x781,0x5583,0x0,\"4C530001\")"},
      {"a shortened IPv6 address", "Dns(2001:db8::53)",
       "Dns(2001:0DB8:0000:0000:0000:0000:0000:0053)"},
      {"a root bridge by its ACPI identifier", "Acpi(PNP0A03,0)/Pci(0x1,0x0)",
       "PciRoot(0x0)/Pci(0x1,0x0)"},
      {"the generic form", "HardwarePath(1,0102)", "Pci(0x2,0x1)"},
      {"a shortcut form", "VenUtf8()", "VenMsg(AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ProgramRun Bytes = Devpath("bytes " + ShellQuote(C.Text));
    EXPECT_EQ(Bytes.Exit, 0) << Bytes.Errors;
    EXPECT_EQ(Bytes.Errors, "");
    EXPECT_EQ(Bytes.Output, Devpath("bytes " + ShellQuote(C.Canonical)).Output);
    ProgramRun Check = Devpath("check " + ShellQuote(C.Text));
    EXPECT_EQ(Check.Exit, 0) << Check.Output;
    EXPECT_EQ(Check.Output, C.Canonical + "\n");
    EXPECT_EQ(Devpath("boot make --description x --path " + ShellQuote(C.Text)).Exit, 0);
  }
}

TEST(DevpathMeaningTest, EveryCorpusPathPassesAsItIs) {
  std::vector<std::string> Corpus = testing_corpus::DevicePathTexts();
  ASSERT_GE(Corpus.size(), 15u) << "corpus file not found";
  for (const std::string& Text : Corpus) {
    SCOPED_TRACE(Text);
    json Document = json::parse(Devpath("check --json " + ShellQuote(Text)).Output);
    EXPECT_EQ(Document["meaningKept"], true);
    EXPECT_EQ(Document["changedParameters"].size(), 0u);
    ProgramRun Bytes = Devpath("bytes " + ShellQuote(Text));
    EXPECT_EQ(Bytes.Exit, 0);
    EXPECT_EQ(Bytes.Errors, "");
  }
}

TEST(DevpathMeaningTest, AFileNamesItselfAndTheCharacter) {
  const testing_files::TemporaryFolder Folder("devpath_meaning");
  const std::string File = Folder / "path.txt";
  std::ofstream(File) << "PciRoot(0x0)/Pci(0x100,0x0)\n";
  ProgramRun Bytes = Devpath("bytes -f " + ShellQuote(File));
  EXPECT_EQ(Bytes.Exit, 1);
  EXPECT_NE(Bytes.Errors.find(File + ": character 17: node 2 Pci, parameter 1 \"0x100\""),
            std::string::npos)
      << Bytes.Errors;
}

} // namespace
