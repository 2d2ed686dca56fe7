// IPv4 and IPv6 address texts: the contracts row by row, the MaxTextLength rule, agreement with
// inet_pton on well-formed addresses and with the step-by-step model on generated texts.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <array>
#include <cstring>
#include <random>
#include <string>

#include "base/address_text.h"
#include "base/text_length.h"
#include "testing/conversion_model.h"
#include "text_support.h"

namespace {

// Runs the IPv4 and IPv6 text conversions against fixed tables, texts around MaxTextLength, and
// generated texts whose expected results come from inet_pton or the model. The table rows all go
// through ExpectCases, which compares the status and then the whole address. Tables and model
// rounds prefill the output with Fill, so a write by a refused conversion shows up as a changed
// byte. The random generators have fixed seeds, and SCOPED_TRACE puts the row name or the
// generated text into a failure message.
constexpr uint8_t Fill = 0xA5;

// Bytes written as hexadecimal text, two digits a byte.
template <size_t Size>
std::array<uint8_t, Size> Bytes(const char* Hex) {
  std::array<uint8_t, Size> Result;
  Result.fill(Fill); // what a failed conversion leaves
  if (Hex == nullptr) {
    return Result;
  }
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(std::strlen(Hex), 2 * Size) << Hex;
  for (size_t Index = 0; Index < Size; ++Index) {
    // The two digits are copied out first, because stoul would otherwise read on through the rest
    // of the text. For "C0A80001", Index 1 takes "A8" and stores 168.
    Result[Index] = static_cast<uint8_t>(std::stoul(std::string(Hex + 2 * Index, 2), nullptr, 16));
  }
  return Result;
}

// One row of a conversion table. A row that expects EFI_UNSUPPORTED has a null Address, which
// stands for an output left as it was.
struct AddressCase {
  const char* Name;
  const char16_t* Text;
  EFI_STATUS Status;
  const char* Address; // hexadecimal; nullptr when the output stays untouched
};

// The caller must name Size, 4 or 16, because a uint8_t* parameter says nothing about the length
// of the address.
template <size_t Size>
void ExpectCases(EFI_STATUS (*Convert)(const char16_t*, uint8_t*), const AddressCase* Cases,
                 size_t Count) {
  for (size_t Index = 0; Index < Count; ++Index) {
    const AddressCase& Case = Cases[Index];
    SCOPED_TRACE(Case.Name);
    std::array<uint8_t, Size> Address;
    Address.fill(Fill);
    // The temporary ExactText lives until the end of this whole expression, so the pointer from
    // Get stays valid during the conversion.
    EXPECT_EQ(Convert(ExactText(Case.Text).Get(), Address.data()), Case.Status);
    // All Size bytes are compared on failure too, so a conversion that stores the first numbers
    // and then refuses the text fails here.
    EXPECT_EQ(Address, Bytes<Size>(Case.Address));
  }
}

// Numbers are decimal even with leading zeros: "010" gives 0A, not 8. Once the fourth number is
// read the rest is ignored, except that a number after a slash must not exceed 32. This holds for
// a second prefix as well, so "/24/8" passes and "/24/33" is refused, while a slash without digits
// does no harm.
const AddressCase Ipv4Cases[] = {
    {"plain", u"192.168.0.1", EFI_SUCCESS, "C0A80001"},
    {"prefix", u"192.168.0.1/24", EFI_SUCCESS, "C0A80001"},
    {"two prefixes", u"192.168.0.1/24/8", EFI_SUCCESS, "C0A80001"},
    {"slash without digits", u"192.168.0.1/", EFI_SUCCESS, "C0A80001"},
    {"slash then a letter", u"192.168.0.1/x", EFI_SUCCESS, "C0A80001"},
    {"two slashes", u"192.168.0.1//8", EFI_SUCCESS, "C0A80001"},
    {"fifth number", u"192.168.0.1.5", EFI_SUCCESS, "C0A80001"},
    {"trailing dot", u"192.168.0.1.", EFI_SUCCESS, "C0A80001"},
    {"junk after", u"192.168.0.1 junk", EFI_SUCCESS, "C0A80001"},
    {"leading zeros", u"010.001.000.0255", EFI_SUCCESS, "0A0100FF"},
    {"many leading zeros", u"1.2.3.0000000000000000000000004", EFI_SUCCESS, "01020304"},
    {"all zero", u"0.0.0.0", EFI_SUCCESS, "00000000"},
    {"all ones", u"255.255.255.255", EFI_SUCCESS, "FFFFFFFF"},
    {"prefix 32 with zeros", u"1.2.3.4/0032", EFI_SUCCESS, "01020304"},
    {"prefix 0", u"1.2.3.4/0", EFI_SUCCESS, "01020304"},
    // Prefix above 32.
    {"prefix 33", u"192.168.0.1/33", EFI_UNSUPPORTED, nullptr},
    {"prefix 033", u"1.2.3.4/033", EFI_UNSUPPORTED, nullptr},
    {"second prefix 33", u"1.2.3.4/24/33", EFI_UNSUPPORTED, nullptr},
    // Prefix overflows 64 bits.
    {"prefix overflow", u"1.2.3.4/99999999999999999999999", EFI_UNSUPPORTED, nullptr},
    // Only three numbers.
    {"three numbers", u"192.168.0", EFI_UNSUPPORTED, nullptr},
    {"three numbers and a dot", u"1.2.3.", EFI_UNSUPPORTED, nullptr},
    // Empty number between dots.
    {"double dot", u"1..2.3.4", EFI_UNSUPPORTED, nullptr},
    // A number above 255.
    {"256", u"256.1.1.1", EFI_UNSUPPORTED, nullptr},
    {"last 256", u"1.2.3.256", EFI_UNSUPPORTED, nullptr},
    {"number overflow", u"1.2.3.99999999999999999999999", EFI_UNSUPPORTED, nullptr},
    // White space before the first number.
    {"leading space", u" 1.2.3.4", EFI_UNSUPPORTED, nullptr},
    // Wrong separators, signs, characters that only look like digits.
    {"commas", u"1,2,3,4", EFI_UNSUPPORTED, nullptr},
    {"space after a number", u"1.2 .3.4", EFI_UNSUPPORTED, nullptr},
    {"minus", u"1.2.3.-4", EFI_UNSUPPORTED, nullptr},
    {"low byte of a digit", u"1.2.3.\u0134", EFI_UNSUPPORTED, nullptr},
    {"empty", u"", EFI_UNSUPPORTED, nullptr},
};

TEST(Ipv4TextToAddress, Cases) {
  ExpectCases<4>(Ipv4TextToAddress, Ipv4Cases, std::size(Ipv4Cases));
}

// "::" fills up to eight groups: "1:2:3:4::5:6:7" writes seven, so one zero group goes in the
// middle. The limit of four counts characters, not value, and includes "0x": "00x1" passes,
// "000x1" and "00000" do not. Text after a complete address is ignored, but a slash directly after
// it must be followed by a decimal prefix of at most 128, unlike in IPv4, where a bare slash is
// accepted.
const AddressCase Ipv6Cases[] = {
    {"only ::", u"::", EFI_SUCCESS, "00000000000000000000000000000000"},
    {"::1", u"::1", EFI_SUCCESS, "00000000000000000000000000000001"},
    {"1::", u"1::", EFI_SUCCESS, "00010000000000000000000000000000"},
    {"RFC 4291 example", u"2001:db8::8:800:200c:417a", EFI_SUCCESS,
     "20010DB80000000000080800200C417A"},
    {"eight groups, prefix", u"1:2:3:4:5:6:7:8/64", EFI_SUCCESS,
     "00010002000300040005000600070008"},
    {"upper case, four digits", u"ABCD:EF01:2345:6789:abcd:ef01:2345:6789", EFI_SUCCESS,
     "ABCDEF0123456789ABCDEF0123456789"},
    {"dotted tail ends at the dot", u"::ffff:1.2.3.4", EFI_SUCCESS,
     "000000000000000000000000FFFF0001"},
    {":: for the last group", u"1:2:3:4:5:6:7::", EFI_SUCCESS, "00010002000300040005000600070000"},
    {":: for the first group", u"::2:3:4:5:6:7:8", EFI_SUCCESS, "00000002000300040005000600070008"},
    {":: in the middle", u"1:2:3:4::5:6:7", EFI_SUCCESS, "00010002000300040000000500060007"},
    {"ninth group ignored", u"1:2:3:4:5:6:7:8:9", EFI_SUCCESS, "00010002000300040005000600070008"},
    {":: after eight groups ignored", u"1:2:3:4:5:6:7:8::", EFI_SUCCESS,
     "00010002000300040005000600070008"},
    {"space after", u"1:2:3:4:5:6:7:8 ", EFI_SUCCESS, "00010002000300040005000600070008"},
    {"junk after ::", u"::z", EFI_SUCCESS, "00000000000000000000000000000000"},
    {"::: ends after ::", u":::", EFI_SUCCESS, "00000000000000000000000000000000"},
    {"1::: ends after ::", u"1:::2", EFI_SUCCESS, "00010000000000000000000000000000"},
    {"junk after a group", u"::1 junk", EFI_SUCCESS, "00000000000000000000000000000001"},
    {"0x group", u"0x1::", EFI_SUCCESS, "00010000000000000000000000000000"},
    {"00x group of four characters", u"00x1::", EFI_SUCCESS, "00010000000000000000000000000000"},
    {"0x alone is 0", u"0x::1", EFI_SUCCESS, "00000000000000000000000000000001"},
    {"four zeros", u"0000::", EFI_SUCCESS, "00000000000000000000000000000000"},
    {"prefix after ::", u"1::/64", EFI_SUCCESS, "00010000000000000000000000000000"},
    {"prefix 0 after only ::", u"::/0", EFI_SUCCESS, "00000000000000000000000000000000"},
    {"prefix 128 with zero", u"1:2:3:4:5:6:7:8/0128", EFI_SUCCESS,
     "00010002000300040005000600070008"},
    {"text after the prefix", u"1::2/64/1", EFI_SUCCESS, "00010000000000000000000000000002"},
    // Seven groups and no "::".
    {"too few groups", u"1:2:3:4:5:6:7", EFI_UNSUPPORTED, nullptr},
    {"prefix without ::", u"1/64", EFI_UNSUPPORTED, nullptr},
    // "::" must stand for at least one group.
    {"full with ::", u"::1:2:3:4:5:6:7:8", EFI_UNSUPPORTED, nullptr},
    {"eight groups around ::", u"1::2:3:4:5:6:7:8", EFI_UNSUPPORTED, nullptr},
    // A second "::".
    {"two ::", u"1::2::3", EFI_UNSUPPORTED, nullptr},
    // A lone leading or trailing ":".
    {"leading :", u":1", EFI_UNSUPPORTED, nullptr},
    {"lone :", u":", EFI_UNSUPPORTED, nullptr},
    {"trailing :", u"1:", EFI_UNSUPPORTED, nullptr},
    {"trailing : after ::", u"1::2:", EFI_UNSUPPORTED, nullptr},
    // Groups longer than four characters.
    {"five digits", u"12345::", EFI_UNSUPPORTED, nullptr},
    {"five zeros", u"00000::", EFI_UNSUPPORTED, nullptr},
    {"five characters with 0x", u"000x1::", EFI_UNSUPPORTED, nullptr},
    // Prefix above 128, overflowing, or missing.
    {"prefix 129", u"::/129", EFI_UNSUPPORTED, nullptr},
    {"prefix 0129", u"1:2:3:4:5:6:7:8/0129", EFI_UNSUPPORTED, nullptr},
    {"prefix overflow", u"1:2:3:4:5:6:7:8/99999999999999999999999", EFI_UNSUPPORTED, nullptr},
    {"slash at the end", u"1::/", EFI_UNSUPPORTED, nullptr},
    {"slash after eight groups", u"1:2:3:4:5:6:7:8/", EFI_UNSUPPORTED, nullptr},
    {"prefix of hex letters", u"1:2:3:4:5:6:7:8/a", EFI_UNSUPPORTED, nullptr},
    {"colon after slash", u"::/:1", EFI_UNSUPPORTED, nullptr},
    {"empty", u"", EFI_UNSUPPORTED, nullptr},
    {"leading space", u" ::1", EFI_UNSUPPORTED, nullptr},
    {"IPv4 text", u"1.2.3.4", EFI_UNSUPPORTED, nullptr},
};

TEST(Ipv6TextToAddress, Cases) {
  ExpectCases<16>(Ipv6TextToAddress, Ipv6Cases, std::size(Ipv6Cases));
}

// A null pointer gives EFI_INVALID_PARAMETER, which keeps it apart from the EFI_UNSUPPORTED of a
// malformed text. One 16-byte buffer serves both address sizes.
TEST(AddressConversions, AbsentPointers) {
  uint8_t Address[16];
  std::memset(Address, Fill, sizeof Address);
  EXPECT_EQ(Ipv4TextToAddress(nullptr, Address), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Ipv4TextToAddress(u"1.2.3.4", nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Ipv6TextToAddress(nullptr, Address), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Ipv6TextToAddress(u"::1", nullptr), EFI_INVALID_PARAMETER);
  // The two calls with a null text did get this buffer, and must not have written to it.
  for (uint8_t Byte : Address) {
    EXPECT_EQ(Byte, Fill);
  }
}

// The numbers are read by the conversions with the MaxTextLength rule, so the text from the first
// number on must fit (an IPv6 text that is only "::" converts none). Unterminated rows hold no 0
// at all: nothing past them may be read.
struct LengthCase {
  const char* Name;
  // A string object rather than a literal, because the rows are built at run time from
  // MaxTextLength.
  std::u16string Text;
  bool Terminated;
  EFI_STATUS Status;
};

TEST(AddressConversions, MaxTextLength) {
  const size_t Max = MaxTextLength;
  const LengthCase Ipv4Cases[] = {
      {"exactly the bound", u"1.2.3.4" + std::u16string(Max - 7, u' '), true, EFI_SUCCESS},
      // One character over.
      {"one over", u"1.2.3.4" + std::u16string(Max - 6, u' '), true, EFI_UNSUPPORTED},
      {"one over, prefix", u"1.2.3.4/" + std::u16string(Max - 7, u'z'), true, EFI_UNSUPPORTED},
      {"unterminated after the address", u"1.2.3.4" + std::u16string(Max - 6, u'z'), false,
       EFI_UNSUPPORTED},
      {"unterminated zeros", u"1.2.3." + std::u16string(Max - 5, u'0'), false, EFI_UNSUPPORTED},
      {"unterminated prefix zeros", u"1.2.3.4/" + std::u16string(Max - 7, u'0'), false,
       EFI_UNSUPPORTED},
      {"unterminated, last a slash", u"1.2.3." + std::u16string(Max - 6, u'0') + u"/", false,
       EFI_UNSUPPORTED},
      {"unterminated, last a dot", u"1.2." + std::u16string(Max - 4, u'0') + u".", false,
       EFI_UNSUPPORTED},
  };
  for (const LengthCase& Case : Ipv4Cases) {
    SCOPED_TRACE(Case.Name);
    // Only the status is compared in this test, so the buffer needs no Fill pattern.
    uint8_t Address[4] = {};
    EXPECT_EQ(Ipv4TextToAddress(ExactText(Case.Text, Case.Terminated).Get(), Address), Case.Status);
  }
  // Counting starts at a number, not at the start of the text. In "::1" with Max - 1 letters the
  // "::" is left out, so 1 + (Max - 1) is exactly the bound. In "::/1" with Max letters the count
  // from the prefix is Max + 1, which is refused.
  const LengthCase Ipv6Cases[] = {
      {"no number converted", u"::" + std::u16string(Max + 5, u'z'), true, EFI_SUCCESS},
      {"exactly the bound from the first group", u"::1" + std::u16string(Max - 1, u'z'), true,
       EFI_SUCCESS},
      // One character over, counted from the first group or prefix.
      {"one over from the first group", u"::1" + std::u16string(Max, u'z'), true, EFI_UNSUPPORTED},
      {"one over from the prefix", u"::/1" + std::u16string(Max, u'z'), true, EFI_UNSUPPORTED},
      {"unterminated after the groups", u"1::2" + std::u16string(Max, u'z'), false,
       EFI_UNSUPPORTED},
      {"unterminated prefix zeros", u"::/" + std::u16string(Max + 1, u'0'), false, EFI_UNSUPPORTED},
  };
  for (const LengthCase& Case : Ipv6Cases) {
    SCOPED_TRACE(Case.Name);
    uint8_t Address[16] = {};
    EXPECT_EQ(Ipv6TextToAddress(ExactText(Case.Text, Case.Terminated).Get(), Address), Case.Status);
  }
}

TEST(Ipv4TextToAddress, AgreesWithInetPton) {
  std::mt19937_64 Random(0x1F4);
  int Accepted = 0;
  for (int Round = 0; Round < 4000; ++Round) {
    // Octets up to 299 so that some are out of range; no leading zeros, which inet_pton refuses.
    std::string Narrow;
    for (int Octet = 0; Octet < 4; ++Octet) {
      // About one octet in eight is drawn from 0 to 299, and 44 of those 300 values are above 255.
      // That makes roughly 2% of octets, or 7% of texts, out of range.
      Narrow += (Octet ? "." : "") + std::to_string(Random() % (Random() % 8 ? 256 : 300));
    }
    SCOPED_TRACE(Narrow);
    uint8_t Theirs[4];
    // inet_pton returns 1 only for success; 0 means a malformed text and -1 an unknown family, so
    // a plain truth test would take -1 as accepted.
    bool TheyAccept = inet_pton(AF_INET, Narrow.c_str(), Theirs) == 1;
    uint8_t Ours[4];
    EFI_STATUS Status = Ipv4TextToAddress(Widen(Narrow).c_str(), Ours);
    ASSERT_EQ(Status, TheyAccept ? EFI_SUCCESS : EFI_UNSUPPORTED);
    if (TheyAccept) {
      ++Accepted;
      // Compared only after both sides accepted, because neither array is initialised.
      ASSERT_EQ(std::memcmp(Ours, Theirs, 4), 0);
    }
  }
  // Keeps the test from passing on refusals alone, should a change to the generator make most
  // texts invalid.
  EXPECT_GT(Accepted, 2000);
}

// Eight random groups, some of them zero, printed in either case with up to four digits; one run
// of groups is zeroed and written "::" in most texts.
std::string GenerateIpv6(std::mt19937_64& Random) {
  uint16_t Groups[8];
  for (uint16_t& Group : Groups) {
    // The shift is 48, 52, 56 or 60, which leaves 16, 12, 8 or 4 bits, so short groups are as
    // common as long ones.
    Group = Random() % 3 == 0 ? 0 : static_cast<uint16_t>(Random() >> (Random() % 4 * 4 + 48));
  }
  // 8 means no gap, since Index never reaches it inside the loop.
  int GapStart = 8;
  int GapEnd = 8;
  if (Random() % 4 != 0) {
    GapStart = static_cast<int>(Random() % 8);
    // The gap covers at least one group and ends at 8 at the latest. A GapStart of 5 gives a
    // GapEnd of 6, 7 or 8.
    GapEnd = GapStart + 1 + static_cast<int>(Random() % (8 - GapStart));
  }
  std::string Text;
  for (int Index = 0; Index < 8; ++Index) {
    if (Index == GapStart) {
      Text += "::";
      // The loop increment then moves on to GapEnd. With a gap from 2 to 5, Index becomes 4 and
      // the next group printed is 5.
      Index = GapEnd - 1;
      continue;
    }
    // No colon goes at the start or directly after "::", where it would make ":::".
    if (!Text.empty() && Text.back() != ':') {
      Text += ':';
    }
    char Digits[8];
    // Width is a minimum, padded with zeros: group 8 prints as "008" with width 3, while ABCD
    // keeps its four digits with width 1. Digits therefore needs at most five characters.
    int Width = static_cast<int>(Random() % 5);
    std::snprintf(Digits, sizeof Digits, Random() % 2 ? "%0*x" : "%0*X", Width, Groups[Index]);
    Text += Digits;
  }
  return Text;
}

TEST(Ipv6TextToAddress, AgreesWithInetPton) {
  std::mt19937_64 Random(0x1F6);
  for (int Round = 0; Round < 4000; ++Round) {
    std::string Narrow = GenerateIpv6(Random);
    SCOPED_TRACE(Narrow);
    uint8_t Theirs[16];
    // The generator is meant to give well-formed texts only, so a refusal here points at
    // GenerateIpv6 and not at the conversion.
    ASSERT_EQ(inet_pton(AF_INET6, Narrow.c_str(), Theirs), 1);
    uint8_t Ours[16];
    ASSERT_EQ(Ipv6TextToAddress(Widen(Narrow).c_str(), Ours), EFI_SUCCESS);
    ASSERT_EQ(std::memcmp(Ours, Theirs, 16), 0);
  }
}

// Where inet_pton reads differently, by design: it refuses what follows an address, leading
// zeros in IPv4 and prefixes, and gives a dotted IPv6 tail its IPv4 meaning.
struct DifferenceCase {
  const char* Name;
  const char* Text;
  // Chooses the family for inet_pton and also which of the two conversions is called.
  int Family;
  bool OursAccepts;
  bool TheirsAccepts;
};

TEST(AddressConversions, DifferencesFromInetPton) {
  const DifferenceCase Cases[] = {
      {"IPv4 leading zeros", "010.1.1.1", AF_INET, true, false},
      {"IPv4 prefix", "10.1.1.1/8", AF_INET, true, false},
      {"IPv4 trailing text", "10.1.1.1 x", AF_INET, true, false},
      {"IPv6 prefix", "1::/64", AF_INET6, true, false},
      {"IPv6 0x group", "0x1::", AF_INET6, true, false},
      {"IPv6 ninth group", "1:2:3:4:5:6:7:8:9", AF_INET6, true, false},
      {"IPv6 ::: ", ":::", AF_INET6, true, false},
  };
  for (const DifferenceCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Both sides write here in turn, which is fine because the loop compares acceptance and not
    // the bytes.
    uint8_t Address[16];
    EXPECT_EQ(inet_pton(Case.Family, Case.Text, Address) == 1, Case.TheirsAccepts);
    std::u16string Wide = Widen(Case.Text);
    EFI_STATUS Status = Case.Family == AF_INET ? Ipv4TextToAddress(Wide.c_str(), Address)
                                               : Ipv6TextToAddress(Wide.c_str(), Address);
    EXPECT_EQ(Status == EFI_SUCCESS, Case.OursAccepts);
  }
  // The dotted tail: inet_pton reads ::ffff:1.2.3.4 as an IPv4-mapped address.
  uint8_t Theirs[16];
  uint8_t Ours[16];
  // This case stands outside the table because both sides accept the text and differ only in the
  // bytes.
  ASSERT_EQ(inet_pton(AF_INET6, "::ffff:1.2.3.4", Theirs), 1);
  ASSERT_EQ(Ipv6TextToAddress(u"::ffff:1.2.3.4", Ours), EFI_SUCCESS);
  EXPECT_EQ(Bytes<16>("00000000000000000000FFFF01020304"), std::to_array(Theirs));
  // The group "1" ends at the dot and becomes the eighth group, so FFFF lands in the seventh.
  // inet_pton spends two groups on the dotted part, which puts FFFF in the sixth.
  EXPECT_EQ(Bytes<16>("000000000000000000000000FFFF0001"), std::to_array(Ours));
}

// Texts built from pieces that meet the address rules' edges, against the model.
TEST(AddressConversions, AgreeWithModel) {
  const char* Pieces[] = {"1", "0",  "00", "ff",  "FFFF", "12345", "0x1", "00x",
                          ":", "::", ".",  "/",   "64",   "129",   "255", "256",
                          " ", "z",  "1.", "32/", "0000", "x",     "33",  "9999999999999999999999"};
  std::mt19937_64 Random(0xADD);
  for (int Round = 0; Round < 30000; ++Round) {
    std::string Narrow;
    // Zero to eleven pieces, so the empty text is tried too.
    for (size_t Count = Random() % 12; Count > 0; --Count) {
      Narrow += Pieces[Random() % std::size(Pieces)];
    }
    SCOPED_TRACE(Narrow);
    std::u16string Wide = Widen(Narrow);
    uint8_t Real[16];
    uint8_t Model[16];
    std::memset(Real, Fill, sizeof Real);
    std::memset(Model, Fill, sizeof Model);
    ASSERT_EQ(Ipv4TextToAddress(Wide.c_str(), Real), model::Ipv4(Wide.c_str(), Model));
    // Comparing all 16 bytes also catches an IPv4 conversion that writes beyond its four.
    ASSERT_EQ(std::memcmp(Real, Model, 16), 0);
    // The buffers are not refilled after the IPv4 calls. They are known to be equal at this point,
    // so a refused IPv6 text must still leave them equal.
    ASSERT_EQ(Ipv6TextToAddress(Wide.c_str(), Real), model::Ipv6(Wide.c_str(), Model));
    ASSERT_EQ(std::memcmp(Real, Model, 16), 0);
  }
}

} // namespace
