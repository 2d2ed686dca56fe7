// Lines and columns of fault offsets, for messages that point into a text.
#include "tools/common/text_place.h"

namespace tool {
namespace {

bool IsContinuationByte(char Char) {
  return (static_cast<uint8_t>(Char) & 0xC0) == 0x80;
}

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The byte where the character at Offset starts, or nothing past the end.
std::optional<size_t> ByteOf(std::string_view Utf8, uint64_t Offset, host::OffsetUnit Unit) {
  if (Unit == host::OffsetUnit::Byte) {
    return Offset <= Utf8.size() ? std::optional<size_t>(Offset) : std::nullopt;
  }
  size_t At = 0;
  for (uint64_t Characters = 0; Characters < Offset; ++Characters) {
    if (At == Utf8.size()) {
      return std::nullopt;
    }
    do {
      ++At;
    } while (At < Utf8.size() && IsContinuationByte(Utf8[At]));
  }
  return At;
}

} // namespace

std::optional<TextPlace> PlaceInText(std::string_view Utf8, uint64_t Offset,
                                     host::OffsetUnit Unit) {
  std::optional<size_t> Found = ByteOf(Utf8, Offset, Unit);
  if (!Found) {
    return std::nullopt;
  }
  const size_t At = *Found;
  TextPlace Place;
  size_t LineStart = Utf8.substr(0, At).rfind('\n');
  LineStart = LineStart == std::string_view::npos ? 0 : LineStart + 1;
  for (size_t Index = 0; Index < LineStart; ++Index) {
    Place.Line += Utf8[Index] == '\n' ? 1 : 0;
  }
  // Line breaks that end the text start no line a person sees.
  std::string_view Body = Utf8.substr(0, Utf8.find_last_not_of("\r\n") + 1);
  Place.SeveralLines = Body.find('\n') != std::string_view::npos;
  if (LineStart == 0 && At >= Utf8ByteOrderMark.size() && Utf8.starts_with(Utf8ByteOrderMark)) {
    LineStart = Utf8ByteOrderMark.size();
  }
  size_t LineEnd = Utf8.find('\n', At);
  LineEnd = LineEnd == std::string_view::npos ? Utf8.size() : LineEnd;
  Place.LineText = Utf8.substr(LineStart, LineEnd - LineStart);
  if (!Place.LineText.empty() && Place.LineText.back() == '\r') {
    Place.LineText.pop_back();
  }
  for (size_t Index = LineStart; Index < At; ++Index) {
    if (!IsContinuationByte(Utf8[Index])) {
      Place.Padding.push_back(Utf8[Index] == '\t' ? '\t' : ' ');
      ++Place.Column;
    }
  }
  return Place;
}

} // namespace tool
