// The walk over a dialect text: each node text cut once, read by its dialect's row or as a
// canonical node text, and handed to the core's path builder as it is read.
#include "base/char_class.h"
#include "base/text_length.h"
#include "devicepath/path/node_text_scan.h"
#include "devicepath/path/text_to_device_path.h"
#include "dialect/dialect_nodes.h"

namespace {

// As IsWord folds case: ASCII letters only.
char16_t UpperCaseOf(char16_t Char) {
  return Char >= u'a' && Char <= u'z' ? static_cast<char16_t>(Char - 0x20) : Char;
}

// The node text at Position, cut as TextToDevicePath cuts it.
NodeTextSpan NodeAt(const char16_t* Text, uint64_t Position) {
  return ScanNodeText(Text, UINT64_MAX, Position);
}

// Whether the "\" at Slash separates nodes: a boot loader's log writes "\" between nodes as
// between the names of the file path after them, so it does where a named node follows it.
bool SeparatesNodes(const char16_t* Text, uint64_t Slash) {
  return NodeAt(Text, Slash + 1).Named;
}

// A file path reached through a "\\" after a node runs to a "/" or the text's end; a piece of it
// that reads as a whole node ("\\EFI\\x.efi\\Pci(0x1,0x0)") could as well be a node after the
// file path, and is refused rather than guessed.
bool IsUnambiguousFilePath(const char16_t* Text, uint64_t Start, CanonicalOut* Out) {
  for (uint64_t Slash = Start; Text[Slash] != 0 && Text[Slash] != u'/'; ++Slash) {
    if (Text[Slash] != u'\\') {
      continue;
    }
    NodeTextSpan Node = NodeAt(Text, Slash + 1);
    const char16_t After = Text[Node.End];
    if (Node.Named && Node.Closed &&
        (After == 0 || After == u'\\' || After == u'/' || After == u',')) {
      return Refuse(Out, DialectFault::AmbiguousPath, Slash + 1);
    }
  }
  return true;
}

enum class NodeCut : uint8_t {
  FileName, // no name of letters, digits and "-" followed by "("
  Unclosed, // a named node whose "(" no ")" closes
  Named,
};

// The node text at Position, cut as ScanNodeText cuts it for TextToDevicePath, in one scan that
// also splits a named node into Node: its parameters at the commas outside inner parentheses
// (spaces after a comma stepped over) and whether it holds a slip. *End is past its ")"; *TooMany
// holds where a parameter past MaxDialectParameters starts, when there is one.
NodeCut CutNode(const char16_t* Text, uint64_t Position, DialectNode* Node, uint64_t* End,
                bool* TooMany, uint64_t* TooManyAt) {
  uint64_t Cursor = Position;
  while (IsNodeNameCharacter(Text[Cursor])) {
    ++Cursor;
  }
  if (Cursor == Position || Text[Cursor] != u'(') {
    return NodeCut::FileName;
  }
  const uint64_t Open = Cursor;
  Node->Name = Text + Position;
  Node->NameLength = Open - Position;
  Node->Offset = Position;
  Node->Count = 0;
  Node->Slip = false;
  *TooMany = false;
  uint64_t Start = Open + 1;
  uint64_t Depth = 0; // of parentheses inside the node's
  for (Cursor = Open + 1;; ++Cursor) {
    const char16_t Char = Text[Cursor];
    if (static_cast<char16_t>(Char - u'-') < u'{' - u'-') {
      continue; // nearly every character, from "-" to "z": one test
    }
    if (Char > u',') {
      Node->Slip |= Char == u'{';
      continue;
    }
    if (Char == 0) {
      return NodeCut::Unclosed;
    }
    // A space after a comma (the ")" that closes the node is never one).
    Node->Slip |= Char == u',' && Text[Cursor + 1] == u' ';
    if (Char == u'(') {
      ++Depth;
    } else if (Char == u')' && Depth != 0) {
      --Depth;
    } else if ((Char == u',' && Depth == 0) || Char == u')') {
      if (Node->Count == MaxDialectParameters) {
        if (!*TooMany) {
          *TooMany = true;
          *TooManyAt = Start;
        }
      } else {
        Node->Items[Node->Count++] = {Text + Start, Cursor - Start, Start};
      }
      if (Char == u')') {
        break;
      }
      Start = Cursor + 1;
      while (Text[Start] == u' ') {
        ++Start;
      }
    }
  }
  Node->Inside = {Text + Open + 1, Cursor - Open - 1, Open + 1};
  *End = Cursor + 1;
  // "Name()" has no parameter, not one empty one.
  if (Node->Count == 1 && Node->Items[0].Length == 0) {
    Node->Count = 0;
  }
  return NodeCut::Named;
}

struct DialectTable {
  const DialectNodeEntry* Rows;
  uint64_t FirstLetters;
};

DialectTable TableOf(Dialect Which) {
  switch (Which) {
  case Dialect::Legacy:
    return {LegacyNodes, LegacyNodeLetters};
  case Dialect::Shell:
    return {ShellNodes, ShellNodeLetters};
  case Dialect::Efibootmgr:
    break;
  }
  return {EfibootmgrNodes, EfibootmgrNodeLetters};
}

bool ReadNamedNode(const DialectNode& Node, Dialect Which, CanonicalOut* Out) {
  // Old efibootmgr wrote its names in one case ("SATA", "USBClass"): only the shell's are in any.
  const bool AnyCase = Which == Dialect::Shell;
  const DialectTable Table = TableOf(Which);
  if ((Table.FirstLetters >> (UpperCaseOf(Node.Name[0]) & 63) & 1) != 0) {
    // Most names are no row's: most rows differ from them in the first letter.
    const char16_t First = AnyCase ? UpperCaseOf(Node.Name[0]) : Node.Name[0];
    for (const DialectNodeEntry* Entry = Table.Rows; Entry->Name != nullptr; ++Entry) {
      if ((AnyCase ? UpperCaseOf(Entry->Name[0]) : Entry->Name[0]) == First &&
          SameName(Node.Name, Node.NameLength, Entry->Name, AnyCase)) {
        return Entry->Reader(Node, Out);
      }
    }
  }
  // Old efibootmgr wrote its numbers in hexadecimal without "0x": a name it shares with the
  // canonical text would be read in the wrong base, so only its own rows are read.
  if (Which == Dialect::Legacy) {
    return Refuse(Out, DialectFault::UnknownNode, Node.Offset);
  }
  return PutCanonicalNode(Node, AnyCase, Out);
}

uint8_t HexByteAt(const char16_t* Text) {
  return static_cast<uint8_t>(HexValueOf(Text[0]) << 4 | HexValueOf(Text[1]));
}

// A node that old efibootmgr could not name, dumped as its bytes: type, subtype, little-endian
// length, data. Written as the generic form; *Ends is 1 for an end-of-instance node, 2 for the
// end of the path, which stand for a "," and the text's end.
bool ReadRawNode(const char16_t* Text, uint64_t Position, uint64_t* End, unsigned* Ends,
                 CanonicalOut* Out) {
  for (uint64_t Index = 0; Index < 8; ++Index) {
    if (!IsHexDigit(Text[Position + Index])) {
      return Refuse(Out, DialectFault::BadRawNode, Position + Index);
    }
  }
  uint8_t Type = HexByteAt(Text + Position);
  uint8_t SubType = HexByteAt(Text + Position + 2);
  uint64_t Length = HexByteAt(Text + Position + 4) | uint64_t{HexByteAt(Text + Position + 6)} << 8;
  if (Length < 4) {
    return Refuse(Out, DialectFault::BadRawNode, Position + 4);
  }
  for (uint64_t Index = 8; Index < 2 * Length; ++Index) {
    if (!IsHexDigit(Text[Position + Index])) {
      return Refuse(Out, DialectFault::BadRawNode, Position + Index);
    }
  }
  *End = Position + 2 * Length;
  *Ends = 0;
  if (Type == DevicePathType::End) {
    if (Length != 4 || (SubType != EndSubType::Instance && SubType != EndSubType::Entire)) {
      return Refuse(Out, DialectFault::BadRawNode, Position);
    }
    *Ends = SubType == EndSubType::Instance ? 1 : 2;
    return true;
  }
  if (!Put(Out, u"Path(") || !PutHex(Out, Type) || !Put(Out, u",") || !PutHex(Out, SubType) ||
      !Put(Out, u",")) {
    return false;
  }
  return PutChars(Out, Text + Position + 8, 2 * Length - 8) && Put(Out, u")");
}

// Where the node being read starts in the canonical text and in the text read, and where faults
// the core meets in the canonical text are reported in the text read: at the node whose canonical
// text holds the character, or, for the separator before the node, at the last node whose canonical
// text began at or before it.
struct NodeOffsets {
  uint64_t Canonical;     // the node's first character in the canonical text, after its separator
  uint64_t Written;       // and in the text read
  uint64_t BeforeWritten; // the node the separator before the node is reported at
  uint64_t AtLimit;       // the node that MaxTextLength of the canonical text is reported at
  bool Started;
};

// The node read at Written begins at Canonical in the canonical text, after a separator at
// Separator (Canonical itself when there is none).
void StartNode(NodeOffsets* Offsets, uint64_t Separator, uint64_t Canonical, uint64_t Written) {
  if (Offsets->Started && Offsets->Canonical <= Separator) {
    Offsets->BeforeWritten = Offsets->Written;
  }
  *Offsets = {Canonical, Written, Offsets->BeforeWritten,
              Canonical <= MaxTextLength ? Written : Offsets->AtLimit, true};
}

// Where a character of the canonical text at or after the node's separator was written.
uint64_t WrittenAt(const NodeOffsets& Offsets, uint64_t Canonical) {
  return Offsets.Started && Offsets.Canonical <= Canonical ? Offsets.Written
                                                           : Offsets.BeforeWritten;
}

// A text being read: the canonical text made of it (all of it when the caller asked for it, else
// only the node being read) and the path that the core's builder makes of that text, node by node
// as they are read.
struct PathReading {
  const char16_t* Text;
  Dialect Which;
  bool KeepCanonical;
  CanonicalOut Out;
  PathBuilder Builder;
  uint64_t Made; // characters of canonical text made, up to the node being read
  NodeOffsets Offsets;
  PathFault Fault;  // the core's first fault
  uint64_t FaultAt; // its character of the text read
};

// The separator before a node, Separator (0 for none), as TextToDevicePath's walk takes it: a ","
// after a node ends an instance; with no node before it, it is a separator with nothing before
// it.
PathFault AppendSeparator(PathBuilder* Builder, char16_t Separator) {
  if (Builder->AfterNode) {
    Builder->AfterNode = false;
    if (Separator == u',' && !AppendEndNode(Builder, EndSubType::Instance)) {
      return PathFault::OutOfResources;
    }
  } else if (Separator != 0) {
    return PathFault::MalformedText;
  }
  return PathFault::None;
}

// Hands the canonical text of the node just read (the stretch Out.Written of the text read, or
// Out.Text from Out.NodeStart) after its separator, Separator (0 for none), to the core's builder,
// as TextToDevicePath's walk would take it. The builder's first fault stops the handing over and
// waits: a text that then fails to read reports that failure, as it would before any canonical
// text were parsed. So does a canonical text grown past MaxTextLength.
bool HandOver(PathReading* Reading, char16_t Separator) {
  CanonicalOut* Out = &Reading->Out;
  PathBuilder* Builder = &Reading->Builder;
  const WrittenNode Node = Out->Written;
  const uint64_t Made = Reading->Made;
  const uint64_t Separated = Separator != 0 ? 1 : 0;
  Reading->Made +=
      Separated + (Node.Text != nullptr ? Node.Length : (Out->Text.Size - Out->NodeStart) / 2);
  if (Reading->KeepCanonical && !KeepWrittenNode(Out)) {
    return false;
  }
  Out->Written.Text = nullptr;
  if (Reading->Fault == PathFault::None && Reading->Made > Made && Reading->Made <= MaxTextLength) {
    uint64_t At = 0; // of the canonical text from the separator
    PathFault Problem = AppendSeparator(Builder, Separator);
    if (Problem == PathFault::None && Node.Text != nullptr) {
      At = Separated;
      Problem = Node.FileName ? AppendFilePathNode(Builder, Node.Text, Node.Length)
                              : AppendNamedNode(Builder, Node.Text, Node.Length);
      Builder->AfterNode = Problem == PathFault::None;
    } else if (Problem == PathFault::None) {
      // The walk reads up to a 0 written past the text.
      if (Out->Text.Size + 2 <= Out->Text.Capacity) {
        Out->Text.Bytes[Out->Text.Size] = 0;
        Out->Text.Bytes[Out->Text.Size + 1] = 0;
      } else if (PutChars(Out, u"", 1)) {
        Out->Text.Size -= 2;
      } else {
        return false;
      }
      const uint64_t Start = Out->NodeStart / 2;
      Problem = ReadNodeTextsOfLength(Builder, reinterpret_cast<const char16_t*>(Out->Text.Bytes),
                                      Out->Text.Size / 2, Start, &At);
      At = At - Start + Separated;
    }
    if (Problem != PathFault::None) {
      Reading->Fault = Problem;
      Reading->FaultAt = WrittenAt(Reading->Offsets, Made + At);
    }
  }
  if (!Reading->KeepCanonical) {
    Out->Text.Size = 0;
  }
  return true;
}

bool ReadNodes(PathReading* Reading) {
  const char16_t* const Text = Reading->Text;
  const Dialect Which = Reading->Which;
  CanonicalOut* const Out = &Reading->Out;
  uint64_t Position = Text[0] == u'/' ? 1 : 0; // a leading "/" is a slip
  // Whether the file path being read began at a "\" right after a node.
  bool AfterNode = false;
  char16_t Separator = 0;
  while (Text[Position] != 0) {
    const uint64_t Before = Out->Text.Size;
    // Only a canonical text kept whole holds its separators: the builder is given them apart.
    if (Separator != 0 && Reading->KeepCanonical && !PutChars(Out, &Separator, 1)) {
      return false;
    }
    Out->NodeStart = Out->Text.Size;
    StartNode(&Reading->Offsets, Reading->Made, Reading->Made + (Separator != 0 ? 1 : 0), Position);
    unsigned Ends = 0;
    bool Raw = Which == Dialect::Legacy;
    for (uint64_t Index = 0; Raw && Index < 8; ++Index) {
      Raw = IsHexDigit(Text[Position + Index]);
    }
    uint64_t End = Position;
    // Only the parameters that CutNode counts are read: the table is left unfilled.
    DialectNode Node;
    bool TooMany = false;
    uint64_t TooManyAt = 0;
    const NodeCut Cut =
        Raw ? NodeCut::FileName : CutNode(Text, Position, &Node, &End, &TooMany, &TooManyAt);
    if (Raw) {
      if (!ReadRawNode(Text, Position, &End, &Ends, Out)) {
        return false;
      }
    } else if (Cut == NodeCut::Unclosed) {
      return Refuse(Out, DialectFault::MalformedNode, Position);
    } else if (Cut == NodeCut::Named) {
      if (TooMany) {
        return Refuse(Out, DialectFault::BadField, TooManyAt);
      }
      if (!ReadNamedNode(Node, Which, Out)) {
        return false;
      }
    } else if (Which == Dialect::Legacy) {
      return Refuse(Out, DialectFault::TrailingText, Position);
    } else {
      while (Text[End] != 0 && Text[End] != u'/' && Text[End] != u',') {
        ++End;
      }
      if (End == Position) {
        return Refuse(Out, DialectFault::MalformedNode, Position);
      }
      if ((AfterNode && !IsUnambiguousFilePath(Text, Position, Out)) ||
          !PutFileName({Text + Position, End - Position, Position}, Out)) {
        return false;
      }
    }
    Position = End;
    if (Ends != 0) {
      Out->Text.Size = Before; // an end node stands for a separator, not after one
    } else if (!HandOver(Reading, Separator)) {
      return false;
    }
    const char16_t Next = Text[Position];
    if (Ends == 2) {
      return Next == 0 || Refuse(Out, DialectFault::TrailingText, Position);
    }
    Separator = Ends == 1 ? u',' : u'/';
    if (Next == 0) {
      break;
    }
    AfterNode = Next == u'\\' && !SeparatesNodes(Text, Position);
    if (AfterNode) {
      continue; // the "\" is the file path's first character
    }
    if (Next == u'/' || Next == u',' || Next == u'\\') {
      if (Ends == 0 && Next == u',') {
        Separator = u',';
      }
      ++Position;
      if (Text[Position] == 0) {
        return Refuse(Out, DialectFault::MalformedNode, Position - 1);
      }
    } else if (Which != Dialect::Legacy) {
      return Refuse(Out, DialectFault::TrailingText, Position);
    }
  }
  return true;
}

EFI_STATUS Fail(PathReading* Reading, DialectFaultAt* Fault) {
  ReleaseCanonicalText(&Reading->Out);
  ReleasePathBuilder(&Reading->Builder);
  if (Fault != nullptr) {
    *Fault = Reading->Out.Fault;
  }
  return Reading->Out.Fault.Fault == DialectFault::OutOfResources ? EFI_OUT_OF_RESOURCES
                                                                  : EFI_INVALID_PARAMETER;
}

} // namespace

