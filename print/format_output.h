// Where the engine's characters go: counted only, or written as 8-bit or UCS-2 characters into
// the caller's buffer and never past its last slot. The walk is built once per kind of output,
// so that each character costs a store and a bound check, or an addition.
#pragma once

#include <stdint.h>

#include "print/format.h"
#include "print/format_guid.h"
#include "print/format_item.h"

// Counting mode: every character produced is counted; nothing is written.
struct CountingOutput {
  uint64_t Count = 0;

  static constexpr bool Counts() { return true; }

  bool Full() const { return false; }
  void Put(uint16_t) { ++Count; }
  void Fill(uint64_t Length, uint16_t) { Count += Length; }
  template <typename Char>
  void Text(const Char*, uint64_t Length) {
    Count += Length;
  }
  void Digits(const char*, uint64_t Length) { Count += Length; }
  void Guid(const EFI_GUID*, uint64_t Length) { Count += Length; }

  // Counts the run of plain format characters from Format on and returns the position after it.
  // (The walk's flag word is for AnyOutput's walk of both widths.)
  template <uint64_t FormatStep, typename IsPlain>
  const uint8_t* PlainRun(const uint8_t* Format, IsPlain Plain, uint64_t) {
    const uint8_t* Start = Format;
    while (Plain(Format)) {
      Format += FormatStep;
    }
    Count += static_cast<uint64_t>(Format - Start) / FormatStep;
    return Format;
  }
};

// Writing mode, Step bytes per character (1, or 2 for little-endian UCS-2). Position never
// passes End, the last slot, which only the terminating 0 takes.
template <uint64_t Step>
struct WritingOutput {
  uint8_t* Position;
  uint8_t* End;

  static constexpr bool Counts() { return false; }

  bool Full() const { return Position >= End; }
  uint64_t Room() const { return static_cast<uint64_t>(End - Position) / Step; }

  // Writes Char at To, which the caller has made sure is before End. The loops below keep
  // their position in a local: a byte store could otherwise alias Position itself.
  static uint8_t* StoreAt(uint8_t* To, uint16_t Char) {
    To[0] = static_cast<uint8_t>(Char);
    if constexpr (Step == 2) {
      To[1] = static_cast<uint8_t>(Char >> 8);
    }
    return To + Step;
  }

  void Store(uint16_t Char) { Position = StoreAt(Position, Char); }

  void Put(uint16_t Char) {
    if (!Full()) {
      Store(Char);
    }
  }

  void Fill(uint64_t Length, uint16_t Char) {
    if (Length == 0) {
      return;
    }
    const uint64_t Fits = Room();
    Length = Length < Fits ? Length : Fits; // at most MaxTextLength: the signed count holds it
    Position = FillRepeated(Position, End, static_cast<int64_t>(Length), Char, Step);
  }

  // Length characters of an 8-bit text (each widened with a zero high byte) or of a UCS-2 text
  // (each narrowed to its low byte in 8-bit output), as many as fit.
  template <typename Char>
  void Text(const Char* Text, uint64_t Length) {
    const uint64_t Fits = Room();
    Length = Length < Fits ? Length : Fits;
    uint8_t* To = Position;
    for (uint64_t Index = 0; Index < Length; ++Index) {
      if constexpr (sizeof(Char) == 1) {
        To = StoreAt(To, static_cast<uint8_t>(Text[Index]));
      } else {
        To = StoreAt(To, Text[Index]);
      }
    }
    Position = To;
  }

  // The Length digits of a number stored last digit first, most significant first, as many as
  // fit.
  void Digits(const char* Reversed, uint64_t Length) {
    const uint64_t Fits = Room();
    if (Length > Fits) {
      Reversed += Length - Fits;
      Length = Fits;
    }
    uint8_t* To = Position;
    while (Length > 0) {
      To = StoreAt(To, static_cast<uint8_t>(Reversed[--Length]));
    }
    Position = To;
  }

  // The first Length characters of the text of Guid, as many as fit: straight into the output
  // when the whole text fits, else through a scratch copy.
  void Guid(const EFI_GUID* Guid, uint64_t Length) {
    if (Length == GuidTextLength && Room() >= GuidTextLength) {
      Position = StoreGuidText<Step>(Position, Guid);
      return;
    }
    char Scratch[ScratchLength];
    Text(GuidText(Guid, Scratch).Text, Length);
  }

  // Writes the run of plain format characters from Format on while there is room, and returns
  // the position after the last one written.
  template <uint64_t FormatStep, typename IsPlain>
  const uint8_t* PlainRun(const uint8_t* Format, IsPlain Plain, uint64_t) {
    uint8_t* To = Position;
    const uint8_t* Last = End;
    while (To < Last && Plain(Format)) {
      if constexpr (FormatStep == 2) {
        To = StoreAt(To, static_cast<uint16_t>(Format[0] | Format[1] << 8));
      } else {
        To = StoreAt(To, Format[0]);
      }
      Format += FormatStep;
    }
    Position = To;
    return Format;
  }

  // Writes the terminating 0 and returns the characters before it.
  uint64_t Finish(const void* Buffer) {
    Position[0] = 0;
    if constexpr (Step == 2) {
      Position[1] = 0;
    }
    return static_cast<uint64_t>(Position - static_cast<const uint8_t*>(Buffer)) / Step;
  }
};
