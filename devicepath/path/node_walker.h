// Steps over the nodes of a binary device path: the one place that decides where a path's bytes
// stop being well formed.
#pragma once

#include <stdint.h>

#include "devicepath/model/device_path_node.h"

// What a step of the walk found at its offset.
enum class NodeStep : uint8_t {
  Node,           // a whole node, other than the end-of-path node
  EndOfPath,      // a whole end-of-path node (type 0x7F, subtype 0xFF)
  NoMoreBytes,    // the bytes end here, and no end-of-path node came before
  HeaderCutShort, // fewer bytes than a 4-byte node header remain
  LengthTooShort, // the node's Length is below its 4-byte header
  LengthPastEnd,  // the node's Length runs past the last byte
};

struct WalkedNode {
  NodeStep Step;
  uint64_t Offset;                      // of the node, or of the fault, from the walk's bytes
  uint16_t Length;                      // the node's Length; 0 when its header does not fit
  const EFI_DEVICE_PATH_PROTOCOL* Node; // the whole node (Node, EndOfPath), else nullptr
};

// Walks the Size bytes at Bytes from Start, one node per Next(): it gives the whole node at its
// offset and steps past it (an end-of-path node too, so that a walk over a list of paths goes on
// with the next), and stops where it is, giving the fault, at the end of the bytes, at a header
// that does not fit in what is left, at a Length below 4 or at a Length past the last byte.
// Only node headers are read, never a byte at or past Size (a Start past Size walks from Size),
// and no memory is taken.
class NodeWalker {
public:
  NodeWalker(const void* Bytes, uint64_t Size, uint64_t Start = 0)
      : Base(static_cast<const uint8_t*>(Bytes)), Size(Size), At(Start > Size ? Size : Start) {}

  WalkedNode Next();
  // Where the next step starts: after the last whole node given, or at the fault.
  uint64_t Offset() const { return At; }
  bool AtEnd() const { return At == Size; }

private:
  const uint8_t* Base;
  uint64_t Size;
  uint64_t At;
};

// True for the steps that give a whole node.
inline bool IsWholeNode(NodeStep Step) {
  return Step == NodeStep::Node || Step == NodeStep::EndOfPath;
}
