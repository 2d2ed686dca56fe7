// Whether a path text still says, once parsed, what was written: the library's parsers never
// refuse a parameter (a malformed one reads as 0 or is cut short, and parameters past the last
// one a node takes are dropped), so the meaning check compares each written parameter with the
// one the node's canonical text holds, and a reader can refuse a text whose meaning was lost.
// Freestanding: the page's module and the host's path-text library both run this one check.
#pragma once

#include <stdint.h>

#include "devicepath/totext/text_buffer.h"
#include "dialect/text_spelling.h"

// A written parameter that the parsed node no longer says, by offsets into the text compared.
struct ParameterLossAt {
  uint64_t Node;       // the node text's index in the path text, from 0 (instances counted on)
  uint64_t NameOffset; // the node's name as written
  uint64_t NameLength;
  uint64_t Parameter; // from 0
  uint64_t Offset;    // the parameter's first character
  uint64_t Length;
  char16_t* Became; // what the canonical text holds there (pool, 0-terminated); absent: dropped
  uint64_t BecameLength;
};

// The lists of losses stop at this many: the first is what a refusal names.
constexpr uint32_t MostParameterLosses = 16;

struct ParameterLossList {
  ParameterLossAt Losses[MostParameterLosses];
  uint32_t Count;
  bool Incomplete; // the pool refused a block: a loss may be missing
};

// The losses of one node text "Name(...)" of Length characters at Text, Node 0; none for a text
// the library does not parse as a node (a file path name, an unknown name). A written parameter
// says what the canonical one says when SameSpelling holds; when it is left empty (the parser's
// default); or when it is a number or a word that, put in place of the canonical one, parses to
// the same node while a number without its highest set bit or the word "0" would not (a keyword
// and its number, "TCP" and 6). The canonical text is the node's full text, or its shortcut form,
// or its generic form, whichever has the written name. In a node of more than 64 parameters,
// which no node with keywords has, only SameSpelling and empty parameters pass. List starts all
// zero; ReleaseParameterLosses releases what it holds.
void FindNodeParameterLosses(const char16_t* Text, uint64_t Length, ParameterLossList* List);

// The losses of every named node of the Length characters at Text, a path text that
// TextToDevicePath accepts. File path nodes hold their text as written and are not compared.
void FindPathParameterLosses(const char16_t* Text, uint64_t Length, ParameterLossList* List);

void ReleaseParameterLosses(ParameterLossList* List);

// "node 2 MAC, parameter 1 \"00:11:22:33:44:55\" is read as \"000000000000\"", or "... is
// dropped: the node takes no more parameters" when Became is absent; Node and Parameter from 0.
bool AppendLossDescription(TextBuffer* Buffer, uint64_t Node, TextPiece NodeName,
                           uint64_t Parameter, TextPiece Written, const TextPiece* Became);
