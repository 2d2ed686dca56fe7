// Characters, 7-bit text and numbers appended to a growing UCS-2 text.
#include "dialect/text_out.h"

bool AppendPiece(TextBuffer* Buffer, TextPiece Piece) {
  if (Buffer->Text == nullptr && !StartText(Buffer, 2 * (Piece.Length + 1) + 64)) {
    Buffer->Incomplete = true;
    return false;
  }
  if (Piece.Length == 0) {
    return true;
  }
  char16_t* Room = AppendRoom(Buffer, Piece.Length);
  if (Room == nullptr) {
    return false;
  }
  for (uint64_t Index = 0; Index < Piece.Length; ++Index) {
    Room[Index] = Piece.Text[Index];
  }
  return true;
}

bool AppendAscii(TextBuffer* Buffer, const char* Text) {
  char16_t Wide[64];
  for (;;) {
    uint64_t Count = 0;
    while (Count < 64 && Text[Count] != 0) {
      Wide[Count] = static_cast<unsigned char>(Text[Count]);
      ++Count;
    }
    if (!AppendPiece(Buffer, {Wide, Count})) {
      return false;
    }
    if (Text[Count] == 0) {
      return true;
    }
    Text += Count;
  }
}

bool AppendDecimal(TextBuffer* Buffer, uint64_t Value) {
  char16_t Digits[20];
  unsigned Count = 0;
  do {
    Digits[19 - Count++] = static_cast<char16_t>(u'0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  return AppendPiece(Buffer, {Digits + 20 - Count, Count});
}

bool AppendHexDigits(TextBuffer* Buffer, uint64_t Value, unsigned MinDigits, bool Upper) {
  const char16_t* Alphabet = Upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  char16_t Digits[16];
  unsigned Count = 0;
  do {
    Digits[15 - Count++] = Alphabet[Value & 0xF];
    Value >>= 4;
  } while (Value != 0 || Count < MinDigits);
  return AppendPiece(Buffer, {Digits + 16 - Count, Count});
}
