// Whether a path text still says, once parsed, what was written: the library's parsers never
// refuse a parameter (a malformed one reads as 0 or is cut short, and parameters past the last
// one a node takes are dropped), so the meaning check compares each written parameter with the
// one the node's canonical text holds, and a command can refuse a text whose meaning was lost. A
// host::Firmware must be alive: the comparison (dialect/meaning_check.h, which the page runs as
// well) parses and renders through the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ParameterLossList; // dialect/meaning_check.h

namespace host {

// A written parameter that the parsed node no longer says.
struct ParameterLoss {
  size_t Node = 0;      // the node text's index in the path text, from 0 (instances counted on)
  std::string NodeName; // as written
  size_t Parameter = 0; // from 0
  uint64_t Offset = 0;  // the parameter's first character in the text compared
  std::string Written;
  std::optional<std::string> Became; // absent: the parameter was dropped
};

// The lists of losses stop at this many: the first is what a refusal names.
constexpr size_t MostLosses = 16; // MostParameterLosses of dialect/meaning_check.h

// The losses of one node text "Name(...)", offsets into NodeText, Node 0; nothing for a text
// the library does not parse as a node (a file path name, an unknown name). A written
// parameter says what the canonical one says when SameSpelling holds; when it is left empty (the
// parser's default); or when it is a number or a word that, put in place of the canonical one,
// parses to the same node while a number without its highest set bit or the word "0" would not
// (a keyword and its number, "TCP" and 6). The canonical text is the node's full text, or its
// shortcut form, or its generic form, whichever has the written name. In a node of more than 64
// parameters, which no node with keywords has, only SameSpelling and empty parameters pass.
std::vector<ParameterLoss> NodeParameterLosses(std::u16string_view NodeText);

// The losses of every named node of Text, a path text that TextToDevicePath accepts, offsets
// into Text. File path nodes hold their text as written and are not compared.
std::vector<ParameterLoss> PathParameterLosses(std::u16string_view Text);

// "node 2 MAC, parameter 1 \"00:11:22:33:44:55\" is read as \"000000000000\"", or "... is
// dropped"; the offset is the caller's to give.
std::string DescribeLoss(const ParameterLoss& Loss);

// The losses of a freestanding check of Text as strings; List is released.
std::vector<ParameterLoss> TakeParameterLosses(std::u16string_view Text, ParameterLossList* List);

} // namespace host
