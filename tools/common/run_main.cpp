// The tools' last-resort handler and standard output check (run_main.h).
#include "tools/common/run_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace tool {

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
  int Exit = ExitBadUsage;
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
    return ExitBadUsage;
  }
  return Exit;
}

} // namespace tool
