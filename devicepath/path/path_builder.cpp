// The nodes of a path appended as they are read: named nodes built in place by their parsers,
// file path and end nodes written in place.
#include "devicepath/path/path_builder.h"

#include "base/memory.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/model/media_bbs_layouts.h"

namespace {

// Parameter texts up to this many characters (nearly all) are copied to the stack; longer ones
// to the builder's block.
constexpr uint64_t StackParameters = 127;

} // namespace

bool StartPathBuilder(PathBuilder* Builder, uint64_t TextLength) {
  // A node's bytes are rarely more than its text's: a file path node takes its characters and
  // 6 bytes, an end node 4 for the separator's 2. Past that the path grows by doubling.
  return ReservePoolBuffer(&Builder->Path, PathCapacityForText(TextLength));
}

uint64_t PathCapacityForText(uint64_t TextLength) {
  return 2 * TextLength + 16;
}

bool ParametersNeedBlock(uint64_t Count) {
  return Count > StackParameters;
}

PathFault AppendNamedNode(PathBuilder* Builder, const char16_t* Node, uint64_t Length) {
  uint64_t NameLength = 0;
  while (Node[NameLength] != u'(') {
    ++NameLength;
  }
  NodeParser Parser = FindNodeParser(Node, NameLength);
  if (Parser == nullptr) {
    return PathFault::UnknownNodeName;
  }
  uint64_t Count = Length - NameLength - 2;
  char16_t OnStack[StackParameters + 1];
  char16_t* Parameters = OnStack;
  if (ParametersNeedBlock(Count)) {
    if (!ReservePoolBuffer(&Builder->Parameters, 2 * (Count + 1))) {
      return PathFault::OutOfResources;
    }
    Parameters = reinterpret_cast<char16_t*>(Builder->Parameters.Bytes);
  }
  MemMove(Parameters, Node + NameLength + 1, 2 * Count);
  Parameters[Count] = 0;
  // The parser builds the node at the end of the path; a node it does not finish is taken back.
  const uint64_t Start = Builder->Path.Size;
  NodeOutput InPath = {&Builder->Path, false};
  EFI_DEVICE_PATH_PROTOCOL* Made = Parser(Parameters, &InPath);
  if (Made == nullptr) {
    Builder->Path.Size = Start;
    return InPath.PoolRefused ? PathFault::OutOfResources : PathFault::NodeNotBuilt;
  }
  // An end node written in the text ("Path(0x7F,0xFF)") would cut off every node after it.
  if (Made->Type == DevicePathType::End && Made->SubType == EndSubType::Entire) {
    Builder->Path.Size = Start;
    return PathFault::MalformedText;
  }
  return PathFault::None;
}

PathFault AppendFilePathNode(PathBuilder* Builder, const char16_t* Name, uint64_t Count) {
  uint64_t Length = FilePathNode::PathName.Offset + 2 * (Count + 1);
  if (Length > 0xFFFF) {
    return PathFault::NodeNotBuilt;
  }
  uint8_t* Room = AppendRoom(&Builder->Path, Length);
  if (Room == nullptr) {
    return PathFault::OutOfResources;
  }
  EFI_DEVICE_PATH_PROTOCOL Header = {DevicePathType::Media, MediaSubType::FilePath, {}};
  SetDevicePathNodeLength(&Header, static_cast<uint16_t>(Length));
  MemMove(Room, &Header, sizeof Header);
  MemMove(Room + sizeof Header, Name, 2 * Count);
  Room[Length - 2] = 0;
  Room[Length - 1] = 0;
  return PathFault::None;
}

bool AppendEndNode(PathBuilder* Builder, uint8_t SubType) {
  uint8_t* Room = AppendRoom(&Builder->Path, NodeHeaderLength);
  if (Room == nullptr) {
    return false;
  }
  auto* Node = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Room);
  Node->Type = DevicePathType::End;
  Node->SubType = SubType;
  SetDevicePathNodeLength(Node, NodeHeaderLength);
  return true;
}

uint8_t* FinishPathBuilder(PathBuilder* Builder) {
  ReleasePoolBuffer(&Builder->Parameters);
  uint8_t* Path = Builder->Path.Bytes;
  *Builder = PathBuilder{};
  return Path;
}

void ReleasePathBuilder(PathBuilder* Builder) {
  ReleasePoolBuffer(&Builder->Parameters);
  ReleasePoolBuffer(&Builder->Path);
  *Builder = PathBuilder{};
}
