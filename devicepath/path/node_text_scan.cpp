// The one cut of a path text into node texts.
#include "devicepath/path/node_text_scan.h"

#include "base/char_class.h"

namespace {

bool IsNameCharacter(char16_t Char) {
  return (Char >= u'A' && Char <= u'Z') || (Char >= u'a' && Char <= u'z') || IsDecimalDigit(Char) ||
         Char == u'-';
}

} // namespace

NodeTextSpan ScanNodeText(const char16_t* Text, uint64_t Length, uint64_t Position) {
  auto Within = [&](uint64_t Cursor) { return Cursor < Length && Text[Cursor] != 0; };
  uint64_t Cursor = Position;
  while (Within(Cursor) && IsNameCharacter(Text[Cursor])) {
    ++Cursor;
  }
  if (Cursor > Position && Within(Cursor) && Text[Cursor] == u'(') {
    const uint64_t Open = Cursor;
    uint64_t Depth = 0;
    for (; Within(Cursor); ++Cursor) {
      if (Text[Cursor] > u')') {
        continue; // nearly every character: one test
      }
      if (Text[Cursor] == u'(') {
        ++Depth;
      } else if (Text[Cursor] == u')' && --Depth == 0) {
        return NodeTextSpan{Position, Open, Cursor + 1, true, true};
      }
    }
    return NodeTextSpan{Position, Open, Cursor, true, false};
  }
  while (Within(Cursor) && Text[Cursor] != u'/' && Text[Cursor] != u',') {
    ++Cursor;
  }
  return NodeTextSpan{Position, 0, Cursor, false, false};
}
