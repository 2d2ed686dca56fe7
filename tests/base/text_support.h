// UCS-2 texts for the conversion tests: widened 8-bit texts, and texts held in heap blocks of
// exactly their size, so that AddressSanitizer reports any read past their last character.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

inline std::u16string Widen(std::string_view Text) {
  return std::u16string(Text.begin(), Text.end());
}

inline std::string Narrow(std::u16string_view Text) {
  return std::string(Text.begin(), Text.end());
}

// The characters of Text in a block of their own, followed by a 0 character when Terminated.
class ExactText {
public:
  explicit ExactText(std::u16string_view Text, bool Terminated = true)
      : Chars(new char16_t[Text.size() + (Terminated ? 1 : 0)]) {
    Text.copy(Chars.get(), Text.size());
    if (Terminated) {
      Chars[Text.size()] = 0;
    }
  }
  const char16_t* Get() const { return Chars.get(); }

private:
  std::unique_ptr<char16_t[]> Chars;
};
