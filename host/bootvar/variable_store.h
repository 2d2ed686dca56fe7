// The firmware's variables of one vendor GUID (the global-variable GUID unless told otherwise)
// as one efivarfs folder (or a folder laid out like one) holds them, read and changed one
// variable at a time, and nothing else: no file outside the folder, no name outside the
// NAME-GUID form. The only code that writes a firmware variable.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/bootvar/efi_variable.h"
#include "host/bootvar/folder_lock.h"
#include "host/support/result.h"

namespace host {

struct StoredVariable {
  std::string Name; // "Boot0001"
  uint32_t Attributes = 0;
  std::vector<uint8_t> Data;
};

// Whether Name may be written: letters, digits and "_" only, as the boot manager's variables are
// named, so that the file name is Name-GUID and never a path.
bool IsStorableVariableName(const std::string& Name);

// For tests, no option sets it: a folder written as if it were efivarfs (one write, a new file
// removed when its write fails), and the FailWriteAt-th change from now failing with FailErrno in
// its write, after its file was opened, as efivarfs fails an update the firmware refuses.
// WriteCall, when set, stands for the write() system call of an efivarfs write, so that a test
// sees each call and can answer it short or failed.
struct StoreTestSeam {
  bool Efivarfs = false;
  size_t FailWriteAt = 0;
  int FailErrno = EIO;
  std::function<ssize_t(int Descriptor, const void* Data, size_t Size)> WriteCall = nullptr;
};

class VariableStore {
public:
  explicit VariableStore(std::string Directory,
                         std::string Guid = std::string(GlobalVariableGuidText));

  const std::string& Directory() const { return Folder; }
  // The file that holds Name: the one the folder has (efivarfs writes the GUID in lower case, a
  // copy may not), or the lower-case form for a new variable.
  std::string FileOf(const std::string& Name) const;

  // Takes the folder's lock (folder_lock.h) for as long as this store lives, waiting up to
  // WaitSeconds for another process to let go of it. Every change command takes it before it
  // reads what it plans from.
  host::Outcome Lock(double WaitSeconds);
  // With the lock held, removes what an interrupted change of this tool left where O_TMPFILE was
  // not to be had: its temporaries (NAME-GUID.tmp.XXXXXX of this store's GUID), each named in
  // Notes. Without the lock, nothing: another process's write may be under way.
  void RemoveStaleTemporaries();

  // The names of every global-variable file in the folder, sorted: regular files only, unless
  // AnyFile (a symbolic link or a FIFO by a variable's name takes that name too). Fails when the
  // folder cannot be read.
  host::Result<std::vector<std::string>> Names(bool AnyFile = false) const;
  // Absent when there is no such file; fails when it cannot be read or holds no attribute word,
  // and when it is not a regular file (a symbolic link is not followed, a FIFO not waited on).
  host::Result<std::optional<StoredVariable>> Read(const std::string& Name) const;

  // Whether Name's file can be changed as a plan's step would: written (when MustBeNew, only if
  // absent) or deleted (only if present); in every case not a symbolic link or other file that
  // is not a variable. A plan checks each of its steps this way before its first.
  host::Outcome CheckChange(const std::string& Name, bool Deleting, bool MustBeNew) const;

  // Sets Name to Attributes and Data in one write() of both, as efivarfs takes a variable update:
  // into the file on efivarfs (a new file is removed again when its write fails), and elsewhere
  // through ReplaceFile (output_file.h: a file without a name until it is on disk, renamed over
  // the variable's). An immutable file has its flag cleared for the write and put back after. A
  // symbolic link is not followed. Fails, with a message naming the file, when the name is
  // refused, the flag cannot be cleared, or the write fails (ENOSPC on efivarfs: "the firmware's
  // variable store is full"; elsewhere the system's words); the old variable then stays.
  host::Outcome Write(const std::string& Name, uint32_t Attributes, std::span<const uint8_t> Data);
  // As Write, for a variable that must be new: fails ("exists") rather than write over a file of
  // that name (O_EXCL on efivarfs, link() elsewhere), whoever made it in the meantime.
  host::Outcome Create(const std::string& Name, uint32_t Attributes, std::span<const uint8_t> Data);
  // Removes Name's file, clearing its immutable flag first. Removing a variable that is not
  // there fails.
  host::Outcome Delete(const std::string& Name);

  // What the store did besides the changes asked for: immutable flags cleared and restored,
  // stale temporaries removed.
  const std::vector<std::string>& Notes() const { return StoreNotes; }

  // For tests: the Nth change from now (1 for the next Write or Delete) fails with Errno, as if
  // the system call had, before the file is touched.
  void FailChange(size_t Nth, int Errno);
  // For tests: see StoreTestSeam.
  void Apply(const StoreTestSeam& Seam);

private:
  // The opening Write and Delete share: the name checked, its file, an injected failure.
  host::Result<std::string> OpenChange(const std::string& Name, const char* NotDone,
                                       const char* Refusal);
  host::Outcome Put(const std::string& Name, uint32_t Attributes, std::span<const uint8_t> Data,
                    bool MustBeNew);

  std::string Folder;
  std::string VendorGuid;
  std::vector<std::string> StoreNotes;
  std::optional<FolderLock> Held;
  size_t Changes = 0;
  size_t FailAt = 0;
  int FailErrno = 0;
  bool TreatAsEfivarfs = false;
  size_t FailWriteAt = 0;
  int FailWriteErrno = 0;
  std::function<ssize_t(int, const void*, size_t)> WriteCall;
};

} // namespace host
