/*
 * Allocates a node and zeroes all of it before writing the header, which later zeroing would wipe.
 */
#include "devicepath/model/new_device_node.h"

#include "base/memory.h"
#include "base/pool.h"

EFI_DEVICE_PATH_PROTOCOL* NewDeviceNode(uint8_t Type, uint8_t SubType, uint16_t Length) {
  // A smaller block could not hold the header written below.
  if (Length < NodeHeaderLength) {
    return nullptr;
  }
  auto* Node = static_cast<EFI_DEVICE_PATH_PROTOCOL*>(PoolAlloc(Length));
  if (Node == nullptr) {
    return nullptr;
  }
  MemZero(Node, Length);
  Node->Type = Type;
  Node->SubType = SubType;
  SetDevicePathNodeLength(Node, Length);
  return Node;
}
