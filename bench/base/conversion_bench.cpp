// The text-to-value conversions side by side with the C library on the same texts: ours read
// UCS-2, the peers the 8-bit form. Each iteration converts every text of a set once. The decimal
// conversion also beside the same routine reading one digit a step, on the mixed set and on the
// numbers that device-path texts carry; decimal and hexadecimal also by text length.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <uuid/uuid.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/address_text.h"
#include "base/byte_text.h"
#include "base/char_class.h"
#include "base/number_text.h"
#include "base/text_length.h"

namespace {

// The same texts in both widths, at matching indexes, so that each side of a comparison converts
// the same list. Both forms are made before the timed loop, which keeps the widening out of the
// measurement.
struct TextSet {
  std::vector<std::string> Narrow;
  std::vector<std::u16string> Wide;

  explicit TextSet(std::initializer_list<const char*> Texts) {
    for (const char* Text : Texts) {
      Narrow.emplace_back(Text);
      // Each char becomes one UCS-2 unit, which is a correct conversion only because the texts are
      // plain ASCII.
      Wide.emplace_back(Narrow.back().begin(), Narrow.back().end());
    }
  }
};

// Lengths run from 1 to 20 digits, with one text that has leading zeros and the largest 64-bit
// value, 2^64 - 1, at the end. None overflows, so error paths stay out of the timing.
const TextSet DecimalTexts{
    "0",       "7",          "42",     "255",          "65535",
    "1000000", "4294967295", "000123", "123456789012", "18446744073709551615"};
// Decimal fields of device-path texts: partition, baud rate, data bits, stop bits, iSCSI port,
// VLAN, TCP port, LUN, a 16-bit maximum.
const TextSet DevicePathDecimalTexts{"1",   "115200", "8", "1", "3260",
                                     "100", "80",     "0", "2", "65535"};
// Upper, lower and mixed lengths from 2 to 16 digits, without a "0x" prefix, since from_chars does
// not accept one.
const TextSet HexTexts{"1F",   "FF",       "FFFF", "DEADBEEF",
                       "00ff", "7fffffff", "abc",  "0123456789ABCDEF"};
const TextSet Ipv4Texts{"192.168.0.1",  "10.0.0.1", "255.255.255.255", "127.0.0.1",
                        "172.16.254.3", "8.8.8.8",  "0.0.0.0",         "203.0.113.195"};
// The sets of groups cover "::" alone, at the start and in the middle, as well as full addresses
// with short and with four-digit groups. No text has a dotted IPv4 tail.
const TextSet Ipv6Texts{"::",
                        "::1",
                        "2001:db8::8:800:200c:417a",
                        "fe80::1ff:fe23:4567:890a",
                        "1:2:3:4:5:6:7:8",
                        "2001:0db8:85a3:0000:0000:8a2e:0370:7334",
                        "ff02::2",
                        "::ffff:c000:280"};
const TextSet GuidTexts{
    "12345678-9ABC-DEF0-0102-030405060708", "8be4df61-93ca-11d2-aa0d-00e098032b8c",
    "D719B2CB-3D3A-4596-A3BC-DAD00E67656F", "00000000-0000-0000-0000-000000000000",
    "ffffffff-ffff-ffff-ffff-ffffffffffff", "5B1B31A1-9562-11d2-8E3F-00A0C969723B"};

// The conversion is a template parameter, so the lambda can be inlined and the loop adds little of
// its own. Function's result is dropped here; each lambda has to pass its outputs to DoNotOptimize
// itself.
template <typename Convert>
void RunWide(benchmark::State& State, const TextSet& Set, Convert Function) {
  for (auto _ : State) {
    for (const std::u16string& Text : Set.Wide) {
      Function(Text.c_str());
    }
  }
  // Counts texts, not iterations, so sets of different sizes compare by items per second: 1000
  // iterations over the 10 decimal texts are 10000 items.
  State.SetItemsProcessed(State.iterations() * Set.Wide.size());
}

// Hands over the std::string and not a pointer, because from_chars needs the end of the text as
// well.
template <typename Convert>
void RunNarrow(benchmark::State& State, const TextSet& Set, Convert Function) {
  for (auto _ : State) {
    for (const std::string& Text : Set.Narrow) {
      Function(Text);
    }
  }
  State.SetItemsProcessed(State.iterations() * Set.Narrow.size());
}

// DecimalTextToU64 with the digits that cannot overflow read one a step: the reference for the
// library's two-digit step. Same outputs for every text.
namespace one_digit {

constexpr uint64_t AllOnes = ~0ULL;
// Indexes 0 to MaxTextLength may be read: the longest text allowed has its terminating 0 at index
// MaxTextLength.
constexpr uint64_t ReadLimit = MaxTextLength + 1;
// 1844674407370955161, the largest number that can still be multiplied by 10; with exactly this
// number the next digit may be at most DecimalLastDigit, 5.
constexpr uint64_t DecimalLimit = AllOnes / 10;
constexpr uint64_t DecimalLastDigit = AllOnes % 10;

// The exit for texts that did not end right after their first digits. The length check comes
// before the writes, so a text it refuses leaves *End and *Value as they were.
EFI_STATUS Report(const char16_t* String, uint64_t Known, uint64_t EndIndex, bool Overflow,
                  uint64_t Number, const char16_t** End, uint64_t* Value) {
  if (!Ucs2TextFitsAfter(String, Known)) {
    return EFI_INVALID_PARAMETER;
  }
  if (End != nullptr) {
    *End = String + EndIndex;
  }
  *Value = Number;
  // An overflow still fills both outputs: the callers pass AllOnes as the number, and the status
  // alone tells it from a real 18446744073709551615.
  return Overflow ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

// Goes on from the digits already read, now with an overflow check at each one. Kept out of line
// so that the common case in DecimalTextToU64 stays small.
[[gnu::noinline]] EFI_STATUS FinishDecimal(const char16_t* String, uint64_t Index, uint64_t Number,
                                           const char16_t** End, uint64_t* Value) {
  for (; Index < ReadLimit && IsDecimalDigit(String[Index]); ++Index) {
    uint64_t Digit = String[Index] - u'0';
    // Tested before multiplying, since the product would wrap silently. After 1844674407370955161
    // a 5 is taken and gives 2^64 - 1, while a 6 overflows, and so does any digit after a larger
    // number.
    if (Number > DecimalLimit || (Number == DecimalLimit && Digit > DecimalLastDigit)) {
      // *End is left at the digit that did not fit, not after the last digit of the text.
      return Report(String, Index, Index, true, AllOnes, End, Value);
    }
    Number = Number * 10 + Digit;
  }
  return Report(String, Index, Index, false, Number, End, Value);
}

// Kept as a real call, so that the compiler can't merge the routine into the benchmark loop and
// change what is measured.
[[gnu::noinline]] EFI_STATUS DecimalTextToU64(const char16_t* String, const char16_t** End,
                                              uint64_t* Value) {
  // End may be null when the caller does not need the position; String and Value may not.
  if (String == nullptr || Value == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  uint64_t Index = 0;
  // One unsigned comparison finds a first character '1' to '9', which gives 0 to 8. '0', a space
  // and the terminating 0 wrap to huge values and go through the skipping loops; "42" passes by
  // both.
  if (static_cast<uint32_t>(String[0]) - u'1' >= 9) {
    while (Index < ReadLimit && IsTextSpace(String[Index])) {
      ++Index;
    }
    // Leading zeros must not use up the 19 digits allowed below: "000123" starts counting at index
    // 3. For "0" the loop stops at the terminating 0, and Number stays 0.
    while (Index < ReadLimit && String[Index] == u'0') {
      ++Index;
    }
  }
  uint64_t Number = 0;
  // 19 digits always fit, as 9999999999999999999 is below 18446744073709551615, but 20 may not.
  // The loop up to Safe therefore needs no overflow check, and the ReadLimit cap keeps it within
  // the readable units.
  const uint64_t Safe = Index + 19 < ReadLimit ? Index + 19 : ReadLimit;
  for (; Index < Safe && IsDecimalDigit(String[Index]); ++Index) {
    Number = Number * 10 + (String[Index] - u'0');
  }
  // The index is tested first so that nothing past the limit is read. A 20th digit or other text
  // after the number, such as a comma, goes to FinishDecimal; a terminating 0 here already proves
  // that the text is short enough, so the length check is skipped.
  if (Index > MaxTextLength || String[Index] != 0) {
    return FinishDecimal(String, Index, Number, End, Value);
  }
  if (End != nullptr) {
    *End = String + Index;
  }
  *Value = Number;
  return EFI_SUCCESS;
}

} // namespace one_digit

// The converter is a template argument, so the library's routine and the one-digit one run through
// identical code and differ only in the function called.
template <EFI_STATUS (*Convert)(const char16_t*, const char16_t**, uint64_t*)>
void Decimal(benchmark::State& State, const TextSet& Set) {
  RunWide(State, Set, [](const char16_t* Text) {
    uint64_t Value = 0;
    const char16_t* End = nullptr;
    // Status, value and end position are all marked as used; otherwise the compiler could drop
    // work whose results nobody reads.
    benchmark::DoNotOptimize(Convert(Text, &End, &Value));
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(End);
  });
}

void Decimal_Ours(benchmark::State& State) {
  Decimal<DecimalTextToU64>(State, DecimalTexts);
}
void Decimal_OneDigit(benchmark::State& State) {
  Decimal<one_digit::DecimalTextToU64>(State, DecimalTexts);
}
void DevicePathDecimal_Ours(benchmark::State& State) {
  Decimal<DecimalTextToU64>(State, DevicePathDecimalTexts);
}
void DevicePathDecimal_OneDigit(benchmark::State& State) {
  Decimal<one_digit::DecimalTextToU64>(State, DevicePathDecimalTexts);
}
void Decimal_strtoull(benchmark::State& State) {
  RunNarrow(State, DecimalTexts, [](const std::string& Text) {
    char* End;
    // Base 10 is fixed, so the leading zeros of "000123" do not select octal as base 0 would.
    benchmark::DoNotOptimize(std::strtoull(Text.c_str(), &End, 10));
    benchmark::DoNotOptimize(End);
  });
}
void Decimal_from_chars(benchmark::State& State) {
  RunNarrow(State, DecimalTexts, [](const std::string& Text) {
    uint64_t Value = 0;
    // from_chars skips no leading white space, a step the other two decimal readers do have.
    auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value, 10);
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(Result);
  });
}

// from_chars is handed the end of the text; ours and strtoull find it at the terminating 0. The
// same peer finding the end of the 8-bit text first with strlen.
void Decimal_from_chars_strlen(benchmark::State& State) {
  RunNarrow(State, DecimalTexts, [](const std::string& Text) {
    uint64_t Value = 0;
    const char* Chars = Text.c_str();
    auto Result = std::from_chars(Chars, Chars + std::strlen(Chars), Value, 10);
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(Result);
  });
}

void Hex_Ours(benchmark::State& State) {
  RunWide(State, HexTexts, [](const char16_t* Text) {
    uint64_t Value = 0;
    const char16_t* End = nullptr;
    benchmark::DoNotOptimize(HexTextToU64(Text, &End, &Value));
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(End);
  });
}
void Hex_strtoull(benchmark::State& State) {
  RunNarrow(State, HexTexts, [](const std::string& Text) {
    char* End;
    benchmark::DoNotOptimize(std::strtoull(Text.c_str(), &End, 16));
    benchmark::DoNotOptimize(End);
  });
}
void Hex_from_chars(benchmark::State& State) {
  RunNarrow(State, HexTexts, [](const std::string& Text) {
    uint64_t Value = 0;
    auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value, 16);
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(Result);
  });
}

void Ipv4_Ours(benchmark::State& State) {
  RunWide(State, Ipv4Texts, [](const char16_t* Text) {
    uint8_t Address[4];
    // The address bytes are marked as used along with the status, so the stores into the array
    // have to happen.
    benchmark::DoNotOptimize(Ipv4TextToAddress(Text, Address));
    benchmark::DoNotOptimize(Address);
  });
}
void Ipv4_inet_pton(benchmark::State& State) {
  RunNarrow(State, Ipv4Texts, [](const std::string& Text) {
    uint8_t Address[4];
    benchmark::DoNotOptimize(inet_pton(AF_INET, Text.c_str(), Address));
    benchmark::DoNotOptimize(Address);
  });
}

void Ipv6_Ours(benchmark::State& State) {
  RunWide(State, Ipv6Texts, [](const char16_t* Text) {
    uint8_t Address[16];
    benchmark::DoNotOptimize(Ipv6TextToAddress(Text, Address));
    benchmark::DoNotOptimize(Address);
  });
}
void Ipv6_inet_pton(benchmark::State& State) {
  RunNarrow(State, Ipv6Texts, [](const std::string& Text) {
    uint8_t Address[16];
    benchmark::DoNotOptimize(inet_pton(AF_INET6, Text.c_str(), Address));
    benchmark::DoNotOptimize(Address);
  });
}

void Guid_Ours(benchmark::State& State) {
  RunWide(State, GuidTexts, [](const char16_t* Text) {
    EFI_GUID Guid;
    benchmark::DoNotOptimize(GuidTextToGuid(Text, &Guid));
    benchmark::DoNotOptimize(Guid);
  });
}
void Guid_uuid_parse(benchmark::State& State) {
  RunNarrow(State, GuidTexts, [](const std::string& Text) {
    uuid_t Uuid;
    // uuid_t is a plain array of 16 bytes in text order, while EFI_GUID has integer fields, so the
    // two results can differ in memory on a little-endian machine. Only the time is compared.
    benchmark::DoNotOptimize(uuid_parse(Text.c_str(), Uuid));
    benchmark::DoNotOptimize(Uuid);
  });
}

// One length at a time: eight texts of Length digits each (the argument), ours beside
// from_chars.
TextSet DigitsOfLength(int64_t Length, bool Hex) {
  // Shift rotates the starting point, so the eight texts differ and branch prediction can't settle
  // on a single one.
  static const char Decimal[] = "98765432101234567890";
  static const char Hexadecimal[] = "fEDcbA9876543210";
  TextSet Set{};
  for (int Shift = 0; Shift < 8; ++Shift) {
    std::string Text;
    for (int64_t Index = 0; Index < Length; ++Index) {
      // The decimal index runs from 1 to 19, so the eight texts start with the digits 8 down to 1
      // and none has a leading zero: length 3 gives "876" for Shift 0 and "101" for Shift 7. The
      // hexadecimal ones start with f down to 8.
      Text += Hex ? Hexadecimal[(Index + Shift) % 16] : Decimal[(Index + Shift) % 19 + 1];
    }
    // Twenty digits from the pattern could overflow, as with Shift 0, which would give
    // 87654321012345678908. Two values that fit take turns instead, so the full length is measured
    // without the error path.
    if (!Hex && Length == 20) {
      Text = Shift % 2 == 0 ? "18446744073709551615" : "12345678901234567890";
    }
    Set.Narrow.push_back(Text);
    Set.Wide.emplace_back(Text.begin(), Text.end());
  }
  return Set;
}

void DecimalByLength_Ours(benchmark::State& State) {
  // The set is built before the timed loop starts, and the temporary lives until the call returns,
  // so the reference held inside stays valid.
  Decimal<DecimalTextToU64>(State, DigitsOfLength(State.range(0), false));
}
void DecimalByLength_from_chars(benchmark::State& State) {
  RunNarrow(State, DigitsOfLength(State.range(0), false), [](const std::string& Text) {
    uint64_t Value = 0;
    auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value, 10);
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(Result);
  });
}
void HexByLength_Ours(benchmark::State& State) {
  // The true asks for hexadecimal digits; up to 16 of them fit in 64 bits, so no replacement texts
  // are needed.
  RunWide(State, DigitsOfLength(State.range(0), true), [](const char16_t* Text) {
    uint64_t Value = 0;
    const char16_t* End = nullptr;
    benchmark::DoNotOptimize(HexTextToU64(Text, &End, &Value));
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(End);
  });
}
void HexByLength_from_chars(benchmark::State& State) {
  RunNarrow(State, DigitsOfLength(State.range(0), true), [](const std::string& Text) {
    uint64_t Value = 0;
    auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value, 16);
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(Result);
  });
}
// Each Arg is one run and reaches the function as State.range(0). Length 20 is the one beyond the
// 19 digits that can't overflow. Both sides need the same list, or their rows no longer pair up.
BENCHMARK(DecimalByLength_Ours)->Arg(1)->Arg(2)->Arg(3)->Arg(5)->Arg(8)->Arg(12)->Arg(20);
BENCHMARK(DecimalByLength_from_chars)->Arg(1)->Arg(2)->Arg(3)->Arg(5)->Arg(8)->Arg(12)->Arg(20);
// Ends at 16, the most hexadecimal digits a 64-bit value holds.
BENCHMARK(HexByLength_Ours)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK(HexByLength_from_chars)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16);

BENCHMARK(Decimal_Ours);
BENCHMARK(Decimal_OneDigit);
BENCHMARK(DevicePathDecimal_Ours);
BENCHMARK(DevicePathDecimal_OneDigit);
BENCHMARK(Decimal_strtoull);
BENCHMARK(Decimal_from_chars);
BENCHMARK(Decimal_from_chars_strlen);
BENCHMARK(Hex_Ours);
BENCHMARK(Hex_strtoull);
BENCHMARK(Hex_from_chars);
BENCHMARK(Ipv4_Ours);
BENCHMARK(Ipv4_inet_pton);
BENCHMARK(Ipv6_Ours);
BENCHMARK(Ipv6_inet_pton);
BENCHMARK(Guid_Ours);
BENCHMARK(Guid_uuid_parse);

} // namespace
