// The firmware's boot entries as files: an efivarfs directory (Boot####, Driver####, BootOrder
// and DriverOrder of the global-variable GUID) or single load option files, read and decoded
// but not rendered. Nothing here stops at a bad file: each entry carries its own fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/devpath/efi_variable.h"
#include "tools/devpath/load_option.h"

namespace devpath {

// Where the tool looks by default.
constexpr const char* DefaultVariableDirectory = "/sys/firmware/efi/efivars";

struct BootEntry {
  std::string Name;                     // "Boot0001", or the file name when it names no option
  std::optional<LoadOptionName> Number; // from the name
  std::string File;
  bool InOrder = false; // named by BootOrder (or DriverOrder)
  bool Variable = true; // an efivarfs file: the attribute word first
  uint32_t VariableAttributes = 0;
  uint64_t DataOffset = 0;              // of the load option in the file: 4 for a variable
  std::optional<std::string> ReadError; // the file could not be read
  std::optional<DecodeError> FileError; // no attribute word (offset in the file)
  LoadOption Decoded;                   // its offsets count from DataOffset
};

// Reads and decodes one file: an efivarfs variable, or with Raw a bare load option.
BootEntry ReadLoadOptionFile(const std::filesystem::path& File, bool Raw);

struct OrderVariable {
  std::string Name; // "BootOrder"
  std::string File;
  uint32_t VariableAttributes = 0;
  std::optional<std::string> ReadError;
  std::optional<DecodeError> FileError; // offset in the file
  OptionOrder Order;                    // its offsets count from 4
};

struct BootListing {
  std::string Directory;
  std::optional<OrderVariable> BootOrder;
  std::optional<OrderVariable> DriverOrder;
  // Boot entries in BootOrder order, then the other Boot entries by number; then Driver
  // entries the same way by DriverOrder.
  std::vector<BootEntry> Entries;
  std::vector<std::string> Notes; // order entries that name no file, repeated numbers
};

struct ListingResult {
  std::optional<BootListing> Listing;
  std::string Error; // the directory could not be read: why, naming it
};
ListingResult ListBootEntries(const std::filesystem::path& Directory);

// The whole contents of a file, or a message naming it.
struct FileBytes {
  std::vector<uint8_t> Bytes;
  std::optional<std::string> Error;
};
FileBytes ReadWholeFile(const std::filesystem::path& File);

} // namespace devpath
