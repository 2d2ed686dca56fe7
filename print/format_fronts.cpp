// The variadic fronts of the format engine, and the fill primitive it writes its runs with.
#include "print/format.h"

// Turns variable arguments into a va_list for the engine and returns its character count
// unchanged. Sizes reach the engine in characters, so only the UCS-2 front, which takes bytes,
// converts.
uint64_t FormatToBuffer(void* Buffer, uint64_t BufferSize, uint64_t Flags, const void* Format,
                        ...) {
  va_list Arguments;
  va_start(Arguments, Format);
  uint64_t Length = FormatEngine(Buffer, BufferSize, Flags, Format, Arguments);
  va_end(Arguments);
  return Length;
}

uint64_t FormatUcs2(char16_t* Buffer, uint64_t BufferSize, const char16_t* Format, ...) {
  va_list Arguments;
  va_start(Arguments, Format);
  // An odd last byte is dropped: 7 bytes give 3 characters. A size of 0 or 1 becomes 0, which the
  // engine refuses by returning 0.
  uint64_t Length =
      FormatEngine(Buffer, BufferSize / 2, FmtFormatUcs2 | FmtOutputUcs2, Format, Arguments);
  va_end(Arguments);
  return Length;
}

uint8_t* FillRepeated(uint8_t* Position, const uint8_t* End, int64_t Count, uint16_t Char,
                      uint64_t Step) {
  const uint8_t Low = static_cast<uint8_t>(Char);
  const uint8_t High = static_cast<uint8_t>(Char >> 8);
  // Position < End is tested first, since a negative difference would turn into a huge unsigned
  // one.
  for (; Count > 0 && Position < End && static_cast<uint64_t>(End - Position) >= Step; --Count) {
    Position[0] = Low;
    if (Step == 2) {
      Position[1] = High;
    }
    Position += Step;
  }
  return Position;
}
