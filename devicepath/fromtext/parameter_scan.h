// Splitting of a node's parameter text at commas, and the number conversion that every parser
// uses: decimal, or hexadecimal when the number is written with a "0x" prefix.
#pragma once

#include <stdint.h>

// Returns the parameter at *Cursor, a text inside the same parameter text, and moves *Cursor past
// it: the "," that ends the parameter is overwritten with a 0 character and *Cursor set to the
// character after it; at the terminating 0 *Cursor stays there, so that every further call
// returns the same empty parameter. Never returns nullptr. *Cursor must not be nullptr.
char16_t* NextParameter(char16_t** Cursor);

// NextParameter with another separator: the "-" between the groups of an NVMe EUI-64.
char16_t* NextPiece(char16_t** Cursor, char16_t Separator);

// The number in Text: hexadecimal when the first character after any spaces (U+0020 only) and
// zeros is "x" or "X", decimal otherwise; conversion stops at the first character that is not a
// digit of the base, overflow gives 0xFFFFFFFFFFFFFFFF, the empty text and a text without digits
// give 0. A text longer than MaxTextLength characters, which the conversions refuse, gives 0.
uint64_t TextToNumber(const char16_t* Text);

// TextToNumber for the parsers' 64-bit fields: the same value for every text, written to *Value.
void TextToNumber64(const char16_t* Text, uint64_t* Value);
