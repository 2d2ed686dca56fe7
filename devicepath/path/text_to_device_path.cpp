#include "devicepath/path/text_to_device_path.h"

#include "base/pool.h"
#include "base/saved_tables.h"
#include "base/text_length.h"
#include "devicepath/fromtext/text_to_device_node.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "devicepath/path/node_text_scan.h"
#include "devicepath/path/pool_buffer.h"

namespace {

bool IsSeparator(char16_t Char) {
  return Char == u'/' || Char == u',';
}

// One node text found in the path text: [Start, End), and whether it names a node kind.
struct NodeSpan {
  uint64_t Start;
  uint64_t End;
  bool Named;
};

// Finds the node text at Position of the Length characters of Text; a named node must be closed
// and followed by a separator or the end.
bool FindNode(const char16_t* Text, uint64_t Length, uint64_t Position, NodeSpan* Span,
              uint64_t* BadAt) {
  NodeTextSpan Found = ScanNodeText(Text, Length, Position);
  if (Found.Named) {
    if (!Found.Closed || (Found.End != Length && !IsSeparator(Text[Found.End]))) {
      *BadAt = Found.Closed ? Found.End : Position;
      return false;
    }
  } else if (Found.End == Position) {
    *BadAt = Position;
    return false;
  }
  *Span = NodeSpan{Position, Found.End, Found.Named};
  return true;
}

bool AppendHeader(PoolBuffer* Path, uint8_t Type, uint8_t SubType, uint16_t Length) {
  EFI_DEVICE_PATH_PROTOCOL Header = {Type, SubType, {}};
  SetDevicePathNodeLength(&Header, Length);
  return AppendBytes(Path, &Header, sizeof Header);
}

// A file path node holding Count characters of Name and a terminating 0.
PathFault AppendFilePathNode(PoolBuffer* Path, const char16_t* Name, uint64_t Count) {
  uint64_t Length = FilePathNode::PathName.Offset + 2 * (Count + 1);
  if (Length > 0xFFFF) {
    return PathFault::NodeNotBuilt;
  }
  if (!AppendHeader(Path, DevicePathType::Media, MediaSubType::FilePath,
                    static_cast<uint16_t>(Length)) ||
      !AppendBytes(Path, Name, 2 * Count) || !AppendBytes(Path, u"", 2)) {
    return PathFault::OutOfResources;
  }
  return PathFault::None;
}

// Parses the named node text that ends at the 0 character written over its separator.
PathFault AppendNamedNode(PoolBuffer* Path, const char16_t* NodeText) {
  EFI_STATUS Status = EFI_SUCCESS;
  EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(NodeText, &Status);
  if (Node == nullptr) {
    return Status == EFI_NOT_FOUND          ? PathFault::UnknownNodeName
           : Status == EFI_OUT_OF_RESOURCES ? PathFault::NodeNotBuilt
                                            : PathFault::MalformedText;
  }
  // The conversion ends the path itself; an end node written in the text ("Path(0x7F,0xFF)")
  // would cut off every node after it.
  if (Node->Type == DevicePathType::End && Node->SubType == EndSubType::Entire) {
    SavedBootServices->FreePool(Node);
    return PathFault::MalformedText;
  }
  bool Appended = AppendBytes(Path, Node, DevicePathNodeLength(Node));
  SavedBootServices->FreePool(Node);
  return Appended ? PathFault::None : PathFault::OutOfResources;
}

EFI_STATUS Fail(PoolBuffer* Path, char16_t* Copy, PathFaultAt* Fault, PathFault Kind,
                uint64_t Position) {
  ReleasePoolBuffer(Path);
  if (Copy != nullptr) {
    SavedBootServices->FreePool(Copy);
  }
  if (Fault != nullptr) {
    *Fault = PathFaultAt{Kind, Position};
  }
  return Kind == PathFault::OutOfResources ? EFI_OUT_OF_RESOURCES : EFI_INVALID_PARAMETER;
}

} // namespace

EFI_STATUS TextToDevicePath(const char16_t* Text, EFI_DEVICE_PATH_PROTOCOL** Path,
                            uint64_t* PathSize, PathFaultAt* Fault) {
  // Emptied before any refusal: a caller may release *Path on every failure.
  if (Path != nullptr) {
    *Path = nullptr;
  }
  if (PathSize != nullptr) {
    *PathSize = 0;
  }
  if (Text == nullptr || Path == nullptr || PathSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  PoolBuffer Bytes = {};
  uint64_t Length = Ucs2LengthBounded(Text, MaxTextLength + 1);
  if (Length > MaxTextLength) {
    return Fail(&Bytes, nullptr, Fault, PathFault::MalformedText, MaxTextLength);
  }
  // A writable copy, so each node text can be ended in place for the node parser.
  auto* Copy = static_cast<char16_t*>(PoolAllocCopy(2 * (Length + 1), Text));
  if (Copy == nullptr) {
    return Fail(&Bytes, nullptr, Fault, PathFault::OutOfResources, 0);
  }
  uint64_t Position = 0;
  while (Length != 0) {
    NodeSpan Span;
    uint64_t BadAt = 0;
    if (!FindNode(Copy, Length, Position, &Span, &BadAt)) {
      return Fail(&Bytes, Copy, Fault, PathFault::MalformedText, BadAt);
    }
    char16_t Separator = Copy[Span.End];
    PathFault Problem = PathFault::None;
    if (Span.Named) {
      Copy[Span.End] = 0;
      Problem = AppendNamedNode(&Bytes, Copy + Span.Start);
      Copy[Span.End] = Separator;
    } else {
      Problem = AppendFilePathNode(&Bytes, Copy + Span.Start, Span.End - Span.Start);
    }
    if (Problem != PathFault::None) {
      return Fail(&Bytes, Copy, Fault, Problem, Span.Start);
    }
    if (Separator == 0) {
      break;
    }
    if (Separator == u',' &&
        !AppendHeader(&Bytes, DevicePathType::End, EndSubType::Instance, NodeHeaderLength)) {
      return Fail(&Bytes, Copy, Fault, PathFault::OutOfResources, Span.End);
    }
    Position = Span.End + 1;
  }
  if (!AppendHeader(&Bytes, DevicePathType::End, EndSubType::Entire, NodeHeaderLength)) {
    return Fail(&Bytes, Copy, Fault, PathFault::OutOfResources, Length);
  }
  SavedBootServices->FreePool(Copy);
  *Path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Bytes.Bytes);
  *PathSize = Bytes.Size;
  if (Fault != nullptr) {
    *Fault = PathFaultAt{PathFault::None, 0};
  }
  return EFI_SUCCESS;
}
