// One step of the node walk: the header checks, in the order that names a malformed path's fault.
#include "devicepath/path/node_walker.h"

WalkedNode NodeWalker::Next() {
  if (At == Size) {
    return WalkedNode{NodeStep::NoMoreBytes, At, 0, nullptr};
  }
  if (Size - At < NodeHeaderLength) {
    return WalkedNode{NodeStep::HeaderCutShort, At, 0, nullptr};
  }
  const auto* Node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Base + At);
  uint16_t Length = DevicePathNodeLength(Node);
  if (Length < NodeHeaderLength) {
    return WalkedNode{NodeStep::LengthTooShort, At, Length, nullptr};
  }
  if (Length > Size - At) {
    return WalkedNode{NodeStep::LengthPastEnd, At, Length, nullptr};
  }
  bool Last = Node->Type == DevicePathType::End && Node->SubType == EndSubType::Entire;
  WalkedNode Walked = {Last ? NodeStep::EndOfPath : NodeStep::Node, At, Length, Node};
  At += Length;
  return Walked;
}
