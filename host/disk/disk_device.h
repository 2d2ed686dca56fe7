// A disk image file or a whole-disk block device, opened read-only and read in small pieces at
// given offsets: a partition table takes a few sectors, never the whole disk.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/support/result.h"

namespace host {

// What DiskDevice::Open asks the kernel of the file it opened: its status, whether a block
// device is one partition of a disk, a block device's size and logical sector size. Apart so
// that a test can answer for a block device it cannot have; each returns false with errno set
// when the kernel refuses the question.
class DiskQueries {
public:
  virtual ~DiskQueries() = default;
  virtual bool Status(int Descriptor, struct stat& Status) const;
  virtual bool IsPartition(dev_t Device) const;
  virtual bool SizeInBytes(int Descriptor, uint64_t& Bytes) const;
  virtual bool SectorSize(int Descriptor, int& Bytes) const;
};

// The kernel's answers: fstat, sysfs, BLKGETSIZE64 and BLKSSZGET.
const DiskQueries& KernelDiskQueries();

class DiskDevice {
public:
  // Opens Path with O_RDONLY only, so that nothing here can change a disk. Fails with a message
  // naming Path when it cannot be opened or measured, is neither a regular file nor a block
  // device, is a block device of one partition rather than of a whole disk, or has a sector size
  // that is not a power of two from 512.
  static host::Result<DiskDevice> Open(const std::string& Path,
                                       const DiskQueries& Queries = KernelDiskQueries());

  DiskDevice(DiskDevice&& Other) noexcept;
  DiskDevice& operator=(DiskDevice&&) = delete;
  DiskDevice(const DiskDevice&) = delete;
  ~DiskDevice();

  const std::string& Name() const { return Path; }
  uint64_t Size() const { return Bytes; }
  // The logical block size the kernel reports for a block device; 0 for an image file, whose
  // sector size only its partition table tells.
  uint32_t DeviceSectorSize() const { return SectorSize; }

  // Length bytes from Offset. Fails at Offset when they lie past the end ("What at LBA ...
  // lies past the end of the disk") or when reading fails.
  host::Result<std::vector<uint8_t>> Read(uint64_t Offset, uint64_t Length,
                                          const std::string& What) const;

private:
  DiskDevice(std::string Path, int Descriptor, uint64_t Bytes, uint32_t SectorSize)
      : Path(std::move(Path)), Descriptor(Descriptor), Bytes(Bytes), SectorSize(SectorSize) {}

  std::string Path;
  int Descriptor = -1;
  uint64_t Bytes = 0;
  uint32_t SectorSize = 0;
};

} // namespace host
