// Generated formats of the directives that the engine shares with C's printf family, checked
// against snprintf in every combination of format and output width: written text, counting
// mode, and cutting at a smaller size. Where the languages differ, the generator stays out:
// our "x" is C's "%X", our "a" and "s" are C's "%s", and flags that C ignores for a conversion
// ("+" and " " for hexadecimal, " " for "u", a string precision above its length) are not made.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "format_test_support.h"

namespace {

using format_test::AllWidths;
using format_test::FormatCall;

// Tells Expand which member of Argument goes into the argument lists, and as which type.
enum class Kind { Int, Long, Text8, Text16 };

struct Argument {
  Kind Type;
  int32_t Int = 0;
  int64_t Long = 0;
  std::string Text;
  std::u16string Wide;
};

// The two formats differ only in their type letters. Arguments holds one entry per directive in
// format order; literal text and "%%" take none.
struct Generated {
  std::string Ours;
  std::string Theirs;
  std::vector<Argument> Arguments;
};

// Also bounds the template recursion in Expand. With four argument types, three directives make 1
// + 4 + 16 + 64 = 85 instantiations, and a fourth would add 256.
constexpr size_t MaxDirectives = 3;

class Generator {
public:
  explicit Generator(uint64_t Seed) : Random(Seed) {}

  // Makes at least one directive, which Expand relies on: without arguments it would never reach
  // Finish, and the call would stay empty.
  Generated Next() {
    Generated Case;
    const size_t Directives = 1 + Below(MaxDirectives);
    Literal(Case);
    for (size_t Index = 0; Index < Directives; ++Index) {
      Directive(Case);
      Literal(Case);
    }
    return Case;
  }

private:
  std::mt19937_64 Random;

  // A plain modulo of this engine gives the same cases with every standard library, which the
  // standard distributions do not promise. Limit must not be 0.
  uint64_t Below(uint64_t Limit) { return Random() % Limit; }
  bool OneIn(uint64_t Chance) { return Below(Chance) == 0; }

  void Literal(Generated& Case) {
    // Has no line feed, because our engine writes it as carriage return and line feed while
    // snprintf leaves it alone.
    static constexpr char Alphabet[] = "abcXYZ019(),.-_:/ ";
    const uint64_t Length = Below(4);
    for (uint64_t Index = 0; Index < Length; ++Index) {
      const char Char = Alphabet[Below(sizeof Alphabet - 1)];
      Case.Ours += Char;
      Case.Theirs += Char;
    }
    if (OneIn(8)) {
      Case.Ours += "%%";
      Case.Theirs += "%%";
    }
  }

  // Any subset of Allowed, each at most once, in random order.
  std::string Flags(std::string Allowed) {
    std::string Chosen;
    while (!Allowed.empty()) {
      const uint64_t Index = Below(Allowed.size());
      if (OneIn(3)) {
        Chosen += Allowed[Index];
      }
      // Removed whether chosen or not, so no flag comes twice and the loop ends after one pass
      // over the set.
      Allowed.erase(Index, 1);
    }
    return Chosen;
  }

  int64_t Value(bool Wide) {
    static constexpr int64_t Narrow[] = {
        0, 1, -1, 7, -7, 42, 999, 1000, -1000, 65535, INT32_MAX, INT32_MIN, 123456789, -987654321};
    static constexpr int64_t Long[] = {INT64_MAX,   INT64_MIN,    4294967296,
                                       -4294967296, 999999999999, 0x123456789ABCDEF};
    switch (Below(3)) {
    case 0:
      return Narrow[Below(std::size(Narrow))];
    case 1:
      if (Wide) {
        return Long[Below(std::size(Long))];
      }
      // The long constants do not fit a 32-bit directive, so it takes a random value here.
      [[fallthrough]];
    default:
      return Wide ? static_cast<int64_t>(Random()) : static_cast<int32_t>(Random());
    }
  }

  std::string Text() {
    static constexpr char Alphabet[] = "abcdefghijKLMNOP 0123";
    std::string Text;
    const uint64_t Length = Below(9);
    for (uint64_t Index = 0; Index < Length; ++Index) {
      Text += Alphabet[Below(sizeof Alphabet - 1)];
    }
    return Text;
  }

