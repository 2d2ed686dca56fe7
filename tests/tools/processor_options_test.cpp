// ssdt-publish's processor options through the functions the tool uses: --msr values read
// without wrapping, the --cpu help listing every emulated register value, and the warning for a
// --fail whose call never came.
#include <gtest/gtest.h>

#include <string>

#include "host/firmware/emulated_processor.h"
#include "tools/publish/fail_option.h"
#include "tools/publish/processor_options.h"

namespace {

// Checks text that the tool takes in or prints, by calling the publish functions directly, with no
// driver run. Two of the tests walk a table of cases, the third walks the emulated processors' own
// rows. The tests share no state, so they can run in any order. Messages and help text are
// compared as strings, so rewording them in the tool means changing the strings here too.
TEST(MsrValue, ReadsWithoutWrapping) {
  const struct Case {
    const char* Name;
    const char* Text;
    // Compared only for accepted rows; the 0 in a refused row is never checked.
    uint64_t Value;
    const char* Refusal; // part of the message; nullptr when accepted
  } Cases[] = {
      {"hexadecimal", "0xE0000", 0xE0000, nullptr},
      {"upper-case prefix", "0XE0000", 0xE0000, nullptr},
      {"decimal", "917504", 0xE0000, nullptr},
      {"octal, as C reads a leading 0", "010", 8, nullptr},
      {"zero", "0", 0, nullptr},
      {"the largest value", "0xFFFFFFFFFFFFFFFF", UINT64_MAX, nullptr},
      {"the largest in decimal", "18446744073709551615", UINT64_MAX, nullptr},
      // Bad rows.
      {"one past 64 bits", "0x10000000000000000", 0, "does not fit 64 bits"},
      {"far past 64 bits", "0x1FFFFFFFFFFFFFFFF", 0, "does not fit 64 bits"},
      {"decimal past 64 bits", "18446744073709551616", 0, "does not fit 64 bits"},
      {"negative", "-1", 0, "cannot be negative"},
      {"negative after a space", " -5", 0, "cannot be negative"},
      {"empty", "", 0, "expected a number"},
      {"blank", "  ", 0, "expected a number"},
      {"trailing characters", "0xE0000x", 0, "not a number"},
      {"trailing space", "1 ", 0, "not a number"},
      {"a word", "high", 0, "not a number"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Value = publish::ParseMsrValue(C.Text);
    // Both directions fail here: a bad text that is accepted and a good one that is refused.
    // ASSERT leaves the whole test, so later rows do not run after a mismatch.
    ASSERT_EQ(Value.Ok(), C.Refusal == nullptr) << Value.Message();
    if (Value.Ok()) {
      EXPECT_EQ(Value.Value(), C.Value);
    } else {
      EXPECT_NE(Value.Message().find(C.Refusal), std::string::npos) << Value.Message();
    }
  }
}

// The help promises the exact values, a line per leaf: one such line written out by hand, and
// each emulated processor named.
TEST(CpuHelp, ListsEveryEmulatedValue) {
  std::string Help = publish::CpuValuesHelp();
  EXPECT_NE(Help.find("    leaf 0x1   EAX 0x000906EA EBX 0x00100800 ECX 0x7FFAFBFF EDX 0xBFEBFBFF  "
                      "family 6, model 0x9E, stepping 0xA\n"),
            std::string::npos)
      << Help;
  for (const host::EmulatedProcessor& Row : host::EmulatedProcessors()) {
    SCOPED_TRACE(Row.Name);
    EXPECT_NE(publish::CpuNames().find(Row.Name), std::string::npos);
  }
  EXPECT_NE(Help.find("every other leaf and sub-leaf reads 0"), std::string::npos);
}

TEST(NeverFired, NamesTheFailureAndTheCallsMade) {
  const struct Case {
    const char* Name;
    const char* Text;
    // The count of calls made is given by hand. AllocatePool:9 with 3 calls must warn, while
    // FreePool:3 with 3 calls must not, since the third call was reached.
    uint64_t Calls;
    const char* Warning; // "" when the call was made
  } Cases[] = {
      {"past the calls made", "AllocatePool:9", 3,
       "--fail AllocatePool:9 never fired: the driver made 3 AllocatePool calls"},
      {"one call made", "ReadSection:2", 1,
       "--fail ReadSection:2 never fired: the driver made 1 ReadSection call"},
      {"no call made", "InstallAcpiTable:1:EFI_DEVICE_ERROR", 0,
       "--fail InstallAcpiTable:1:EFI_DEVICE_ERROR never fired: the driver made no "
       "InstallAcpiTable call"},
      {"the last call made", "FreePool:3", 3, ""},
      {"calls beyond it", "FreePool:1", 5, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Failure = publish::ParseFailOption(C.Text);
    ASSERT_TRUE(Failure.Ok()) << Failure.Message();
    // The option goes in as written as well as parsed, because the warning quotes it whole,
    // including a status such as EFI_DEVICE_ERROR. The comparison is exact, so "1 ReadSection
    // call" must stay singular.
    EXPECT_EQ(publish::NeverFiredWarning(C.Text, Failure.Value(), C.Calls), C.Warning);
  }
}

} // namespace
