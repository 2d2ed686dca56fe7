// Decimal and hexadecimal text to numbers. A conversion steps over white space and zeros, adds up
// the digits that cannot overflow without a test, and, when it then stands at the terminating 0,
// is done: the text is as long as what it read. Otherwise it finishes out of line: each further
// digit is tested against a precomputed limit, and the rest of the text is measured from where
// the digits stopped, so a text is read once. No scan reads at or past index MaxTextLength + 1:
// that far, the text is too long whatever follows.
#include "base/number_text.h"

#include "base/char_class.h"
#include "base/text_length.h"

namespace {

// Built for size (the image), each conversion goes straight to its finishing loop, which reads
// the same digits to the same result: one loop of digits per base instead of two.
#if defined(__OPTIMIZE_SIZE__)
constexpr bool SafeDigitsInline = false;
#else
constexpr bool SafeDigitsInline = true;
#endif

constexpr uint64_t AllOnes = ~0ULL;
constexpr uint64_t ReadLimit = MaxTextLength + 1;

// Value * 10 + Digit does not fit exactly when Value > (AllOnes - Digit) / 10, and Value * 16 +
// Digit exactly when Value > (AllOnes - Digit) >> 4; both are tested against constants.
constexpr uint64_t DecimalLimit = AllOnes / 10;
constexpr uint64_t DecimalLastDigit = AllOnes % 10;
constexpr uint64_t HexLimit = AllOnes >> 4;

constexpr bool DecimalOverflows(uint64_t Value, uint64_t Digit) {
  return Value > DecimalLimit || (Value == DecimalLimit && Digit > DecimalLastDigit);
}

constexpr bool HexOverflows(uint64_t Value) {
  return Value > HexLimit;
}

constexpr bool LimitsMatchDivision() {
  for (uint64_t Digit = 0; Digit < 16; ++Digit) {
    for (uint64_t Value = DecimalLimit - 1; Value <= DecimalLimit + 1; ++Value) {
      if (Digit < 10 && DecimalOverflows(Value, Digit) != (Value > (AllOnes - Digit) / 10)) {
        return false;
      }
    }
    for (uint64_t Value = HexLimit - 1; Value <= HexLimit + 1; ++Value) {
      if (HexOverflows(Value) != (Value > (AllOnes - Digit) >> 4)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(LimitsMatchDivision(), "overflow limits disagree with the per-digit division");

// Digits that never overflow, whatever they are: before the last of them the value has at most
// 18 decimal or 15 hexadecimal digits, which passes the test above for any next digit.
constexpr uint64_t SafeDecimalDigits = 19;
constexpr uint64_t SafeHexDigits = 16;
static_assert(999999999999999999ULL < DecimalLimit, "19 decimal digits always fit");
static_assert(0x0FFFFFFFFFFFFFFFULL <= HexLimit, "16 hexadecimal digits always fit");

inline uint64_t SkipSpaceAndZeros(const char16_t* String, uint64_t* ZeroStart) {
  uint64_t Index = 0;
  *ZeroStart = 0;
  // Most texts begin with a significant digit: nothing to step over.
  if (static_cast<uint32_t>(String[0]) - u'1' < 9) {
    return 0;
  }
  while (Index < ReadLimit && IsTextSpace(String[Index])) {
    ++Index;
  }
  *ZeroStart = Index;
  while (Index < ReadLimit && String[Index] == u'0') {
    ++Index;
  }
  return Index;
}

inline uint64_t SafeEnd(uint64_t Index, uint64_t SafeDigits) {
  return Index + SafeDigits < ReadLimit ? Index + SafeDigits : ReadLimit;
}

// True when the scan stopped at the terminating 0, so that the text is Index characters long.
inline bool StoppedAtEnd(const char16_t* String, uint64_t Index) {
  return Index <= MaxTextLength && String[Index] == 0;
}

// The outcome of a scan whose first Known characters are non-zero: the length test, then the
// outputs. End is String + EndIndex.
inline EFI_STATUS Report(const char16_t* String, uint64_t Known, uint64_t EndIndex, bool Overflow,
                         uint64_t Number, const char16_t** End, uint64_t* Value) {
  if (!Ucs2TextFitsAfter(String, Known)) {
    return EFI_INVALID_PARAMETER;
  }
  if (End != nullptr) {
    *End = String + EndIndex;
  }
  *Value = Number;
  return Overflow ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

// The conversions run the digits that cannot overflow inline and finish here, out of line, when
// they did not stop at the terminating 0: further digits with the overflow test, then the length
// of the rest of the text. Out of line so that the common path needs no stack frame.
[[gnu::noinline]] EFI_STATUS FinishDecimal(const char16_t* String, uint64_t Index, uint64_t Number,
                                           const char16_t** End, uint64_t* Value) {
  for (; Index < ReadLimit && IsDecimalDigit(String[Index]); ++Index) {
    uint64_t Digit = String[Index] - u'0';
    if (DecimalOverflows(Number, Digit)) {
      return Report(String, Index, Index, true, AllOnes, End, Value);
    }
    Number = Number * 10 + Digit;
  }
  return Report(String, Index, Index, false, Number, End, Value);
}

[[gnu::noinline]] EFI_STATUS FinishHex(const char16_t* String, uint64_t Index, uint64_t Number,
                                       const char16_t** End, uint64_t* Value) {
  for (uint32_t Digit; Index < ReadLimit && (Digit = HexValueOf(String[Index])) != NotHexDigit;
       ++Index) {
    if (HexOverflows(Number)) {
      return Report(String, Index, Index, true, AllOnes, End, Value);
    }
    Number = Number * 16 + Digit;
  }
  return Report(String, Index, Index, false, Number, End, Value);
}

// HexTextToU64 itself, with Value present.
inline EFI_STATUS ConvertHex(const char16_t* String, const char16_t** End, uint64_t* Value) {
  uint64_t ZeroStart;
  uint64_t Index = SkipSpaceAndZeros(String, &ZeroStart);
  // Bit 5 turns "X" into "x" and maps no other character there.
  if (Index < ReadLimit && (String[Index] | 0x20) == u'x') {
    if (Index == ZeroStart) {
      return Report(String, Index, 0, false, 0, End, Value);
    }
    ++Index;
  }
  if (!SafeDigitsInline) {
    return FinishHex(String, Index, 0, End, Value);
  }
  uint64_t Number = 0;
  uint32_t Digit;
  for (uint64_t Safe = SafeEnd(Index, SafeHexDigits);
       Index < Safe && (Digit = HexValueOf(String[Index])) != NotHexDigit; ++Index) {
    Number = Number * 16 + Digit;
  }
  if (!StoppedAtEnd(String, Index)) {
    return FinishHex(String, Index, Number, End, Value);
  }
  if (End != nullptr) {
    *End = String + Index;
  }
  *Value = Number;
  return EFI_SUCCESS;
}

} // namespace

EFI_STATUS DecimalTextToU64(const char16_t* String, const char16_t** End, uint64_t* Value) {
  if (String == nullptr || Value == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  uint64_t ZeroStart;
  uint64_t Index = SkipSpaceAndZeros(String, &ZeroStart);
  if (!SafeDigitsInline) {
    return FinishDecimal(String, Index, 0, End, Value);
  }
  uint64_t Number = 0;
  // Two digits a step: half the loop's tests. The second digit is read only after the first is
  // known to be a digit, so never past the terminating 0.
  const uint64_t Safe = SafeEnd(Index, SafeDecimalDigits);
  for (;;) {
    uint32_t High;
    if (Index >= Safe || (High = static_cast<uint32_t>(String[Index]) - u'0') >= 10) {
      break;
    }
    uint32_t Low;
    if (Index + 1 >= Safe || (Low = static_cast<uint32_t>(String[Index + 1]) - u'0') >= 10) {
      Number = Number * 10 + High;
      ++Index;
      break;
    }
    Number = Number * 100 + (High * 10 + Low);
    Index += 2;
  }
  if (!StoppedAtEnd(String, Index)) {
    return FinishDecimal(String, Index, Number, End, Value);
  }
  if (End != nullptr) {
    *End = String + Index;
  }
  *Value = Number;
  return EFI_SUCCESS;
}

EFI_STATUS HexTextToU64(const char16_t* String, const char16_t** End, uint64_t* Value) {
  if (String == nullptr || Value == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  return ConvertHex(String, End, Value);
}

uint64_t HexTextToValue(const char16_t* String) {
  uint64_t Value = 0;
  if (String == nullptr || ConvertHex(String, nullptr, &Value) == EFI_INVALID_PARAMETER) {
    return 0;
  }
  return Value;
}
