// The one cut of a path text into node texts.
#include "devicepath/path/node_text_scan.h"

#include "base/little_endian.h"

namespace {

// Whether one of the four characters of Chunk (one per 16-bit lane) is below Limit, at most
// 0x8000: a borrow can mark a lane above Limit, but only beside one that is below it.
bool AnyCharacterBelow(uint64_t Chunk, uint64_t Limit) {
  constexpr uint64_t LaneOnes = 0x0001000100010001;
  constexpr uint64_t LaneHighs = 0x8000800080008000;
  return ((Chunk - LaneOnes * Limit) & ~Chunk & LaneHighs) != 0;
}

// Cursor moved past every run of four characters not below Limit, while four more lie within
// Length: nearly every character of a node text is above the few that end or nest it. A text
// bounded by its 0 alone (Length UINT64_MAX) is read one character at a time, never past the 0.
uint64_t SkipFourAtATime(const char16_t* Text, uint64_t Length, uint64_t Cursor, uint64_t Limit) {
  if (Length == UINT64_MAX) {
    return Cursor;
  }
  while (Cursor < Length && Length - Cursor >= 4 &&
         !AnyCharacterBelow(
             LoadLittleEndian<uint64_t>(reinterpret_cast<const uint8_t*>(Text + Cursor)), Limit)) {
    Cursor += 4;
  }
  return Cursor;
}

} // namespace

NodeTextSpan ScanNodeText(const char16_t* Text, uint64_t Length, uint64_t Position) {
  auto Within = [&](uint64_t Cursor) { return Cursor < Length && Text[Cursor] != 0; };
  uint64_t Cursor = Position;
  while (Within(Cursor) && IsNodeNameCharacter(Text[Cursor])) {
    ++Cursor;
  }
  if (Cursor > Position && Within(Cursor) && Text[Cursor] == u'(') {
    const uint64_t Open = Cursor;
    uint64_t Depth = 0;
    // Characters above ")" neither nest nor close, nor end the text.
    for (; (Cursor = SkipFourAtATime(Text, Length, Cursor, u')' + 1), Within(Cursor)); ++Cursor) {
      if (Text[Cursor] > u')') {
        continue;
      }
      if (Text[Cursor] == u'(') {
        ++Depth;
      } else if (Text[Cursor] == u')' && --Depth == 0) {
        return NodeTextSpan{Position, Open, Cursor + 1, true, true};
      }
    }
    return NodeTextSpan{Position, Open, Cursor, true, false};
  }
  // Characters above "/" are neither separator nor the end of the text.
  while ((Cursor = SkipFourAtATime(Text, Length, Cursor, u'/' + 1), Within(Cursor)) &&
         Text[Cursor] != u'/' && Text[Cursor] != u',') {
    ++Cursor;
  }
  return NodeTextSpan{Position, 0, Cursor, false, false};
}
