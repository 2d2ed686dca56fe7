// Opening and reading a disk read-only: regular files by their size, block devices through the
// kernel's BLKGETSIZE64 and BLKSSZGET.
#include "host/disk/disk_device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "host/support/byte_reader.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

std::string Reason() {
  return std::strerror(errno);
}

// Whether the block device Device is one partition of a disk, as sysfs tells: its folder
// holds a "partition" file. Without sysfs the answer is no, and the partition table check
// stays the only guard.
bool IsPartitionDevice(dev_t Device) {
  std::error_code Ignored;
  const std::string Folder =
      "/sys/dev/block/" + std::to_string(major(Device)) + ":" + std::to_string(minor(Device));
  return std::filesystem::exists(Folder + "/partition", Ignored);
}

} // namespace

bool DiskQueries::Status(int Descriptor, struct stat& Status) const {
  return fstat(Descriptor, &Status) == 0;
}

bool DiskQueries::IsPartition(dev_t Device) const {
  return IsPartitionDevice(Device);
}

bool DiskQueries::SizeInBytes(int Descriptor, uint64_t& Bytes) const {
  return ioctl(Descriptor, BLKGETSIZE64, &Bytes) == 0;
}

bool DiskQueries::SectorSize(int Descriptor, int& Bytes) const {
  return ioctl(Descriptor, BLKSSZGET, &Bytes) == 0;
}

const DiskQueries& KernelDiskQueries() {
  static const DiskQueries Kernel;
  return Kernel;
}

host::Result<DiskDevice> DiskDevice::Open(const std::string& Path, const DiskQueries& Queries) {
  int Descriptor = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Descriptor < 0) {
    return host::Error(Path + ": cannot open: " + Reason());
  }
  auto Refuse = [&](const std::string& Message) {
    close(Descriptor);
    return host::Error(Path + ": " + Message);
  };
  struct stat Status {};
  if (!Queries.Status(Descriptor, Status)) {
    return Refuse("cannot read its status: " + Reason());
  }
  if (S_ISREG(Status.st_mode)) {
    return DiskDevice(Path, Descriptor, static_cast<uint64_t>(Status.st_size), 0);
  }
  if (!S_ISBLK(Status.st_mode)) {
    return Refuse("neither a disk image file nor a block device");
  }
  if (Queries.IsPartition(Status.st_rdev)) {
    return Refuse("a partition, not a whole disk: name the disk that holds it");
  }
  uint64_t Bytes = 0;
  int SectorSize = 0;
  if (!Queries.SizeInBytes(Descriptor, Bytes)) {
    return Refuse("cannot read its size (BLKGETSIZE64): " + Reason());
  }
  if (!Queries.SectorSize(Descriptor, SectorSize)) {
    return Refuse("cannot read its sector size (BLKSSZGET): " + Reason());
  }
  if (SectorSize < 512 || (SectorSize & (SectorSize - 1)) != 0) {
    return Refuse("the kernel reports a sector size of " + std::to_string(SectorSize) +
                  " bytes, which no partition table uses");
  }
  return DiskDevice(Path, Descriptor, Bytes, static_cast<uint32_t>(SectorSize));
}

DiskDevice::DiskDevice(DiskDevice&& Other) noexcept
    : Path(std::move(Other.Path)), Descriptor(std::exchange(Other.Descriptor, -1)),
      Bytes(Other.Bytes), SectorSize(Other.SectorSize) {}

DiskDevice::~DiskDevice() {
  if (Descriptor >= 0) {
    close(Descriptor);
  }
}

host::Result<std::vector<uint8_t>> DiskDevice::Read(uint64_t Offset, uint64_t Length,
                                                    const std::string& What) const {
  if (!host::RangeInside(Bytes, Offset, Length)) {
    return host::Error(Offset, What + " lies past the end of the disk, which has " +
                                   host::HexText(Bytes) + " bytes");
  }
  std::vector<uint8_t> Data(Length);
  uint64_t Done = 0;
  while (Done < Length) {
    ssize_t Got =
        pread(Descriptor, Data.data() + Done, Length - Done, static_cast<off_t>(Offset + Done));
    if (Got < 0 && errno == EINTR) {
      continue;
    }
    if (Got < 0) {
      return host::Error(Offset + Done, "cannot read " + What + ": " + Reason());
    }
    if (Got == 0) {
      return host::Error(Offset + Done, What + " is cut short: the disk ends early");
    }
    Done += static_cast<uint64_t>(Got);
  }
  return Data;
}

} // namespace host
