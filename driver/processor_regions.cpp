#include "driver/processor_regions.h"

#include "base/uefi/acpi_table_format.h"
#include "driver/processor_info_area.h"
#include "driver/table_bytes.h"

namespace {

constexpr ByteLanes Broadcast(uint8_t Byte) {
  ByteLanes Lanes = {};
  return Lanes + Byte;
}

TableBytes ViewOf(uint8_t* Table) {
  uint32_t Length = LoadLittleEndian<uint32_t>(Table + AcpiTableHeader::Length);
  return TableBytes{Table, Length};
}

// Whether a region declaration's name starts at Name: 5B 80 right before "GGGT".
bool RegionNameAt(const TableBytes& Table, uint64_t Name) {
  return Table.Holds(Name - AmlOpRegion::OpcodeBefore,
                     AmlOpRegion::OpcodeBefore + AmlOpRegion::NameSize) &&
         Table.U8(Name - AmlOpRegion::OpcodeBefore) == AmlEncoding::ExtOpPrefix &&
         Table.U8(Name - 1) == AmlEncoding::OpRegionOp && Table.U32(Name) == ProcessorAreaSignature;
}

// A region of another address space keeps its offset: the area's memory address would be a
// port or a configuration-space offset there.
void PatchRegion(const TableBytes& Table, uint64_t Name, uint32_t Address) {
  if (Table.U8(Name + AmlOpRegion::RegionSpace) != AmlRegionSpace::SystemMemory ||
      Table.U8(Name + ProcessorRegion::OffsetPrefix) != AmlEncoding::DWordPrefix ||
      !Table.Store<uint32_t>(Name + ProcessorRegion::Offset, Address)) {
    return;
  }
  // A length prefix past the end reads as 0 (ZeroOp) and is left alone.
  uint8_t LengthPrefix = Table.U8(Name + ProcessorRegion::LengthPrefix);
  if (LengthPrefix == AmlEncoding::DWordPrefix) {
    Table.Store<uint32_t>(Name + ProcessorRegion::Length, ProcessorRegion::AreaLength);
  } else if (LengthPrefix == AmlEncoding::WordPrefix) {
    Table.Store<uint16_t>(Name + ProcessorRegion::Length, ProcessorRegion::AreaLength);
  }
}

// The first name position, in table order, among the lanes of Found that are 0xFF (candidate
// OpRegionOp bytes from Opcode on) that begins a region declaration; 0 when none does.
uint64_t FirstRegionName(const TableBytes& Table, uint64_t Opcode, ByteLanes Found) {
  uint64_t Halves[2];
  __builtin_memcpy(Halves, &Found, sizeof Halves);
  if ((Halves[0] | Halves[1]) == 0) {
    return 0;
  }
  for (unsigned Half = 0; Half < 2; ++Half) {
    for (uint64_t Lanes = Halves[Half] & 0x8080808080808080ULL; Lanes != 0; Lanes &= Lanes - 1) {
      uint64_t Name = Opcode + 8 * Half + static_cast<uint64_t>(__builtin_ctzll(Lanes)) / 8 + 1;
      if (RegionNameAt(Table, Name)) {
        return Name;
      }
    }
  }
  return 0;
}

// The bytes of the table added up modulo 256. A function of its own: in this shape clang
// vectorizes the loop for the image, where written inline after the Store it does not.
uint8_t SumOfBytes(const TableBytes& Table) {
  uint8_t Sum = 0;
  for (uint64_t Offset = 0; Offset < Table.Length; ++Offset) {
    Sum = static_cast<uint8_t>(Sum + Table.U8(Offset));
  }
  return Sum;
}

} // namespace

void PatchProcessorRegions(uint8_t* Table, uint64_t AreaAddress) {
  const TableBytes View = ViewOf(Table);
  const uint32_t Address = static_cast<uint32_t>(AreaAddress);
  // The OpRegionOp byte of a match stands at Opcode = Name - 1, for Name from the first byte
  // after the header up to Length - 4; RegionNameAt checks the upper end.
  uint64_t Opcode = AcpiTableHeader::Size - 1;
  // Sixteen positions at a time: lanes whose byte is OpRegionOp, with ExtOpPrefix before it and
  // 'G' after it, are the candidates. After a match the scan goes on from the next byte,
  // reloading, so that it sees what the patch wrote, as a byte-by-byte scan would.
  const ByteLanes Prefix = Broadcast(AmlEncoding::ExtOpPrefix);
  const ByteLanes OpRegion = Broadcast(AmlEncoding::OpRegionOp);
  const ByteLanes First = Broadcast('G');
  while (View.Holds(Opcode + 1, LaneCount)) {
    ByteLanes Found =
        (ByteLanes)((View.Lanes(Opcode - 1) == Prefix) & (View.Lanes(Opcode) == OpRegion) &
                    (View.Lanes(Opcode + 1) == First));
    uint64_t Name = FirstRegionName(View, Opcode, Found);
    if (Name == 0) {
      Opcode += LaneCount;
      continue;
    }
    PatchRegion(View, Name, Address);
    Opcode = Name;
  }
  for (; View.Holds(Opcode, 1); ++Opcode) {
    if (RegionNameAt(View, Opcode + 1)) {
      PatchRegion(View, Opcode + 1, Address);
    }
  }
}

void UpdateTableChecksum(uint8_t* Table) {
  const TableBytes View = ViewOf(Table);
  if (!View.Store<uint8_t>(AcpiTableHeader::Checksum, 0)) {
    return;
  }
  View.Store<uint8_t>(AcpiTableHeader::Checksum, static_cast<uint8_t>(0x100 - SumOfBytes(View)));
}
