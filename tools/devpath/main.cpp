// devpath: UEFI device paths between their bytes and their text, and the firmware's boot
// entries (load options) read from efivarfs or files and built. The library's conversions run
// against the host firmware substitute, which provides their pool. Exit status 0 on success, 1
// for bad data (the message names the input and the byte or character offset), 2 for bad usage
// or an input or output file that cannot be used.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <optional>

#include "host/firmware/firmware.h"
#include "tools/common/command_line.h"
#include "tools/common/exit_status.h"
#include "tools/common/run_main.h"
#include "tools/devpath/command_lines.h"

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

  if (ArgumentCount <= 1) {
    // Nothing asked: what can be asked, as a usage error.
    fmt::print(stderr, "{}", App.help());
    return tool::ExitBadUsage;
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
  return Boot.Run();
}

} // namespace

int main(int ArgumentCount, char** Arguments) {
  return tool::RunMain("devpath", [&] { return Run(ArgumentCount, Arguments); });
}
