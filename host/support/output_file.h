// The host side's one way to write a file, so that a failure loses nothing: a plain file is
// replaced only by a complete, flushed copy. efivarfs, where each write() is one firmware variable
// update, is not written here: its files go through the variable store (host/bootvar).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "host/support/result.h"

namespace host {

// The magic number statfs reports for efivarfs (linux/magic.h, EFIVARFS_MAGIC).
constexpr int64_t EfivarfsMagic = 0xde5e81e4;

// Whether Path (which need not exist) lies on an efivarfs mount, judged by its folder.
bool OnEfivarfs(const std::filesystem::path& Path);

// Where a replacing write failed: its step ("cannot write", "cannot flush to disk", "cannot
// replace", "cannot create": EEXIST when a new file's name is taken) and the system's errno.
struct FileWriteFault {
  const char* Step;
  int Errno;
};

// What ReplaceFile does with a Target that exists.
enum class Existing { Replace, Refuse };

// Writes Bytes as the whole of the regular file Target, given Mode, written and fsync'ed before
// it takes Target's name. Where the file system has O_TMPFILE the file has no name until then,
// so that a crash leaves nothing behind; elsewhere it is written as NAME.tmp.XXXXXX beside
// Target (created exclusively), which only a crash leaves (see IsTemporaryFileName). With
// Existing::Replace it is renamed over Target; with Existing::Refuse it takes Target's name only
// if no file has it (link(), which never replaces), and fails with "cannot create" and EEXIST
// otherwise. On failure Target keeps its old contents, no temporary is left, and the fault says
// where it stopped.
std::optional<FileWriteFault> ReplaceFile(const std::string& Target, std::span<const uint8_t> Bytes,
                                          mode_t Mode, Existing IfExisting = Existing::Replace);

// Whether FileName is one of ReplaceFile's temporaries, TARGET.tmp.XXXXXX (six letters or
// digits), and if so TARGET's file name.
std::optional<std::string_view> TemporaryFileTarget(std::string_view FileName);

// Writes Bytes as the whole contents of Path:
// - on efivarfs, not at all: a variable is written through the variable store;
// - over an existing file that is not a regular file (a device, a pipe), in place; a FIFO that
//   no program has open for reading is refused ("cannot open for writing: No such device or
//   address") rather than waited on;
// - otherwise through ReplaceFile: written without a name (O_TMPFILE) or as NAME.tmp.XXXXXX in
//   the target's folder, fsync'ed and renamed over the target (over the file a symbolic link
//   names, keeping the link; a link to nothing is refused, "PATH: cannot write: a symbolic
//   link to nothing"); a new file gets 0666 less the umask, a replaced one keeps its permission
//   bits.
// On failure the message names Path and the system's reason, the target keeps its old contents
// (except in place, where none can be kept) and no temporary file is left.
// The one writer of the host side and the tools.
host::Outcome WriteOutputFile(const std::string& Path, std::span<const uint8_t> Bytes);

} // namespace host
