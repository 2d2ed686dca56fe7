// From a Linux object to the device paths firmware knows it by: a block device (a whole disk
// or a partition), a file or folder on a mounted file system, or a network interface, read
// through a MachineRoot.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/machine/block_device.h"
#include "host/machine/machine_root.h"
#include "host/machine/path_nodes.h"
#include "host/support/result.h"

namespace machine {

enum class ObjectKind { Disk, Partition, File, NetworkInterface };

// What follows MAC() in a network entry.
struct NetworkChoice {
  bool Ipv6 = false;              // IPv6() rather than IPv4()
  std::optional<std::string> Uri; // a Uri() node after it, for HTTP boot
};

struct ObjectPaths {
  ObjectKind Kind = ObjectKind::Disk;
  std::string Device;       // "/dev/sda2", "/dev/nvme0n1", or the interface's name
  std::string SysfsFolder;  // the block device's or interface's folder under /sys/devices
  std::string MountPoint;   // of a file's file system
  std::string FirmwareFile; // a file's path as firmware names it: "\EFI\debian\shimx64.efi"
  // The short form: HD() and the file path; nothing for a whole disk or a network interface,
  // with the reason in ShortRefusal.
  std::optional<MachinePath> Short;
  std::string ShortRefusal;
  // The whole path from the PCI root; nothing where sysfs cannot tell it (loop, device-mapper,
  // a virtual interface), with the reason in FullRefusal.
  std::optional<MachinePath> Full;
  std::string FullRefusal;
  std::vector<std::string> Notes;

  // The form a command prints without --full: the short one, else the full one.
  const std::optional<MachinePath>& Preferred() const { return Short ? Short : Full; }
};

// The paths of Object, a path on the machine (relative ones are taken from the current folder
// on the machine itself and from "/" in a fixture root) or the name of a network interface.
// /dev/NAME is the block device NAME (by its device number when it is a block device node);
// a name without "/" is a network interface when /sys/class/net/NAME exists; anything else a
// file or folder, whose file system's mount is the one of mountinfo that holds it, and whose
// path below the mount takes the case stored on disk.
//
// Fails, with a message naming Object, when it does not exist, is on no block device, or when
// neither form can be given; a partition whose table (read with the disk reader from
// /dev/DISK, which in a fixture may be an image file) disagrees with what the kernel says of it
// fails too. A host::Firmware must be alive (path texts).
host::Result<ObjectPaths> DevicePathsOf(const MachineRoot& Root, const std::string& Object,
                                        const NetworkChoice& Network = {});

// The block device Path names: a block device node, or /dev/NAME of a block device sysfs shows
// (a fixture's /dev holds image files). Nothing for anything else, such as a disk image file.
std::optional<BlockDevice> BlockDeviceNamed(const MachineRoot& Root, const std::string& Path);

} // namespace machine
