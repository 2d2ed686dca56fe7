// The devpath boot subcommands that change the firmware's boot variables in place (create,
// delete, order, next, timeout, set, import) or save them (export), each from its parsed options
// to an exit status (devpath_reporter.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/devpath/change_report.h"
#include "tools/devpath/entry_arguments.h"

namespace devpath {

struct BootCreateOptions {
  ChangeOptions Change;
  std::optional<std::string> Path; // a device path text, or the three below
  std::string Dialect = "auto";    // of the --path text
  std::optional<std::string> Disk; // a partition, or a whole disk or disk image with Partition
  std::optional<uint32_t> Partition;
  std::optional<std::string> Loader;    // "\EFI\debian\shimx64.efi", on that partition
  std::optional<std::string> File;      // the mounted loader: its partition and its path there
  std::optional<std::string> Interface; // --net: a network entry
  bool Ipv6 = false;                    // of --net
  std::optional<std::string> Uri;       // of --net
  bool Full = false;                    // the whole path from the PCI root
  std::string Root = "/";               // where /sys, /dev and mountinfo are read
  std::string Label;
  OptionalDataOptions Data;
  std::optional<std::string> AtIndex; // where in the order, decimal; the front by default
  bool Inactive = false;
  bool Lenient = false;              // take a path text whose parameters the parse changes
  bool Driver = false;               // Driver####/DriverOrder instead of Boot####/BootOrder
  bool CreateOnly = false;           // leave the order alone
  std::optional<std::string> Number; // --bootnum: hexadecimal, instead of the lowest free one
};
int RunBootCreate(const BootCreateOptions& Options);

struct BootDeleteOptions {
  ChangeOptions Change;
  std::string Number;
  bool Driver = false;
  std::optional<std::string> Name; // --name: a variable by its whole name (boot_check_commands.h)
};
int RunBootDelete(const BootDeleteOptions& Options);

struct BootOrderOptions {
  ChangeOptions Change;
  std::optional<std::string> Numbers; // "0003,0001"
  bool RemoveDuplicates = false;
  bool Delete = false;
  bool Driver = false;
};
int RunBootOrder(const BootOrderOptions& Options);

// BootNext (Number, hexadecimal) or Timeout (Number, decimal seconds).
struct BootNumberOptions {
  ChangeOptions Change;
  std::optional<std::string> Number;
  bool Delete = false;
};
int RunBootNext(const BootNumberOptions& Options);
int RunBootTimeout(const BootNumberOptions& Options);

struct BootSetOptions {
  ChangeOptions Change;
  std::string Number;
  bool Active = false; // CLI11 lets one of --active and --inactive at most through
  bool Inactive = false;
  std::optional<std::string> Label;
  std::optional<std::string> Path;
  std::string Dialect = "auto"; // of the --path text
  bool Lenient = false;         // take a path text whose parameters the parse changes
  OptionalDataOptions Data;
  bool Driver = false;
};
int RunBootSet(const BootSetOptions& Options);

struct BootExportOptions {
  std::string Directory;
  std::string File;
  bool Json = false;
};
int RunBootExport(const BootExportOptions& Options);

struct BootImportOptions {
  ChangeOptions Change;
  std::string File;
};
int RunBootImport(const BootImportOptions& Options);

} // namespace devpath
