// The spelling rules over standard strings, through the freestanding ones the module shares.
#include "host/pathtext/parameter_spelling.h"

#include "dialect/text_spelling.h"

namespace host {
namespace {

TextPiece PieceOf(std::u16string_view Text) {
  return {Text.data(), Text.size()};
}

} // namespace

std::optional<uint64_t> WrittenNumber(std::u16string_view Text) {
  uint64_t Value = 0;
  if (!ReadWrittenNumber(PieceOf(Text), &Value)) {
    return std::nullopt;
  }
  return Value;
}

bool IsRenderedNumber(std::u16string_view Text) {
  return ::IsRenderedNumber(PieceOf(Text));
}

bool IsWord(std::u16string_view Text) {
  return IsKeywordWord(PieceOf(Text));
}

bool SameSpelling(std::u16string_view Written, std::u16string_view Canonical) {
  return ::SameSpelling(PieceOf(Written), PieceOf(Canonical));
}

} // namespace host
