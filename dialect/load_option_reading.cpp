// The one reader of load options and of their file-path lists, and their fault messages.
#include "dialect/load_option_reading.h"

#include "base/uefi/efi_variable.h"
#include "devicepath/path/node_walker.h"

namespace {

// Attributes takes bytes 0 to 3 and FilePathListLength bytes 4 and 5, so the description starts at
// 6.
constexpr uint64_t FilePathListLengthOffset = 4;
constexpr uint64_t DescriptionOffset = 6;

// Little-endian, put together bytewise so that Data needs no alignment. The caller must make sure
// that At + 1 is inside the data.
uint16_t Read16(const uint8_t* Data, uint64_t At) {
  return static_cast<uint16_t>(Data[At] | (Data[At + 1] << 8));
}

OptionFaultAt NoFault() {
  return OptionFaultAt{OptionFault::None, 0, 0, 0, 0, ListBound::Data, false};
}

// Fields that a fault does not use keep the neutral values of NoFault; callers add Bound, BoundAt
// or Following afterwards where the message needs them.
OptionFaultAt FaultAt(OptionFault Kind, uint64_t Offset, uint64_t Value = 0) {
  OptionFaultAt Fault = NoFault();
  Fault.Kind = Kind;
  Fault.Offset = Offset;
  Fault.Value = Value;
  return Fault;
}

// A message put together in a fixed buffer, cut at its capacity.
class MessageOut {
public:
  // The buffer is terminated at once, so an empty message is still a valid string. With a capacity
  // of 0 nothing is ever written to it.
  MessageOut(char* Out, size_t Capacity) : Out(Out), Capacity(Capacity) {
    if (Capacity > 0) {
      Out[0] = 0;
    }
  }
  MessageOut& Text(const char* Piece) {
    for (; *Piece != 0; ++Piece) {
      Put(*Piece);
    }
    return *this;
  }
  MessageOut& Hex(uint64_t Value) {
    Text("0x");
    // A 64-bit value has at most 16 hexadecimal digits. They come out lowest first and are put in
    // reverse; the do loop makes 0 print as one digit.
    char Digits[16];
    int Count = 0;
    do {
      Digits[Count++] = "0123456789ABCDEF"[Value & 0xF];
      Value >>= 4;
    } while (Value != 0);
    while (Count > 0) {
      Put(Digits[--Count]);
    }
    return *this;
  }
  MessageOut& Decimal(uint64_t Value) {
    // The largest 64-bit value has 20 decimal digits.
    char Digits[20];
    int Count = 0;
    do {
      Digits[Count++] = static_cast<char>('0' + Value % 10);
      Value /= 10;
    } while (Value != 0);
    while (Count > 0) {
      Put(Digits[--Count]);
    }
    return *this;
  }
  size_t Length() const { return Written; }

private:
  void Put(char Char) {
    // One place is kept for the terminating 0, so a capacity of 8 holds 7 characters. Further
    // characters are dropped, and Length() counts only those stored.
    if (Written + 1 < Capacity) {
      Out[Written++] = Char;
      Out[Written] = 0;
    }
  }
  char* Out;
  size_t Capacity;
  size_t Written = 0;
};

const char* BoundName(ListBound Bound) {
  switch (Bound) {
  case ListBound::FilePathList:
    return "the end of the file-path list";
  case ListBound::Data:
    return "the end of the data";
  case ListBound::Path:
    return "the end of the path";
  }
  return "";
}

} // namespace

// A Start past End is pulled back to End, which makes the list empty: the first Next() then gives
// false with no fault.
PathListReader::PathListReader(const uint8_t* Data, uint64_t Size, uint64_t Start, uint64_t End,
                               ListBound Bound)
    : Data(Data), Size(Size), At(Start > End ? End : Start), End(End), Bound(Bound), Stopped(false),
      Stop(NoFault()) {}

