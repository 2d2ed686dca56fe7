// The tool's own reading of tables: region findings, the AML file check and status names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/publish/aml_volume.h"
#include "tools/publish/status_names.h"
#include "tools/publish/table_report.h"

namespace {

using Bytes = std::vector<uint8_t>;
using publish::RegionFate;

Bytes Table(const Bytes& Body, std::optional<uint32_t> Length = {}) {
  Bytes All(36 + Body.size(), 0);
  std::memcpy(All.data(), "SSDT", 4);
  std::copy(Body.begin(), Body.end(), All.begin() + 36);
  uint32_t Value = Length.value_or(static_cast<uint32_t>(All.size()));
  std::memcpy(All.data() + 4, &Value, 4);
  return All;
}

TEST(TableReportTest, ClassifiesEveryRegionForm) {
  struct Case {
    const char* Name;
    Bytes Body;
    RegionFate Fate;
    uint64_t OldOffset;
  } Cases[] = {
      {"dword and dword",
       {0x5B, 0x80, 'G', 'G', 'G', 'T', 0, 0x0C, 0, 0, 0xFF, 0xFF, 0x0C, 1, 2, 3, 4},
       RegionFate::Patched,
       0xFFFF0000},
      {"word length",
       {0x5B, 0x80, 'G', 'G', 'G', 'T', 0, 0x0C, 0, 0, 0xFF, 0xFF, 0x0B, 1, 2},
       RegionFate::Patched,
       0xFFFF0000},
      {"byte length",
       {0x5B, 0x80, 'G', 'G', 'G', 'T', 0, 0x0C, 0, 0, 0xFF, 0xFF, 0x0A, 0x10},
       RegionFate::LengthKept,
       0xFFFF0000},
      {"byte offset",
       {0x5B, 0x80, 'G', 'G', 'G', 'T', 0, 0x0A, 0x10, 0x0C, 1, 2, 3, 4},
       RegionFate::LeftAlone,
       0x10},
      {"ZeroOp offset",
       {0x5B, 0x80, 'G', 'G', 'G', 'T', 0, 0x00, 0x0C, 1, 2, 3, 4},
       RegionFate::LeftAlone,
       0},
      // Only SystemMemory regions are patched.
      {"SystemIO",
       {0x5B, 0x80, 'G', 'G', 'G', 'T', 0x01, 0x0C, 0, 0, 0xFF, 0xFF, 0x0C, 1, 2, 3, 4},
       RegionFate::LeftAlone,
       0xFFFF0000},
      {"OEM-defined space",
       {0x5B, 0x80, 'G', 'G', 'G', 'T', 0x80, 0x0C, 0, 0, 0xFF, 0xFF, 0x0C, 1, 2, 3, 4},
       RegionFate::LeftAlone,
       0xFFFF0000},
      // The table ends inside the offset.
      {"offset cut", {0x5B, 0x80, 'G', 'G', 'G', 'T', 0, 0x0C, 0, 0}, RegionFate::Cut, 0},
      // The table ends inside the length.
      {"length cut",
       {0x5B, 0x80, 'G', 'G', 'G', 'T', 0, 0x0C, 0, 0, 0xFF, 0xFF, 0x0C, 1},
       RegionFate::Cut,
       0xFFFF0000},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Regions = publish::FindProcessorRegions(Table(C.Body), {});
    ASSERT_EQ(Regions.size(), 1u);
    EXPECT_EQ(Regions[0].TermOffset, 36u);
    EXPECT_EQ(Regions[0].Fate, C.Fate) << Regions[0].Why;
    EXPECT_EQ(Regions[0].OldOffset.Value.value_or(0), C.OldOffset);
  }
}

// The address space by the name iasl -d gives it, and its number.
TEST(TableReportTest, NamesTheAddressSpaceOfARegionLeftAlone) {
  struct Case {
    const char* Name;
    uint8_t Space;
    const char* Why;
  } Cases[] = {
      {"SystemIO", 0x01,
       "address space SystemIO (0x01), not SystemMemory: the driver points only SystemMemory "
       "regions at the area"},
      {"PCIBARTarget", 0x06, "address space PCIBARTarget (0x06), not SystemMemory"},
      {"PlatformRtMechanism", 0x0B, "address space PlatformRtMechanism (0x0B), not SystemMemory"},
      {"FFixedHW", 0x7F, "address space FFixedHW (0x7F), not SystemMemory"},
      {"reserved", 0x0C, "address space 0x0C (reserved), not SystemMemory"},
      {"OEM-defined", 0xC0, "address space 0xC0 (OEM-defined), not SystemMemory"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Regions = publish::FindProcessorRegions(
        Table({0x5B, 0x80, 'G', 'G', 'G', 'T', C.Space, 0x0C, 0, 0, 0xFF, 0xFF, 0x0C, 1, 2, 3, 4}),
        {});
    ASSERT_EQ(Regions.size(), 1u);
    EXPECT_EQ(Regions[0].Why.rfind(C.Why, 0), 0u) << Regions[0].Why;
  }
}

TEST(TableReportTest, ReadsOnlyLengthBytes) {
  // A region past Length, inside the buffer: not part of the table.
  Bytes T = Table({0x5B, 0x80, 'G', 'G', 'G', 'T', 0, 0x0C, 0, 0, 0xFF, 0xFF}, 36);
  EXPECT_TRUE(publish::FindProcessorRegions(T, {}).empty());
  // A Length past the buffer: the buffer bounds the scan.
  Bytes Long = Table({0x5B, 0x80, 'G', 'G', 'G', 'T'}, 4096);
  auto Regions = publish::FindProcessorRegions(Long, {});
  ASSERT_EQ(Regions.size(), 1u);
  EXPECT_EQ(Regions[0].Fate, RegionFate::Cut);
}

TEST(TableReportTest, ChecksAmlFiles) {
  struct Case {
    const char* Name;
    Bytes File;
    const char* Message; // empty for a good file
  } Cases[] = {
      {"good", Table({1, 2, 3}), ""},
      // Shorter than the header.
      {"short", Bytes{'S', 'S', 'D', 'T', 0x24}, "t.aml: offset 0x5: file ends inside"},
      // A DSDT is not the driver's table.
      {"other signature",
       [] {
         Bytes T = Table({});
         T[0] = 'D';
         return T;
       }(),
       "t.aml: offset 0x0: signature \"DSDT\" is not \"SSDT\""},
      // Length below the header.
      {"length 35", Table({}, 35), "t.aml: offset 0x4: table Length 0x23 is shorter"},
      // Length past the end of the file.
      {"length past the file", Table({1}, 38),
       "t.aml: offset 0x4: table Length 0x26 reaches past the end of the file (0x25 bytes)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Outcome Checked = publish::CheckSsdtFile(C.File, "t.aml");
    EXPECT_EQ(Checked.Ok(), std::string(C.Message).empty());
    EXPECT_EQ(Checked.Message().substr(0, std::strlen(C.Message)), C.Message);
  }
}

TEST(TableReportTest, StatusNamesBothWays) {
  EXPECT_EQ(publish::StatusSymbol(EFI_VOLUME_CORRUPTED), "EFI_VOLUME_CORRUPTED");
  EXPECT_EQ(publish::StatusSymbol(EFI_WARN_STALE_DATA), "EFI_WARN_STALE_DATA");
  EXPECT_EQ(publish::StatusSymbol(EfiError(99)), "0x8000000000000063");
  EXPECT_EQ(publish::StatusFromText("EFI_DEVICE_ERROR"), EFI_DEVICE_ERROR);
  EXPECT_EQ(publish::StatusFromText("0x800000000000000E"), EFI_NOT_FOUND);
  EXPECT_EQ(publish::StatusFromText("3"), 3u);
  EXPECT_EQ(publish::StatusFromText("EFI_NOPE"), std::nullopt);
  EXPECT_EQ(publish::StatusFromText("0x"), std::nullopt);
  EXPECT_EQ(publish::StatusFromText(""), std::nullopt);
}

TEST(TableReportTest, DecodesTheAreaAndSignature) {
  const uint8_t Area[256] = {'G', 'G', 'G', 'T', 0xEA, 0x06, 0x09, 0x00, 2, 6, 0, 1};
  auto Fields = publish::DescribeArea(Area);
  ASSERT_EQ(Fields.size(), 6u);
  EXPECT_EQ(Fields[1].second, "0x000906EA (family 0x6, model 0x9E, stepping 10)");
  EXPECT_EQ(Fields[3].second, "6");
  EXPECT_EQ(Fields[5].second, "all zero");
  EXPECT_EQ(publish::DescribeSignature(0x00A20F12), "family 0x19, model 0x21, stepping 2");
}

} // namespace

namespace {

// GGGT regions the driver does not match for their names: found with the name as ASL writes it.
TEST(TableReportTest, FindsGggtNamesWithAPrefixOrAPath) {
  // DefOpRegion with Name, then a region space and two ZeroOp terms.
  auto Region = [](Bytes Name) {
    Bytes Term = Name;
    Term.insert(Term.begin(), 2, 0x5B);
    Term[1] = 0x80;
    Term.resize(Term.size() + 3, 0x00);
    return Term;
  };
  const struct {
    const char* Name;
    Bytes Body;
    const char* Found; // nullptr: none
  } Cases[] = {
      {"root prefix", Region({'\\', 'G', 'G', 'G', 'T'}), "\\GGGT"},
      {"two parent prefixes", Region({'^', '^', 'G', 'G', 'G', 'T'}), "^^GGGT"},
      {"dual name path", Region({0x2E, '_', 'S', 'B', '_', 'G', 'G', 'G', 'T'}), "_SB_.GGGT"},
      {"multi name path, GGGT first",
       Region({'\\', 0x2F, 3, 'G', 'G', 'G', 'T', 'A', 'B', 'C', 'D', 'P', 'R', '0', '1'}),
       "\\GGGT.ABCD.PR01"},
      // The bare segment is the driver's own, reported by FindProcessorRegions.
      {"bare segment", Region({'G', 'G', 'G', 'T'}), nullptr},
      // A path without the segment GGGT.
      {"other path", Region({'\\', 0x2E, '_', 'S', 'B', '_', 'G', 'G', 'G', 'X'}), nullptr},
      // A name character no NameSeg holds.
      {"not a name", Region({'\\', 'G', 'G', '-', 'T'}), nullptr},
      // The table ends inside the second segment.
      {"cut by the table's end", Bytes{0x5B, 0x80, 0x2E, '_', 'S', 'B', '_', 'G', 'G'}, nullptr},
      // A count of 0 segments is no name path.
      {"empty multi name path", Region({0x2F, 0, 'G', 'G', 'G', 'T'}), nullptr},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Found = publish::FindPathProcessorRegions(Table(C.Body));
    if (C.Found == nullptr) {
      EXPECT_TRUE(Found.empty()) << Found.front().Name;
      continue;
    }
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].Name, C.Found);
    EXPECT_EQ(Found[0].TermOffset, 36u);
  }
}

} // namespace
