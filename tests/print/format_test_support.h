// Runs one formatting call in every combination of format and output width, in counting mode,
// in writing mode and cut at every smaller buffer size, and checks each result.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "print/format.h"

namespace format_test {

// Invokes FormatToBuffer with a fixed list of arguments after the four leading ones.
using FormatCall =
    std::function<uint64_t(void* Buffer, uint64_t Size, uint64_t Flags, const void* Format)>;

template <typename... Arguments>
FormatCall With(Arguments... Values) {
  return [=](void* Buffer, uint64_t Size, uint64_t Flags, const void* Format) {
    return FormatToBuffer(Buffer, Size, Flags, Format, Values...);
  };
}

struct Widths {
  const char* Name;
  uint64_t Flags;
};

inline constexpr Widths AllWidths[] = {
    {"8-bit format, 8-bit output", 0},
    {"8-bit format, UCS-2 output", FmtOutputUcs2},
    {"UCS-2 format, 8-bit output", FmtFormatUcs2},
    {"UCS-2 format, UCS-2 output", FmtFormatUcs2 | FmtOutputUcs2},
};

constexpr uint8_t Canary = 0xA5;

// The format's bytes in the format width of Flags, 0-terminated; UCS-2 widens every byte.
// Kept in char16_t storage so that a UCS-2 format is aligned.
inline std::u16string EncodeFormat(std::string_view Format, uint64_t Flags) {
  std::u16string Units;
  if ((Flags & FmtFormatUcs2) != 0) {
    for (char Char : Format) {
      Units.push_back(static_cast<uint8_t>(Char));
    }
    return Units;
  }
  Units.resize(Format.size() / 2 + 1, 0);
  std::copy(Format.begin(), Format.end(), reinterpret_cast<char*>(Units.data()));
  return Units;
}

// What a writing call produced: the result, the characters before it (in the output width,
// widened to 16 bits), whether a 0 followed, and whether the bytes after the 0 kept the canary.
struct Written {
  uint64_t Result;
  std::u16string Text;
  bool Terminated;
  bool RestUntouched;
};

inline Written Write(const FormatCall& Call, uint64_t Flags, std::string_view Format,
                     uint64_t Size) {
  const uint64_t Step = (Flags & FmtOutputUcs2) != 0 ? 2 : 1;
  std::vector<uint8_t> Buffer((Size + 8) * Step, Canary);
  const std::u16string Encoded = EncodeFormat(Format, Flags);
  Written Out{};
  Out.Result = Call(Buffer.data(), Size, Flags, Encoded.data());
  const uint64_t Shown = Out.Result < Size ? Out.Result : Size;
  for (uint64_t Index = 0; Index < Shown; ++Index) {
    const uint8_t* At = Buffer.data() + Index * Step;
    Out.Text.push_back(Step == 2 ? static_cast<char16_t>(At[0] | At[1] << 8) : At[0]);
  }
  const uint8_t* After = Buffer.data() + Shown * Step;
  Out.Terminated = Shown < Size && After[0] == 0 && (Step == 1 || After[1] == 0);
  Out.RestUntouched = true;
  for (const uint8_t* Byte = After + Step; Byte < Buffer.data() + Buffer.size(); ++Byte) {
    Out.RestUntouched = Out.RestUntouched && *Byte == Canary;
  }
  return Out;
}

inline uint64_t Count(const FormatCall& Call, uint64_t Flags, std::string_view Format) {
  const std::u16string Encoded = EncodeFormat(Format, Flags);
  return Call(nullptr, 0, Flags | FmtCountOnly, Encoded.data());
}

// Expected is the text in UCS-2 output; 8-bit output expects the low byte of each character.
inline std::u16string InOutputWidth(std::u16string_view Expected, uint64_t Flags) {
  std::u16string Text(Expected);
  if ((Flags & FmtOutputUcs2) == 0) {
    for (char16_t& Char : Text) {
      Char = static_cast<uint8_t>(Char);
    }
  }
  return Text;
}

// Counting equals the length; writing into a buffer with room gives the text and its 0; every
// smaller buffer gets the text cut to size - 1 characters and its 0, and nothing beyond.
inline void ExpectFormats(const FormatCall& Call, std::string_view Format,
                          std::u16string_view Expected) {
  for (const Widths& Width : AllWidths) {
    SCOPED_TRACE(Width.Name);
    const std::u16string Text = InOutputWidth(Expected, Width.Flags);
    EXPECT_EQ(Count(Call, Width.Flags, Format), Text.size()) << "counting";
    for (uint64_t Size = Text.size() + 2; Size >= 1; --Size) {
      SCOPED_TRACE(testing::Message() << "buffer size " << Size);
      const uint64_t Kept = Size - 1 < Text.size() ? Size - 1 : Text.size();
      const Written Out = Write(Call, Width.Flags, Format, Size);
      EXPECT_EQ(Out.Result, Kept);
      EXPECT_EQ(Out.Text, Text.substr(0, Kept));
      EXPECT_TRUE(Out.Terminated);
      EXPECT_TRUE(Out.RestUntouched);
    }
  }
}

// One row of a formatting table.
struct Case {
  const char* Name;
  const char* Format;
  FormatCall Call;
  const char16_t* Expected;
};

inline void ExpectCases(const std::vector<Case>& Cases) {
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    ExpectFormats(Row.Call, Row.Format, Row.Expected);
  }
}

} // namespace format_test
