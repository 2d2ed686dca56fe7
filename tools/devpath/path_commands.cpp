// devpath text, bytes and check: one device path between its bytes and its text.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string>

#include "host/pathtext/dialect_choice.h"
#include "host/pathtext/efibootmgr_style.h"
#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/devpath_reporter.h"
#include "tools/devpath/path_reading_notes.h"

namespace devpath {

using host::BytesToPathText;
using host::CheckDialectRoundTrip;
using host::CheckTextParsesBack;
using host::ClassifyHexText;
using host::DescribeLoss;
using host::DialectChoice;
using host::DialectChoiceOf;
using host::DialectReading;
using host::EfibootmgrPathText;
using host::FindSplitFileName;
using host::HexLikeness;
using host::ParameterLoss;
using host::ParseHex;
using host::PathText;
using host::ReadDialectText;
using host::RoundTrip;
using host::SplitFileName;
using host::Ucs2ToUtf8;
using host::Utf8ToUcs2;

namespace {

// The input of a binary path: hexadecimal words from the command line, joined by blanks, or a
// file (or standard input) of bytes or of hexadecimal text.
host::Result<Input> ReadBinaryInput(const TextOptions& Options) {
  // An empty Hex list means that no bytes came on the command line, so File decides. RunText
  // derives FromCommandLine from the same test, and the two must agree.
  if (Options.Hex.empty()) {
    return ReadInput(Options.File);
  }
  std::string Joined;
  for (const std::string& Word : Options.Hex) {
    Joined += (Joined.empty() ? "" : " ") + Word;
  }
  return Input{"command line", std::vector<uint8_t>(Joined.begin(), Joined.end())};
}

// A path text from the command line, a file or standard input: the input's name, its UTF-8 as
// given, and its UCS-2, or the first failure (an input that could not be read, without an
// offset; malformed UTF-8, at its byte).
struct PathTextInput {
  std::string Name;
  std::string Utf8;
  host::Result<std::u16string> Text = std::u16string();
};

// The dialect a --dialect word names; CLI11 lets only the words through.
DialectChoice DialectOf(const std::string& Word) {
  return DialectChoiceOf(Word).value_or(DialectChoice::Auto);
}

PathTextInput ReadPathText(const std::optional<std::string>& Argument, const std::string& File) {
  PathTextInput In;
  host::Result<Input> Read = ReadTextInput(Argument, File);
  if (!Read) {
    // Name and Utf8 stay empty on this path, so a caller must test Text before relying on either.
    In.Text = Read.Failure();
    return In;
  }
  In.Name = std::move(Read->Name);
  In.Utf8.assign(Read->Bytes.begin(), Read->Bytes.end());
  In.Text = Utf8ToUcs2(In.Utf8);
  return In;
}

// A path text given to `text`, which reads bytes: the hint for a fault of its reading. Only a
// text with a named node counts, as any line would read as a file path.
void HintAtPathText(const std::vector<uint8_t>& Input, host::Error* Fault) {
  const std::string Utf8(Input.begin(), Input.end());
  host::Result<std::u16string> Text = Utf8ToUcs2(Utf8);
  if (Utf8.find('(') != std::string::npos && Text && ReadDialectText(*Text, DialectChoice::Auto)) {
    Fault->Message += "; this looks like a device-path text; `devpath bytes` reads texts";
  }
}

} // namespace

int RunText(const TextOptions& Options) {
  Reporter Report(Options.Json);
  host::Result<Input> In = ReadBinaryInput(Options);
  if (!In) {
    return Report.Fail(In.Failure());
  }
  std::vector<uint8_t> Bytes = In->Bytes;
  const bool FromCommandLine = !Options.Hex.empty();
  // Nothing, or white space alone, is one fault whichever it is: no path given.
  if (!Options.ForceBinary &&
      std::all_of(Bytes.begin(), Bytes.end(), [](uint8_t Byte) { return std::isspace(Byte); })) {
    return Report.Fail(In->Name, host::Error(0, "no device path: the input is empty or holds "
                                                "white space alone"));
  }
  const HexLikeness Likeness = ClassifyHexText(Bytes);
  if (!Options.ForceBinary &&
      (FromCommandLine || Options.ForceHex || Likeness != HexLikeness::NotHex)) {
    std::string Hex(Bytes.begin(), Bytes.end());
    host::Result<std::vector<uint8_t>> Parsed = ParseHex(Hex);
    if (!Parsed) {
      host::Error Fault = Parsed.Failure();
      // A file is bytes: its faults are placed by byte, as every character ParseHex takes is one.
      if (!FromCommandLine) {
        Fault.Unit = host::OffsetUnit::Byte;
      }
      if (Likeness == HexLikeness::NearlyHex && !Options.ForceHex && !FromCommandLine) {
        Fault.Message += " (the input is read as hexadecimal text, as most of it is digits; "
                         "--binary reads its bytes as the path)";
      }
      HintAtPathText(In->Bytes, &Fault);
      // Bytes that are no text are not shown as a line of text.
      const bool Text = FromCommandLine || Likeness != HexLikeness::NotHex;
      return Report.Fail(In->Name, Fault, Text ? &Hex : nullptr);
    }
    Bytes = std::move(*Parsed);
  }
  host::Result<PathText> Path = BytesToPathText(Bytes, Options.DisplayOnly, Options.AllowShortcuts);
  if (!Path) {
    host::Error Fault = Path.Failure();
    HintAtPathText(In->Bytes, &Fault);
    return Report.Fail(In->Name, Fault);
  }
  uint64_t Trailing = Bytes.size() - Path->Consumed;
  const bool Efibootmgr = Options.Style == "efibootmgr";
  std::string Text = Ucs2ToUtf8(
      Efibootmgr ? EfibootmgrPathText(std::span(Bytes).first(Path->Consumed)) : Path->Text);
  // Only the full form promises to parse back; the efibootmgr style, with --dialect efibootmgr.
  std::optional<RoundTrip> Back;
  if (!Options.DisplayOnly && !Options.AllowShortcuts && !Efibootmgr) {
    Back = CheckTextParsesBack(std::span(Bytes).first(Path->Consumed), Path->Text);
  }
  if (Report.JsonOutput()) {
    json Document = {
        {"input", In->Name},         {"size", Bytes.size()}, {"consumed", Path->Consumed},
        {"trailingBytes", Trailing}, {"text", Text},         {"parsesBack", nullptr},
        {"notParsedBack", nullptr}};
    if (Back) {
      Document["parsesBack"] = Back->Survived;
    }
    if (Back && !Back->Survived) {
      Document["notParsedBack"] = {{"nodeIndex", Back->LostNode},
                                   {"offset", Back->LostNodeOffset},
                                   {"text", Ucs2ToUtf8(Back->LostNodeText)},
                                   {"why", Back->Why}};
    }
    Report.PrintJson(Document);
    return ExitSuccess;
  }
  fmt::print("{}\n", Text);
  if (Back && !Back->Survived) {
    // A node without text of its own (an end node) is named by its number alone.
    std::string Shown = Back->LostNodeText.empty()
                            ? std::string()
                            : fmt::format(", \"{}\"", Ucs2ToUtf8(Back->LostNodeText));
    fmt::print(stderr,
               "devpath: {}: byte 0x{:X}: warning: this path's text does not parse back to these "
               "bytes: node {}{}: {}\n",
               In->Name, Back->LostNodeOffset, Back->LostNode + 1, Shown, Back->Why);
  }
  if (Trailing != 0) {
    fmt::print(stderr, "devpath: {}: byte 0x{:X}: {} bytes after the end-of-path node ignored\n",
               In->Name, Path->Consumed, Trailing);
  }
  return ExitSuccess;
}

int RunBytes(const BytesOptions& Options) {
  Reporter Report(Options.Json);
  if (host::Outcome Usable = RefuseJsonOnStandardOutput("-o", Options.Output, Options.Json);
      !Usable) {
    return Report.Fail(Usable.Failure());
  }
  PathTextInput In = ReadPathText(Options.Text, Options.File);
  if (!In.Text) {
    return Report.Fail(In.Name, In.Text.Failure());
  }
  host::Result<DialectReading> Read = ReadDialectText(*In.Text, DialectOf(Options.Dialect));
  if (!Read) {
    return Report.Fail(In.Name, Read.Failure(), &In.Utf8);
  }
  const std::vector<uint8_t>* Path = &Read->Bytes;
  ReportDialect(In.Name, Read->Dialect);
  // A dialect reading kept every parameter; a canonical one may not have.
  if (host::Outcome Kept = RefuseLosses(In.Name, Read->Losses, Options.Lenient); !Kept) {
    return Report.Fail(In.Name, Kept.Failure(), &In.Utf8);
  }
  if (!Options.Output.empty()) {
    if (host::Outcome Written = WriteOutputFile(Options.Output, *Path); !Written) {
      return Report.Fail(Written.Failure());
    }
  }
  std::string Hex = host::HexBytes(*Path);
  if (Report.JsonOutput()) {
    Report.PrintJson({{"input", In.Name},
                      {"text", In.Utf8},
                      {"size", Path->size()},
                      {"hex", Hex},
                      {"dialect", Read->Dialect},
                      {"output", Options.Output.empty() ? json() : json(Options.Output)}});
  } else if (Options.Output.empty()) {
    fmt::print("{}\n", Hex);
  } else {
    fmt::print(stderr, "wrote {} bytes to {}\n", Path->size(), OutputName(Options.Output));
  }
  return ExitSuccess;
}

namespace {

// What devpath check found of a text: the round trip, the reading and the meaning check.
struct CheckReport {
  const PathTextInput& In;
  std::string Dialect;
  RoundTrip Trip;
  std::vector<ParameterLoss> Losses;
  std::optional<SplitFileName> Split;
  std::string SplitWhy;
  bool Refused = false; // the losses refuse the text (no --lenient)
};

void PrintCheckJson(Reporter& Report, const CheckReport& Check) {
  const RoundTrip& Trip = Check.Trip;
  json Document = {{"input", Check.In.Name},
                   {"text", Check.In.Utf8},
                   {"canonical", Ucs2ToUtf8(Trip.Canonical)},
                   {"hex", host::HexBytes(Trip.Bytes)},
                   {"dialect", Check.Dialect},
                   {"survived", Trip.Survived},
                   {"lost", nullptr},
                   {"splitFileName", nullptr}};
  if (const std::optional<SplitFileName>& Split = Check.Split) {
    Document["splitFileName"] = {{"nodeIndex", Split->Node},
                                 {"text", Ucs2ToUtf8(Split->NodeText)},
                                 {"canonicalOffset", Split->CanonicalOffset},
                                 {"separator", Split->Separator == u',' ? "," : "/"},
                                 {"why", Check.SplitWhy}};
  }
  if (!Trip.Survived) {
    Document["lost"] = {{"nodeIndex", Trip.LostNode},
                        {"text", Ucs2ToUtf8(Trip.LostNodeText)},
                        {"canonicalOffset", Trip.CanonicalOffset},
                        {"bytes", host::HexBytes(Trip.LostNodeBytes)},
                        {"returnedBytes", Trip.ReturnedNodeBytes.empty()
                                              ? json()
                                              : json(host::HexBytes(Trip.ReturnedNodeBytes))},
                        {"why", Trip.Why}};
  }
  Document["meaningKept"] = Check.Losses.empty();
  Document["changedParameters"] = json::array();
  for (const ParameterLoss& Loss : Check.Losses) {
    Document["changedParameters"].push_back(
        {{"nodeIndex", Loss.Node},
         {"node", Loss.NodeName},
         {"parameterIndex", Loss.Parameter},
         {"offset", Loss.Offset},
         {"written", Loss.Written},
         {"became", Loss.Became ? json(*Loss.Became) : nullptr}});
  }
  Report.PrintJson(Document);
}

void PrintCheckText(const CheckReport& Check) {
  const RoundTrip& Trip = Check.Trip;
  fmt::print("{}\n", Ucs2ToUtf8(Trip.Canonical));
  if (const std::optional<SplitFileName>& Split = Check.Split) {
    fmt::print("node {}, the file path \"{}\" at character {} of that text, is followed by "
               "another file path: {}\n",
               Split->Node + 1, Ucs2ToUtf8(Split->NodeText), Split->CanonicalOffset,
               Check.SplitWhy);
  }
  if (!Trip.Survived) {
    fmt::print("node {}, \"{}\" at character {} of that text, did not survive the round trip: {}\n",
               Trip.LostNode + 1, Ucs2ToUtf8(Trip.LostNodeText), Trip.CanonicalOffset, Trip.Why);
    fmt::print("  bytes:    {}\n", host::HexBytes(Trip.LostNodeBytes));
    if (!Trip.ReturnedNodeBytes.empty()) {
      fmt::print("  returned: {}\n", host::HexBytes(Trip.ReturnedNodeBytes));
    }
  }
  if (Check.Refused) {
    for (const ParameterLoss& Loss : Check.Losses) {
      fmt::print("{}: character {}: {}\n", Check.In.Name, Loss.Offset, DescribeLoss(Loss));
    }
  }
}

} // namespace

int RunCheck(const CheckOptions& Options) {
  Reporter Report(Options.Json);
  PathTextInput In = ReadPathText(Options.Text, Options.File);
  if (!In.Text) {
    return Report.Fail(In.Name, In.Text.Failure());
  }
  DialectReading Read;
  host::Result<RoundTrip> Checked =
      CheckDialectRoundTrip(*In.Text, DialectOf(Options.Dialect), &Read);
  if (!Checked) {
    return Report.Fail(In.Name, Checked.Failure(), &In.Utf8);
  }
  ReportDialect(In.Name, Read.Dialect);
  if (Options.Lenient) {
    WarnLosses(In.Name, Read.Losses);
  }
  CheckReport Check{In, Read.Dialect, std::move(*Checked), Read.Losses, std::nullopt, "", false};
  Check.Refused = !Check.Losses.empty() && !Options.Lenient;
  Check.Split = FindSplitFileName(Check.Trip.Bytes);
  if (Check.Split) {
    Check.SplitWhy =
        Check.Split->Separator == u','
            ? "a \",\" there starts another instance; a file name holding \",\" or \"/\" "
              "has no text that parses back to it"
            : "a \"/\" there starts another node; a file name holding \",\" or \"/\" has "
              "no text that parses back to it";
  }
  if (Report.JsonOutput()) {
    PrintCheckJson(Report, Check);
  } else {
    PrintCheckText(Check);
  }
  return Check.Trip.Survived && !Check.Split && !Check.Refused ? ExitSuccess : ExitBadData;
}

} // namespace devpath