// Each call walks nodes from At to the next end-of-path node and leaves At just behind it, where
// the following call starts. Once a fault has set Stopped, later calls give false and the fault
// stays as it was.
bool PathListReader::Next(ListPath* Path) {
  if (Stopped || At == End) {
    return false;
  }
  // The walker is given End rather than Size as its limit, so a node that leaves the list is a
  // fault even when the data goes on.
  NodeWalker Walker(Data, End, At);
  Path->Start = At;
  for (;;) {
    WalkedNode Walked = Walker.Next();
    if (IsWholeNode(Walked.Step)) {
      if (Walked.Step == NodeStep::EndOfPath) {
        At = Walker.Offset();
        Path->End = At;
        Path->Closed = true;
        return true;
      }
      continue;
    }
    Stopped = true;
    // These fields are common to all stops; the switch sets the kind. The value is the node's
    // length, which the two length messages print.
    Stop = FaultAt(OptionFault::None, Walked.Offset, Walked.Length);
    Stop.Bound = Bound;
    Stop.BoundAt = End;
    switch (Walked.Step) {
    case NodeStep::NoMoreBytes:
      Stop.Kind = OptionFault::NoEndNode;
      break;
    case NodeStep::HeaderCutShort:
      Stop.Kind = OptionFault::HeaderPastEnd;
      break;
    case NodeStep::LengthTooShort:
      Stop.Kind = OptionFault::NodeLengthBelowFour;
      break;
    default:
      Stop.Kind = OptionFault::NodeLengthPastEnd;
      // Tells a list length that is too small from data that is cut off. With a list ending at
      // 0x20, 0x30 bytes of data and a node of length 8 at 0x1C, 8 <= 0x14 holds, so the node fits
      // the data though not the list.
      Stop.FitsData = Walked.Length <= Size - Walked.Offset;
      break;
    }
    At = Walked.Offset;
    Path->End = At;
    Path->Closed = false;
    // At a fault on the very first node there is nothing whole to give, so the result is false and
    // only Fault() tells of it.
    return Path->End != Path->Start;
  }
}

LoadOptionReading ReadLoadOption(const uint8_t* Data, uint64_t Size) {
  LoadOptionReading Option = {};
  Option.Fault = NoFault();
  Option.ListBoundName = ListBound::FilePathList;
  Option.HasAttributes = Size >= 4;
  if (Option.HasAttributes) {
    Option.Attributes =
        static_cast<uint32_t>(Read16(Data, 0)) | static_cast<uint32_t>(Read16(Data, 2)) << 16;
  }
  // Sizes 0 to 3 lack the attributes; sizes 4 and 5 have them but not the whole length field. Past
  // this check, Size - At below cannot wrap.
  if (Size < DescriptionOffset) {
    Option.Fault = Option.HasAttributes
                       ? FaultAt(OptionFault::ListLengthCutShort, FilePathListLengthOffset)
                       : FaultAt(OptionFault::AttributesCutShort, 0, Size);
    return Option;
  }
  Option.FilePathListLength = Read16(Data, FilePathListLengthOffset);
  uint64_t At = DescriptionOffset;
  // Steps over whole UCS-2 characters. At grows by 2 only after at least 2 bytes were seen to
  // remain, so it never passes Size.
  while (Size - At >= 2 && Read16(Data, At) != 0) {
    At += 2;
  }
  // No 0 character was found and 0 or 1 byte is left. The start of the list depends on the end of
  // the description, so nothing further can be located.
  if (Size - At < 2) {
    Option.Fault = FaultAt(OptionFault::DescriptionUnclosed, DescriptionOffset);
    return Option;
  }
  Option.HasDescription = true;
  Option.DescriptionEnd = At;
  Option.ListStart = At + 2;
  const uint64_t Following = Size - Option.ListStart;
  // The comparison is made on the remaining bytes, so no sum can overflow. With 20 bytes and the
  // description "A", the 0 is at 8 and the list starts at 10. A list length of 0x20 exceeds the 10
  // bytes that follow, so the list ends at 20 and its bound is the data.
  const bool Fits = Option.FilePathListLength <= Following;
  Option.ListEnd = Option.ListStart + (Fits ? Option.FilePathListLength : Following);
  Option.ListBoundName = Fits ? ListBound::FilePathList : ListBound::Data;
  Option.OptionalDataLocated = Fits;
  if (!Fits) {
    Option.Fault = FaultAt(OptionFault::ListLengthPastData, FilePathListLengthOffset,
                           Option.FilePathListLength);
    Option.Fault.Following = Following;
    return Option;
  }
  if (Option.FilePathListLength == 0) {
    Option.Fault = FaultAt(OptionFault::ListLengthZero, FilePathListLengthOffset);
    return Option;
  }
  PathListReader Paths(Data, Size, Option.ListStart, Option.ListEnd, Option.ListBoundName);
  ListPath Path;
  // The paths themselves are not needed here: the loop only drives the reader to the list's end or
  // its first fault, which is then the option's fault.
  while (Paths.Next(&Path)) {
  }
  Option.Fault = Paths.Fault();
  return Option;
}

