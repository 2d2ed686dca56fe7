// devpath text, bytes and check: one device path between its bytes and its text.
#include <cstdio>
#include <string>

#include "tools/devpath/commands.h"
#include "tools/devpath/path_text.h"
#include "tools/devpath/text_encoding.h"
#include "tools/devpath/tool_io.h"

namespace devpath {
namespace {

// The bytes of a binary path given as hexadecimal words or as a file of bytes or of
// hexadecimal text.
struct BinaryInput {
  std::string Name;
  std::vector<uint8_t> Bytes;
  std::optional<int> Exit; // the input was reported as unusable
};

BinaryInput ReadBinaryPath(const TextOptions& Options, Reporter& Report) {
  BinaryInput Result;
  std::string HexText;
  if (!Options.Hex.empty()) {
    Result.Name = "command line";
    for (const std::string& Word : Options.Hex) {
      HexText += (HexText.empty() ? "" : " ") + Word;
    }
  } else {
    InputResult In = ReadInput(Options.File);
    if (!In.Value) {
      Result.Exit = Report.UsageError(In.Error);
      return Result;
    }
    Result.Name = In.Value->Name;
    if (!LooksLikeHexText(In.Value->Bytes)) {
      Result.Bytes = std::move(In.Value->Bytes);
      return Result;
    }
    HexText.assign(In.Value->Bytes.begin(), In.Value->Bytes.end());
  }
  DecodeError Error;
  std::optional<std::vector<uint8_t>> Bytes = ParseHex(HexText, &Error);
  if (!Bytes) {
    Result.Exit = Report.DataError(Result.Name, "character", Error.Offset, Error.Message, &HexText);
    return Result;
  }
  Result.Bytes = std::move(*Bytes);
  return Result;
}

// A path text as UTF-8 from the command line, a file or standard input, in UCS-2.
struct TextInput {
  std::string Name;
  std::string Utf8;
  std::u16string Text;
  std::optional<int> Exit;
};

TextInput ReadPathText(const std::optional<std::string>& Argument, const std::string& File,
                       Reporter& Report) {
  TextInput Result;
  InputResult In = ReadTextInput(Argument, File);
  if (!In.Value) {
    Result.Exit = Report.UsageError(In.Error);
    return Result;
  }
  Result.Name = In.Value->Name;
  Result.Utf8.assign(In.Value->Bytes.begin(), In.Value->Bytes.end());
  DecodeError Error;
  std::optional<std::u16string> Text = Utf8ToUcs2(Result.Utf8, &Error);
  if (!Text) {
    Result.Exit = Report.DataError(Result.Name, "byte", Error.Offset, Error.Message);
    return Result;
  }
  Result.Text = std::move(*Text);
  return Result;
}

} // namespace

int RunText(const TextOptions& Options) {
  Reporter Report(Options.Json);
  BinaryInput In = ReadBinaryPath(Options, Report);
  if (In.Exit) {
    return *In.Exit;
  }
  PathText Path = BytesToPathText(In.Bytes, Options.DisplayOnly, Options.AllowShortcuts);
  if (Path.Error) {
    return Report.DataError(In.Name, "byte", Path.Error->Offset, Path.Error->Message);
  }
  uint64_t Trailing = In.Bytes.size() - Path.Consumed;
  std::string Text = Ucs2ToUtf8(Path.Text);
  if (Report.JsonOutput()) {
    Report.PrintJson({{"input", In.Name},
                      {"size", In.Bytes.size()},
                      {"consumed", Path.Consumed},
                      {"trailingBytes", Trailing},
                      {"text", Text}});
    return ExitSuccess;
  }
  std::printf("%s\n", Text.c_str());
  if (Trailing != 0) {
    std::fprintf(stderr, "devpath: %s: byte %s: %llu bytes after the end-of-path node ignored\n",
                 In.Name.c_str(), HexNumber(Path.Consumed).c_str(),
                 static_cast<unsigned long long>(Trailing));
  }
  return ExitSuccess;
}

int RunBytes(const BytesOptions& Options) {
  Reporter Report(Options.Json);
  TextInput In = ReadPathText(Options.Text, Options.File, Report);
  if (In.Exit) {
    return *In.Exit;
  }
  PathBytes Path = PathTextToBytes(In.Text);
  if (Path.Error) {
    return Report.DataError(In.Name, "character", Path.Error->Offset, Path.Error->Message,
                            &In.Utf8);
  }
  if (!Options.Output.empty()) {
    if (std::optional<std::string> Failure = WriteOutputFile(Options.Output, Path.Bytes)) {
      return Report.UsageError(*Failure);
    }
  }
  std::string Hex = HexText(Path.Bytes);
  if (Report.JsonOutput()) {
    Report.PrintJson({{"input", In.Name},
                      {"text", In.Utf8},
                      {"size", Path.Bytes.size()},
                      {"hex", Hex},
                      {"output", Options.Output.empty() ? nlohmann::ordered_json()
                                                        : nlohmann::ordered_json(Options.Output)}});
  } else if (Options.Output.empty()) {
    std::printf("%s\n", Hex.c_str());
  } else {
    std::printf("wrote %zu bytes to %s\n", Path.Bytes.size(), Options.Output.c_str());
  }
  return ExitSuccess;
}

int RunCheck(const CheckOptions& Options) {
  Reporter Report(Options.Json);
  TextInput In = ReadPathText(Options.Text, Options.File, Report);
  if (In.Exit) {
    return *In.Exit;
  }
  RoundTrip Trip = CheckRoundTrip(In.Text);
  if (Trip.ParseError) {
    return Report.DataError(In.Name, "character", Trip.ParseError->Offset, Trip.ParseError->Message,
                            &In.Utf8);
  }
  std::string Canonical = Ucs2ToUtf8(Trip.Canonical);
  std::string NodeText = Ucs2ToUtf8(Trip.LostNodeText);
  if (Report.JsonOutput()) {
    nlohmann::ordered_json Document = {{"input", In.Name},          {"text", In.Utf8},
                                       {"canonical", Canonical},    {"hex", HexText(Trip.Bytes)},
                                       {"survived", Trip.Survived}, {"lost", nullptr}};
    if (!Trip.Survived) {
      Document["lost"] = {
          {"nodeIndex", Trip.LostNode},
          {"text", NodeText},
          {"canonicalOffset", Trip.CanonicalOffset},
          {"bytes", HexText(Trip.LostNodeBytes)},
          {"returnedBytes", Trip.ReturnedNodeBytes.empty()
                                ? nlohmann::ordered_json()
                                : nlohmann::ordered_json(HexText(Trip.ReturnedNodeBytes))},
          {"why", Trip.Why}};
    }
    Report.PrintJson(Document);
    return Trip.Survived ? ExitSuccess : ExitBadData;
  }
  std::printf("%s\n", Canonical.c_str());
  if (Trip.Survived) {
    return ExitSuccess;
  }
  std::printf("node %zu, \"%s\" at character %llu of that text, did not survive the round trip: "
              "%s\n",
              Trip.LostNode + 1, NodeText.c_str(),
              static_cast<unsigned long long>(Trip.CanonicalOffset), Trip.Why.c_str());
  std::printf("  bytes:    %s\n", HexText(Trip.LostNodeBytes).c_str());
  if (!Trip.ReturnedNodeBytes.empty()) {
    std::printf("  returned: %s\n", HexText(Trip.ReturnedNodeBytes).c_str());
  }
  return ExitBadData;
}

} // namespace devpath
