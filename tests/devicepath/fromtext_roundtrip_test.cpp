// Round trips of text: every registered name's sample text parses, renders and parses back to the
// same bytes in every rendering mode, and every listed exception loses what it says.
#include <string>
#include <vector>

#include "roundtrip_support.h"
#include "testing/firmware_test.h"
#include "testing/parse_samples.h"

namespace {

using namespace roundtrip;
using parsetest::Parse;
using parsetest::SampleText;
using parsetest::SampleTexts;

bool Listed(const std::vector<RoundTripException>& Exceptions, const std::u16string& Text,
            unsigned ModeBit) {
  for (const RoundTripException& Row : Exceptions) {
    if (Row.Example == Text && (Row.Modes & ModeBit) != 0) {
      return true;
    }
  }
  return false;
}

class RoundTripTest : public FirmwareTest {};

// Each exception is real: its example, in each of its modes, does not come back as it was.
TEST_F(RoundTripTest, ExceptionsLoseWhatTheySay) {
  for (const RoundTripException& Row : RoundTripExceptions()) {
    SCOPED_TRACE(std::string(Row.Kind) + ": " + Row.What);
    std::optional<Bytes> Node = Parse(Row.Example);
    ASSERT_TRUE(Node) << Narrow(Row.Example);
    for (unsigned Index = 0; Index < std::size(Modes); ++Index) {
      if ((Row.Modes & (1u << Index)) == 0) {
        continue;
      }
      SCOPED_TRACE(Modes[Index].Name);
      std::u16string Text = Render(*Node, Modes[Index]);
      EXPECT_NE(parsetest::Hex(Parse(Text)), parsetest::Hex(Node)) << Narrow(Text);
    }
  }
}

// Parse, render, parse again: the same bytes, for every registered name in every mode.
TEST_F(RoundTripTest, EveryNameParsesRendersAndParsesBack) {
  std::vector<RoundTripException> Exceptions = RoundTripExceptions();
  for (const SampleText& Sample : SampleTexts) {
    SCOPED_TRACE(Narrow(Sample.Text));
    std::optional<Bytes> First = Parse(Sample.Text);
    ASSERT_TRUE(First);
    for (unsigned Index = 0; Index < std::size(Modes); ++Index) {
      if (Listed(Exceptions, Sample.Text, 1u << Index)) {
        continue;
      }
      SCOPED_TRACE(Modes[Index].Name);
      std::u16string Text = Render(*First, Modes[Index]);
      EXPECT_EQ(parsetest::Hex(Parse(Text)), parsetest::Hex(First)) << Narrow(Text);
    }
  }
}

} // namespace
