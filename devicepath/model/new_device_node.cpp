#include "devicepath/model/new_device_node.h"

#include "base/memory.h"
#include "base/pool.h"

EFI_DEVICE_PATH_PROTOCOL* NewNode(NodeOutput* Out, uint8_t Type, uint8_t SubType, uint64_t Length) {
  if (Length < NodeHeaderLength || Length > 0xFFFF) { // Length is a 16-bit field
    return nullptr;
  }
  void* Room = Out->Path == nullptr ? PoolAlloc(Length) : AppendRoom(Out->Path, Length);
  if (Room == nullptr) {
    Out->PoolRefused = true;
    return nullptr;
  }
  MemZero(Room, Length);
  auto* Node = static_cast<EFI_DEVICE_PATH_PROTOCOL*>(Room);
  Node->Type = Type;
  Node->SubType = SubType;
  SetDevicePathNodeLength(Node, static_cast<uint16_t>(Length));
  return Node;
}