const char* DialectName(Dialect Which) {
  switch (Which) {
  case Dialect::Legacy:
    return "legacy";
  case Dialect::Shell:
    return "shell";
  case Dialect::Efibootmgr:
    break;
  }
  return "efibootmgr";
}

const char* DialectFaultName(DialectFault Fault) {
  switch (Fault) {
  case DialectFault::None:
    return "no fault";
  case DialectFault::MalformedNode:
    return "a node without its \")\", an empty node or a separator with nothing after it";
  case DialectFault::UnknownNode:
    return "no node of this name in this dialect";
  case DialectFault::BadField:
    return "a parameter that does not read as what its place holds";
  case DialectFault::MissingField:
    return "a parameter the node needs is missing";
  case DialectFault::Placeholder:
    return "a placeholder or a short form that does not hold every field of the node";
  case DialectFault::NoCanonicalText:
    return "a value that no canonical text carries";
  case DialectFault::BadRawNode:
    return "a node dump whose bytes do not hold its length";
  case DialectFault::TrailingText:
    return "the path ends here: what follows is no node (efibootmgr prints the entry's optional "
           "data right after the path)";
  case DialectFault::NodeNotBuilt:
    return "the node text read does not make a node";
  case DialectFault::AmbiguousPath:
    return "after a \"\\\" this reads as a file name and as a node: write \"/\" between the "
           "nodes";
  case DialectFault::OutOfResources:
    return "out of pool memory";
  }
  return "unknown fault";
}

