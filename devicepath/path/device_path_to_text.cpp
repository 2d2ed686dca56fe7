// A whole device path to its text, node by node over the walk, each node through its renderer.
#include "devicepath/path/device_path_to_text.h"

#include "base/saved_tables.h"
#include "base/text_length.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/path/node_walker.h"
#include "devicepath/path/pool_buffer.h"
#include "devicepath/totext/device_node_to_text.h"
#include "devicepath/totext/text_buffer.h"

namespace {

// The text's first block: room for the texts of most whole paths, 255 characters and the 0.
constexpr uint64_t InitialTextSize = 512;

void ReleaseNodeText(TextBuffer* NodeText) {
  if (NodeText->Text != nullptr) {
    SavedBootServices->FreePool(NodeText->Text);
  }
  *NodeText = TextBuffer{};
}

EFI_STATUS Stop(PoolBuffer* Buffer, TextBuffer* NodeText, PathFaultAt* Fault, PathFault Kind,
                uint64_t Offset) {
  ReleasePoolBuffer(Buffer);
  ReleaseNodeText(NodeText);
  if (Fault != nullptr) {
    *Fault = PathFaultAt{Kind, Offset};
  }
  return Kind == PathFault::OutOfResources ? EFI_OUT_OF_RESOURCES : EFI_INVALID_PARAMETER;
}

// The walk's faults as the path's: a header cut short and a Length past the end both overrun it.
PathFault WalkFault(NodeStep Step) {
  switch (Step) {
  case NodeStep::LengthTooShort:
    return PathFault::NodeTooShort;
  case NodeStep::HeaderCutShort:
  case NodeStep::LengthPastEnd:
    return PathFault::NodeOverrunsPath;
  case NodeStep::NoMoreBytes:
    return PathFault::MissingEnd;
  case NodeStep::Node:
  case NodeStep::EndOfPath:
    break;
  }
  return PathFault::None;
}

} // namespace

EFI_STATUS DevicePathToText(const void* Path, uint64_t PathSize, BOOLEAN DisplayOnly,
                            BOOLEAN AllowShortcuts, char16_t** Text, uint64_t* Consumed,
                            PathFaultAt* Fault) {
  // Emptied before any refusal: a caller may release *Text on every failure.
  if (Text != nullptr) {
    *Text = nullptr;
  }
  if (Text == nullptr || (Path == nullptr && PathSize != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  PoolBuffer Buffer = {};
  // Each node's text, in one block that every node reuses.
  TextBuffer NodeText = {};
  bool NeedSeparator = false;
  NodeWalker Walker(Path, PathSize);
  for (;;) {
    WalkedNode Walked = Walker.Next();
    if (Walked.Step == NodeStep::EndOfPath) {
      break;
    }
    if (Walked.Step != NodeStep::Node) {
      return Stop(&Buffer, &NodeText, Fault, WalkFault(Walked.Step), Walked.Offset);
    }
    const EFI_DEVICE_PATH_PROTOCOL* Node = Walked.Node;
    if (!RenderNodeText(&NodeText, Node, DisplayOnly, AllowShortcuts)) {
      return Stop(&Buffer, &NodeText, Fault, PathFault::OutOfResources, Walked.Offset);
    }
    bool EndsInstance = Node->Type == DevicePathType::End && Node->SubType == EndSubType::Instance;
    // The first node's text takes the text's first block; later ones find it there.
    bool Appended = ReservePoolBuffer(&Buffer, InitialTextSize) &&
                    (!NeedSeparator || EndsInstance || AppendBytes(&Buffer, u"/", 2)) &&
                    AppendBytes(&Buffer, NodeText.Text, 2 * NodeText.TextLength);
    if (!Appended) {
      return Stop(&Buffer, &NodeText, Fault, PathFault::OutOfResources, Walked.Offset);
    }
    NeedSeparator = !EndsInstance;
  }
  ReleaseNodeText(&NodeText);
  uint64_t Offset = Walker.Offset();
  if (!AppendBytes(&Buffer, u"", 2)) {
    return Stop(&Buffer, &NodeText, Fault, PathFault::OutOfResources, Offset);
  }
  *Text = reinterpret_cast<char16_t*>(Buffer.Bytes);
  if (Consumed != nullptr) {
    *Consumed = Offset;
  }
  if (Fault != nullptr) {
    *Fault = PathFaultAt{PathFault::None, 0};
  }
  return EFI_SUCCESS;
}
