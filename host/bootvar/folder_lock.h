// An exclusive lock on a folder of firmware variables, held for a whole change (read, plan,
// write), so that two processes changing one folder at once take turns rather than each writing
// over what the other planned from. flock() on the folder's own descriptor works on efivarfs and
// on plain folders alike, and the kernel drops it when its holder exits, however it exits.
#pragma once

#include <string>

#include "host/support/result.h"

namespace host {

class FolderLock {
public:
  // Takes the lock on Directory, waiting up to WaitSeconds (0: not at all) while another process
  // holds it. Fails when the folder cannot be opened ("DIR: cannot lock the folder: REASON") or
  // is still held at the end of the wait ("DIR: another process is changing this folder; gave up
  // after N seconds (--wait SECONDS waits longer)").
  static host::Result<FolderLock> Take(const std::string& Directory, double WaitSeconds);

  FolderLock(FolderLock&& Other) noexcept : Descriptor(Other.Descriptor) { Other.Descriptor = -1; }
  FolderLock& operator=(FolderLock&& Other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Releases the lock.
  ~FolderLock();

  // The folder's descriptor (O_RDONLY | O_DIRECTORY), valid while the lock lives.
  int Folder() const { return Descriptor; }

private:
  explicit FolderLock(int Descriptor) : Descriptor(Descriptor) {}
  int Descriptor = -1;
};

} // namespace host
