// devpath: UEFI device paths between their bytes and their text, and the firmware's boot
// entries (load options) read from efivarfs or files and built. The library's conversions run
// against the host firmware substitute, which provides their pool. Exit status 0 on success, 1
// for bad data (the message names the input and the byte or character offset), 2 for bad usage
// or an input or output file that cannot be used.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>

#include "host/firmware/firmware.h"
#include "tools/common/command_line.h"
#include "tools/common/exit_status.h"
#include "tools/common/run_main.h"
#include "tools/devpath/command_lines.h"
#include "tools/devpath/devpath_reporter.h"
#include "tools/devpath/machine_commands.h"

namespace {

int Run(int ArgumentCount, char** Arguments) {
  CLI::App App{"UEFI device paths between bytes and text, and the firmware's boot entries.",
               "devpath"};
  App.require_subcommand(1);
  tool::AddVersionFlag(App, "devpath");
  devpath::PathCommandLine Paths;
  Paths.Add(App);
  devpath::BootCommandLine Boot;
  Boot.Add(App);
  devpath::MachineCommandLine Machine;
  Machine.Add(&App);

  if (ArgumentCount <= 1) {
    // Nothing asked: what can be asked, as a usage error.
    fmt::print(stderr, "{}", App.help());
    return tool::ExitBadUsage;
  }
  // A first word that names no command is named, with the commands there are, rather than
  // taken for a missing one.
  std::string Commands;
  bool Known = Arguments[1][0] == '-';
  for (const CLI::App* Command : App.get_subcommands({})) {
    Commands += (Commands.empty() ? "" : ", ") + Command->get_name();
    Known = Known || Command->check_name(Arguments[1]);
  }
  if (!Known) {
    return devpath::Reporter(tool::AsksForJson(ArgumentCount, Arguments))
        .Fail(host::Error(std::string(Arguments[1]) + ": not a devpath command; the commands are " +
                          Commands + " (devpath --help)"));
  }
  try {
    App.parse(ArgumentCount, Arguments);
  } catch (const CLI::ParseError& Error) {
    return tool::ExitForParseError("devpath", App, Error,
                                   tool::AsksForJson(ArgumentCount, Arguments));
  }

  // The library's pool, for every conversion the commands make.
  host::Firmware Firmware;
  if (std::optional<int> Exit = Paths.Run()) {
    return *Exit;
  }
  if (std::optional<int> Ran = Machine.Run()) {
    return *Ran;
  }
  return Boot.Run();
}

} // namespace

int main(int ArgumentCount, char** Arguments) {
  return tool::RunMain("devpath", [&] { return Run(ArgumentCount, Arguments); });
}
