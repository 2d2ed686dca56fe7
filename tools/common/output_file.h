// Output files of the tools written so that a failure loses nothing: a plain file is replaced
// only by a complete, flushed copy; efivarfs, where each write() is one firmware variable update,
// gets a single write as it needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host/support/result.h"

namespace tool_io {

// The magic number statfs reports for efivarfs (linux/magic.h, EFIVARFS_MAGIC).
constexpr int64_t EfivarfsMagic = 0xde5e81e4;

// Whether Path (which need not exist) lies on an efivarfs mount, judged by its folder.
bool OnEfivarfs(const std::filesystem::path& Path);

// Writes Bytes as the whole contents of Path:
// - on efivarfs, in one write() without truncation, as the file system takes a variable;
// - over an existing file that is not a regular file (a device, a pipe), in place;
// - otherwise through NAME.tmp.XXXXXX in the target's folder (created exclusively), written,
//   fsync'ed and renamed over the target (over the file a symbolic link names, keeping the
//   link); a new file gets 0666 less the umask, a replaced one keeps its permission bits.
// On failure the message names Path and the system's reason, the target keeps its old contents
// (except in place, where none can be kept) and no temporary file is left.
host::Outcome WriteOutputFile(const std::string& Path, std::span<const uint8_t> Bytes);

} // namespace tool_io
