// The format engine on arbitrary formats whose directives get safe arguments of their kinds.
// Input: a flag byte (bit 0 UCS-2 output, bit 1 UCS-2 format, bits 2 to 6 all set: a size near
// MaxTextLength, bit 7 an odd byte size for FormatUcs2), the output size in characters
// (the low 10 bits of 16; 0 and sizes past MaxTextLength are refused calls), the format length in
// bytes (16 bits), the format, then the bytes that the arguments are drawn from. The directives are
// read as the engine reads them, and each argument is made for its directive: numbers from the
// bytes, strings, GUIDs and times in blocks of exactly their size (or absent).
// Checks: counting and writing agree (unless a width or precision reaches 2^32, where a count
// past 2^64 characters wraps: it cannot be told) (a buffer of the counted size takes the whole text
// and returns the count); a smaller buffer holds the text's first characters, cut, with the 0 in
// the buffer and nothing written after it; refused calls write nothing; FormatUcs2 is the
// engine with half its byte size; no argument is read past its end.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/text_length.h"
#include "fuzz_support.h"
#include "print/format.h"

namespace {

constexpr unsigned MaxArguments = 24;
// Counts above this are not written out in full: the run would be slow, not more telling.
constexpr uint64_t LargestCheckedCount = 1 << 14;
constexpr uint8_t Untouched = 0xA5;

// The arguments of one call: each a 64-bit slot, the kind its directive reads. Pointers refer to
// blocks kept here.
class Arguments {
public:
  explicit Arguments(fuzz::InputReader& Source) : Source(Source) {}

  bool Full() const { return Count == MaxArguments; }
  // Whether a width or a precision of 2^32 or more was given: the count of such a text can pass
  // 2^64 and wrap.
  bool Huge = false;
  uint64_t operator[](unsigned Index) const { return Slots[Index]; }

  void Number() { Add(Source.U64()); }
  void Width() {
    Number();
    Huge |= Slots[Count - 1] >> 32 != 0;
  }
  void Character() { Add(Source.U16()); }
  void Text8() {
    if (Absent()) {
      return;
    }
    std::span<const uint8_t> Chars = Source.Take(Source.U8() % 48);
    auto Block = std::make_unique<uint8_t[]>(Chars.size() + 1);
    std::memcpy(Block.get(), Chars.data(), Chars.size());
    Block[Chars.size()] = 0;
    Keep(std::move(Block));
  }
  void Text16() {
    if (Absent()) {
      return;
    }
    std::u16string Chars = fuzz::DecodeText(Source.Take(Source.U8() % 48));
    auto Block = std::make_unique<uint8_t[]>(2 * (Chars.size() + 1));
    std::memcpy(Block.get(), Chars.data(), 2 * Chars.size());
    Block[2 * Chars.size()] = Block[2 * Chars.size() + 1] = 0;
    Keep(std::move(Block));
  }
  void Record(size_t Size) {
    if (Absent()) {
      return;
    }
    auto Block = std::make_unique<uint8_t[]>(Size);
    std::span<const uint8_t> Bytes = Source.Take(Size);
    std::memset(Block.get(), 0, Size);
    std::memcpy(Block.get(), Bytes.data(), Bytes.size());
    Keep(std::move(Block));
  }

private:
  void Add(uint64_t Value) { Slots[Count++] = Value; }
  // One argument in sixteen is an absent pointer.
  bool Absent() {
    if ((Source.U8() & 0x0F) != 0) {
      return false;
    }
    Add(0);
    return true;
  }
  void Keep(std::unique_ptr<uint8_t[]> Block) {
    Add(reinterpret_cast<uintptr_t>(Block.get()));
    Blocks.push_back(std::move(Block));
  }

