// devpath's --dialect: every dialect form read by bytes as auto and as its own dialect, check
// naming the dialect it read, boot make's --path, and the canonical texts of tests/data/ read by
// auto exactly as by the canonical reader.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host/firmware/firmware.h"
#include "host/pathtext/dialect_choice.h"
#include "host/pathtext/efibootmgr_style.h"
#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "testing/corpus.h"
#include "testing/dialect_forms.h"
#include "testing/program_run.h"

namespace {

using nlohmann::json;
using testing_dialect::kForms;
using testing_run::ProgramRun;
using testing_run::ShellQuote;

ProgramRun Devpath(const std::string& Arguments) {
  return testing_run::RunProgram(DEVPATH, Arguments);
}

const char* WordOf(Dialect Which) {
  return DialectName(Which);
}

// Auto too: where the canonical parsers would read a form with zeros (efibootmgr's IPv4 and
// IPv6 with "<->", the shell's HD(PartN,Sig...), a MAC with colons, GUIDs in braces), the check
// that nothing of a canonical reading was lost sends auto on to the dialects.
TEST(DevpathDialectTest, BytesReadsEveryFormInItsDialectAndAsAuto) {
  for (const testing_dialect::Form& Row : kForms) {
    SCOPED_TRACE(Row.Name);
    ProgramRun Own =
        Devpath(std::string("bytes --dialect ") + WordOf(Row.Which) + " " + ShellQuote(Row.Text));
    EXPECT_EQ(Own.Exit, 0) << Own.Errors;
    EXPECT_EQ(Own.Output, std::string(Row.Hex) + "\n");
    ProgramRun Auto = Devpath("bytes " + ShellQuote(Row.Text));
    EXPECT_EQ(Auto.Exit, 0) << Auto.Errors;
    EXPECT_EQ(Auto.Output, std::string(Row.Hex) + "\n");
  }
}

TEST(DevpathDialectTest, TheDialectReadIsNamedOnStandardErrorAndInJson) {
  const std::string Text = "ACPI(a0341d0,0)PCI(1f,2)USB(0,0)";
  ProgramRun Plain = Devpath("bytes " + ShellQuote(Text));
  EXPECT_EQ(Plain.Errors, "devpath: command line: read as legacy text\n");
  ProgramRun Document = Devpath("bytes --json " + ShellQuote(Text));
  EXPECT_EQ(json::parse(Document.Output)["dialect"], "legacy");
  EXPECT_EQ(Document.Errors, "devpath: command line: read as legacy text\n");
  ProgramRun Canonical = Devpath("bytes --json 'PciRoot(0x0)'");
  EXPECT_EQ(json::parse(Canonical.Output)["dialect"], "canonical");
  EXPECT_EQ(Devpath("bytes 'PciRoot(0x0)'").Errors, "");
}

TEST(DevpathDialectTest, CheckPrintsTheCanonicalTextOfADialectText) {
  ProgramRun Checked = Devpath("check 'Acpi(PNP0A03,0)/Pci(1F|2)/Usb(1,0)'");
  EXPECT_EQ(Checked.Exit, 0) << Checked.Errors;
  EXPECT_EQ(Checked.Output, "PciRoot(0x0)/Pci(0x1F,0x2)/USB(0x1,0x0)\n");
  EXPECT_EQ(Checked.Errors, "devpath: command line: read as shell text\n");
  ProgramRun Document = Devpath("check --json 'FvVol(7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1)'");
  json Parsed = json::parse(Document.Output);
  EXPECT_EQ(Parsed["dialect"], "efibootmgr");
  EXPECT_EQ(Parsed["canonical"], "Fv(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)");
}

TEST(DevpathDialectTest, ADialectNamedRefusesWhatItCannotRead) {
  struct Case {
    const char* Name;
    const char* Arguments;
    const char* Message;
  } kCases[] = {
      // A canonical text is not old efibootmgr's: it has no PciRoot.
      {"canonical as legacy", "bytes --dialect legacy 'PciRoot(0x0)'",
       "character 0: not legacy text"},
      // The shell's short HD form lacks start and size.
      {"shell placeholder", "bytes --dialect shell 'HD(Part1,Sigxxx)'",
       "character 12: not shell text"},
      // Auto, where every reader refuses: old efibootmgr's reading got furthest, to FOO.
      {"auto names the furthest reading", "bytes 'ACPI(a0341d0,0)PCI(1f,2)FOO(1)'",
       "character 24: no reader takes this text; legacy reads furthest and stops here: no node"},
      // efibootmgr reads SCSI's fields in decimal, old efibootmgr in hexadecimal.
      {"auto between two readings", "bytes 'SCSI(10,1)'",
       "character 0: the efibootmgr and legacy readings of this text differ"},
      // --dialect canonical never asks a dialect.
      {"canonical only", "bytes --dialect canonical 'ACPI(a0341d0,0)PCI(1f,2)'", "character"},
      {"unknown dialect", "bytes --dialect klingon 'PciRoot(0x0)'", "--dialect"},
  };
  for (const Case& C : kCases) {
    SCOPED_TRACE(C.Name);
    ProgramRun Result = Devpath(C.Arguments);
    EXPECT_NE(Result.Exit, 0);
    EXPECT_NE(Result.Errors.find(C.Message), std::string::npos) << Result.Errors;
  }
}

TEST(DevpathDialectTest, BootMakeReadsADialectPath) {
  ProgramRun Made =
      Devpath("boot make --raw --description x --path 'ACPI(a0341d0,0)PCI(1f,2)' --dialect legacy");
  EXPECT_EQ(Made.Exit, 0) << Made.Errors;
  EXPECT_NE(Made.Output.find("02010C00D041030A0000000001010600021F7FFF0400"), std::string::npos)
      << Made.Output;
  EXPECT_EQ(Made.Errors, "devpath: --path 1: read as legacy text\n");
}

// Auto never changes a text the canonical reader accepts.
TEST(DevpathDialectTest, AutoReadsEveryCanonicalTextAsTheCanonicalReaderDoes) {
  host::Firmware Firmware;
  std::vector<std::u16string> Texts = testing_corpus::DevicePathTexts16();
  ASSERT_GE(Texts.size(), 15u);
  for (const std::u16string& Text : Texts) {
    SCOPED_TRACE(host::Ucs2ToUtf8(Text));
    host::Result<std::vector<uint8_t>> Canonical = host::PathTextToBytes(Text);
    host::Result<host::DialectReading> Auto =
        host::ReadDialectText(Text, host::DialectChoice::Auto);
    ASSERT_TRUE(Canonical);
    ASSERT_TRUE(Auto);
    EXPECT_EQ(Auto->Bytes, *Canonical);
    EXPECT_EQ(Auto->Dialect, "canonical");
  }
}

// text --style efibootmgr of every path of tests/data/ reads back with --dialect efibootmgr.
TEST(DevpathDialectTest, EveryCorpusPathRoundTripsThroughTheEfibootmgrStyle) {
  host::Firmware Firmware;
  std::vector<std::u16string> Texts = testing_corpus::DevicePathTexts16();
  ASSERT_GE(Texts.size(), 15u);
  size_t Restyled = 0;
  for (const std::u16string& Text : Texts) {
    SCOPED_TRACE(host::Ucs2ToUtf8(Text));
    host::Result<std::vector<uint8_t>> Bytes = host::PathTextToBytes(Text);
    ASSERT_TRUE(Bytes);
    std::u16string Styled = host::EfibootmgrPathText(*Bytes);
    Restyled += Styled != Text ? 1 : 0;
    host::Result<host::DialectReading> Back =
        host::ReadDialectText(Styled, host::DialectChoice::Efibootmgr);
    ASSERT_TRUE(Back) << host::Ucs2ToUtf8(Styled) << ": " << Back.Failure().Message;
    EXPECT_EQ(Back->Bytes, *Bytes) << host::Ucs2ToUtf8(Styled);
  }
  // Most of the corpus has a node that efibootmgr spells its own way.
  EXPECT_GE(Restyled, Texts.size() / 2);
}

TEST(DevpathDialectTest, TextPrintsTheEfibootmgrStyle) {
  ProgramRun Printed = Devpath("text --style efibootmgr 02010C00D041030A00000000 0302080001000000 "
                               "04041200780079002E00650066006900"
                               "00007FFF0400");
  EXPECT_EQ(Printed.Exit, 0) << Printed.Errors;
  EXPECT_EQ(Printed.Output, "PciRoot(0x0)/SCSI(1,0)/File(xy.efi)\n");
}

} // namespace
