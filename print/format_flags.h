// The flag word of the format engine: the caller's three choices and the per-item state bits that
// the engine sets while it reads one directive.
#pragma once

#include <stdint.h>

constexpr uint64_t FmtLeftAlign = 0x0001;      // "-": fill spaces after the text
constexpr uint64_t FmtSignPlus = 0x0002;       // "+": "+" before a value that gets no "-"
constexpr uint64_t FmtSignSpace = 0x0004;      // " ": a space before a value without a sign
constexpr uint64_t FmtGroupDigits = 0x0008;    // ",": decimal digits in groups of three
constexpr uint64_t FmtLong = 0x0010;           // "l", "L", "p": the number is 64 bits wide
constexpr uint64_t FmtZeroFill = 0x0020;       // leading "0", "X", "p": fill a width with "0"
constexpr uint64_t FmtOutputUcs2 = 0x0040;     // caller: output characters are 2 bytes
constexpr uint64_t FmtHex = 0x0080;            // "x", "X", "p": base 16
constexpr uint64_t FmtFormatUcs2 = 0x0100;     // caller: format characters are 2 bytes
constexpr uint64_t FmtWidthGiven = 0x0200;     // width digits or "*" before any "."
constexpr uint64_t FmtTextUcs2 = 0x0400;       // the item's text has 2-byte characters
constexpr uint64_t FmtPrecisionGiven = 0x0800; // ".": a precision applies
constexpr uint64_t FmtDigitsReversed = 0x1000; // the item is a digit string, last digit first
constexpr uint64_t FmtCountOnly = 0x2000;      // caller: count the output, write nothing
constexpr uint64_t FmtUnsigned = 0x4000;       // "u": a negative value is taken as unsigned
constexpr uint64_t FmtGuidText = 0x8000;       // "g": the item's text is the GUID it points at

// The only bits a caller's flag word contributes; every item starts from these alone.
constexpr uint64_t FmtCallerFlags = FmtOutputUcs2 | FmtFormatUcs2 | FmtCountOnly;
