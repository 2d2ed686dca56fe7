// ShortPiece: a few words and numbers of node text put together on the stack, then appended
// whole, for the fixed forms of the commonest node kinds.
#pragma once

#include <stdint.h>

#include "devicepath/totext/text_buffer.h"

// The same piece, grown for and refused in the same way, as AppendFormatted of the equivalent
// format ("PciRoot(0x%x)" is Text(u"PciRoot(0x").Hex(Uid).Text(u")")), without the format
// engine's walk of the format: the DeviceNodeToText benchmark's rows for these kinds show the
// difference. When the room left in Text holds any piece, the piece is written there in place
// (as no piece that short would grow Text); otherwise it is put together on the stack and
// appended with AppendRoom. Holds at most Capacity characters; a form longer than that is a
// mistake, and its characters past the capacity are dropped.
class ShortPiece {
public:
  static constexpr uint32_t Capacity = 48;

  explicit ShortPiece(TextBuffer* Buffer) : Buffer(Buffer), To(Stack) {
    if (Buffer->Text != nullptr &&
        (Buffer->AllocatedSize - 2 * Buffer->TextLength) / 2 > uint64_t(Capacity)) {
      To = Buffer->Text + Buffer->TextLength;
    }
  }
  ShortPiece(const ShortPiece&) = delete;
  ShortPiece& operator=(const ShortPiece&) = delete;

  // The characters of Literal before its 0, written as they are ("%" included).
  ShortPiece& Text(const char16_t* Literal) {
    for (; *Literal != 0; ++Literal) {
      Put(*Literal);
    }
    return *this;
  }

  // As "%x": upper-case digits, no leading zeros, "0" for zero.
  ShortPiece& Hex(uint64_t Value) {
    unsigned Shift = 0;
    while (Shift < 60 && (Value >> (Shift + 4)) != 0) {
      Shift += 4;
    }
    for (;; Shift -= 4) {
      Put(u"0123456789ABCDEF"[(Value >> Shift) & 0xF]);
      if (Shift == 0) {
        return *this;
      }
    }
  }

  // As "%d" of a value that is not negative.
  ShortPiece& Decimal(uint64_t Value) {
    char16_t Digits[20];
    unsigned Count = 0;
    do {
      Digits[Count++] = static_cast<char16_t>(u'0' + Value % 10);
      Value /= 10;
    } while (Value != 0);
    while (Count != 0) {
      Put(Digits[--Count]);
    }
    return *this;
  }

  // Ends the piece and adds it to Buffer; when the pool cannot grow Text, the piece is skipped
  // and Buffer->Incomplete is set, as AppendFormatted does. Call it once, last.
  void Append() {
    if (To != Stack) {
      To[Length] = 0;
      Buffer->TextLength += Length;
      return;
    }
    char16_t* Room = AppendRoom(Buffer, Length);
    if (Room != nullptr) {
      // Character by character: the piece's characters were stored just now, one at a time.
      for (uint32_t Index = 0; Index < Length; ++Index) {
        Room[Index] = Stack[Index];
      }
    }
  }

private:
  void Put(char16_t Character) {
    if (Length < Capacity) {
      To[Length++] = Character;
    }
  }

  TextBuffer* Buffer;
  char16_t* To; // where the characters go: the room in Text, or Stack
  uint32_t Length = 0;
  char16_t Stack[Capacity];
};