  fuzz::InputReader& Source;
  uint64_t Slots[MaxArguments] = {};
  unsigned Count = 0;
  std::vector<std::unique_ptr<uint8_t[]>> Blocks;
};

// Whether Size bytes at Bytes all still hold Untouched; memcmp rather than a loop, which the
// fuzzer's comparison tracing would slow down a thousandfold.
bool AllUntouched(const uint8_t* Bytes, size_t Size) {
  static const std::vector<uint8_t> Pattern(2 * (MaxTextLength + 0x8000), Untouched);
  return std::memcmp(Bytes, Pattern.data(), Size) == 0;
}

uint16_t CharAt(const std::vector<uint8_t>& Format, size_t Index, size_t Step) {
  return Step == 2 ? static_cast<uint16_t>(Format[2 * Index] | Format[2 * Index + 1] << 8)
                   : Format[Index];
}

// Walks the format as the engine does and makes the argument of each directive; false when the
// format takes more than MaxArguments.
bool MakeArguments(const std::vector<uint8_t>& Format, size_t Step, Arguments& Made) {
  for (size_t Index = 0; CharAt(Format, Index, Step) != 0;) {
    if (CharAt(Format, Index++, Step) != '%') {
      continue;
    }
    for (uint64_t Digits = 0;;) {
      uint16_t Char = CharAt(Format, Index, Step);
      if (Char == 0) {
        return true;
      }
      // Width and precision digits: one number a run, wrapping at 64 bits.
      if (Char >= '0' && Char <= '9') {
        Digits = Digits * 10 + (Char - '0');
        Made.Huge |= Digits >> 32 != 0;
        ++Index;
        continue;
      }
      Digits = 0;
      if (Made.Full() && (Char == '*' || std::strchr("duxXpasScgtr", Char) != nullptr)) {
        return false;
      }
      ++Index;
      if (Char == '-' || Char == '+' || Char == ' ' || Char == ',' || Char == '.' || Char == 'l' ||
          Char == 'L') {
        continue;
      }
      if (Char == '*') {
        Made.Width();
        continue;
      }
      switch (Char) {
      case 'd':
      case 'u':
      case 'x':
      case 'X':
      case 'p':
      case 'r':
        Made.Number();
        break;
      case 'c':
        Made.Character();
        break;
      case 'a':
        Made.Text8();
        break;
      case 's':
      case 'S':
        Made.Text16();
        break;
      case 'g':
        Made.Record(sizeof(EFI_GUID));
        break;
      case 't':
        Made.Record(sizeof(EFI_TIME));
        break;
      default: // a line break or a character that prints itself: no argument
        break;
      }
      break;
    }
  }
  return true;
}

#define ARGUMENT_SLOTS(A)                                                                          \
  A[0], A[1], A[2], A[3], A[4], A[5], A[6], A[7], A[8], A[9], A[10], A[11], A[12], A[13], A[14],   \
      A[15], A[16], A[17], A[18], A[19], A[20], A[21], A[22], A[23]

uint64_t Run(void* Buffer, uint64_t Size, uint64_t Flags, const void* Format, const Arguments& A) {
  return FormatToBuffer(Buffer, Size, Flags, Format, ARGUMENT_SLOTS(A));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::InputReader Input({Data, Size});
  uint8_t Choice = Input.U8();
  const uint64_t Flags =
      ((Choice & 1) != 0 ? FmtOutputUcs2 : 0) | ((Choice & 2) != 0 ? FmtFormatUcs2 : 0);
  const size_t OutStep = (Choice & 1) != 0 ? 2 : 1;
  const size_t FormatStep = (Choice & 2) != 0 ? 2 : 1;
  uint64_t BufferSize = Input.U16() & 0x3FF;
  if ((Choice & 0x7C) == 0x7C) {
    BufferSize += MaxTextLength - 0x8000; // around the largest size the engine takes
  }
  std::span<const uint8_t> FormatBytes = Input.Take(Input.U16());
  // The format in a block of exactly its characters and its 0.
  std::vector<uint8_t> Format(FormatBytes.begin(), FormatBytes.end());
  Format.resize(Format.size() / FormatStep * FormatStep);
  Format.insert(Format.end(), FormatStep, 0);
  Arguments Made(Input);
  if (!MakeArguments(Format, FormatStep, Made)) {
    return 0;
  }

  const uint64_t Count = Run(nullptr, 0, Flags | FmtCountOnly, Format.data(), Made);
  std::vector<uint8_t> Full;
  if (Count < LargestCheckedCount && !Made.Huge) {
    Full.assign((Count + 1) * OutStep, Untouched);
    uint64_t Written = Run(Full.data(), Count + 1, Flags, Format.data(), Made);
    FUZZ_REQUIRE(Written == Count, "writing into the counted size gives " +
                                       std::to_string(Written) + " characters, counting " +
                                       std::to_string(Count));
    for (size_t Byte = 0; Byte < OutStep; ++Byte) {
      FUZZ_REQUIRE(Full[Count * OutStep + Byte] == 0, "no terminating 0 after the whole text");
    }
  }

  // The chosen size, in a buffer of exactly that many characters.
  std::vector<uint8_t> Out(BufferSize == 0 ? 1 : BufferSize * OutStep, Untouched);
  uint64_t Written = Run(Out.data(), BufferSize, Flags, Format.data(), Made);
  if (BufferSize == 0 || BufferSize > MaxTextLength) {
    FUZZ_REQUIRE(Written == 0 && AllUntouched(Out.data(), Out.size()),
                 "a refused call wrote or returned something");
  } else {
    uint64_t Expected = Count < BufferSize - 1 ? Count : BufferSize - 1;
    FUZZ_REQUIRE(Written == Expected || (Made.Huge && Written < BufferSize),
                 "a cut text of " + std::to_string(Written) + " characters where " +
                     std::to_string(Expected) + " fit");
    if (!Full.empty()) {
      FUZZ_REQUIRE(std::memcmp(Out.data(), Full.data(), Written * OutStep) == 0,
                   "a cut text is not the first characters of the whole text");
    }
    for (size_t Byte = 0; Byte < OutStep; ++Byte) {
      FUZZ_REQUIRE(Out[Written * OutStep + Byte] == 0, "no terminating 0 after a cut text");
    }
    size_t After = (Written + 1) * OutStep;
    FUZZ_REQUIRE(AllUntouched(Out.data() + After, Out.size() - After),
                 "bytes written after the terminating 0");
  }

  if (Flags == (FmtOutputUcs2 | FmtFormatUcs2) && BufferSize <= 0x10000) {
    // The UCS-2 front: half its byte size, an odd last byte left out.
    uint64_t ByteSize = BufferSize | (Choice >> 7);
    std::vector<uint8_t> Front(ByteSize == 0 ? 1 : ByteSize, Untouched);
    std::vector<uint8_t> Engine(Front);
    uint64_t FrontWritten =
        FormatUcs2(reinterpret_cast<char16_t*>(Front.data()), ByteSize,
                   reinterpret_cast<const char16_t*>(Format.data()), ARGUMENT_SLOTS(Made));
    uint64_t EngineWritten = Run(Engine.data(), ByteSize / 2, Flags, Format.data(), Made);
    FUZZ_REQUIRE(FrontWritten == EngineWritten && Front == Engine,
                 "FormatUcs2 is not the engine with half its byte size");
  }
  return 0;
}