// The order of the checks matters. Bytes after the path that form a whole node give
// BytesAfterPath, while a stray byte or two give the fault the reader met there. An empty input
// leaves no fault in the reader, so it is caught by First being false.
OptionFaultAt CheckOnePath(const uint8_t* Data, uint64_t Size) {
  PathListReader Paths(Data, Size, 0, Size, ListBound::Path);
  ListPath Path;
  bool First = Paths.Next(&Path);
  ListPath Second;
  // A second path with a whole node is bytes after the first; one without is the walk's fault.
  if (First && Path.Closed && Paths.Next(&Second)) {
    return FaultAt(OptionFault::BytesAfterPath, Second.Start);
  }
  if (Paths.Fault().Kind != OptionFault::None) {
    return Paths.Fault();
  }
  if (!First) {
    return FaultAt(OptionFault::EmptyPath, 0);
  }
  return NoFault();
}

// DataSize is used only by the two messages about a cut-short 4-byte field; the other numbers come
// from the fault. The result is the length after cutting, not the length the full message would
// have had.
size_t WriteOptionFaultMessage(const OptionFaultAt& Fault, uint64_t DataSize, char* Out,
                               size_t Capacity) {
  MessageOut Message(Out, Capacity);
  // Appends the bound's name and offset to the same message and returns it, so that a caller can
  // chain more text.
  auto Bound = [&]() -> MessageOut& {
    return Message.Text(BoundName(Fault.Bound)).Text(" (offset ").Hex(Fault.BoundAt).Text(")");
  };
  switch (Fault.Kind) {
  case OptionFault::None:
    break;
  case OptionFault::AttributesCutShort:
    Message.Text("the data ends inside the 4-byte Attributes (").Decimal(DataSize).Text(" bytes)");
    break;
  case OptionFault::ListLengthCutShort:
    Message.Text("the data ends inside FilePathListLength");
    break;
  case OptionFault::DescriptionUnclosed:
    Message.Text("Description has no terminating 0 character");
    break;
  case OptionFault::ListLengthPastData:
    Message.Text("FilePathListLength ")
        .Hex(Fault.Value)
        .Text(" runs past the data: ")
        .Hex(Fault.Following)
        .Text(" bytes follow the description");
    break;
  case OptionFault::ListLengthZero:
    Message.Text("FilePathListLength is 0: no device path");
    break;
  case OptionFault::NoEndNode:
    Message.Text("device path has no end-of-path node before ");
    Bound();
    break;
  case OptionFault::HeaderPastEnd:
    Message.Text("node header runs past ");
    Bound();
    break;
  case OptionFault::NodeLengthBelowFour:
    Message.Text("node length ").Decimal(Fault.Value).Text(" is below 4");
    break;
  case OptionFault::NodeLengthPastEnd:
    Message.Text("node of length ").Hex(Fault.Value).Text(" runs past ");
    Bound().Text(Fault.FitsData ? ", though not past the data" : "");
    break;
  case OptionFault::BytesAfterPath:
    Message.Text("bytes follow the end-of-path node");
    break;
  case OptionFault::EmptyPath:
    Message.Text("the path is empty: no end-of-path node");
    break;
  case OptionFault::AttributeWordCutShort:
    Message.Text("the file ends inside its 4-byte attribute word (")
        .Decimal(DataSize)
        .Text(" bytes)");
    break;
  }
  return Message.Length();
}

// Tries the strictest reading first. A plain load option with Attributes 1 also passes the test on
// the word, so the bytes from offset 4 must be a sound option in their own right before the input
// counts as a variable file.
BootBytesKind ClassifyBootBytes(const uint8_t* Data, uint64_t Size) {
  constexpr uint32_t NamedVariableAttributes = 0xFF; // NV BS RT HR AW AT AP EA
  static_assert(VariableAttribute::EnhancedAuthenticatedAccess == 0x80, "the last one named");
  if (Size >= 4) {
    const uint32_t Word =
        static_cast<uint32_t>(Read16(Data, 0)) | static_cast<uint32_t>(Read16(Data, 2)) << 16;
    if (Word != 0 && (Word & ~NamedVariableAttributes) == 0 &&
        ReadLoadOption(Data + 4, Size - 4).Fault.Kind == OptionFault::None) {
      return BootBytesKind::VariableFile;
    }
  }
  // DevicePath is the answer for all remaining bytes and is not checked here, so a damaged load
  // option ends up there too.
  return ReadLoadOption(Data, Size).Fault.Kind == OptionFault::None ? BootBytesKind::LoadOption
                                                                    : BootBytesKind::DevicePath;
}

