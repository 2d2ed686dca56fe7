#include "host/pathtext/parameter_spelling.h"

#include "base/char_class.h"

#include <arpa/inet.h>

#include <array>
#include <string>

namespace host {
namespace {

bool IsLetter(char16_t Char) {
  return (Char >= u'A' && Char <= u'Z') || (Char >= u'a' && Char <= u'z');
}

char16_t Lower(char16_t Char) {
  return Char >= u'A' && Char <= u'Z' ? static_cast<char16_t>(Char - u'A' + u'a') : Char;
}

unsigned DigitValue(char16_t Char) {
  return IsDecimalDigit(Char) ? Char - u'0' : Lower(Char) - u'a' + 10;
}

bool AllOf(std::u16string_view Text, bool (*Test)(char16_t)) {
  for (char16_t Char : Text) {
    if (!Test(Char)) {
      return false;
    }
  }
  return true;
}

bool EqualIgnoringCase(std::u16string_view Left, std::u16string_view Right) {
  if (Left.size() != Right.size()) {
    return false;
  }
  for (size_t Index = 0; Index < Left.size(); ++Index) {
    if (Lower(Left[Index]) != Lower(Right[Index])) {
      return false;
    }
  }
  return true;
}

// Digits in Base, all of them; nothing past 64 bits.
std::optional<uint64_t> DigitsValue(std::u16string_view Digits, unsigned Base) {
  if (Digits.empty()) {
    return std::nullopt;
  }
  uint64_t Value = 0;
  for (char16_t Char : Digits) {
    if (Base == 10 ? !IsDecimalDigit(Char) : !IsHexDigit(Char)) {
      return std::nullopt;
    }
    unsigned Digit = DigitValue(Char);
    if (Value > (UINT64_MAX - Digit) / Base) {
      return std::nullopt;
    }
    Value = Value * Base + Digit;
  }
  return Value;
}

std::u16string_view Trimmed(std::u16string_view Text) {
  while (!Text.empty() && Text.front() == u' ') {
    Text.remove_prefix(1);
  }
  while (!Text.empty() && Text.back() == u' ') {
    Text.remove_suffix(1);
  }
  return Text;
}

std::u16string_view WithoutLeadingZeros(std::u16string_view Text) {
  while (Text.size() > 1 && Text.front() == u'0') {
    Text.remove_prefix(1);
  }
  return Text;
}

bool IsGroupSeparator(char16_t Char) {
  return Char == u'-' || Char == u'.' || Char == u':';
}

// One group of digits or letters of the written text against the canonical one: equal but for
// case and leading zeros, and a written "0x" before hexadecimal digits.
bool SameGroup(std::u16string_view Written, std::u16string_view Canonical) {
  if (Written.empty() || Canonical.empty()) {
    return false;
  }
  if (Written.size() > 2 && Written[0] == u'0' && Lower(Written[1]) == u'x' &&
      AllOf(Written.substr(2), IsHexDigit) && AllOf(Canonical, IsHexDigit)) {
    Written.remove_prefix(2);
  }
  auto Alphanumeric = [](char16_t Char) { return IsDecimalDigit(Char) || IsLetter(Char); };
  return AllOf(Written, Alphanumeric) && AllOf(Canonical, Alphanumeric) &&
         EqualIgnoringCase(WithoutLeadingZeros(Written), WithoutLeadingZeros(Canonical));
}

// The same groups in the same order, joined by the same separators.
bool SameGroups(std::u16string_view Written, std::u16string_view Canonical) {
  for (;;) {
    size_t WrittenEnd = 0;
    while (WrittenEnd < Written.size() && !IsGroupSeparator(Written[WrittenEnd])) {
      ++WrittenEnd;
    }
    size_t CanonicalEnd = 0;
    while (CanonicalEnd < Canonical.size() && !IsGroupSeparator(Canonical[CanonicalEnd])) {
      ++CanonicalEnd;
    }
    if (!SameGroup(Written.substr(0, WrittenEnd), Canonical.substr(0, CanonicalEnd))) {
      return false;
    }
    bool WrittenEnds = WrittenEnd == Written.size();
    bool CanonicalEnds = CanonicalEnd == Canonical.size();
    if (WrittenEnds || CanonicalEnds) {
      return WrittenEnds && CanonicalEnds;
    }
    if (Written[WrittenEnd] != Canonical[CanonicalEnd]) {
      return false;
    }
    Written.remove_prefix(WrittenEnd + 1);
    Canonical.remove_prefix(CanonicalEnd + 1);
  }
}

std::optional<std::array<uint8_t, 16>> Ipv6Address(std::u16string_view Text) {
  std::string Ascii;
  for (char16_t Char : Text) {
    if (Char == 0 || Char > 0x7E) {
      return std::nullopt;
    }
    Ascii += static_cast<char>(Char);
  }
  std::array<uint8_t, 16> Address{};
  if (Ascii.find(':') == std::string::npos ||
      inet_pton(AF_INET6, Ascii.c_str(), Address.data()) != 1) {
    return std::nullopt;
  }
  return Address;
}

std::u16string_view WithoutQuotes(std::u16string_view Text) {
  if (Text.size() >= 2 && Text.front() == u'"' && Text.back() == u'"') {
    Text.remove_prefix(1);
    Text.remove_suffix(1);
  }
  return Text;
}

} // namespace

std::optional<uint64_t> WrittenNumber(std::u16string_view Text) {
  Text = Trimmed(Text);
  size_t Zeros = 0;
  while (Zeros < Text.size() && Text[Zeros] == u'0') {
    ++Zeros;
  }
  if (Zeros < Text.size() && Lower(Text[Zeros]) == u'x') {
    return DigitsValue(Text.substr(Zeros + 1), 16);
  }
  return DigitsValue(Text, 10);
}

bool IsRenderedNumber(std::u16string_view Text) {
  if (Text.size() > 2 && Text[0] == u'0' && Text[1] == u'x') {
    return AllOf(Text.substr(2), IsHexDigit);
  }
  return !Text.empty() && AllOf(Text, IsDecimalDigit) && (Text.size() == 1 || Text[0] != u'0');
}

bool IsWord(std::u16string_view Text) {
  auto WordCharacter = [](char16_t Char) {
    return IsLetter(Char) || IsDecimalDigit(Char) || Char == u'_' || Char == u'-' || Char == u'.';
  };
  return !Text.empty() && IsLetter(Text[0]) && AllOf(Text, WordCharacter);
}

bool SameSpelling(std::u16string_view Written, std::u16string_view Canonical) {
  if (EqualIgnoringCase(Written, Canonical)) {
    return true;
  }
  std::u16string_view WrittenInside = WithoutQuotes(Written);
  std::u16string_view CanonicalInside = WithoutQuotes(Canonical);
  if (WrittenInside.size() != Written.size() || CanonicalInside.size() != Canonical.size()) {
    return SameSpelling(WrittenInside, CanonicalInside);
  }
  // A number the renderer printed is compared as a number, and only so.
  if (IsRenderedNumber(Canonical)) {
    std::optional<uint64_t> Number = WrittenNumber(Written);
    if (Number) {
      return *Number == *WrittenNumber(Canonical);
    }
  }
  if (SameGroups(Written, Canonical)) {
    return true;
  }
  std::optional<std::array<uint8_t, 16>> WrittenAddress = Ipv6Address(Written);
  return WrittenAddress && WrittenAddress == Ipv6Address(Canonical);
}

} // namespace host
