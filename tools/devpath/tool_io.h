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

#include "base/text_length.h"
#include "host/bootvar/variable_store.h"
#include "host/support/result.h"

namespace devpath {

constexpr int ExitSuccess = 0;
constexpr int ExitBadData = 1;
constexpr int ExitBadUsage = 2;

struct Input {
  std::string Name; // "command line", "standard input" or the file's path
  std::vector<uint8_t> Bytes;
};

// The most the tool reads of a path's text or bytes: the library's limit of MaxTextLength
// characters, each up to 4 bytes of UTF-8, which also holds any binary or hexadecimal path
// whose text the library could render.
constexpr uint64_t MaxPathInputSize = 4 * MaxTextLength;

// The bytes of File ("-" for standard input); standard input when File is empty. Fails with a
// message naming the file when it cannot be read ("FILE: cannot open: REASON", "FILE: cannot
// read: REASON") or holds more than MaxBytes ("FILE: larger than MaxBytes bytes").
host::Result<Input> ReadInput(const std::string& File, uint64_t MaxBytes);
// The same, up to MaxPathInputSize.
host::Result<Input> ReadInput(const std::string& File);

// A text argument, or the contents of File, or standard input, with its trailing line breaks
// dropped. A file in UTF-16 with its byte-order mark is read as UTF-8 (host::TextBytesToUtf8);
// one that does not decode is unusable, with a message naming it and the byte. (A command-line
// argument cannot hold UTF-16: it has no 0 byte.)
host::Result<Input> ReadTextInput(const std::optional<std::string>& Argument,
                                  const std::string& File);

// Writes Bytes as the whole of Path (host/support/output_file.h: a plain file is replaced only
// when all of Bytes is on disk). A path inside /sys/firmware/efi/efivars is written only when
// Path names it there explicitly (an absolute path starting with that directory), and then only
// as a file of a variable: "Name-GUID". A file of efivarfs is a variable, its attribute word and
// data written through the variable store (immutable flag, a new file removed again when its
// write fails). Seam, for tests, is handed to that store. Fails with the message of a refusal or
// failure.
host::Outcome WriteOutputFile(const std::string& Path, std::span<const uint8_t> Bytes,
                              const host::StoreTestSeam* Seam = nullptr);

// Where a command's failures become messages and exit statuses: each command hands its first
// failure here, and only here.
class Reporter {
public:
  explicit Reporter(bool Json) : Json(Json) {}
  bool JsonOutput() const { return Json; }

  // A fault of the input InputName. With an offset it is bad data: "devpath: INPUT: byte 0x1A:
  // MESSAGE" (or "character 26") on standard error, with the line of Text that holds the offset
  // and a caret under the character when Text is given and that line is short, and the line and
  // column after the offset when Text has several lines; or, as JSON, {"error": {"input", "offset",
  // "unit", "message"}}; returns ExitBadData. Without one the input could not be used at all, and
  // it is reported as Fail(Fault) is.
  int Fail(const std::string& InputName, const host::Error& Fault,
           const std::string* Text = nullptr);
  // An input that could not be read or an option that cannot be followed, the message naming
  // it: "devpath: MESSAGE", or {"error": {"message"}}. Returns ExitBadUsage.
  int Fail(const host::Error& Fault);
  // Prints Document (JSON mode only), indented, and a line break.
  void PrintJson(const nlohmann::ordered_json& Document);

private:
  bool Json;
};

} // namespace devpath
