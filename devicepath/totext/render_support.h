// What the node renderers share: the generic node form, hexadecimal bytes, IPv4 and IPv6
// addresses, the SAS topology text, texts bounded by the node's end, and keyword tables.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/totext/text_buffer.h"

inline bool FlagSet(BOOLEAN Flag) {
  return Flag != 0;
}

// The form of a node that has no renderer or that is too short for its kind: its type's name
// from NodeTypeNameTable, the subtype and the bytes after the header as hexadecimal digit pairs,
// "HardwarePath(0x7,0A0B)"; for a type outside 1 to 5, "Path(0x10,0x1,0A0B)". With no data the
// last comma is left out. The generic parser forms read it back to the same bytes. It belongs to
// the generic family: render_generic.cpp defines it.
void AppendGenericNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node);

// Count bytes, each as two hexadecimal digits, in one piece.
void AppendHexBytes(TextBuffer* Buffer, const uint8_t* Bytes, uint64_t Count);

// Four address bytes in decimal, joined by ".".
void AppendIpv4Text(TextBuffer* Buffer, const uint8_t* Address);

// A 16-byte IPv6 address as eight groups of four hexadecimal digits joined by ":".
void AppendIpv6Text(TextBuffer* Buffer, const uint8_t* Address);

// The device topology of a SAS node (UEFI 2.10, 10.3.4.18): four comma-separated parameters,
// followed by one more comma when TrailingComma is set (the SAS vendor form).
void AppendSasTopology(TextBuffer* Buffer, uint16_t Info, bool TrailingComma);

// An 8-bit text inside a node, for "%.*a" (the precision, 64-bit, before the text): the
// characters before its terminating 0 byte, or before the node's end when it has none there.
struct BoundedText {
  uint64_t Length;
  const char* Text; // a constant empty text when Length is 0
};
// The text at Start of at most Limit bytes.
BoundedText TextWithin(const uint8_t* Start, uint64_t Limit);

// The characters of a UCS-2 text inside a node, read as little-endian characters from Start:
// those before its terminating 0 character, or before Limit bytes when it has none there.
uint64_t Ucs2LengthWithin(const uint8_t* Start, uint64_t Limit);

// Values and the words that stand for them in a node's text, row for row in two arrays (pairs
// would pad each value to a pointer's size).
template <typename T, size_t N>
struct KeywordTable {
  T Values[N];
  const char* Words[N]; // 8-bit: the renderers write them with "%a"
};

// The word for Value in Table, or nullptr.
template <typename T, size_t N>
const char* FindKeyword(const KeywordTable<T, N>& Table, T Value) {
  for (size_t Row = 0; Row < N; ++Row) {
    if (Table.Values[Row] == Value) {
      return Table.Words[Row];
    }
  }
  return nullptr;
}
