// The freestanding reading of a person's path text under a pool that refuses each block in turn:
// nothing left over, no path without success, and no bytes that the reader it names would not
// give that text. (A reader that ran out may refuse, and under auto another may then read the
// text, as before the reading was freestanding.) What the readings say is tested through
// host/pathtext (tests/pathtext, tests/tools).
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "dialect/path_reading.h"
#include "testing/firmware_test.h"

namespace {

class PathReadingTest : public FirmwareTest {};

struct Outcome {
  EFI_STATUS Status;
  std::vector<uint8_t> Bytes;
  DialectChoice Reader;
  uint32_t Losses;
};

Outcome ReadOnce(const std::u16string& Text, DialectChoice Choice) {
  PathTextReading Reading = {};
  EFI_STATUS Status = ReadPathTextAs(Text.data(), Text.size(), Choice, &Reading);
  const auto* Bytes = reinterpret_cast<const uint8_t*>(Reading.Path);
  Outcome Result{Status, std::vector<uint8_t>(Bytes, Bytes + Reading.PathSize), Reading.Reader,
                 Reading.Losses.Count};
  EXPECT_EQ(Status == EFI_SUCCESS, Reading.Path != nullptr) << Status;
  ReleasePathTextReading(&Reading);
  return Result;
}

TEST_F(PathReadingTest, EveryAllocationFailedInTurnGivesTheReadingOrNone) {
  struct Case {
    const char* Name;
    const char16_t* Text;
    DialectChoice Choice;
  } const Cases[] = {
      {"canonical", u"PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)", DialectChoice::Auto},
      {"shell under auto", u"Acpi(PNP0A03,0)/Pci(1F|2)/Usb(1,0)", DialectChoice::Auto},
      {"a dropped parameter", u"Pci(0x1F,0x2,0x3)", DialectChoice::Auto},
      {"efibootmgr", u"HD(1,GPT,3e2b1c4d-5a6f-4b8c-9d0e-1f2a3b4c5d6e,0x800,0x100000)/File(\\a.efi)",
       DialectChoice::Efibootmgr},
      {"refused", u"PciRoot(0x0)/Bogus(1)", DialectChoice::Auto},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    const std::u16string Text = Row.Text;
    Firmware.Injector().Reset();
    ReadOnce(Text, Row.Choice);
    const uint64_t Calls = Firmware.Injector().Calls("AllocatePool");
    ASSERT_GT(Calls, 0u);
    for (uint64_t Call = 1; Call <= Calls; ++Call) {
      SCOPED_TRACE(testing::Message() << "allocation " << Call << " of " << Calls);
      Firmware.Injector().Reset();
      Firmware.Injector().Fail("AllocatePool", Call, EFI_OUT_OF_RESOURCES, 1);
      const Outcome Short = ReadOnce(Text, Row.Choice);
      Firmware.Injector().Reset();
      if (Short.Status == EFI_SUCCESS) {
        const Outcome Named = ReadOnce(Text, Short.Reader);
        EXPECT_EQ(Named.Status, EFI_SUCCESS);
        EXPECT_EQ(Short.Bytes, Named.Bytes) << "reader " << static_cast<int>(Short.Reader);
      }
      if (Call == 1) {
        EXPECT_NE(Short.Status, EFI_SUCCESS) << "the first block is the reading's own";
      }
    }
  }
  Firmware.Injector().Reset();
}

} // namespace
