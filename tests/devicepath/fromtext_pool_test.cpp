// Pool exhaustion: for every registered name, failing each AllocatePool that a parse makes, in
// turn, yields no node and leaves no block behind.
#include <string>

#include "devicepath/fromtext/node_parser.h"
#include "parse_test_support.h"
#include "testing/firmware_test.h"
#include "testing/parse_samples.h"
#include "testing/registered_kinds.h"

namespace {

using parsetest::SampleText;
using parsetest::SampleTexts;

static_assert(sizeof(SampleTexts) / sizeof(SampleTexts[0]) == NodeParserCount);

class ParsePoolTest : public FirmwareTest {};

TEST_F(ParsePoolTest, SamplesCoverTheRegistryInOrder) {
  for (unsigned Row = 0; Row < NodeParserCount; ++Row) {
    EXPECT_EQ(std::u16string(SampleTexts[Row].Name),
              registered_kinds::Widened(NodeParserName(Row)));
    EXPECT_EQ(SampleTexts[Row].Text.rfind(SampleTexts[Row].Name, 0), 0u);
  }
}

TEST_F(ParsePoolTest, EveryFailedAllocationGivesNoNodeAndNoLeak) {
  for (const SampleText& Sample : SampleTexts) {
    std::u16string Name = Sample.Name;
    SCOPED_TRACE(std::string(Name.begin(), Name.end()));
    Firmware.Injector().Reset();
    ASSERT_TRUE(parsetest::Parse(Sample.Text));
    uint64_t Allocations = Firmware.Injector().Calls("AllocatePool");
    // The text copy and the node, which every parser makes at once.
    EXPECT_EQ(Allocations, 2u);
    for (uint64_t Nth = 1; Nth <= Allocations; ++Nth) {
      SCOPED_TRACE(Nth);
      Firmware.Injector().Reset();
      Firmware.Injector().Fail("AllocatePool", Nth, EFI_OUT_OF_RESOURCES);
      EFI_STATUS Status = EFI_SUCCESS;
      EXPECT_FALSE(parsetest::Parse(Sample.Text, &Status));
      EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
      EXPECT_TRUE(Firmware.Pool().LiveBlocks().empty());
    }
  }
}

TEST_F(ParsePoolTest, AllocationCounts) {
  struct Case {
    const char* Name;
    std::u16string Text;
    uint64_t Allocations;
  } Cases[] = {
      {"fixed node", u"Pci(0,0)", 2},
      {"dns counts its servers in place", u"Dns(10.0.0.1,10.0.0.2)", 2},
      {"acpiadr counts its addresses first", u"AcpiAdr(1,2,3)", 2},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    Firmware.Injector().Reset();
    ASSERT_TRUE(parsetest::Parse(Row.Text));
    EXPECT_EQ(Firmware.Injector().Calls("AllocatePool"), Row.Allocations);
  }
}

} // namespace
