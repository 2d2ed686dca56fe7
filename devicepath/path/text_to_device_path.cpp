#include "devicepath/path/text_to_device_path.h"

#include "base/text_length.h"
#include "devicepath/path/node_text_scan.h"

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

// Finds the node text at Position of Text, Length characters (UINT64_MAX: up to its 0); a named
// node must be closed and followed by a separator or the end.
bool FindNode(const char16_t* Text, uint64_t Length, uint64_t Position, NodeSpan* Span,
              uint64_t* BadAt) {
  NodeTextSpan Found = ScanNodeText(Text, Length, Position);
  if (Found.Named) {
    if (!Found.Closed || (Text[Found.End] != 0 && !IsSeparator(Text[Found.End]))) {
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

EFI_STATUS Fail(PathBuilder* Builder, PathFaultAt* Fault, PathFault Kind, uint64_t Position) {
  ReleasePathBuilder(Builder);
  if (Fault != nullptr) {
    *Fault = PathFaultAt{Kind, Position};
  }
  return Kind == PathFault::OutOfResources ? EFI_OUT_OF_RESOURCES : EFI_INVALID_PARAMETER;
}

} // namespace

PathFault ReadNodeTextsOfLength(PathBuilder* Builder, const char16_t* Text, uint64_t Length,
                                uint64_t Position, uint64_t* At) {
  for (;;) {
    if (Builder->AfterNode) {
      char16_t Separator = Text[Position];
      if (Separator == 0) {
        return PathFault::None;
      }
      if (Separator == u',' && !AppendEndNode(Builder, EndSubType::Instance)) {
        *At = Position;
        return PathFault::OutOfResources;
      }
      ++Position;
    }
    NodeSpan Span;
    uint64_t BadAt = 0;
    if (!FindNode(Text, Length, Position, &Span, &BadAt)) {
      *At = BadAt;
      return PathFault::MalformedText;
    }
    PathFault Problem = Span.Named
                            ? AppendNamedNode(Builder, Text + Span.Start, Span.End - Span.Start)
                            : AppendFilePathNode(Builder, Text + Span.Start, Span.End - Span.Start);
    if (Problem != PathFault::None) {
      *At = Span.Start;
      return Problem;
    }
    Builder->AfterNode = true;
    Position = Span.End;
  }
}

PathFault ReadNodeTexts(PathBuilder* Builder, const char16_t* Text, uint64_t Position,
                        uint64_t* At) {
  return ReadNodeTextsOfLength(Builder, Text, UINT64_MAX, Position, At);
}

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
  PathBuilder Builder = {};
  uint64_t Length = Ucs2LengthBounded(Text, MaxTextLength + 1);
  if (Length > MaxTextLength) {
    return Fail(&Builder, Fault, PathFault::MalformedText, MaxTextLength);
  }
  if (!StartPathBuilder(&Builder, Length)) {
    return Fail(&Builder, Fault, PathFault::OutOfResources, 0);
  }
  uint64_t At = 0;
  PathFault Problem =
      Length == 0 ? PathFault::None : ReadNodeTextsOfLength(&Builder, Text, Length, 0, &At);
  if (Problem != PathFault::None) {
    return Fail(&Builder, Fault, Problem, At);
  }
  if (!AppendEndNode(&Builder, EndSubType::Entire)) {
    return Fail(&Builder, Fault, PathFault::OutOfResources, Length);
  }
  *PathSize = Builder.Path.Size;
  *Path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(FinishPathBuilder(&Builder));
  if (Fault != nullptr) {
    *Fault = PathFaultAt{PathFault::None, 0};
  }
  return EFI_SUCCESS;
}
