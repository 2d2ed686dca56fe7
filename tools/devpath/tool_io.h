// What every devpath command shares: its exit statuses, where its input comes from, how it
// writes files (never into efivarfs unless named there), and how it reports, as text for a
// person or as one JSON document for a script.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace devpath {

constexpr int ExitSuccess = 0;
constexpr int ExitBadData = 1;
constexpr int ExitBadUsage = 2;

struct Input {
  std::string Name; // "command line", "standard input" or the file's path
  std::vector<uint8_t> Bytes;
};

// The bytes of File ("-" for standard input); standard input when File is empty. A message
// naming the file when it cannot be read.
struct InputResult {
  std::optional<Input> Value;
  std::string Error;
};
InputResult ReadInput(const std::string& File);

// A text argument, or the contents of File, or standard input, with its trailing line breaks
// dropped.
InputResult ReadTextInput(const std::optional<std::string>& Argument, const std::string& File);

// Writes Bytes to Path in one write. A path inside /sys/firmware/efi/efivars is written only
// when Path names it there explicitly (an absolute path starting with that directory), and
// then only as a file of a variable: "Name-GUID". Returns the message of a refusal or failure.
std::optional<std::string> WriteOutputFile(const std::string& Path, std::span<const uint8_t> Bytes);

class Reporter {
public:
  explicit Reporter(bool Json) : Json(Json) {}
  bool JsonOutput() const { return Json; }

  // Bad data at an offset of Input: "devpath: INPUT: byte 0x1A: MESSAGE" on standard error,
  // with the text and a caret under the character when a short Text is given; or, as JSON,
  // {"error": {"input", "offset", "unit", "message"}} with Extra merged in. Returns ExitBadData.
  int DataError(const std::string& InputName, const char* Unit, uint64_t Offset,
                const std::string& Message, const std::string* Text = nullptr,
                nlohmann::ordered_json Extra = nlohmann::ordered_json::object());
  // An input that could not be read or an option that cannot be followed. Returns ExitBadUsage.
  int UsageError(const std::string& Message);
  // Prints Document (JSON mode only), indented, and a line break.
  void PrintJson(const nlohmann::ordered_json& Document);

private:
  bool Json;
};

} // namespace devpath
