// EFI_LOAD_OPTION read in place: its fields as offsets into the bytes, its file-path list split
// into paths, and its first fault with the message the tools print. Freestanding: the host's
// boot-variable library and the page's module both read load options through this one reader.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The faults of a load option or of a list of device paths, in the order the reader meets them.
enum class OptionFault : uint8_t {
  None,
  AttributesCutShort,    // fewer than 4 bytes
  ListLengthCutShort,    // fewer than 6 bytes
  DescriptionUnclosed,   // no 0 character ends the description
  ListLengthPastData,    // FilePathListLength runs past the data
  ListLengthZero,        // FilePathListLength is 0
  NoEndNode,             // a path reaches the list's end without an end-of-path node
  HeaderPastEnd,         // a node header does not fit before the list's end
  NodeLengthBelowFour,   // a node's Length is below its header
  NodeLengthPastEnd,     // a node's Length runs past the list's end
  BytesAfterPath,        // (one path) bytes after its end-of-path node
  EmptyPath,             // (one path) no bytes at all
  AttributeWordCutShort, // (an efivarfs file) fewer than the 4 bytes of its attribute word
};

// What a walk over a list of paths stops at, as its messages name it.
enum class ListBound : uint8_t { FilePathList, Data, Path };

struct OptionFaultAt {
  OptionFault Kind;
  uint64_t Offset;    // into the bytes read
  uint64_t Value;     // the number the message names: a size, a length, FilePathListLength
  uint64_t Following; // ListLengthPastData: the bytes after the description
  uint64_t BoundAt;   // the offset of the list's end (NoEndNode, HeaderPastEnd, NodeLengthPastEnd)
  ListBound Bound;
  bool FitsData; // NodeLengthPastEnd: the node ends inside the data, past the list
};

// One path of a list: its whole nodes [Start, End), the end-of-path node included when Closed.
struct ListPath {
  uint64_t Start;
  uint64_t End;
  bool Closed; // false: the list's fault lies in this path, at End
};

// The paths of the bytes [Start, End) of Size bytes at Data, one per Next(); Data is the whole
// input, so that a node running past End but not past the data can be named so. A path cut short
// by a fault is given (Closed false) when it holds a whole node; after it, or at a fault with
// none, Next() gives false and Fault() says what stopped the walk (None at the list's end).
class PathListReader {
public:
  PathListReader(const uint8_t* Data, uint64_t Size, uint64_t Start, uint64_t End, ListBound Bound);
  bool Next(ListPath* Path);
  const OptionFaultAt& Fault() const { return Stop; }

private:
  const uint8_t* Data;
  uint64_t Size;
  uint64_t At;
  uint64_t End;
  ListBound Bound;
  bool Stopped;
  OptionFaultAt Stop;
};

// A load option's fields; those before Fault are whole, and the list is split as far as it can
// be (see ReadLoadOption).
struct LoadOptionReading {
  uint32_t Attributes;
  uint16_t FilePathListLength;
  bool HasAttributes;      // false: the data ends before the field; it holds nothing
  bool HasDescription;     // the description and its 0 character are there
  uint64_t DescriptionEnd; // the 0 character's offset: the UCS-2 text is [6, DescriptionEnd)
  uint64_t ListStart;      // the list's bytes [ListStart, ListEnd), as far as the data holds them
  uint64_t ListEnd;
  ListBound ListBoundName;  // FilePathList, or Data when FilePathListLength runs past it
  bool OptionalDataLocated; // the list lies inside the data: OptionalData is [ListEnd, Size)
  OptionFaultAt Fault;      // the first fault; Kind None for a sound option
};

// Reads Size bytes at Data as Attributes (4 bytes), FilePathListLength (2), Description (UCS-2
// ending in a 0 character), FilePathList and OptionalData (every byte after the list). Never reads
// outside the bytes. The first fault: data shorter than 6 bytes or a description without its 0
// character (nothing after it is read); FilePathListLength past the data (the list is the bytes
// that are there, no optional data) or 0; else the list's own fault.
LoadOptionReading ReadLoadOption(const uint8_t* Data, uint64_t Size);

// Whether Size bytes at Data are one well-formed device path: whole nodes ending with an
// end-of-path node at the last byte. The fault otherwise, at its offset into the path.
OptionFaultAt CheckOnePath(const uint8_t* Data, uint64_t Size);

// The fault's message as the tools print it, ASCII, 0-terminated, cut to Capacity; its length.
// DataSize is the size of the bytes read (AttributesCutShort names it).
size_t WriteOptionFaultMessage(const OptionFaultAt& Fault, uint64_t DataSize, char* Out,
                               size_t Capacity);

// What a whole input of bytes is, as the page decides and the tools would read it: an efivarfs
// file (an attribute word of the variable attributes the tools name, none other, not 0, then a
// sound load option), a sound load option, or else a device path.
enum class BootBytesKind : uint8_t { DevicePath, LoadOption, VariableFile };
BootBytesKind ClassifyBootBytes(const uint8_t* Data, uint64_t Size);

// Optional data as text, when it decodes cleanly in one encoding. UCS-2 first: an even, non-zero
// size of printable Latin-1 characters (U+0020 to U+007E, U+00A0 to U+00FF), tab, LF and CR, with
// at most one 0 character, as the last one. Else 8-bit text, which loaders taking an ASCII command
// line are given: well-formed UTF-8 of printable characters (from U+0020, except U+007F to
// U+009F), tab, LF and CR, with at most one 0 byte, as the last one; ASCII when every byte is
// below 0x80. Length: the text's bytes from the start, its 0 character or byte left out.
enum class OptionalTextKind : uint8_t { None, Ucs2, Ascii, Utf8 };
struct OptionalTextAt {
  OptionalTextKind Kind;
  uint64_t Length;
};
OptionalTextAt OptionalDataText(const uint8_t* Data, uint64_t Size);
// Only the UCS-2 reading of OptionalDataText.
OptionalTextAt OptionalDataUcs2Text(const uint8_t* Data, uint64_t Size);
