// Where one node text of a path text starts and ends, for the path parser and for every reader
// that must cut a path text exactly as the parser does (the dialect reader, the meaning check).
#pragma once

#include <stdint.h>

#include "base/char_class.h"

// One node text: Text[Start, End). A named node ("Name(...)") has its name in [Start, Open) and
// its parameter text in (Open, End - 1) when Closed; any other node text is a file path name.
struct NodeTextSpan {
  uint64_t Start;
  uint64_t Open; // the "(" after the name; 0 when not Named
  uint64_t End;  // past the ")" that closes Open, or where the text or the file path name ends
  bool Named;
  bool Closed; // Named and its "(" closed by a ")"; End is then one past that ")"
};

// The characters of a node's name: letters, digits and "-".
inline bool IsNodeNameCharacter(char16_t Char) {
  return (Char >= u'A' && Char <= u'Z') || (Char >= u'a' && Char <= u'z') || IsDecimalDigit(Char) ||
         Char == u'-';
}

// ScanNodeText reads the node text at Position of Text, which ends after Length characters or at
// its first 0 character (Length is UINT64_MAX, or no more than the characters readable at Text,
// which may be read ahead of that 0): a name of letters, digits and "-" directly followed by "("
// starts a named node, which ends after the ")" that closes that "(" (or with the text when none
// does), and any other node text ends at the next "/" or "," or with the text.
NodeTextSpan ScanNodeText(const char16_t* Text, uint64_t Length, uint64_t Position);
