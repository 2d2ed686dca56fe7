// When two spellings of one node parameter say the same value: the written one, as a person
// typed it, and the canonical one that the library rendered from what it parsed. Pure text
// rules, without a parse; meaning_check.h adds what needs one.
#pragma once

#include <stdint.h>

// Length characters of UCS-2 at Text (no 0 character needed after them).
struct TextPiece {
  const char16_t* Text;
  uint64_t Length;
};

// Whether all of Text is one number as the library's number conversion reads it: spaces, then
// decimal digits, or zeros, "x" or "X" and hexadecimal digits, then spaces; *Value is the number.
// False for any other text or a value past 64 bits.
bool ReadWrittenNumber(TextPiece Text, uint64_t* Value);

// Whether Text is a number as the renderers print one: "0x" and hexadecimal digits, or decimal
// digits without a leading zero.
bool IsRenderedNumber(TextPiece Text);

// Whether Text is a word as keywords are written: a letter, then letters, digits, "_", "-" or
// ".". A word may name a value that a number also names ("TCP" and 6).
bool IsKeywordWord(TextPiece Text);

// Whether Written says what Canonical says by spelling alone: the same characters in any case;
// the same text inside or without enclosing double quotes; the same number in decimal or
// hexadecimal; the same groups of digits (joined by "-", "." or ":") with or without leading
// zeros, a written "0x" before hexadecimal digits included; the same IPv6 address, shortened
// by "::" or not. False says nothing yet: a keyword and its number need a parse to compare.
bool SameSpelling(TextPiece Written, TextPiece Canonical);

// The 16 bytes of an IPv6 address written as eight groups of one to four hexadecimal digits
// joined by ":", one run of them shortened to "::", the last two groups optionally four decimal
// numbers joined by "." (no leading zeros, each at most 255). False for any other text.
bool ReadIpv6AddressText(TextPiece Text, uint8_t Address[16]);
