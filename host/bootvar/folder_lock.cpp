// The folder lock of variable changes: flock() on the folder, retried until a deadline.
#include "host/bootvar/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace host {

host::Result<FolderLock> FolderLock::Take(const std::string& Directory, double WaitSeconds) {
  int Descriptor = ::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Descriptor < 0) {
    return host::Error(Directory + ": cannot lock the folder: " + std::strerror(errno));
  }
  FolderLock Lock(Descriptor);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point Deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(WaitSeconds, 0.0)));
  // A short first pause, growing to a tenth of a second, so that a lock held for a few
  // milliseconds costs little and a long wait does not spin.
  std::chrono::milliseconds Pause(1);
  for (;;) {
    if (::flock(Descriptor, LOCK_EX | LOCK_NB) == 0) {
      return Lock;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EWOULDBLOCK) {
      return host::Error(Directory + ": cannot lock the folder: " + std::strerror(errno));
    }
    if (Clock::now() >= Deadline) {
      std::ostringstream Seconds;
      Seconds << WaitSeconds;
      return host::Error(Directory +
                         ": another process is changing this folder (it holds its "
                         "lock); gave up after " +
                         Seconds.str() + " seconds, nothing changed (--wait SECONDS waits longer)");
    }
    std::this_thread::sleep_for(Pause);
    Pause = std::min(Pause * 2, std::chrono::milliseconds(100));
  }
}

FolderLock& FolderLock::operator=(FolderLock&& Other) noexcept {
  if (this != &Other) {
    if (Descriptor >= 0) {
      ::close(Descriptor);
    }
    Descriptor = Other.Descriptor;
    Other.Descriptor = -1;
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (Descriptor >= 0) {
    ::close(Descriptor);
  }
}

} // namespace host
