// A disk image file or a whole-disk block device, opened read-only and read in small pieces at
// given offsets: a partition table takes a few sectors, never the whole disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/support/result.h"

namespace host {

class DiskDevice {
public:
  // Opens Path with O_RDONLY only, so that nothing here can change a disk. Fails with a message
  // naming Path when it cannot be opened or measured, is neither a regular file nor a block
  // device, or is a block device of one partition rather than of a whole disk.
  static host::Result<DiskDevice> Open(const std::string& Path);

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
