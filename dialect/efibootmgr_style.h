// A path's text as current efibootmgr prints it, for users who compare with its output: File(...),
// FvVol(...), SCSI(p,l), Sata in decimal, IPv4 and IPv6 with their endpoints, GUIDs in lower
// case. Nodes it would print otherwise, or whose efibootmgr form would not read back to the same
// bytes, keep their canonical text, which the efibootmgr dialect also reads. Freestanding: the
// page's module and the host's path-text library print this one style.
#pragma once

#include <stdint.h>

// The text of the Size bytes at Path, a path as CheckDevicePath accepts it (nothing after its
// end-of-path node is read), in pool the caller releases with FreePool; nullptr when the pool
// refused. The text reads back to Path with the dialect reader's efibootmgr dialect.
char16_t* EfibootmgrPathText(const uint8_t* Path, uint64_t Size);
