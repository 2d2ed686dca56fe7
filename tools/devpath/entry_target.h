// The device path of a new boot entry from what its user has at hand: a --path text aside, a
// partition (--disk /dev/sda2, or a whole disk or disk image with --part) and a --loader on it,
// the mounted loader itself (--file), or a network interface (--net), the short or (--full) the
// whole form, read from the machine below --root.
#pragma once

#include <cstdint>
#include <vector>

#include "host/support/result.h"
#include "tools/devpath/boot_change_commands.h"

namespace devpath {

// The path Options give by --disk, --file or --net, its notes and the disk reader's warnings
// written to standard error. Options that do not go together are refused (each message names
// both); so are objects the machine gives no such path for, with its reason. A host::Firmware
// must be alive.
host::Result<std::vector<uint8_t>> EntryTargetPath(const BootCreateOptions& Options);

} // namespace devpath