EFI_STATUS DialectTextToDevicePath(const char16_t* Text, Dialect Which,
                                   EFI_DEVICE_PATH_PROTOCOL** Path, uint64_t* PathSize,
                                   char16_t** Canonical, DialectFaultAt* Fault) {
  if (Path != nullptr) {
    *Path = nullptr;
  }
  if (PathSize != nullptr) {
    *PathSize = 0;
  }
  if (Canonical != nullptr) {
    *Canonical = nullptr;
  }
  if (Text == nullptr || Path == nullptr || PathSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Member by member: cleared as one aggregate, it costs a string store slower than the rest of a
  // short text's setup.
  PathReading Reading;
  Reading.Text = Text;
  Reading.Which = Which;
  Reading.KeepCanonical = Canonical != nullptr;
  Reading.Out = CanonicalOut{};
  Reading.Builder = PathBuilder{};
  Reading.Made = 0;
  Reading.Offsets = NodeOffsets{};
  Reading.Fault = PathFault::None;
  Reading.FaultAt = 0;
  const uint64_t Length = Ucs2LengthBounded(Text, MaxTextLength + 1);
  if (Length > MaxTextLength) {
    Refuse(&Reading.Out, DialectFault::MalformedNode, MaxTextLength);
    return Fail(&Reading, Fault);
  }
  // Room for a canonical text somewhat longer than the written one, so that it rarely grows; the
  // path's block for that text.
  const uint64_t CanonicalLength = Length + Length / 2 + 16;
  // Not kept, the canonical text only holds a node that is not a stretch of the text read: in
  // room on the stack, which nearly every such node fits, and in a block made when one does not.
  alignas(8) uint8_t NodeRoom[256];
  if (!Reading.KeepCanonical) {
    Reading.Out.Text = PoolBuffer{NodeRoom, 0, sizeof NodeRoom};
    Reading.Out.Borrowed = true;
  }
  if ((Reading.KeepCanonical && !ReservePoolBuffer(&Reading.Out.Text, 2 * CanonicalLength)) ||
      !StartPathBuilder(&Reading.Builder, CanonicalLength)) {
    Refuse(&Reading.Out, DialectFault::OutOfResources, 0);
    return Fail(&Reading, Fault);
  }
  if (!ReadNodes(&Reading) || (Reading.KeepCanonical && !PutChars(&Reading.Out, u"", 1))) {
    return Fail(&Reading, Fault);
  }
  // What the canonical reader says of the whole text: too long, the walk's fault, or the end node.
  if (Reading.Made > MaxTextLength) {
    Reading.Fault = PathFault::MalformedText;
    Reading.FaultAt = Reading.Offsets.AtLimit;
  } else if (Reading.Fault == PathFault::None &&
             !AppendEndNode(&Reading.Builder, EndSubType::Entire)) {
    Reading.Fault = PathFault::OutOfResources;
    Reading.FaultAt = WrittenAt(Reading.Offsets, Reading.Made);
  }
  if (Reading.Fault != PathFault::None) {
    Refuse(&Reading.Out,
           Reading.Fault == PathFault::OutOfResources    ? DialectFault::OutOfResources
           : Reading.Fault == PathFault::UnknownNodeName ? DialectFault::UnknownNode
                                                         : DialectFault::NodeNotBuilt,
           Reading.FaultAt);
    return Fail(&Reading, Fault);
  }
  *PathSize = Reading.Builder.Path.Size;
  *Path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(FinishPathBuilder(&Reading.Builder));
  if (Canonical != nullptr) {
    *Canonical = reinterpret_cast<char16_t*>(Reading.Out.Text.Bytes);
  } else {
    ReleaseCanonicalText(&Reading.Out);
  }
  if (Fault != nullptr) {
    *Fault = DialectFaultAt{DialectFault::None, 0};
  }
  return EFI_SUCCESS;
}
