// Where a devpath command's input comes from and how it writes files (never into efivarfs unless
// named there).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/text_length.h"
#include "host/bootvar/variable_store.h"
#include "host/support/result.h"

namespace devpath {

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

// Whether a file argument means standard output or input: "-", in every file argument.
inline bool IsStandardStream(const std::string& Path) {
  return Path == "-";
}

// "standard output" for "-", else Path: how a message names where output went.
std::string OutputName(const std::string& Path);

// A file argument of "-" beside --json would put two documents on standard output: refused.
host::Outcome RefuseJsonOnStandardOutput(const std::string& Option, const std::string& Path,
                                         bool Json);

// Writes Bytes as the whole of Path ("-": standard output, flushed; host/support/output_file.h: a
// plain file is replaced only when all of Bytes is on disk). A path inside
// /sys/firmware/efi/efivars is written only when Path names it there explicitly (an absolute path
// starting with that directory), and then only as a file of a variable: "Name-GUID". A file of
// efivarfs is a variable, its attribute word and data written through the variable store (immutable
// flag, a new file removed again when its write fails). Seam, for tests, is handed to that store.
// Fails with the message of a refusal or failure.
host::Outcome WriteOutputFile(const std::string& Path, std::span<const uint8_t> Bytes,
                              const host::StoreTestSeam* Seam = nullptr);

} // namespace devpath
