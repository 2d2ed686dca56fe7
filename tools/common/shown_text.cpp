// Escapes of text shown on a terminal (shown_text.h).
#include "tools/common/shown_text.h"

#include <fmt/format.h>

#include <cstdint>
#include <span>

#include "host/support/utf8_sequence.h"

namespace tool {
namespace {

struct NamedEscape {
  char32_t Char;
  const char* Escape;
};
constexpr NamedEscape NamedEscapes[] = {
    {U'\t', "\\t"},
    {U'\n', "\\n"},
    {U'\r', "\\r"},
};

// Characters a terminal acts on instead of printing, or that reorder what follows them:
// U+2028/U+2029 break lines; the bidirectional marks, embeddings, overrides and isolates make a
// line read other than it is stored. Surrogate halves are no characters at all.
bool NeedsUnicodeEscape(char32_t Char) {
  return (Char >= 0x80 && Char <= 0x9F) || Char == 0x2028 || Char == 0x2029 || Char == 0x200E ||
         Char == 0x200F || (Char >= 0x202A && Char <= 0x202E) ||
         (Char >= 0x2066 && Char <= 0x2069) || (Char >= 0xD800 && Char <= 0xDFFF);
}

void AppendShown(std::string* Out, char32_t Char, Backslash Slash) {
  for (const NamedEscape& Row : NamedEscapes) {
    if (Char == Row.Char) {
      *Out += Row.Escape;
      return;
    }
  }
  if (Char < 0x20 || Char == 0x7F) {
    *Out += fmt::format("\\x{:02X}", static_cast<uint32_t>(Char));
  } else if (NeedsUnicodeEscape(Char)) {
    *Out += fmt::format("\\u{:04X}", static_cast<uint32_t>(Char));
  } else if (Char == U'\\' && Slash == Backslash::Escaped) {
    *Out += "\\\\";
  } else {
    host::AppendUtf8Sequence(Out, Char);
  }
}

} // namespace

std::string ShownText(std::u16string_view Text, Backslash Slash) {
  std::string Out;
  for (char16_t Char : Text) {
    AppendShown(&Out, Char, Slash);
  }
  return Out;
}

std::string ShownText(std::string_view Utf8, Backslash Slash) {
  std::span<const uint8_t> Bytes(reinterpret_cast<const uint8_t*>(Utf8.data()), Utf8.size());
  std::string Out;
  for (size_t Index = 0; Index < Utf8.size();) {
    host::Utf8Sequence Next = host::ReadUtf8Sequence(Bytes, Index);
    if (Next.Length == 0) {
      Out += fmt::format("\\x{:02X}", static_cast<uint8_t>(Utf8[Index]));
      ++Index;
      continue;
    }
    AppendShown(&Out, Next.Char, Slash);
    Index += Next.Length;
  }
  return Out;
}

} // namespace tool
