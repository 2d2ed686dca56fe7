// AppendFormatted: write the piece into the room left; when it may not have fit, count it, grow
// the text and write it again.
#include "devicepath/totext/text_buffer.h"

#include <stdarg.h>

#include "base/pool.h"
#include "base/text_length.h"
#include "print/format.h"

namespace {

// Counting pass and writing pass: UCS-2 format, UCS-2 output.
constexpr uint64_t CountFlags = FmtCountOnly | FmtFormatUcs2 | FmtOutputUcs2;
constexpr uint64_t WriteFlags = FmtFormatUcs2 | FmtOutputUcs2;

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

char16_t* AppendFormatted(TextBuffer* Buffer, const char16_t* Format, ...) {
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
    uint64_t Written = FormatEngine(End, Room, WriteFlags, Format, Arguments);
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
