// A folder of firmware variables changed one file at a time, around efivarfs's immutable flags.
#include "host/bootvar/variable_store.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/efi_variable.h"
#include "host/support/bounded_file_read.h"
#include "host/support/output_file.h"

namespace host {
namespace {

// On efivarfs ENOSPC is the firmware refusing the variable; elsewhere only a full disk.
std::string Reason(int Errno, bool Efivarfs = false) {
  if (Errno == ENOSPC && Efivarfs) {
    return std::string("the firmware's variable store is full (") + std::strerror(Errno) + ")";
  }
  return std::strerror(Errno);
}

// Closes a descriptor on every way out.
class FileHandle {
public:
  explicit FileHandle(int Descriptor) : Descriptor(Descriptor) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (Descriptor >= 0) {
      ::close(Descriptor);
    }
  }
  int Get() const { return Descriptor; }
  // Closes now, for the error close reports; -1 and errno on failure.
  int Close() {
    int Status = ::close(Descriptor);
    Descriptor = -1;
    return Status;
  }

private:
  int Descriptor;
};

// An existing file's inode flags, with FS_IMMUTABLE_FL cleared for as long as this lives.
// Linux makes most efivarfs files immutable so that a stray rm or write cannot brick the machine;
// only the file being changed loses the flag, and only for that change.
class ImmutableGuard {
public:
  // Opens Path without following a link. Absent file: nothing to guard.
  host::Outcome Open(const std::string& Path, std::vector<std::string>* Notes,
                     const std::string& Name) {
    Guard = std::make_unique<FileHandle>(
        ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (Guard->Get() < 0) {
      if (errno == ENOENT) {
        Guard.reset();
        return host::Done{};
      }
      return host::Error(Path + ": cannot open: " +
                         (errno == ELOOP ? std::string("a symbolic link, not a variable")
                                         : std::string(std::strerror(errno))));
    }
    struct stat Status {};
    if (::fstat(Guard->Get(), &Status) != 0 || !S_ISREG(Status.st_mode)) {
      return host::Error(Path + ": not a regular file, not a variable");
    }
    PermissionBits = Status.st_mode & 07777;
    if (::ioctl(Guard->Get(), FS_IOC_GETFLAGS, &Flags) != 0) {
      // A file system without inode flags has no immutable flag to clear.
      return host::Done{};
    }
    if ((Flags & FS_IMMUTABLE_FL) == 0) {
      return host::Done{};
    }
    int Cleared = Flags & ~FS_IMMUTABLE_FL;
    if (::ioctl(Guard->Get(), FS_IOC_SETFLAGS, &Cleared) != 0) {
      return host::Error(Path +
                         ": the file is immutable and its immutable flag cannot be cleared: " +
                         std::strerror(errno) +
                         (errno == EPERM ? " (clearing it needs root, CAP_LINUX_IMMUTABLE)" : ""));
    }
    Restore = true;
    Notes->push_back(Name + ": immutable flag cleared for the change");
    return host::Done{};
  }

  bool Existed() const { return Guard != nullptr; }

  // Puts the flag back on the file now at Path: the same file, or the one a plain folder's
  // rename put in its place.
  void RestoreFlag(std::vector<std::string>* Notes, const std::string& Name,
                   const std::string& Path) {
    if (!Restore) {
      return;
    }
    Restore = false;
    FileHandle Now(::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (Now.Get() < 0 || ::ioctl(Now.Get(), FS_IOC_SETFLAGS, &Flags) != 0) {
      Notes->push_back(Name + ": immutable flag not restored: " + std::strerror(errno));
    } else {
      Notes->push_back(Name + ": immutable flag restored");
    }
  }

  // The permission bits of the file there was.
  mode_t Mode() const { return PermissionBits; }

private:
  std::unique_ptr<FileHandle> Guard;
  int Flags = 0;
  bool Restore = false;
  mode_t PermissionBits = 0644;
};

// efivarfs takes a variable update as one write() of attribute word and data into the file, and
// cannot truncate. A variable file created for a write that then fails is removed, so that no
// empty variable stays behind.
// InjectedErrno, when not 0, stands for the write's failure; WriteCall, when set, for write().
host::Outcome WriteEfivarfs(const std::string& File, std::span<const uint8_t> Bytes, bool Existed,
                            int InjectedErrno, bool MustBeNew,
                            const std::function<ssize_t(int, const void*, size_t)>& WriteCall) {
  FileHandle Out(::open(
      File.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (MustBeNew ? O_EXCL : 0), 0644));
  if (Out.Get() < 0) {
    if (errno == EEXIST) {
      return host::Error(File + ": not written: exists (made since it was planned)");
    }
    return host::Error(File + ": not written: cannot open: " + Reason(errno, true));
  }
  ssize_t Written = InjectedErrno != 0 ? -1
                    : WriteCall        ? WriteCall(Out.Get(), Bytes.data(), Bytes.size())
                                       : ::write(Out.Get(), Bytes.data(), Bytes.size());
  int Errno = InjectedErrno != 0 ? InjectedErrno : errno;
  int Closed = Out.Close();
  int CloseErrno = errno;
  bool Whole = Written >= 0 && static_cast<size_t>(Written) == Bytes.size() && Closed == 0;
  if (!Whole && !Existed) {
    ::unlink(File.c_str());
  }
  if (Written < 0) {
    return host::Error(File + ": not written: " + Reason(Errno, true));
  }
  if (static_cast<size_t>(Written) != Bytes.size()) {
    return host::Error(File + ": only " + std::to_string(Written) + " of " +
                       std::to_string(Bytes.size()) + " bytes written");
  }
  if (Closed != 0) {
    return host::Error(File + ": not written: " + Reason(CloseErrno, true));
  }
  return host::Done{};
}

// A folder on another file system (a copy, a test's) gets the file replaced whole through a
// temporary beside it, so that a failure keeps the old one.
host::Outcome WriteReplacing(const std::string& File, std::span<const uint8_t> Bytes, mode_t Mode,
                             bool MustBeNew) {
  if (std::optional<FileWriteFault> Fault =
          ReplaceFile(File, Bytes, Mode, MustBeNew ? Existing::Refuse : Existing::Replace)) {
    if (Fault->Errno == EEXIST && MustBeNew) {
      return host::Error(File + ": not written: exists (made since it was planned)");
    }
    return host::Error(File + ": not written: " + Reason(Fault->Errno));
  }
  return host::Done{};
}

// What lies at Path without following a link: absent, a regular file, or something else, named.
struct FileAt {
  bool Present = false;
  bool Regular = false;
  const char* Kind = "";
};

FileAt LookAt(const std::string& Path) {
  struct stat Status {};
  if (::lstat(Path.c_str(), &Status) != 0) {
    return FileAt{};
  }
  return FileAt{true, S_ISREG(Status.st_mode) != 0,
                S_ISLNK(Status.st_mode)    ? "a symbolic link"
                : S_ISFIFO(Status.st_mode) ? "a FIFO"
                : S_ISDIR(Status.st_mode)  ? "a folder"
                                           : "not a regular file"};
}

} // namespace

bool IsStorableVariableName(const std::string& Name) {
  if (Name.empty() || Name.size() > 64) {
    return false;
  }
  return std::all_of(Name.begin(), Name.end(), [](char Char) {
    return (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z') ||
           (Char >= '0' && Char <= '9') || Char == '_';
  });
}

VariableStore::VariableStore(std::string Directory, std::string Guid)
    : Folder(std::move(Directory)), VendorGuid(std::move(Guid)) {}

std::string VariableStore::FileOf(const std::string& Name) const {
  std::error_code Error;
  for (const auto& Item : std::filesystem::directory_iterator(Folder, Error)) {
    std::optional<VariableName> Split = SplitVariableFileName(Item.path().filename().string());
    if (Split && Split->Name == Name && SameGuidText(Split->Guid, VendorGuid)) {
      return Item.path().string();
    }
  }
  return (std::filesystem::path(Folder) / (Name + "-" + VendorGuid)).string();
}

host::Result<std::vector<std::string>> VariableStore::Names(bool AnyFile) const {
  std::error_code Error;
  std::filesystem::directory_iterator Items(Folder, Error);
  if (Error) {
    return host::Error(Folder + ": cannot read the folder: " + Error.message());
  }
  std::vector<std::string> Found;
  for (const auto& Item : Items) {
    std::optional<VariableName> Split = SplitVariableFileName(Item.path().filename().string());
    if (Split && SameGuidText(Split->Guid, VendorGuid) &&
        (AnyFile || LookAt(Item.path().string()).Regular)) {
      Found.push_back(Split->Name);
    }
  }
  std::sort(Found.begin(), Found.end());
  return Found;
}

host::Result<std::optional<StoredVariable>> VariableStore::Read(const std::string& Name) const {
  std::string File = FileOf(Name);
  std::error_code Error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(File, Error))) {
    return std::optional<StoredVariable>();
  }
  host::Result<std::vector<uint8_t>> Contents = ReadRegularFileUpTo(File, MaxVariableFileSize);
  if (!Contents) {
    return Contents.Failure();
  }
  host::Result<VariableFile> Split = SplitVariableFile(*Contents);
  if (!Split) {
    return host::Error(File + ": " + Split.Message());
  }
  return std::optional<StoredVariable>(StoredVariable{
      Name, Split->Attributes, std::vector<uint8_t>(Split->Data.begin(), Split->Data.end())});
}

host::Result<std::string> VariableStore::OpenChange(const std::string& Name, const char* NotDone,
                                                    const char* Refusal) {
  if (!IsStorableVariableName(Name)) {
    return host::Error(Name + ": " + NotDone + ": " + Refusal);
  }
  std::string File = FileOf(Name);
  ++Changes;
  if (FailAt != 0 && Changes == FailAt) {
    return host::Error(File + ": " + NotDone + ": " +
                       Reason(FailErrno, TreatAsEfivarfs || OnEfivarfs(File)));
  }
  return File;
}

host::Outcome VariableStore::Lock(double WaitSeconds) {
  host::Result<FolderLock> Taken = FolderLock::Take(Folder, WaitSeconds);
  if (!Taken) {
    return Taken.Failure();
  }
  Held.emplace(std::move(*Taken));
  return host::Done{};
}

// Only this tool's own pattern, only beside a variable of this store, and only under the lock,
// so that no change in progress loses its file.
void VariableStore::RemoveStaleTemporaries() {
  if (!Held) {
    return;
  }
  std::error_code Error;
  for (const auto& Item : std::filesystem::directory_iterator(Folder, Error)) {
    std::string FileName = Item.path().filename().string();
    std::optional<std::string_view> Target = TemporaryFileTarget(FileName);
    if (!Target) {
      continue;
    }
    std::optional<VariableName> Split = SplitVariableFileName(*Target);
    if (!Split || !SameGuidText(Split->Guid, VendorGuid) || !LookAt(Item.path()).Regular) {
      continue;
    }
    if (::unlink(Item.path().c_str()) == 0) {
      StoreNotes.push_back(FileName + ": removed, a temporary an interrupted change left");
    }
  }
}

host::Outcome VariableStore::CheckChange(const std::string& Name, bool Deleting,
                                         bool MustBeNew) const {
  std::string File = FileOf(Name);
  FileAt Found = LookAt(File);
  if (Found.Present && !Found.Regular) {
    return host::Error(File + ": " + Found.Kind + ", not a variable this tool changes");
  }
  if (Deleting && !Found.Present) {
    return host::Error(File + ": there is no such variable");
  }
  if (MustBeNew && Found.Present) {
    return host::Error(File + ": exists (made since it was planned)");
  }
  return host::Done{};
}

host::Outcome VariableStore::Write(const std::string& Name, uint32_t Attributes,
                                   std::span<const uint8_t> Data) {
  return Put(Name, Attributes, Data, false);
}

host::Outcome VariableStore::Create(const std::string& Name, uint32_t Attributes,
                                    std::span<const uint8_t> Data) {
  return Put(Name, Attributes, Data, true);
}

host::Outcome VariableStore::Put(const std::string& Name, uint32_t Attributes,
                                 std::span<const uint8_t> Data, bool MustBeNew) {
  host::Result<std::string> File =
      OpenChange(Name, "not written", "not a variable name this tool writes");
  if (!File) {
    return File.Failure();
  }
  int InjectedErrno = FailWriteAt != 0 && Changes == FailWriteAt ? FailWriteErrno : 0;
  ImmutableGuard Guard;
  if (host::Outcome Opened = Guard.Open(*File, &StoreNotes, Name); !Opened) {
    return host::Error(Opened.Message() + "; not written");
  }
  std::vector<uint8_t> Bytes = MakeVariableFile(Attributes, Data);
  host::Outcome Written = host::Done{};
  const bool Efivarfs = TreatAsEfivarfs || OnEfivarfs(*File);
  if (MustBeNew && Guard.Existed()) {
    Written = host::Error(*File + ": not written: exists (made since it was planned)");
  } else if (Efivarfs) {
    Written = WriteEfivarfs(*File, Bytes, Guard.Existed(), InjectedErrno, MustBeNew, WriteCall);
  } else if (InjectedErrno != 0) {
    Written = host::Error(*File + ": not written: " + Reason(InjectedErrno));
  } else {
    Written = WriteReplacing(*File, Bytes, Guard.Mode(), MustBeNew);
  }
  Guard.RestoreFlag(&StoreNotes, Name, *File);
  return Written;
}

host::Outcome VariableStore::Delete(const std::string& Name) {
  host::Result<std::string> File =
      OpenChange(Name, "not deleted", "not a variable name this tool changes");
  if (!File) {
    return File.Failure();
  }
  ImmutableGuard Guard;
  if (host::Outcome Opened = Guard.Open(*File, &StoreNotes, Name); !Opened) {
    return host::Error(Opened.Message() + "; not deleted");
  }
  if (!Guard.Existed()) {
    return host::Error(*File + ": not deleted: there is no such variable");
  }
  if (::unlink(File->c_str()) != 0) {
    int Errno = errno;
    Guard.RestoreFlag(&StoreNotes, Name, *File);
    return host::Error(*File + ": not deleted: " + Reason(Errno, OnEfivarfs(*File)));
  }
  return host::Done{};
}

void VariableStore::FailChange(size_t Nth, int Errno) {
  FailAt = Changes + Nth;
  FailErrno = Errno;
}

void VariableStore::Apply(const StoreTestSeam& Seam) {
  TreatAsEfivarfs = Seam.Efivarfs;
  FailWriteAt = Seam.FailWriteAt == 0 ? 0 : Changes + Seam.FailWriteAt;
  FailWriteErrno = Seam.FailErrno;
  WriteCall = Seam.WriteCall;
}

} // namespace host
