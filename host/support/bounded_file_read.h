// Reading a whole file, or an already open descriptor such as standard input, with a ceiling on
// its size: a device that never ends (/dev/zero) or a file far larger than anything its reader
// takes costs at most the ceiling in memory and time, never an exception.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/support/result.h"

namespace host {

// What a volume, flash or driver image file may hold: far above any real one, far below what
// would exhaust a workstation.
constexpr uint64_t DefaultMaxImageFileSize = 256ull * 1024 * 1024;

// The bytes left in Descriptor, read in chunks until its end. Fails with "NAME: larger than
// MaxBytes bytes" as soon as MaxBytes + 1 bytes have arrived, and with "NAME: cannot read:
// REASON" (strerror) when a read fails. The caller keeps the descriptor. ExpectedSize, when not
// 0, is what the descriptor should hold (a regular file's size): the buffer is taken at that size
// at once, and grows as before only if more arrives.
Result<std::vector<uint8_t>> ReadDescriptorUpTo(int Descriptor, const std::string& Name,
                                                uint64_t MaxBytes, uint64_t ExpectedSize = 0);

// The same for the file at Path, named by its path: "PATH: OpenFailure: REASON" when it cannot
// be opened. A regular file larger than MaxBytes is refused without reading it; one within it is
// read into a buffer of its size, taken once. A FIFO is read from the program writing to it
// (process substitution, <(xz -dc image.xz)); one that no program holds open for writing is not
// waited for: "PATH: a FIFO that no program was writing to: nothing read (start the writer
// first)", which is also the fault of a FIFO whose writer closed it at once.
Result<std::vector<uint8_t>> ReadFileUpTo(const std::filesystem::path& Path, uint64_t MaxBytes,
                                          const std::string& OpenFailure = "cannot open");

// The same for a file that must be a regular file reached without a symbolic link, as a folder's
// entries are read where anything may lie (efivarfs copies, hand-made folders): opened with
// O_NOFOLLOW and O_NONBLOCK, so that a link is not followed and a FIFO does not block, and read
// only when fstat says it is a regular file. Fails with "PATH: a symbolic link, not followed" or
// "PATH: not a regular file (a FIFO), not read" (a device, a socket, a folder).
Result<std::vector<uint8_t>> ReadRegularFileUpTo(const std::filesystem::path& Path,
                                                 uint64_t MaxBytes);

} // namespace host
