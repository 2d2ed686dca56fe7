// When two spellings of one node parameter say the same value: the written one, as a person
// typed it, and the canonical one that the library rendered from what it parsed: the rules of
// dialect/text_spelling.h over standard strings, without a parse; meaning_check.h adds one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// The number Text says as the library's number conversion reads it, but only when all of it is
// that number: spaces, then decimal digits, or zeros, "x" or "X" and hexadecimal digits, then
// spaces. Nothing for any other text or a value past 64 bits.
std::optional<uint64_t> WrittenNumber(std::u16string_view Text);

// Whether Text is a number as the renderers print one: "0x" and hexadecimal digits, or decimal
// digits without a leading zero.
bool IsRenderedNumber(std::u16string_view Text);

// Whether Text is a word as keywords are written: a letter, then letters, digits, "_", "-" or
// ".". A word may name a value that a number also names ("TCP" and 6).
bool IsWord(std::u16string_view Text);

// Whether Written says what Canonical says by spelling alone: the same characters in any case;
// the same text inside or without enclosing double quotes; the same number in decimal or
// hexadecimal; the same groups of digits (joined by "-", "." or ":") with or without leading
// zeros, a written "0x" before hexadecimal digits included; the same IPv6 address, shortened
// by "::" or not. False says nothing yet: a keyword and its number need a parse to compare.
bool SameSpelling(std::u16string_view Written, std::u16string_view Canonical);

} // namespace host
