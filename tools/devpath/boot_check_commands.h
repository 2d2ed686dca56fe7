// devpath boot check (and --fix), boot delete --name, and the entry behind devpath locate
// BOOTNUM: the firmware's boot entries checked against this machine, over host/machine.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/support/result.h"
#include "tools/devpath/boot_change_commands.h"

namespace devpath {

struct BootCheckOptions {
  ChangeOptions Change; // the folder, --json, and for --fix --dry-run
  std::string Root = "/";
  bool Fix = false;
  bool RemoveStale = false;
};
// Exit status 0 without a warning, 1 with one; with --fix, that of carrying out the plan.
int RunBootCheck(const BootCheckOptions& Options);

// Deletes exactly the variable Name, one that looks like an entry's but is not Boot#### or
// Driver#### (boot check names them); Boot#### and Driver#### go as boot delete NUMBER takes
// them, orders and BootNext first.
int RunBootDeleteByName(const BootDeleteOptions& Options);

// The first device path of entry Boot#### (Number) in Directory, for devpath locate BOOTNUM.
host::Result<std::vector<uint8_t>> EntryPathBytes(const std::string& Directory, uint16_t Number);

class BootCheckCommandLine {
public:
  // Adds check under Boot; this object holds its options and must outlive parsing.
  void Add(CLI::App* Boot);
  // The exit status of boot check, or none when it was not given.
  std::optional<int> Run() const;

private:
  BootCheckOptions Check;
  CLI::App* CheckCommand = nullptr;
};

} // namespace devpath