  void Directive(Generated& Case) {
    static constexpr const char* Types[] = {"d", "u", "x", "ld", "lu", "lx", "a", "s"};
    const std::string Type = Types[Below(std::size(Types))];
    Argument Arg;
    std::string Flag;
    uint64_t PrecisionLimit = 12;
    if (Type == "a" || Type == "s") {
      Arg.Type = Type == "a" ? Kind::Text8 : Kind::Text16;
      Arg.Text = Text();
      Arg.Wide = std::u16string(Arg.Text.begin(), Arg.Text.end());
      Flag = Flags("-");
      PrecisionLimit = Arg.Text.size(); // C does not pad a string up to its precision
    } else {
      const bool Wide = Type[0] == 'l';
      Arg.Type = Wide ? Kind::Long : Kind::Int;
      Arg.Long = Value(Wide);
      // Loses nothing for a 32-bit directive, whose value is already in range. For a 64-bit one
      // only Long is used.
      Arg.Int = static_cast<int32_t>(Arg.Long);
      Flag = Flags(Type.back() == 'd' ? "-+ 0" : Type.back() == 'u' ? "-+0" : "-0");
    }
    std::string Size;
    if (OneIn(2)) {
      // Starts at 1, since a leading 0 would be read as a flag and not as a width.
      Size += std::to_string(1 + Below(20));
    }
    if (OneIn(2)) {
      // The limit itself is included, and the added 1 keeps Below() from getting 0 for an empty
      // string, which can then only have precision 0.
      Size += "." + std::to_string(Below(PrecisionLimit + 1));
    }
    std::string Theirs = Type;
    if (Type[0] == 'l') {
      // The C side gets a long long, which is 64 bits wide even where long has only 32.
      Theirs = "ll" + Type.substr(1);
    }
    if (Theirs.back() == 'x') {
      Theirs.back() = 'X';
    }
    if (Theirs == "a") {
      Theirs = "s";
    }
    // For type "lx", flags "-0", width 8 and precision 3, ours becomes "%-08.3lx" and C's
    // "%-08.3llX".
    Case.Ours += "%" + Flag + Size + Type;
    Case.Theirs += "%" + Flag + Size + Theirs;
    Case.Arguments.push_back(std::move(Arg));
  }
};

// The call keeps pointers into the strings of the Generated it was made from, so that object must
// outlive it and stay unchanged.
struct Prepared {
  FormatCall Call;
  std::string Expected;
};

template <typename OursTuple, typename TheirsTuple>
void Finish(const Generated& Case, const OursTuple& Ours, const TheirsTuple& Theirs,
            Prepared& Out) {
  char Text[512];
  const int Length = std::apply(
      [&](auto... Values) {
        return std::snprintf(Text, sizeof Text, Case.Theirs.c_str(), Values...);
      },
      Theirs);
  // The length is used unchecked because the text always fits: three directives of at most 20
  // characters and four literals of at most 4 make 76.
  Out.Expected.assign(Text, static_cast<size_t>(Length));
  Out.Call = [Ours](void* Buffer, uint64_t Size, uint64_t Flags, const void* Format) {
    return std::apply(
        [&](auto... Values) { return FormatToBuffer(Buffer, Size, Flags, Format, Values...); },
        Ours);
  };
}

// Turns the generated arguments into real argument lists of their C types, one directive at a
// time: ours take UCS-2 strings for "s", C's take the 8-bit copy.
template <typename OursTuple, typename TheirsTuple>
void Expand(const Generated& Case, size_t Index, const OursTuple& Ours, const TheirsTuple& Theirs,
            Prepared& Out) {
  // Ends the recursion at compile time. A full tuple has no argument left to add, as the generator
  // makes no more than MaxDirectives.
  if constexpr (std::tuple_size_v<OursTuple> < MaxDirectives) {
    if (Index < Case.Arguments.size()) {
      const Argument& Arg = Case.Arguments[Index];
      switch (Arg.Type) {
      case Kind::Int:
        // Returning here means that only the deepest call, which holds all arguments, reaches
        // Finish.
        return Expand(Case, Index + 1, std::tuple_cat(Ours, std::tuple(Arg.Int)),
                      std::tuple_cat(Theirs, std::tuple(Arg.Int)), Out);
      case Kind::Long:
        return Expand(Case, Index + 1, std::tuple_cat(Ours, std::tuple(Arg.Long)),
                      std::tuple_cat(Theirs, std::tuple(static_cast<long long>(Arg.Long))), Out);
      case Kind::Text8:
        return Expand(Case, Index + 1, std::tuple_cat(Ours, std::tuple(Arg.Text.c_str())),
                      std::tuple_cat(Theirs, std::tuple(Arg.Text.c_str())), Out);
      case Kind::Text16:
        return Expand(Case, Index + 1, std::tuple_cat(Ours, std::tuple(Arg.Wide.c_str())),
                      std::tuple_cat(Theirs, std::tuple(Arg.Text.c_str())), Out);
      }
    }
  }
  // Reads as the tuple size being greater than 0, the two angle brackets being a closing one and a
  // comparison. It keeps Finish from being instantiated for the empty starting tuple.
  if constexpr (std::tuple_size_v < OursTuple >> 0) {
    Finish(Case, Ours, Theirs, Out);
  }
}

TEST(FormatDifferential, MatchesSnprintf) {
  Generator Cases(0x5EED1234ABCDULL);
  // A generator of its own, so that drawing cut sizes does not change which formats are made.
  std::mt19937_64 Sizes(7);
  constexpr int CaseCount = 3000;
  for (int Number = 0; Number < CaseCount; ++Number) {
    const Generated Case = Cases.Next();
    Prepared Run;
    Expand(Case, 0, std::tuple<>(), std::tuple<>(), Run);
    const std::u16string Expected(Run.Expected.begin(), Run.Expected.end());
    for (const auto& Width : AllWidths) {
      SCOPED_TRACE(testing::Message() << "case " << Number << ": \"" << Case.Ours << "\" as \""
                                      << Case.Theirs << "\", " << Width.Name);
      EXPECT_EQ(format_test::Count(Run.Call, Width.Flags, Case.Ours), Expected.size());
      const auto Whole = format_test::Write(Run.Call, Width.Flags, Case.Ours, 512);
      // Stops the test at the first wrong text, before the cut check compares against the same
      // expectation.
      ASSERT_EQ(Whole.Text, Expected);
      EXPECT_EQ(Whole.Result, Expected.size());
      EXPECT_TRUE(Whole.Terminated);
      // Runs from 1, room for the terminator only, to the length plus 1, where nothing is cut. For
      // "abcde" that is 1 to 6, and size 3 must leave "ab".
      const uint64_t Size = 1 + Sizes() % (Expected.size() + 1);
      const auto Cut = format_test::Write(Run.Call, Width.Flags, Case.Ours, Size);
      EXPECT_EQ(Cut.Text, Expected.substr(0, Size - 1)) << "cut at size " << Size;
      EXPECT_TRUE(Cut.Terminated && Cut.RestUntouched);
    }
  }
}

} // namespace
