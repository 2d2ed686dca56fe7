// What the dialect readers share: one node's parameters as written, the canonical text being
// built for it, strict field readers, and the per-dialect tables of node names.
#pragma once

#include <stdint.h>

#include "devicepath/path/pool_buffer.h"
#include "dialect/dialect_text.h"

constexpr unsigned MaxDialectParameters = 16;

// One parameter: Length characters at Text, which is Offset characters into the whole text.
struct DialectParameter {
  const char16_t* Text;
  uint64_t Length;
  uint64_t Offset;
};

// A named node "Name(...)" of the dialect text: its inside as written and split at commas (spaces
// after a comma stepped over).
struct DialectNode {
  const char16_t* Name;
  uint64_t NameLength;
  uint64_t Offset;         // of the name
  DialectParameter Inside; // everything between the parentheses
  DialectParameter Items[MaxDialectParameters];
  unsigned Count;
  bool Slip; // a brace, or a space after a comma, in the inside: the canonical text reads neither
};

// A node whose canonical text is a stretch of the text read, as most nodes are: a named node as
// written, or a file path name.
struct WrittenNode {
  const char16_t* Text; // nullptr when the node's canonical text is in CanonicalOut::Text
  uint64_t Length;
  bool FileName;
};

// The canonical text being built, UCS-2 in a pool buffer, and the first fault met while reading
// a node (sticky: later calls do nothing once Fault is set). The text of a node that is a stretch
// of the text read is only pointed at (Written) until something follows it; the reader hands it
// to the core's builder from there. Text may start in room of the caller's (Borrowed), which
// holds one node's text and is left for a pool block when a text outgrows it.
struct CanonicalOut {
  PoolBuffer Text;
  DialectFaultAt Fault;
  uint64_t NodeStart; // bytes of Text before the node being read
  WrittenNode Written;
  bool Borrowed; // Text.Bytes is the caller's room, not a pool block
};

// Releases Out->Text's pool block, if it has one, and empties it.
void ReleaseCanonicalText(CanonicalOut* Out);

// Reads one node of the dialect and appends its canonical node text; false with Out->Fault set
// when it cannot be read exactly.
using DialectNodeReader = bool (*)(const DialectNode& Node, CanonicalOut* Out);

struct DialectNodeEntry {
  const char16_t* Name;
  DialectNodeReader Reader;
};

// The rows of each dialect, ending in a row whose Name is nullptr. Names not in a table are read
// as canonical node texts.
extern const DialectNodeEntry EfibootmgrNodes[];
extern const DialectNodeEntry LegacyNodes[];
extern const DialectNodeEntry ShellNodes[];

// The first letters of a table's names, upper-cased, each as bit (letter & 63): most names read
// are of no row, and their first letter says so without a walk over the table.
constexpr uint64_t FirstLettersOf(const DialectNodeEntry* Rows) {
  uint64_t Letters = 0;
  for (; Rows->Name != nullptr; ++Rows) {
    const char16_t First = Rows->Name[0];
    Letters |= uint64_t{1} << ((First >= u'a' && First <= u'z' ? First - 0x20 : First) & 63);
  }
  return Letters;
}
extern const uint64_t EfibootmgrNodeLetters;
extern const uint64_t LegacyNodeLetters;
extern const uint64_t ShellNodeLetters;

// Output. Each returns false once the pool refused or a fault is set.
bool Refuse(CanonicalOut* Out, DialectFault Fault, uint64_t Offset);
bool Put(CanonicalOut* Out, const char16_t* Text);
bool PutChars(CanonicalOut* Out, const char16_t* Text, uint64_t Count);
bool PutParameter(CanonicalOut* Out, const DialectParameter& Parameter);
bool PutHex(CanonicalOut* Out, uint64_t Value); // "0x1F"
// The node's canonical text goes on with Length characters of the text read at Text, a named node
// (or, FileName, a file path name) in the form the canonical reader reads: pointed at while nothing
// else of the node was put, copied otherwise.
// Inline: nearly every node read ends here.
inline bool PutWrittenNode(CanonicalOut* Out, const char16_t* Text, uint64_t Length,
                           bool FileName) {
  if (Out->Fault.Fault != DialectFault::None) {
    return false;
  }
  if (Out->Written.Text != nullptr || Out->Text.Size != Out->NodeStart) {
    return PutChars(Out, Text, Length);
  }
  Out->Written = WrittenNode{Text, Length, FileName};
  return true;
}
// Copies the node's stretch of the text read, if any, into Out->Text.
bool KeepWrittenNode(CanonicalOut* Out);

// Strict field readers: the whole parameter or nothing, with the fault at the parameter.
// Digits of the base only; Hex takes an optional "0x", Decimal a "0x" number as hex too.
bool ReadHex(const DialectParameter& Parameter, uint64_t Limit, uint64_t* Value, CanonicalOut* Out);
bool ReadDecimal(const DialectParameter& Parameter, uint64_t Limit, uint64_t* Value,
                 CanonicalOut* Out);
// 36 characters 8-4-4-4-12 of hexadecimal digits, in braces or not; *Guid points at the 36.
bool ReadGuidText(const DialectParameter& Parameter, DialectParameter* Guid, CanonicalOut* Out);
bool IsGuidText(const DialectParameter& Parameter);
// The parameter is exactly Word, in any case.
bool IsWord(const DialectParameter& Parameter, const char16_t* Word);
// The Length characters at Name are the 0-terminated Word, in any case when AnyCase holds.
inline bool SameName(const char16_t* Name, uint64_t Length, const char16_t* Word, bool AnyCase) {
  if (AnyCase) {
    return IsWord(DialectParameter{Name, Length, 0}, Word);
  }
  uint64_t Index = 0;
  for (; Index < Length && Word[Index] != 0; ++Index) {
    if (Name[Index] != Word[Index]) {
      return false;
    }
  }
  return Index == Length && Word[Index] == 0;
}
// Parameter Index of Node, or refuses it as missing when there is none or it is empty.
bool Need(const DialectNode& Node, unsigned Index, CanonicalOut* Out);
// Refuses a node that has more than Count parameters, at the first one too many.
bool AtMost(const DialectNode& Node, unsigned Count, CanonicalOut* Out);

// A node the dialect spells as the canonical text does (a name of NodeParsers, in any case
// when AnyCase holds), with the slips mended: braces around a GUID, ":" or "-" in a MAC address.
bool PutCanonicalNode(const DialectNode& Node, bool AnyCase, CanonicalOut* Out);

// Rows that more than one dialect has: File(name), and BBS(type,description,flags) with the type
// as a word or a decimal number.
bool ReadFileNode(const DialectNode& Node, CanonicalOut* Out);
bool ReadBbsNode(const DialectNode& Node, CanonicalOut* Out);

// "Name(0x..,0x..)" of the node's Count parameters, each hexadecimal up to Limit.
bool PutHexNumbersNode(const DialectNode& Node, const char16_t* Name, unsigned Count,
                       uint64_t Limit, CanonicalOut* Out);

// A MAC address as hexadecimal digits, two a byte, or with ":" or "-" between the bytes.
bool PutMacAddress(const DialectParameter& Address, CanonicalOut* Out);

// A compressed EISA id as its text "PNP0A03"; refused when its reserved bit is set.
bool PutEisaId(uint64_t Id, uint64_t Offset, CanonicalOut* Out);

// The file path node of Name: refused where its canonical text would not read back as one file
// name (a "/" or ",", a name that reads as "Name(...)", an empty name).
bool PutFileName(const DialectParameter& Name, CanonicalOut* Out);
