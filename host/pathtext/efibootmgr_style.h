// A path's text as current efibootmgr prints it, for users who compare with its output: File(...),
// FvVol(...), SCSI(p,l), Sata in decimal, IPv4 and IPv6 with their endpoints, GUIDs in lower
// case. Nodes it would print otherwise, or whose efibootmgr form would not read back to the same
// bytes, keep their canonical text, which the efibootmgr dialect also reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {

// Path: a path as CheckDevicePath accepts it, nothing after its end-of-path node. A host::Firmware
// must be alive. The text reads back to Path with the dialect reader's efibootmgr dialect.
std::u16string EfibootmgrPathText(std::span<const uint8_t> Path);

} // namespace host
