// The firmware's variables of one vendor GUID (the global-variable GUID unless told otherwise)
// as one efivarfs folder (or a folder laid out like one) holds them, read and changed one
// variable at a time, and nothing else: no file outside the folder, no name outside the
// NAME-GUID form. The only code that writes a firmware variable.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/bootvar/efi_variable.h"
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
struct StoreTestSeam {
  bool Efivarfs = false;
  size_t FailWriteAt = 0;
  int FailErrno = EIO;
};

class VariableStore {
public:
  explicit VariableStore(std::string Directory,
                         std::string Guid = std::string(GlobalVariableGuidText));

  const std::string& Directory() const { return Folder; }
  // The file that holds Name: the one the folder has (efivarfs writes the GUID in lower case, a
  // copy may not), or the lower-case form for a new variable.
  std::string FileOf(const std::string& Name) const;

  // The names of every global-variable file in the folder, sorted. Fails when the folder
  // cannot be read.
  host::Result<std::vector<std::string>> Names() const;
  // Absent when there is no such file; fails when it cannot be read or holds no attribute word.
  host::Result<std::optional<StoredVariable>> Read(const std::string& Name) const;

  // Sets Name to Attributes and Data in one write() of both, as efivarfs takes a variable update:
  // into the file on efivarfs (a new file is removed again when its write fails), and elsewhere
  // into NAME.tmp.XXXXXX renamed over the file once on disk. An immutable file has its flag
  // cleared for the write and put back after. A symbolic link is not followed. Fails, with a
  // message naming the file, when the name is refused, the flag cannot be cleared, or the write
  // fails (ENOSPC: "the firmware's variable store is full"); the old variable then stays.
  host::Outcome Write(const std::string& Name, uint32_t Attributes, std::span<const uint8_t> Data);
  // Removes Name's file, clearing its immutable flag first. Removing a variable that is not
  // there fails.
  host::Outcome Delete(const std::string& Name);

  // What the store did besides the changes asked for: immutable flags cleared and restored.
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

  std::string Folder;
  std::string VendorGuid;
  std::vector<std::string> StoreNotes;
  size_t Changes = 0;
  size_t FailAt = 0;
  int FailErrno = 0;
  bool TreatAsEfivarfs = false;
  size_t FailWriteAt = 0;
  int FailWriteErrno = 0;
};

} // namespace host
