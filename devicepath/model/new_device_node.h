// Creation of device path nodes: in a pool block of their own, or at the end of a path's block,
// where a whole path's nodes are built in place instead of being made apart and copied in.
#pragma once

#include <stdint.h>

#include "devicepath/model/device_path_node.h"
#include "devicepath/path/pool_buffer.h"

// Where NewNode builds a node.
struct NodeOutput {
  PoolBuffer* Path; // nullptr: the node is a pool block of its own, which its caller releases
  bool PoolRefused; // set when the pool refused the node's bytes (rather than its Length)
};

// A zero-filled node of Length bytes with the given header, built where Out says: a new pool
// block, or room appended to Out->Path, whose size then counts the node. nullptr when Length is
// below 4 or above 65,535, or when the pool refuses; Out->PoolRefused is then set.
EFI_DEVICE_PATH_PROTOCOL* NewNode(NodeOutput* Out, uint8_t Type, uint8_t SubType, uint64_t Length);

// A new zero-filled node of Length bytes with the given header, from boot-services pool; the
// caller releases it with FreePool. Returns nullptr for a Length below 4 or when the pool is
// exhausted.
inline EFI_DEVICE_PATH_PROTOCOL* NewDeviceNode(uint8_t Type, uint8_t SubType, uint16_t Length) {
  NodeOutput Own = {nullptr, false};
  return NewNode(&Own, Type, SubType, Length);
}
