// The part of a device path above a partition, read from the folders of sysfs that hold a disk
// or a network interface: the PCI host bridge, one Pci() per bridge and function, and the
// transport's own nodes (NVMe, SATA, SCSI, USB, eMMC/SD); virtio-blk and network cards end at
// their PCI function.
#pragma once

#include <string>
#include <vector>

#include "host/machine/machine_root.h"
#include "host/machine/path_nodes.h"
#include "host/support/result.h"

namespace machine {

struct FirmwarePrefix {
  std::vector<PathNode> Nodes;
  std::string PciFunction; // the sysfs folder of the last PCI function on the way
  std::vector<std::string> Notes;
};

// The nodes from the PCI root down to Device, a resolved folder under /sys/devices: a whole
// disk's (sda, nvme0n1, mmcblk0, vda) or a network interface's (.../net/eth0). Fails with the
// reason when sysfs cannot tell them: a virtual device (loop, device-mapper, md RAID, zram, a
// virtual network interface), a device under no PCI host bridge, or a transport between the PCI
// function and the device that is not one of those named above.
host::Result<FirmwarePrefix> FirmwarePrefixOf(const MachineRoot& Root, const std::string& Device);

} // namespace machine