namespace {

bool IsTextControl(uint32_t Char) {
  return Char == '\t' || Char == '\n' || Char == '\r';
}

// The character of the well-formed UTF-8 sequence at Data[At] (At below Size) and its length;
// a length of 0 for a stray continuation byte, a sequence cut short, an overlong or surrogate
// form or a value past U+10FFFF.
uint32_t Utf8At(const uint8_t* Data, uint64_t Size, uint64_t At, uint64_t* Length) {
  const uint8_t Lead = Data[At];
  *Length = 0;
  if (Lead < 0x80) {
    *Length = 1;
    return Lead;
  }
  // The lead byte gives the length. 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and
  // above only values past U+10FFFF, so they get 0, as continuation bytes do.
  const uint64_t Count = Lead >= 0xC2 && Lead <= 0xDF   ? 2
                         : (Lead & 0xF0) == 0xE0        ? 3
                         : Lead >= 0xF0 && Lead <= 0xF4 ? 4
                                                        : 0;
  if (Count == 0 || Size - At < Count) {
    return 0;
  }
  // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC starts as
  // 0x2, becomes 0x82, then 0x20AC.
  uint32_t Char = Lead & (0x7F >> Count);
  for (uint64_t Next = 1; Next < Count; ++Next) {
    if ((Data[At + Next] & 0xC0) != 0x80) {
      return 0;
    }
    Char = (Char << 6) | (Data[At + Next] & 0x3F);
  }
  // The smallest value that needs each length, indexed by Count. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  constexpr uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (Char < Smallest[Count] || Char > 0x10FFFF || (Char >= 0xD800 && Char <= 0xDFFF)) {
    return 0;
  }
  *Length = Count;
  return Char;
}

} // namespace

OptionalTextAt OptionalDataUcs2Text(const uint8_t* Data, uint64_t Size) {
  const OptionalTextAt None = {OptionalTextKind::None, 0};
  if (Size == 0 || Size % 2 != 0) {
    return None;
  }
  const uint64_t Count = Size / 2;
  for (uint64_t Index = 0; Index < Count; ++Index) {
    const uint16_t Char = Read16(Data, 2 * Index);
    // A closing 0 is accepted only after at least one character; a lone 0 fails the test below.
    // For 41 00 42 00 00 00 the text length is 4.
    if (Char == 0 && Index + 1 == Count && Index != 0) {
      return OptionalTextAt{OptionalTextKind::Ucs2, 2 * Index};
    }
    // The upper limit of 0xFF is what keeps 8-bit text out: the bytes 41 42 read as 0x4241 and
    // fail.
    const bool Printable =
        IsTextControl(Char) || (Char >= 0x20 && Char < 0x7F) || (Char >= 0xA0 && Char <= 0xFF);
    if (!Printable) {
      return None;
    }
  }
  return OptionalTextAt{OptionalTextKind::Ucs2, Size};
}

OptionalTextAt OptionalDataText(const uint8_t* Data, uint64_t Size) {
  const OptionalTextAt Ucs2 = OptionalDataUcs2Text(Data, Size);
  if (Ucs2.Kind != OptionalTextKind::None || Size == 0) {
    return Ucs2;
  }
  // At most one closing 0 byte is set aside. Another one before it is still in the range and fails
  // as unprintable.
  const uint64_t End = Data[Size - 1] == 0 ? Size - 1 : Size;
  bool Ascii = true;
  for (uint64_t At = 0; At < End;) {
    uint64_t Length = 0;
    const uint32_t Char = Utf8At(Data, End, At, &Length);
    const bool Printable = IsTextControl(Char) || (Char >= 0x20 && Char < 0x7F) || Char >= 0xA0;
    if (Length == 0 || !Printable) {
      return OptionalTextAt{OptionalTextKind::None, 0};
    }
    Ascii = Ascii && Char < 0x80;
    // Length is at least 1 here, since 0 has returned above, so the loop moves forward and ends
    // exactly at End.
    At += Length;
  }
  // The data was a single 0 byte: the loop had nothing to refuse, but there is no text either.
  if (End == 0) {
    return OptionalTextAt{OptionalTextKind::None, 0};
  }
  return OptionalTextAt{Ascii ? OptionalTextKind::Ascii : OptionalTextKind::Utf8, End};
}
