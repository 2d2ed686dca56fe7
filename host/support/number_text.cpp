// Numbers read from text (number_text.h).
#include "host/support/number_text.h"

#include <charconv>
#include <system_error>

namespace host {

NumberReading ReadNumber(std::string_view Text, NumberBase Base, uint64_t Max) {
  using Fault = NumberReading::Fault;
  if (Text.empty()) {
    return {0, Fault::Empty};
  }
  if (Text.front() == '-' || Text.front() == '+') {
    return {0, Fault::Signed};
  }
  int Radix = Base == NumberBase::Hexadecimal ? 16 : 10;
  const bool Prefixed = Text.size() > 1 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
  if (Base == NumberBase::DecimalOrHex || Base == NumberBase::C) {
    if (Prefixed) {
      Text.remove_prefix(2);
      Radix = 16;
    } else if (Base == NumberBase::C && Text.size() > 1 && Text[0] == '0') {
      Text.remove_prefix(1);
      Radix = 8;
    }
  }
  // from_chars takes a sign of its own for signed types only, but a "-" after "0x" is no digit.
  if (Text.empty() || Text.front() == '-' || Text.front() == '+') {
    return {0, Fault::NotNumber};
  }
  uint64_t Value = 0;
  auto [End, Failure] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, Radix);
  if (Failure == std::errc::result_out_of_range) {
    return {0, Fault::TooLarge};
  }
  if (Failure != std::errc() || End != Text.data() + Text.size()) {
    return {0, Fault::NotNumber};
  }
  if (Value > Max) {
    return {0, Fault::TooLarge};
  }
  return {Value, Fault::None};
}

} // namespace host
