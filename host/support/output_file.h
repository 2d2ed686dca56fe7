// The host side's one way to write a file, so that a failure loses nothing: a plain file is
// replaced only by a complete, flushed copy. efivarfs, where each write() is one firmware variable
// update, is not written here: its files go through the variable store (host/bootvar).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include <sys/types.h>

#include "host/support/result.h"

namespace host {

// The magic number statfs reports for efivarfs (linux/magic.h, EFIVARFS_MAGIC).
constexpr int64_t EfivarfsMagic = 0xde5e81e4;

// Whether Path (which need not exist) lies on an efivarfs mount, judged by its folder.
bool OnEfivarfs(const std::filesystem::path& Path);

// Where a replacing write failed: its step ("cannot write", "cannot flush to disk", "cannot
// replace") and the system's errno.
struct FileWriteFault {
  const char* Step;
  int Errno;
};

// Writes Bytes as the whole of the regular file Target through NAME.tmp.XXXXXX beside it
// (created exclusively), given Mode, written, fsync'ed and renamed over Target. On failure
// Target keeps its old contents, no temporary is left, and the fault says where it stopped.
std::optional<FileWriteFault> ReplaceFile(const std::string& Target, std::span<const uint8_t> Bytes,
                                          mode_t Mode);

// Writes Bytes as the whole contents of Path:
// - on efivarfs, not at all: a variable is written through the variable store;
// - over an existing file that is not a regular file (a device, a pipe), in place;
// - otherwise through NAME.tmp.XXXXXX in the target's folder (created exclusively), written,
//   fsync'ed and renamed over the target (over the file a symbolic link names, keeping the
//   link); a new file gets 0666 less the umask, a replaced one keeps its permission bits.
// On failure the message names Path and the system's reason, the target keeps its old contents
// (except in place, where none can be kept) and no temporary file is left.
// The one writer of the host side and the tools.
host::Outcome WriteOutputFile(const std::string& Path, std::span<const uint8_t> Bytes);

} // namespace host
