// AppendFormatted: write the piece into the room left (a plain piece of words and the common
// directives directly, any other through the engine); when it may not have fit, count it, grow the
// text and write it again.
#include "devicepath/totext/text_buffer.h"

#include <stdarg.h>

#include "base/pool.h"
#include "base/text_length.h"
#include "print/format.h"
#include "print/format_guid.h"

namespace {

// Counting pass and writing pass: 8-bit format, UCS-2 output.
constexpr uint64_t CountFlags = FmtCountOnly | FmtOutputUcs2;
constexpr uint64_t WriteFlags = FmtOutputUcs2;

// Makes room for Count more characters and the terminating 0. The size asked for is room for
// the text so far, twice the piece and two characters, but never less than twice the present
// allocation, so that a long run of small pieces reallocates only a logarithmic number of times.
bool MakeRoom(TextBuffer* Buffer, uint64_t Count) {
  uint64_t Needed = (Buffer->TextLength + Count) * 2 + 2;
  if (Needed <= Buffer->AllocatedSize) {
    return true;
  }
  uint64_t NewSize = (Buffer->TextLength + 2 * Count + 2) * 2;
  if (NewSize < 2 * Buffer->AllocatedSize) {
    NewSize = 2 * Buffer->AllocatedSize;
  }
  if (NewSize < Needed) {
    return false; // the sizes wrapped: no block could hold this text
  }
  return ReserveText(Buffer, NewSize);
}

// Built for size (-Os, -Oz), the engine writes every piece: the plain-piece writer below would cost
// the size image about 320 bytes of code, which is where its code crosses a 512-byte step.
#if !defined(__OPTIMIZE_SIZE__)

// What WritePlainPiece returns for a piece it leaves to the engine.
constexpr uint64_t LeftToEngine = ~uint64_t(0);

// Writes Value's hexadecimal digits, upper case, at least MinDigits of them, at To; returns how
// many.
uint64_t WriteHex(char16_t* To, uint64_t Value, unsigned MinDigits) {
  unsigned Digits = (67 - static_cast<unsigned>(__builtin_clzll(Value | 1))) / 4;
  Digits = Digits < MinDigits ? MinDigits : Digits;
  for (unsigned Place = Digits; Place-- > 0; Value >>= 4) {
    To[Place] = "0123456789ABCDEF"[Value & 0xF];
  }
  return Digits;
}

// Writes the decimal digits of a signed number at To; returns how many characters.
uint64_t WriteDecimal(char16_t* To, int64_t Signed) {
  uint64_t Length = 0;
  uint64_t Value = static_cast<uint64_t>(Signed);
  if (Signed < 0) {
    To[Length++] = u'-';
    Value = 0 - Value;
  }
  char16_t Reversed[20];
  unsigned Count = 0;
  do {
    Reversed[Count++] = static_cast<char16_t>(u'0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  while (Count > 0) {
    To[Length++] = Reversed[--Count];
  }
  return Length;
}

// Most renderers' pieces are words and the directives "%x", "%0Nx" (N from 1 to 9), "%lx", "%d",
// "%ld", "%s", "%a" and "%g" ("Pci(0x%x,0x%x)", "HD(%d,GPT,%g,0x%lx,0x%lx)"). Such a piece is
// written here into the Room characters at To as the engine writes it (hexadecimal in upper case
// without leading zeros past the width, the unsigned 32-bit value without "l"; decimal signed; a
// text as it is; a GUID as 8-4-4-4-12 upper-case digits), without the engine's general walk: the
// DeviceNodeToText benchmark's rows for the commonest kinds show the difference. Returns its
// length when it leaves its 0 and one more character spare (the engine's test that a piece was
// not cut). Any other directive, an absent text or GUID, an 8-bit text with a character past
// 0x7F, a character up to "%" (among them the line breaks, which the engine writes as "\r\n")
// or a piece that does not fit give LeftToEngine, with whatever was written and Arguments partly
// read.
uint64_t WritePlainPiece(char16_t* To, uint64_t Room, const char* Format, va_list Arguments) {
  // A piece is kept while its length and two (its 0, the spare) stay within Room. Each step
  // asks for room for the most it writes, a GUID's 36 characters or a 64-bit number's 20: a piece
  // that would only just fit goes to the engine, as any piece may.
  uint64_t Length = 0;
  for (const char* At = Format; *At != 0; ++At) {
    if (Length + 40 > Room) {
      return LeftToEngine;
    }
    const auto Character = static_cast<unsigned char>(*At);
    if (Character > '%') {
      To[Length++] = Character;
      continue;
    }
    if (Character != '%') {
      return LeftToEngine;
    }
    ++At;
    unsigned Width = 0;
    if (At[0] == '0' && At[1] > '0' && At[1] <= '9' && At[2] == 'x') {
      Width = static_cast<unsigned>(At[1] - '0');
      At += 2;
    }
    const bool Long = *At == 'l';
    At += Long ? 1 : 0;
    switch (*At) {
    case 'x':
      Length += Long ? WriteHex(To + Length, va_arg(Arguments, uint64_t), 1)
                     : WriteHex(To + Length, va_arg(Arguments, unsigned), Width);
      break;
    case 'd':
      Length +=
          WriteDecimal(To + Length, Long ? va_arg(Arguments, int64_t) : va_arg(Arguments, int));
      break;
    case 's': {
      if (Long) {
        return LeftToEngine;
      }
      const char16_t* Text = va_arg(Arguments, const char16_t*);
      if (Text == nullptr) {
        return LeftToEngine;
      }
      for (; *Text != 0; ++Text) {
        if (Length + 40 > Room) {
          return LeftToEngine;
        }
        To[Length++] = *Text;
      }
      break;
    }
    case 'a': {
      if (Long) {
        return LeftToEngine;
      }
      const char* Text = va_arg(Arguments, const char*);
      if (Text == nullptr) {
        return LeftToEngine;
      }
      for (; *Text != 0; ++Text) {
        if (Length + 40 > Room || static_cast<unsigned char>(*Text) > 0x7F) {
          return LeftToEngine;
        }
        To[Length++] = static_cast<unsigned char>(*Text);
      }
      break;
    }
    case 'g': {
      const EFI_GUID* Guid = Long ? nullptr : va_arg(Arguments, const EFI_GUID*);
      if (Guid == nullptr) {
        return LeftToEngine;
      }
      StoreGuidText<2>(reinterpret_cast<uint8_t*>(To + Length), Guid);
      Length += GuidTextLength;
      break;
    }
    default:
      return LeftToEngine;
    }
  }
  To[Length] = 0;
  return Length;
}

#endif

} // namespace

bool ReserveText(TextBuffer* Buffer, uint64_t Size) {
  if (Size <= Buffer->AllocatedSize) {
    return true;
  }
  void* Grown = PoolRealloc(Buffer->TextLength * 2, Size, Buffer->Text);
  if (Grown == nullptr) {
    return false;
  }
  Buffer->Text = static_cast<char16_t*>(Grown);
  Buffer->AllocatedSize = Size;
  return true;
}

char16_t* AppendRoom(TextBuffer* Buffer, uint64_t Count) {
  if (!MakeRoom(Buffer, Count)) {
    Buffer->Incomplete = true;
    return nullptr;
  }
  char16_t* Piece = Buffer->Text + Buffer->TextLength;
  Piece[Count] = 0;
  Buffer->TextLength += Count;
  return Piece;
}

bool StartText(TextBuffer* Buffer, uint64_t Size) {
  void* Block = PoolAlloc(Size);
  if (Block == nullptr) {
    return false;
  }
  Buffer->Text = static_cast<char16_t*>(Block);
  Buffer->Text[0] = 0;
  Buffer->TextLength = 0;
  Buffer->AllocatedSize = Size;
  return true;
}

char16_t* AppendFormatted(TextBuffer* Buffer, const char* Format, ...) {
  // The arguments are walked once for the common case; the rare passes that follow start them
  // again with va_start rather than from copies made up front, as a copy of a list just started
  // costs a stalled load on every piece.
  va_list Arguments;
  va_start(Arguments, Format);

  // Nearly every piece fits the room left, and then one pass is all it takes. A piece that
  // reaches the last slot may have been cut, so only a shorter one is kept.
  if (Buffer->Text != nullptr) {
    char16_t* End = Buffer->Text + Buffer->TextLength;
    uint64_t Room = (Buffer->AllocatedSize - 2 * Buffer->TextLength) / 2;
    if (Room > MaxTextLength) {
      Room = MaxTextLength; // the engine refuses larger sizes
    }
#if defined(__OPTIMIZE_SIZE__)
    uint64_t Written = FormatEngine(End, Room, WriteFlags, Format, Arguments);
#else
    uint64_t Written = WritePlainPiece(End, Room, Format, Arguments);
    if (Written == LeftToEngine) {
      va_end(Arguments);
      va_start(Arguments, Format);
      Written = FormatEngine(End, Room, WriteFlags, Format, Arguments);
    }
#endif
    va_end(Arguments);
    if (Written + 1 < Room) {
      Buffer->TextLength += Written;
      return Buffer->Text;
    }
    *End = 0; // whatever was written is no piece
    va_start(Arguments, Format);
  }

  uint64_t Count = FormatEngine(nullptr, 0, CountFlags, Format, Arguments);
  va_end(Arguments);
  if (!MakeRoom(Buffer, Count)) {
    Buffer->Incomplete = true;
    return Buffer->Text;
  }
  char16_t* End = Buffer->Text + Buffer->TextLength;
  // The room left, in characters; the piece and its 0 need no more than Count + 1 of them, and
  // the engine refuses sizes past its text limit, which a long text's room can exceed.
  uint64_t Room = (Buffer->AllocatedSize - 2 * Buffer->TextLength) / 2;
  if (Room > Count + 1) {
    Room = Count + 1;
  }
  va_start(Arguments, Format);
  uint64_t Written = FormatEngine(End, Room, WriteFlags, Format, Arguments);
  va_end(Arguments);
  if (Written == Count) {
    Buffer->TextLength += Count;
  } else {
    // The engine refused the piece (one longer than its text limit): drop it whole.
    *End = 0;
    Buffer->Incomplete = true;
  }
  return Buffer->Text;
}
