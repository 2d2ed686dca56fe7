// Whole files and descriptors read with a ceiling on their size.
#include "host/support/bounded_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr uint64_t ChunkSize = 64 * 1024;

Error TooLarge(const std::string& Name, uint64_t MaxBytes) {
  return Error(Name + ": larger than " + std::to_string(MaxBytes) + " bytes");
}

} // namespace

Result<std::vector<uint8_t>> ReadDescriptorUpTo(int Descriptor, const std::string& Name,
                                                uint64_t MaxBytes, uint64_t ExpectedSize) {
  // One byte past the ceiling tells a file of exactly MaxBytes from a longer one.
  const uint64_t Wanted = MaxBytes == UINT64_MAX ? MaxBytes : MaxBytes + 1;
  std::vector<uint8_t> Bytes;
  // Room for the expected bytes and the read that finds the end, so that the buffer is taken
  // once rather than doubled, and copied, up to the size.
  if (ExpectedSize != 0) {
    Bytes.reserve(std::min(ExpectedSize < UINT64_MAX ? ExpectedSize + 1 : ExpectedSize, Wanted));
  }
  for (;;) {
    if (Bytes.size() == Bytes.capacity()) {
      // Grown by hand so that the buffer never holds more than Wanted, whatever the doubling.
      uint64_t Next = std::max<uint64_t>(ChunkSize, 2 * static_cast<uint64_t>(Bytes.capacity()));
      Bytes.reserve(std::min(Next, Wanted));
    }
    uint64_t Room = std::min<uint64_t>(Bytes.capacity(), Wanted) - Bytes.size();
    if (Room == 0) {
      return TooLarge(Name, MaxBytes);
    }
    size_t At = Bytes.size();
    Bytes.resize(At + std::min(Room, ChunkSize));
    ssize_t Got = ::read(Descriptor, Bytes.data() + At, Bytes.size() - At);
    if (Got < 0 && errno == EINTR) {
      Bytes.resize(At);
      continue;
    }
    if (Got < 0) {
      return Error(Name + ": cannot read: " + std::strerror(errno));
    }
    Bytes.resize(At + static_cast<size_t>(Got));
    if (Got == 0) {
      return Bytes;
    }
  }
}

Result<std::vector<uint8_t>> ReadFileUpTo(const std::filesystem::path& Path, uint64_t MaxBytes,
                                          const std::string& OpenFailure) {
  const std::string Name = Path.string();
  // Opened without waiting: a FIFO that no program holds open for writing would keep open()
  // waiting for one forever. Reads wait as usual after it, and one from such a FIFO ends at once.
  int Descriptor = ::open(Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Descriptor < 0) {
    return Error(Name + ": " + OpenFailure + ": " + std::strerror(errno));
  }
  const int Flags = ::fcntl(Descriptor, F_GETFL);
  if (Flags < 0 || ::fcntl(Descriptor, F_SETFL, Flags & ~O_NONBLOCK) != 0) {
    Error Failed(Name + ": " + OpenFailure + ": " + std::strerror(errno));
    ::close(Descriptor);
    return Failed;
  }
  struct stat Status {};
  Result<std::vector<uint8_t>> Bytes = std::vector<uint8_t>();
  const bool Stated = ::fstat(Descriptor, &Status) == 0;
  if (Stated && S_ISREG(Status.st_mode) && static_cast<uint64_t>(Status.st_size) > MaxBytes) {
    Bytes = TooLarge(Name, MaxBytes);
  } else {
    const bool Regular = S_ISREG(Status.st_mode) && Status.st_size > 0;
    Bytes = ReadDescriptorUpTo(Descriptor, Name, MaxBytes,
                               Regular ? static_cast<uint64_t>(Status.st_size) : 0);
    if (Bytes && Bytes->empty() && Stated && S_ISFIFO(Status.st_mode)) {
      Bytes = Error(Name + ": a FIFO that no program was writing to: nothing read (start the "
                           "writer first)");
    }
  }
  ::close(Descriptor);
  return Bytes;
}

namespace {

const char* FileKind(mode_t Mode) {
  return S_ISFIFO(Mode)   ? "a FIFO"
         : S_ISCHR(Mode)  ? "a character device"
         : S_ISBLK(Mode)  ? "a block device"
         : S_ISSOCK(Mode) ? "a socket"
         : S_ISDIR(Mode)  ? "a folder"
                          : "not a file";
}

} // namespace

Result<std::vector<uint8_t>> ReadRegularFileUpTo(const std::filesystem::path& Path,
                                                 uint64_t MaxBytes) {
  const std::string Name = Path.string();
  int Descriptor = ::open(Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Descriptor < 0) {
    if (errno == ELOOP) {
      return Error(Name + ": a symbolic link, not followed");
    }
    return Error(Name + ": cannot open: " + std::strerror(errno));
  }
  struct stat Status {};
  Result<std::vector<uint8_t>> Bytes = std::vector<uint8_t>();
  if (::fstat(Descriptor, &Status) != 0) {
    Bytes = Error(Name + ": cannot read: " + std::strerror(errno));
  } else if (!S_ISREG(Status.st_mode)) {
    Bytes = Error(Name + ": not a regular file (" + FileKind(Status.st_mode) + "), not read");
  } else if (static_cast<uint64_t>(Status.st_size) > MaxBytes) {
    Bytes = TooLarge(Name, MaxBytes);
  } else {
    Bytes = ReadDescriptorUpTo(Descriptor, Name, MaxBytes, static_cast<uint64_t>(Status.st_size));
  }
  ::close(Descriptor);
  return Bytes;
}

} // namespace host
