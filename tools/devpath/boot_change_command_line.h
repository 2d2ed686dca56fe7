// The command lines of devpath boot create, delete, order, next, timeout, set, export and
// import: their options and help, added under the boot command.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

#include "tools/devpath/boot_change_commands.h"

namespace devpath {

class BootChangeCommandLine {
public:
  // Adds the subcommands to Boot; this object holds their options and must outlive parsing.
  void Add(CLI::App* Boot);
  // The exit status of the subcommand given, or none when none of these was given.
  std::optional<int> Run() const;

private:
  BootCreateOptions Create;
  BootDeleteOptions Delete;
  BootOrderOptions Order;
  BootNumberOptions Next;
  BootNumberOptions Timeout;
  BootSetOptions Set;
  BootExportOptions Export;
  BootImportOptions Import;
  CLI::App* CreateCommand = nullptr;
  CLI::App* DeleteCommand = nullptr;
  CLI::App* OrderCommand = nullptr;
  CLI::App* NextCommand = nullptr;
  CLI::App* TimeoutCommand = nullptr;
  CLI::App* SetCommand = nullptr;
  CLI::App* ExportCommand = nullptr;
  CLI::App* ImportCommand = nullptr;
};

} // namespace devpath
