// Boot entries shown: as lines for a person, or as JSON objects for a script. Paths are
// rendered here, so a host::Firmware must be alive. Offsets shown are offsets in the entry's
// file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/load_option.h"
#include "tools/devpath/location_report.h"

namespace devpath {

using json = nlohmann::ordered_json;

struct RenderFlags {
  bool DisplayOnly = false;
  bool AllowShortcuts = false;
};

// One path of a load option, rendered once: its text for a script (none when it cannot be
// rendered) and for a person (control characters escaped, or the fault in parentheses).
struct PathReport {
  const host::LoadOptionPath& Path;
  std::optional<std::string> Utf8;
  std::string Shown;
};

// What the tool shows of a load option, every path rendered once; Base is added to every
// offset. The optional data is located unless a fault came before it.
struct LoadOptionReport {
  const host::LoadOption& Option;
  uint64_t Base;
  std::vector<PathReport> Paths;
  bool DataLocated;
  std::optional<host::OptionalText> DataText; // when it decodes cleanly
};
LoadOptionReport ReportLoadOption(const host::LoadOption& Option, uint64_t Base,
                                  RenderFlags Options);

// An entry as the listing shows it: its load option when its file could be read, and its first
// fault with the offset in the file.
struct EntryReport {
  const host::BootEntry& Entry;
  std::optional<LoadOptionReport> Option;
  std::optional<host::Error> Fault;
};
EntryReport ReportEntry(const host::BootEntry& Entry, RenderFlags Options);

// Attributes, description, paths (hex and text; a path cut short is rendered up to its fault)
// and optional data (hex and, when it decodes cleanly, text and its encoding).
json DescribeLoadOption(const LoadOptionReport& Report);
json DescribeLoadOption(const host::LoadOption& Option, uint64_t Base, RenderFlags Options);
// The entry's name, number, file and variable attributes, DescribeLoadOption's members and
// "error": null or {"offset", "message"} (offset null when the file could not be read).
json DescribeEntry(const EntryReport& Report);
json DescribeOrder(const std::optional<host::OrderVariable>& Order);
// null when the variable is absent, else {"file", "value" (null when there is none), "error"}.
json DescribeNumber(const std::optional<host::NumberVariable>& Variable);

// The first fault of an entry with its offset in the file (none when the file could not be
// read), or none.
std::optional<host::Error> EntryFault(const host::BootEntry& Entry);
bool OrderBad(const std::optional<host::OrderVariable>& Order);
bool NumberBad(const std::optional<host::NumberVariable>& Variable);

// Lines for a person on standard output; each fault also as a "devpath: FILE: byte N: ..." line
// on standard error. Listed: the entry comes from a directory, so say when no order names it.
// Location, when given: where the entry points on this machine, after its paths.
void PrintEntry(const EntryReport& Report, bool Listed, const EntryLocation* Location = nullptr);
void PrintOrder(const std::optional<host::OrderVariable>& Order);
// "BootCurrent: 0001", "Timeout: 5 seconds"; nothing for an absent variable.
void PrintNumber(const std::optional<host::NumberVariable>& Variable);
// The compact form, one line an entry as efibootmgr lists them: "Boot0001* Description", "*"
// for an active entry and a space for an inactive one, then a tab before each path; a field
// the data ends before is left out. Location's summary (when given) and a fault follow, each on
// its own line as PrintEntry shows them.
void PrintEntryLine(const EntryReport& Report, const EntryLocation* Location = nullptr);

} // namespace devpath
