// Allocation-failure sweep of the publication flow (DriverEntry): the pool and page allocations
// the flow makes for the processor area, and the allocations the firmware makes on its behalf
// (the handle buffer of LocateHandleBuffer, the section buffers of ReadSection), each failed in
// turn. Without an area the table is still installed, unpatched and checksummed; a firmware
// allocation that fails ends the flow with its status; only the area may outlive a run.
#include <cstring>
#include <vector>

#include "driver/driver_entry.h"
#include "driver/ssdt_table.h"
#include "host/firmware/acpi_table_recorder.h"
#include "host/firmware/volume_protocol.h"
#include "host/volume/volume_writer.h"
#include "sweep_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sweep::Outcome;

constexpr size_t RegionOffsetAt = 36 + 8; // the region's offset constant
constexpr uint32_t Placeholder = 0xAABBCCDD;

// An SSDT whose body is one GGGT region: offset Placeholder, length 0.
Bytes SsdtTable() {
  Bytes Table = {'S',  'S',  'D',  'T',  0,    0,    0,    0,   2,    0,    'S', 'W', 'E', 'E',
                 'P',  ' ',  'S',  'W',  'E',  'E',  'P',  'T', 'B',  'L',  1,   0,   0,   0,
                 'I',  'N',  'T',  'L',  1,    0,    0,    0,   0x5B, 0x80, 'G', 'G', 'G', 'T',
                 0x00, 0x0C, 0xDD, 0xCC, 0xBB, 0xAA, 0x0C, 0,   0,    0,    0};
  uint32_t Length = static_cast<uint32_t>(Table.size());
  std::memcpy(Table.data() + 4, &Length, 4);
  return Table;
}

// Two volumes, the second holding the file: a raw section that is not the table, then the
// table.
void Prepare(host::Firmware& Firmware, host::PoolPlacement AreaPlacement) {
  host::VolumeLayout Empty;
  ASSERT_TRUE(host::InstallVolumeImage(Firmware, host::BuildVolumeImage(Empty).Value(), "empty"));
  host::FileLayout File;
  File.Name = SsdtFileGuid;
  File.Sections = {host::SectionLayout::Raw(std::string_view("DSDT and more")),
                   host::SectionLayout::Raw(SsdtTable())};
  host::VolumeLayout Volume;
  Volume.Files.push_back(File);
  ASSERT_TRUE(host::InstallVolumeImage(Firmware, host::BuildVolumeImage(Volume).Value(), "ssdt"));
  Firmware.InstallAcpiTableProtocol();
  Firmware.Pool().SetPlacement(EfiACPIMemoryNVS, AreaPlacement);
  Firmware.Processor().UseMachineCpuid(false);
}

// Made: a table was installed, checksummed; Detail 1 when its region points at an area.
Outcome RunFlow(host::Firmware& Firmware) {
  EFI_STATUS Status = DriverEntry(Firmware.Handles().CreateHandle(), Firmware.SystemTable());
  const std::vector<host::InstalledTable>& Tables = Firmware.AcpiTables()->Tables();
  if (Tables.empty()) {
    return {false, Status};
  }
  EXPECT_EQ(Tables.size(), 1u);
  EXPECT_TRUE(Tables[0].ChecksumValid());
  uint32_t Offset = 0;
  std::memcpy(&Offset, Tables[0].Bytes.data() + RegionOffsetAt, 4);
  return {true, Status, Offset != Placeholder ? 1u : 0u};
}

sweep::EntryPoint Flow(const char* Name, host::PoolPlacement AreaPlacement,
                       bool (*Failed)(const Outcome&, uint64_t)) {
  return {Name, [AreaPlacement](host::Firmware& Firmware) { Prepare(Firmware, AreaPlacement); },
          RunFlow, Failed, EfiACPIMemoryNVS};
}

bool InstalledWithoutArea(const Outcome& Result, uint64_t) {
  return Result.Made && Result.Status == EFI_SUCCESS && Result.Detail == 0;
}

bool EndedWithTheStatus(const Outcome& Result, uint64_t) {
  return !Result.Made && Result.Status == EFI_OUT_OF_RESOURCES;
}

TEST(FlowSweep, EveryAllocationOfTheFlowAndForIt) {
  struct Case {
    const char* Name;
    host::PoolPlacement AreaPlacement;
    const char* Operation;
    bool (*Failed)(const Outcome&, uint64_t);
    uint64_t Calls;
  } Cases[] = {
      {"area from pool below 4 GiB", host::PoolPlacement::Below4GiB, "AllocatePool",
       InstalledWithoutArea, 1},
      // Pool above 4 GiB is given back for a page below it.
      {"area pool above 4 GiB", host::PoolPlacement::Above4GiB, "AllocatePool",
       InstalledWithoutArea, 1},
      {"area page below 4 GiB", host::PoolPlacement::Above4GiB, "AllocatePages",
       InstalledWithoutArea, 1},
      {"handle buffer", host::PoolPlacement::Below4GiB, "LocateHandleBuffer", EndedWithTheStatus,
       1},
      // The section that is not the table, then the table.
      {"section buffers", host::PoolPlacement::Below4GiB, "ReadSection", EndedWithTheStatus, 2},
  };
  for (const Case& Row : Cases) {
    EXPECT_EQ(sweep::Sweep(Flow(Row.Name, Row.AreaPlacement, Row.Failed), Row.Operation), Row.Calls)
        << Row.Name;
  }
}

TEST(FlowSweep, UndisturbedRunPatchesTheRegion) {
  host::Firmware Firmware;
  Prepare(Firmware, host::PoolPlacement::Below4GiB);
  Outcome Result = RunFlow(Firmware);
  EXPECT_TRUE(Result.Made);
  EXPECT_EQ(Result.Status, EFI_SUCCESS);
  EXPECT_EQ(Result.Detail, 1u);
}

} // namespace
