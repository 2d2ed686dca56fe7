// Creation of device path nodes.
#pragma once

#include <stdint.h>

#include "devicepath/model/device_path_node.h"

// A new zero-filled node of Length bytes with the given header, from boot-services pool; the
// caller releases it with FreePool. Returns nullptr for a Length below 4 or when the pool is
// exhausted.
EFI_DEVICE_PATH_PROTOCOL* NewDeviceNode(uint8_t Type, uint8_t SubType, uint16_t Length);
