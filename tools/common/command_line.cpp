// Option errors and --version for both tools (command_line.h).
#include "tools/common/command_line.h"

#include <fmt/format.h>

#include <string_view>

#include "tools/common/exit_status.h"
#include "tools/common/json_output.h"
#include "tools/common/run_main.h"

namespace tool {

void AddVersionFlag(CLI::App& App, const std::string& Tool) {
  App.set_version_flag("--version", Tool + " " + Version());
}

bool AsksForJson(int ArgumentCount, char** Arguments) {
  for (int Index = 1; Index < ArgumentCount; ++Index) {
    std::string_view Argument = Arguments[Index];
    if (Argument == "--") {
      return false;
    }
    if (Argument == "--json") {
      return true;
    }
  }
  return false;
}

int ExitForParseError(const char* Tool, const CLI::App& App, const CLI::ParseError& Error,
                      bool Json) {
  if (Error.get_exit_code() == 0) {
    // --help, --help-all and --version.
    App.exit(Error);
    return ExitSuccess;
  }
  if (Json) {
    PrintJson(ErrorDocument(Error.what()));
  } else {
    fmt::print(stderr, "{}: {}\nRun with --help for more information.\n", Tool, Error.what());
  }
  return ExitBadUsage;
}

} // namespace tool
