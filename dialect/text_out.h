// Pieces of UCS-2 text appended to a TextBuffer by the meaning check, the reading of a path text
// and the efibootmgr style: characters, 7-bit text and numbers. Each returns false, leaving the
// buffer's text whole but short (Incomplete set), when the pool refused to grow it.
#pragma once

#include <stdint.h>

#include "devicepath/totext/text_buffer.h"
#include "dialect/text_spelling.h"

bool AppendPiece(TextBuffer* Buffer, TextPiece Piece);
bool AppendAscii(TextBuffer* Buffer, const char* Text);
bool AppendDecimal(TextBuffer* Buffer, uint64_t Value);
// At least MinDigits digits, in upper or lower case, without "0x".
bool AppendHexDigits(TextBuffer* Buffer, uint64_t Value, unsigned MinDigits, bool Upper);
