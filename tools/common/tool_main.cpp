// The tools' last-resort handler, standard output check and option errors.
#include "tools/common/tool_main.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <nlohmann/json.hpp>
#include <string_view>

namespace tool_io {

const char* Version() {
  return PROCSSDT_VERSION;
}

namespace {
// Why the first flush of standard output failed; 0 while none has.
int FirstFlushErrno = 0;
} // namespace

bool FlushStandardOutput() {
  errno = 0;
  bool Flushed = std::fflush(stdout) == 0;
  if (!Flushed && FirstFlushErrno == 0) {
    FirstFlushErrno = errno;
  }
  return Flushed && !std::ferror(stdout);
}

int RunMain(const char* Tool, const std::function<int()>& Body) {
  int Exit = ExitUnusable;
  bool Reported = false;
  try {
    Exit = Body();
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s: %s\n", Tool, Error.what());
    Reported = true;
  } catch (...) {
    std::fprintf(stderr, "%s: stopped by an unexpected failure\n", Tool);
    Reported = true;
  }
  // A full disk or a closed pipe shows only here, when the buffered output goes out: a result
  // that never arrived is no success.
  if (!FlushStandardOutput()) {
    if (!Reported) {
      std::fprintf(stderr, "%s: standard output: %s\n", Tool,
                   FirstFlushErrno != 0 ? std::strerror(FirstFlushErrno) : "a write failed");
    }
    return ExitUnusable;
  }
  return Exit;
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
    return 0;
  }
  if (Json) {
    nlohmann::ordered_json Document = {{"error", {{"message", Error.what()}}}};
    fmt::print("{}\n",
               Document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  } else {
    fmt::print(stderr, "{}: {}\nRun with --help for more information.\n", Tool, Error.what());
  }
  return ExitUnusable;
}

} // namespace tool_io
