// The conversions of the base services on arbitrary UCS-2 text, held in a pool block that ends
// at its terminating 0. The first bytes give HexTextToBytes its digit count and buffer size and
// Ucs2LengthBounded its bound; the rest is the text. Each conversion is compared with the
// step-by-step model of its contract (tests/base/conversion_model.h, and the GUID, byte string and
// TextToNumber models here): status, value, end position, and outputs untouched on failure. Texts
// past MaxTextLength, which each conversion refuses after one bounded scan, are the unit tests'.
#include <cstdint>
#include <cstring>

#include "base/address_text.h"
#include "base/byte_text.h"
#include "base/char_class.h"
#include "base/number_text.h"
#include "base/text_length.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "fuzz_support.h"
#include "testing/conversion_model.h"

namespace {

constexpr uint8_t Untouched = 0xA5;

// HexTextToBytes as its contract states it, over the same text.
EFI_STATUS HexBytesModel(const char16_t* String, uint64_t DigitCount, uint8_t* Buffer,
                         uint64_t BufferSize) {
  if (DigitCount > MaxTextLength || DigitCount % 2 != 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (BufferSize < DigitCount / 2) {
    return EFI_BUFFER_TOO_SMALL;
  }
  for (uint64_t Index = 0; Index < DigitCount; ++Index) {
    if (!model::IsHex(String[Index])) {
      return EFI_UNSUPPORTED;
    }
  }
  for (uint64_t Index = 0; Index < DigitCount / 2; ++Index) {
    Buffer[Index] = static_cast<uint8_t>(HexDigitValue(String[2 * Index]) << 4 |
                                         HexDigitValue(String[2 * Index + 1]));
  }
  return EFI_SUCCESS;
}

// GuidTextToGuid as its contract states it: groups in order, each checked before the next.
EFI_STATUS GuidModel(const char16_t* String, EFI_GUID* Guid) {
  static constexpr struct {
    unsigned Start, Digits;
  } Groups[] = {{0, 8}, {9, 4}, {14, 4}, {19, 4}, {24, 12}};
  uint8_t Bytes[16];
  unsigned Filled = 0;
  for (unsigned Group = 0; Group < 5; ++Group) {
    if (Group > 0 && String[Groups[Group].Start - 1] != u'-') {
      return EFI_UNSUPPORTED;
    }
    if (HexBytesModel(String + Groups[Group].Start, Groups[Group].Digits, Bytes + Filled,
                      Groups[Group].Digits / 2) != EFI_SUCCESS) {
      return EFI_UNSUPPORTED;
    }
    Filled += Groups[Group].Digits / 2;
  }
  EFI_GUID Value;
  Value.Data1 = static_cast<uint32_t>(Bytes[0]) << 24 | Bytes[1] << 16 | Bytes[2] << 8 | Bytes[3];
  Value.Data2 = static_cast<uint16_t>(Bytes[4] << 8 | Bytes[5]);
  Value.Data3 = static_cast<uint16_t>(Bytes[6] << 8 | Bytes[7]);
  std::memcpy(Value.Data4, Bytes + 8, 8);
  *Guid = Value;
  return EFI_SUCCESS;
}

// TextToNumber as its contract states it.
uint64_t NumberModel(const char16_t* Text) {
  const char16_t* Cursor = Text;
  while (*Cursor == u' ') {
    ++Cursor;
  }
  while (*Cursor == u'0') {
    ++Cursor;
  }
  uint64_t Value = 0;
  if (*Cursor == u'x' || *Cursor == u'X') {
    model::Hex(Text, nullptr, &Value);
  } else {
    model::Decimal(Text, nullptr, &Value);
  }
  return Value;
}

template <typename Real, typename Model>
void CompareNumber(const char* Name, const char16_t* Text, Real Convert, Model Expect) {
  for (bool WithEnd : {true, false}) {
    const char16_t* End = reinterpret_cast<const char16_t*>(1);
    const char16_t* ModelEnd = End;
    uint64_t Value = 0x5A5A5A5A5A5A5A5Aull;
    uint64_t ModelValue = Value;
    EFI_STATUS Status = Convert(Text, WithEnd ? &End : nullptr, &Value);
    EFI_STATUS ModelStatus = Expect(Text, WithEnd ? &ModelEnd : nullptr, &ModelValue);
    FUZZ_REQUIRE(Status == ModelStatus && Value == ModelValue && End == ModelEnd,
                 std::string(Name) + " departs from its contract: status " +
                     std::to_string(Status) + " against " + std::to_string(ModelStatus) +
                     ", value " + std::to_string(Value) + " against " + std::to_string(ModelValue));
  }
}

template <size_t N, typename Real, typename Model>
void CompareAddress(const char* Name, const char16_t* Text, Real Convert, Model Expect) {
  uint8_t Address[N];
  uint8_t ModelAddress[N];
  std::memset(Address, Untouched, N);
  std::memset(ModelAddress, Untouched, N);
  EFI_STATUS Status = Convert(Text, Address);
  EFI_STATUS ModelStatus = Expect(Text, ModelAddress);
  FUZZ_REQUIRE(Status == ModelStatus && std::memcmp(Address, ModelAddress, N) == 0,
               std::string(Name) + " departs from its contract: status " + std::to_string(Status) +
                   " against " + std::to_string(ModelStatus) + ", " + fuzz::Hex({Address, N}) +
                   " against " + fuzz::Hex({ModelAddress, N}));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  host::Firmware Firmware;
  fuzz::InputReader Input({Data, Size});
  uint16_t DigitCount = Input.U8();
  uint16_t BufferSize = Input.U8();
  uint64_t Bound = Input.U16();
  std::span<const uint8_t> Rest = Input.Rest();
  std::u16string Text = fuzz::DecodeText(Rest);
  char16_t* String = fuzz::PoolText(Text);
  const uint64_t Length = fuzz::CText(Text).size();

  FUZZ_REQUIRE(Ucs2LengthBounded(String, Bound) == (Length < Bound ? Length : Bound),
               "Ucs2LengthBounded departs from its contract");
  CompareNumber("DecimalTextToU64", String, DecimalTextToU64, model::Decimal);
  CompareNumber("HexTextToU64", String, HexTextToU64, model::Hex);
  uint64_t HexValue = 0;
  model::Hex(String, nullptr, &HexValue);
  FUZZ_REQUIRE(HexTextToValue(String) == HexValue, "HexTextToValue departs from HexTextToU64");
  CompareAddress<4>("Ipv4TextToAddress", String, Ipv4TextToAddress, model::Ipv4);
  CompareAddress<16>("Ipv6TextToAddress", String, Ipv6TextToAddress, model::Ipv6);
  CompareAddress<sizeof(EFI_GUID)>(
      "GuidTextToGuid", String,
      [](const char16_t* S, uint8_t* A) {
        return GuidTextToGuid(S, reinterpret_cast<EFI_GUID*>(A));
      },
      [](const char16_t* S, uint8_t* A) {
        EFI_GUID Guid;
        EFI_STATUS Status = GuidModel(S, &Guid);
        if (Status == EFI_SUCCESS) {
          std::memcpy(A, &Guid, sizeof Guid);
        }
        return Status;
      });

  // A buffer of exactly BufferSize bytes: a byte written past it is a heap overflow.
  uint64_t Digits = DigitCount;
  uint64_t Room = BufferSize;
  std::vector<uint8_t> Buffer(Room == 0 ? 1 : Room, Untouched);
  std::vector<uint8_t> ModelBuffer(Buffer);
  EFI_STATUS Status = HexTextToBytes(String, Digits, Buffer.data(), Room);
  EFI_STATUS ModelStatus = HexBytesModel(String, Digits, ModelBuffer.data(), Room);
  FUZZ_REQUIRE(Status == ModelStatus && Buffer == ModelBuffer,
               "HexTextToBytes departs from its contract: status " + std::to_string(Status) +
                   " against " + std::to_string(ModelStatus));

  uint64_t Number = TextToNumber(String);
  uint64_t Number64 = 0x5A;
  TextToNumber64(String, &Number64);
  FUZZ_REQUIRE(Number == NumberModel(String) && Number64 == Number,
               "TextToNumber or TextToNumber64 departs from its contract");

  // NextParameter: the pieces are the text split at every ",", and the cursor stops at the end.
  {
    char16_t* Cursor = String;
    std::u16string Joined;
    std::u16string Whole = fuzz::CText(Text);
    size_t Pieces = 0;
    for (; *Cursor != 0 || Pieces == 0; ++Pieces) {
      char16_t* Piece = NextParameter(&Cursor);
      Joined += (Pieces > 0 ? u"," : u"") + std::u16string(Piece);
    }
    char16_t* After = NextParameter(&Cursor);
    FUZZ_REQUIRE(*After == 0 && After == Cursor && After == String + Length &&
                     (Joined == Whole || Joined + u"," == Whole),
                 "NextParameter does not split the text at its commas");
  }
  fuzz::FreePool(String);

  // AsciiLengthBounded over the same bytes as 8-bit text.
  std::vector<char> Narrow(Rest.begin(), Rest.end());
  Narrow.push_back(0);
  FUZZ_REQUIRE(AsciiLengthBounded(Narrow.data()) == std::strlen(Narrow.data()),
               "AsciiLengthBounded departs from its contract");
  fuzz::CheckPool(Firmware);
  return 0;
}
