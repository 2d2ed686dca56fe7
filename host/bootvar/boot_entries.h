// The firmware's boot entries as files: an efivarfs directory (Boot####, Driver####, BootOrder
// and DriverOrder of the global-variable GUID) or single load option files, read and decoded
// but not rendered. Nothing here stops at a bad file: each entry carries its own fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/bootvar/efi_variable.h"
#include "host/bootvar/load_option.h"

namespace host {

// Where Linux shows the firmware's variables, and the tools look by default.
constexpr const char* DefaultVariableDirectory = "/sys/firmware/efi/efivars";

// The most the tool reads of a variable's file (or of a load option's, or of optional data):
// firmware keeps variables to tens of KiB, so this only stops a file that never ends.
constexpr uint64_t MaxVariableFileSize = 256 * 1024;

struct BootEntry {
  std::string Name;                     // "Boot0001", or the file name when it names no option
  std::optional<LoadOptionName> Number; // from the name
  std::string File;
  bool InOrder = false; // named by BootOrder (or DriverOrder)
  bool Variable = true; // an efivarfs file: the attribute word first
  uint32_t VariableAttributes = 0;
  uint64_t DataOffset = 0; // of the load option in the file: 4 for a variable
  // The file could not be read (no offset), or holds no attribute word (offset in the file).
  std::optional<host::Error> FileError;
  LoadOption Decoded; // its offsets count from DataOffset
};

// Reads and decodes one file named by the user: an efivarfs variable, or with Raw a bare load
// option. (A listing reads a folder's files only as regular files, never through a link.)
BootEntry ReadLoadOptionFile(const std::filesystem::path& File, bool Raw);

struct OrderVariable {
  std::string Name; // "BootOrder"
  std::string File;
  uint32_t VariableAttributes = 0;
  std::optional<host::Error> FileError; // as BootEntry::FileError
  OptionOrder Order;                    // its offsets count from 4
};

// BootCurrent, BootNext or Timeout.
struct NumberVariable {
  std::string Name; // "BootCurrent"
  std::string File;
  uint32_t VariableAttributes = 0;
  std::optional<host::Error> FileError; // as BootEntry::FileError
  VariableNumber Number;                // its offsets count from 4
};

struct BootListing {
  std::string Directory;
  std::optional<OrderVariable> BootOrder;
  std::optional<OrderVariable> DriverOrder;
  std::optional<NumberVariable> BootCurrent; // the entry this boot started from
  std::optional<NumberVariable> BootNext;    // the entry the next boot starts from, once
  std::optional<NumberVariable> Timeout;     // seconds before the boot manager starts BootOrder
  // Boot entries in BootOrder order, then the other Boot entries by number; then Driver
  // entries the same way by DriverOrder.
  std::vector<BootEntry> Entries;
  std::vector<std::string> Notes; // order entries that name no file, repeated numbers
};

// Fails when the directory cannot be read, with a message that names it.
host::Result<BootListing> ListBootEntries(const std::filesystem::path& Directory);

} // namespace host
