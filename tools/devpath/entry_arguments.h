// What the commands that build a load option (boot make, create, set) read from their options,
// one way in each: a --path text, and the optional data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/support/result.h"
#include "tools/devpath/devpath_reporter.h"

namespace devpath {

// Optional data given one of four ways; none given: none (create), unchanged (set) or --from's
// (make). CLI11 lets one at most through.
struct OptionalDataOptions {
  std::optional<std::string> Text; // its bytes as they are (UTF-8), as a loader's command line
  std::optional<std::string> Ucs2; // the text in UCS-2, without a terminating 0
  std::optional<std::string> File; // the file's bytes
  std::optional<std::string> Hex;  // hexadecimal bytes
};

// The bytes of the path text Utf8 given as the option Name ("--path", "--path 2"), canonical or
// in the dialect Dialect names (a word of DialectWords) as devpath bytes reads it, the dialect
// noted on standard error when it is not canonical; a text whose parameters the parse would
// change is refused as by devpath bytes, or with Lenient taken with a warning. A fault is at its
// character of the text, or at its byte when the text is no UTF-8; an empty text has no place.
host::Result<std::vector<uint8_t>> ReadPathArgument(const std::string& Name,
                                                    const std::string& Utf8,
                                                    const std::string& Dialect, bool Lenient);

// Reports a fault of ReadPathArgument: at its character, with the line of Utf8 and a caret
// under it, or at its byte.
int FailPathArgument(Reporter& Report, const std::string& Name, const host::Error& Fault,
                     const std::string& Utf8);

// Fault of the argument of Option as one message that names both and the place: "--label: byte
// 0x1: malformed UTF-8", "--data-hex: character 2: ...". For the change commands, whose bad
// arguments are usage errors.
host::Error PlacedFault(const std::string& Option, const host::Error& Fault);

// Where a fault of the optional data lies: the option, and the text its offset is in.
struct DataFault {
  std::string Option;                // "--data-hex"; empty for a file that cannot be read
  const std::string* Text = nullptr; // the argument, for a fault at one of its characters
};

// The optional data an option gives, or none when no option gives it. A failure's place is in
// Fault.
host::Result<std::optional<std::vector<uint8_t>>> ReadOptionalData(const OptionalDataOptions& Data,
                                                                   DataFault* Fault);

} // namespace devpath
