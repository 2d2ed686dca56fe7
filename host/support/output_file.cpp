// Output files written through a temporary and a rename.
#include "host/support/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace host {
namespace {

host::Error Failed(const std::string& Path, const char* What, int Errno) {
  return host::Error(Path + ": " + What + ": " + std::strerror(Errno));
}

// Writes all of Bytes, resuming after short writes and interruptions.
bool WriteAll(int File, std::span<const uint8_t> Bytes) {
  while (!Bytes.empty()) {
    ssize_t Written = ::write(File, Bytes.data(), Bytes.size());
    if (Written < 0 && errno == EINTR) {
      continue;
    }
    if (Written <= 0) {
      errno = Written == 0 ? EIO : errno;
      return false;
    }
    Bytes = Bytes.subspan(static_cast<size_t>(Written));
  }
  return true;
}

// A device or a pipe named as output has no folder to put a temporary in.
host::Outcome WriteInPlace(const std::string& Path, std::span<const uint8_t> Bytes) {
  int File = ::open(Path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (File < 0) {
    return Failed(Path, "cannot open for writing", errno);
  }
  bool Written = WriteAll(File, Bytes);
  int WriteErrno = errno;
  if (::close(File) != 0 && Written) {
    return Failed(Path, "cannot write", errno);
  }
  return Written ? host::Outcome(host::Done{}) : Failed(Path, "cannot write", WriteErrno);
}

mode_t NewFileMode() {
  mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

host::Outcome ReplaceAtomically(const std::string& Path, const std::string& Target,
                                std::span<const uint8_t> Bytes, mode_t Mode) {
  if (std::optional<FileWriteFault> Fault = ReplaceFile(Target, Bytes, Mode)) {
    return Failed(Path, Fault->Step, Fault->Errno);
  }
  return host::Done{};
}

} // namespace

std::optional<FileWriteFault> ReplaceFile(const std::string& Target, std::span<const uint8_t> Bytes,
                                          mode_t Mode) {
  std::string Temporary = Target + ".tmp.XXXXXX";
  int File = ::mkostemp(Temporary.data(), O_CLOEXEC);
  if (File < 0) {
    return FileWriteFault{"cannot write", errno};
  }
  const char* Step = nullptr;
  int StepErrno = 0;
  if (::fchmod(File, Mode) != 0 || !WriteAll(File, Bytes)) {
    Step = "cannot write";
  } else if (::fsync(File) != 0) {
    Step = "cannot flush to disk";
  }
  StepErrno = errno;
  if (::close(File) != 0 && Step == nullptr) {
    Step = "cannot write";
    StepErrno = errno;
  }
  if (Step == nullptr && ::rename(Temporary.c_str(), Target.c_str()) != 0) {
    Step = "cannot replace";
    StepErrno = errno;
  }
  if (Step != nullptr) {
    ::unlink(Temporary.c_str());
    return FileWriteFault{Step, StepErrno};
  }
  return std::nullopt;
}

bool OnEfivarfs(const std::filesystem::path& Path) {
  std::filesystem::path Folder = Path.parent_path();
  struct statfs Status {};
  if (::statfs(Folder.empty() ? "." : Folder.c_str(), &Status) != 0) {
    return false;
  }
  return static_cast<int64_t>(static_cast<uint32_t>(Status.f_type)) == EfivarfsMagic;
}

host::Outcome WriteOutputFile(const std::string& Path, std::span<const uint8_t> Bytes) {
  if (OnEfivarfs(Path)) {
    return host::Error(Path + ": not written: a file of efivarfs is a firmware variable, which "
                              "only the variable store writes");
  }
  struct stat Status {};
  if (::stat(Path.c_str(), &Status) != 0) {
    if (errno != ENOENT) {
      return Failed(Path, "cannot write", errno);
    }
    return ReplaceAtomically(Path, Path, Bytes, NewFileMode());
  }
  if (S_ISDIR(Status.st_mode)) {
    return Failed(Path, "cannot write", EISDIR);
  }
  if (!S_ISREG(Status.st_mode)) {
    return WriteInPlace(Path, Bytes);
  }
  // Through a symbolic link the file it names is replaced, and the link stays.
  char Resolved[PATH_MAX];
  if (::realpath(Path.c_str(), Resolved) == nullptr) {
    return Failed(Path, "cannot write", errno);
  }
  return ReplaceAtomically(Path, Resolved, Bytes, Status.st_mode & 07777);
}

} // namespace host
