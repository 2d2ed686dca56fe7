// The format engine and its fronts: printf-style text in 8-bit or UCS-2 characters from an 8-bit
// or UCS-2 format, with directives for numbers, strings, GUIDs, EFI times and status names.
// Nothing here allocates; the engine writes only into the caller's buffer.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "print/format_flags.h"

// Formats Format with the arguments of Arguments into Buffer.
//   Buffer      the output; not used in counting mode (FmtCountOnly).
//   BufferSize  in characters of the output width, the terminating 0 included; at most
//               MaxTextLength.
//   Flags       only FmtOutputUcs2, FmtFormatUcs2 and FmtCountOnly are read.
//   Format      0-terminated, 1 or 2 bytes per character (FmtFormatUcs2), at most MaxTextLength
//               characters.
//   Arguments   positioned at the first argument. The engine walks a copy, so the caller's list
//               is unchanged; a caller that runs the engine twice over one list still needs its
//               own va_copy for the second run, as the language requires.
// Writing mode returns the characters written before the terminating 0, which always lands
// inside the buffer: text that does not fit is cut. Counting mode writes nothing and returns the
// characters that a large enough buffer would receive. A refused call (a writing call without a
// buffer or with a size of 0, no format, a size or format above MaxTextLength) returns 0 and
// writes nothing at all.
uint64_t FormatEngine(void* Buffer, uint64_t BufferSize, uint64_t Flags, const void* Format,
                      va_list Arguments);

// FormatEngine over the arguments that follow Format.
uint64_t FormatToBuffer(void* Buffer, uint64_t BufferSize, uint64_t Flags, const void* Format, ...);

// UCS-2 format into UCS-2 output. BufferSize is in bytes; an odd last byte is not used.
uint64_t FormatUcs2(char16_t* Buffer, uint64_t BufferSize, const char16_t* Format, ...);

// Writes Char Count times from Position on, Step bytes per character (1: its low 8 bits; 2:
// little-endian 16 bits). Only whole characters that end at or before End are written, so the
// run stops at End. A Count of 0 or less writes nothing. Returns the position after the last
// character written.
uint8_t* FillRepeated(uint8_t* Position, const uint8_t* End, int64_t Count, uint16_t Char,
                      uint64_t Step);
