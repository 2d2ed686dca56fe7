// A whole device path to its text, node by node over the walk, each node through its renderer
// straight into the path's text.
#include "devicepath/path/device_path_to_text.h"

#include "base/saved_tables.h"
#include "base/text_length.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/path/node_walker.h"
#include "devicepath/totext/device_node_to_text.h"
#include "devicepath/totext/text_buffer.h"

namespace {

EFI_STATUS Stop(TextBuffer* Buffer, PathFaultAt* Fault, PathFault Kind, uint64_t Offset) {
  if (Buffer->Text != nullptr) {
    SavedBootServices->FreePool(Buffer->Text);
  }
  *Buffer = TextBuffer{};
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

bool AppendSeparator(TextBuffer* Buffer) {
  char16_t* Room = AppendRoom(Buffer, 1);
  if (Room != nullptr) {
    *Room = u'/';
  }
  return Room != nullptr;
}

} // namespace

uint64_t TextSizeForPath(const void* Path, uint64_t PathSize) {
  // Node texts run to about 1.5 characters a byte and 8 for the name and parentheses (a Pci
  // node's 6 bytes give 13, a GPT partition's 42 give 62, a file path's bytes give half as
  // many): the block holds that, 255 characters at least, and grows by doubling past it.
  uint64_t Bytes = 0;
  uint64_t Nodes = 0;
  NodeWalker Walker(Path, PathSize);
  for (WalkedNode Walked = Walker.Next(); Walked.Step == NodeStep::Node; Walked = Walker.Next()) {
    Bytes += Walked.Length;
    ++Nodes;
  }
  uint64_t Characters = Bytes + Bytes / 2 + 8 * Nodes + 1;
  return Characters < 256 ? 512 : 2 * Characters;
}

EFI_STATUS DevicePathToText(const void* Path, uint64_t PathSize, BOOLEAN DisplayOnly,
                            BOOLEAN AllowShortcuts, char16_t** Text, uint64_t* Consumed,
                            PathFaultAt* Fault) {
  return DevicePathToTextWithBounds(Path, PathSize, DisplayOnly, AllowShortcuts, Text, Consumed,
                                    Fault, nullptr);
}

EFI_STATUS DevicePathToTextWithBounds(const void* Path, uint64_t PathSize, BOOLEAN DisplayOnly,
                                      BOOLEAN AllowShortcuts, char16_t** Text, uint64_t* Consumed,
                                      PathFaultAt* Fault, NodeTextBounds* Nodes) {
  // Emptied before any refusal: a caller may release *Text on every failure.
  if (Text != nullptr) {
    *Text = nullptr;
  }
  if (Text == nullptr || (Path == nullptr && PathSize != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  // The path's text, each node's rendered straight after the one before.
  TextBuffer Buffer = {};
  bool NeedSeparator = false;
  NodeWalker Walker(Path, PathSize);
  for (;;) {
    WalkedNode Walked = Walker.Next();
    if (Walked.Step == NodeStep::EndOfPath) {
      break;
    }
    if (Walked.Step != NodeStep::Node) {
      return Stop(&Buffer, Fault, WalkFault(Walked.Step), Walked.Offset);
    }
    const EFI_DEVICE_PATH_PROTOCOL* Node = Walked.Node;
    bool EndsInstance = Node->Type == DevicePathType::End && Node->SubType == EndSubType::Instance;
    // The first node makes the text's block, sized from the whole path.
    bool Rendered =
        (Buffer.Text != nullptr || StartText(&Buffer, TextSizeForPath(Path, PathSize))) &&
        (!NeedSeparator || EndsInstance || AppendSeparator(&Buffer));
    const uint64_t Start = Buffer.TextLength;
    Rendered = Rendered && AppendNodeText(&Buffer, Node, DisplayOnly, AllowShortcuts);
    if (!Rendered) {
      return Stop(&Buffer, Fault, PathFault::OutOfResources, Walked.Offset);
    }
    if (Nodes != nullptr && Nodes->Count++ < Nodes->Capacity) {
      Nodes->Bounds[2 * (Nodes->Count - 1)] = static_cast<uint32_t>(Start);
      Nodes->Bounds[2 * (Nodes->Count - 1) + 1] = static_cast<uint32_t>(Buffer.TextLength);
    }
    NeedSeparator = !EndsInstance;
  }
  uint64_t Offset = Walker.Offset();
  // A path of no node but its end has no block yet, for its 0 character.
  if (Buffer.Text == nullptr && !StartText(&Buffer, TextSizeForPath(Path, PathSize))) {
    return Stop(&Buffer, Fault, PathFault::OutOfResources, Offset);
  }
  *Text = Buffer.Text;
  if (Consumed != nullptr) {
    *Consumed = Offset;
  }
  if (Fault != nullptr) {
    *Fault = PathFaultAt{PathFault::None, 0};
  }
  return EFI_SUCCESS;
}
