// The command lines of devpath's commands: their options and help, each family's in its own
// file, and the command run that was given.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

#include "tools/devpath/boot_change_command_line.h"
#include "tools/devpath/boot_check_commands.h"
#include "tools/devpath/commands.h"

namespace devpath {

// devpath text, bytes and check (path_command_line.cpp).
class PathCommandLine {
public:
  // Adds the commands to App; this object holds their options and must outlive parsing.
  void Add(CLI::App& App);
  // The exit status of the command given, or none when none of these was given.
  std::optional<int> Run() const;

private:
  TextOptions Text;
  BytesOptions Bytes;
  CheckOptions Check;
  CLI::App* TextCommand = nullptr;
  CLI::App* BytesCommand = nullptr;
  CLI::App* CheckCommand = nullptr;
};

// devpath boot, boot make and the boot change commands (boot_command_line.cpp).
class BootCommandLine {
public:
  void Add(CLI::App& App);
  // The exit status of the boot command given; the listing when no subcommand was.
  int Run() const;

private:
  BootOptions Boot;
  BootMakeOptions Make;
  BootChangeCommandLine Changes;
  BootCheckCommandLine Check;
  CLI::App* MakeCommand = nullptr;
};

} // namespace devpath
