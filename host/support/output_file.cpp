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
#include <random>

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

// A device or a pipe named as output has no folder to put a temporary in. Opened without
// waiting, so that a FIFO no program reads is refused (ENXIO) rather than waited on for ever;
// writes wait as usual after that.
host::Outcome WriteInPlace(const std::string& Path, std::span<const uint8_t> Bytes) {
  int File = ::open(Path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (File < 0) {
    return Failed(Path, "cannot open for writing", errno);
  }
  const int Flags = ::fcntl(File, F_GETFL);
  if (Flags < 0 || ::fcntl(File, F_SETFL, Flags & ~O_NONBLOCK) != 0) {
    int Errno = errno;
    ::close(File);
    return Failed(Path, "cannot open for writing", Errno);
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

namespace {

constexpr std::string_view TemporaryMark = ".tmp.";
constexpr size_t TemporarySuffixSize = 6;

// Target.tmp.XXXXXX with six random letters and digits, as mkstemp names its files.
std::string RandomTemporaryName(const std::string& Target) {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 Random{std::random_device{}()};
  std::uniform_int_distribution<size_t> Pick(0, sizeof(Letters) - 2);
  std::string Name = Target + std::string(TemporaryMark);
  for (size_t Index = 0; Index < TemporarySuffixSize; ++Index) {
    Name += Letters[Pick(Random)];
  }
  return Name;
}

// Mode set, Bytes written and on disk: the step that failed, or nullptr.
const char* FillFile(int File, std::span<const uint8_t> Bytes, mode_t Mode) {
  if (::fchmod(File, Mode) != 0 || !WriteAll(File, Bytes)) {
    return "cannot write";
  }
  if (::fsync(File) != 0) {
    return "cannot flush to disk";
  }
  return nullptr;
}

// Gives the named file Temporary the name Target, as IfExisting says; Temporary is gone after.
std::optional<FileWriteFault> NameFile(const std::string& Temporary, const std::string& Target,
                                       Existing IfExisting) {
  if (IfExisting == Existing::Replace) {
    if (::rename(Temporary.c_str(), Target.c_str()) != 0) {
      int Errno = errno;
      ::unlink(Temporary.c_str());
      return FileWriteFault{"cannot replace", Errno};
    }
    return std::nullopt;
  }
  int Linked = ::link(Temporary.c_str(), Target.c_str());
  int Errno = errno;
  ::unlink(Temporary.c_str());
  if (Linked != 0) {
    return FileWriteFault{"cannot create", Errno};
  }
  return std::nullopt;
}

// O_TMPFILE: the file is written without a name and linked in once whole. Absent when the file
// system (or /proc, which the link goes through) cannot do it and the named way must be taken.
std::optional<std::optional<FileWriteFault>> WriteUnnamed(const std::string& Target,
                                                          std::span<const uint8_t> Bytes,
                                                          mode_t Mode, Existing IfExisting) {
  std::string Folder = std::filesystem::path(Target).parent_path().string();
  int File = ::open(Folder.empty() ? "." : Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, Mode);
  if (File < 0) {
    return std::nullopt;
  }
  std::optional<FileWriteFault> Fault;
  if (const char* Step = FillFile(File, Bytes, Mode)) {
    Fault = FileWriteFault{Step, errno};
    ::close(File);
    return Fault;
  }
  const std::string Self = "/proc/self/fd/" + std::to_string(File);
  // A new file takes its name at once; a replacement takes a temporary name to rename from.
  std::string Name = IfExisting == Existing::Refuse ? Target : RandomTemporaryName(Target);
  int Linked = -1;
  for (int Try = 0; Try < 16; ++Try) {
    Linked = ::linkat(AT_FDCWD, Self.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW);
    if (Linked == 0 || errno != EEXIST || IfExisting == Existing::Refuse) {
      break;
    }
    Name = RandomTemporaryName(Target);
  }
  int Errno = errno;
  ::close(File);
  if (Linked != 0) {
    if (Errno == ENOENT) {
      return std::nullopt; // no /proc to link through
    }
    return std::optional<FileWriteFault>(
        FileWriteFault{IfExisting == Existing::Refuse ? "cannot create" : "cannot write", Errno});
  }
  if (IfExisting == Existing::Refuse) {
    return std::optional<FileWriteFault>();
  }
  return NameFile(Name, Target, Existing::Replace);
}

} // namespace

std::optional<FileWriteFault> ReplaceFile(const std::string& Target, std::span<const uint8_t> Bytes,
                                          mode_t Mode, Existing IfExisting) {
  if (std::optional<std::optional<FileWriteFault>> Unnamed =
          WriteUnnamed(Target, Bytes, Mode, IfExisting)) {
    return *Unnamed;
  }
  std::string Temporary = Target + std::string(TemporaryMark) + "XXXXXX";
  int File = ::mkostemp(Temporary.data(), O_CLOEXEC);
  if (File < 0) {
    return FileWriteFault{"cannot write", errno};
  }
  const char* Step = FillFile(File, Bytes, Mode);
  int StepErrno = errno;
  if (::close(File) != 0 && Step == nullptr) {
    Step = "cannot write";
    StepErrno = errno;
  }
  if (Step != nullptr) {
    ::unlink(Temporary.c_str());
    return FileWriteFault{Step, StepErrno};
  }
  return NameFile(Temporary, Target, IfExisting);
}

std::optional<std::string_view> TemporaryFileTarget(std::string_view FileName) {
  const size_t Tail = TemporaryMark.size() + TemporarySuffixSize;
  if (FileName.size() <= Tail) {
    return std::nullopt;
  }
  std::string_view Mark = FileName.substr(FileName.size() - Tail, TemporaryMark.size());
  std::string_view Suffix = FileName.substr(FileName.size() - TemporarySuffixSize);
  for (char Char : Suffix) {
    bool Letter = (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z') ||
                  (Char >= '0' && Char <= '9');
    if (!Letter) {
      return std::nullopt;
    }
  }
  if (Mark != TemporaryMark) {
    return std::nullopt;
  }
  return FileName.substr(0, FileName.size() - Tail);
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
    // A link to nothing would be replaced by the file itself, the link lost: /dev/stdout with
    // standard output closed is one, and /dev is no place for a new file.
    if (::lstat(Path.c_str(), &Status) == 0 && S_ISLNK(Status.st_mode)) {
      return host::Error(Path + ": cannot write: a symbolic link to nothing");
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
