#include "driver/processor_regions.h"

#include "driver/processor_info_area.h"
#include "driver/ssdt_table.h"
#include "driver/table_bytes.h"

namespace {

constexpr uint64_t Ones = 0x0101010101010101ULL;
constexpr uint64_t HighBits = 0x8080808080808080ULL;

TableBytes ViewOf(uint8_t* Table) {
  uint32_t Length = LoadLittleEndian<uint32_t>(Table + AcpiTableHeader::Length);
  return TableBytes{Table, Length};
}

// Whether a region declaration's name starts at Name: 5B 80 right before "GGGT".
bool RegionNameAt(const TableBytes& Table, uint64_t Name) {
  return Table.Holds(Name - ProcessorRegion::OpcodeBefore, 6) &&
         Table.U8(Name - 2) == AmlEncoding::ExtOpPrefix &&
         Table.U8(Name - 1) == AmlEncoding::OpRegionOp && Table.U32(Name) == ProcessorAreaSignature;
}

void PatchRegion(const TableBytes& Table, uint64_t Name, uint32_t Address) {
  if (Table.U8(Name + ProcessorRegion::OffsetPrefix) != AmlEncoding::DWordPrefix ||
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

// A set high bit in each byte lane of Word that may be 0; exact for the lowest such lane,
// and a lane above a zero lane may be marked falsely, so candidates are checked again.
constexpr uint64_t ZeroLanes(uint64_t Word) {
  return (Word - Ones) & ~Word & HighBits;
}

} // namespace

void PatchProcessorRegions(uint8_t* Table, uint64_t AreaAddress) {
  const TableBytes View = ViewOf(Table);
  const uint32_t Address = static_cast<uint32_t>(AreaAddress);
  if (View.Length < AcpiTableHeader::Size + 4) {
    return;
  }
  // The OpRegionOp byte of a match stands at Opcode = Name - 1, for Name from the first byte
  // after the header up to Length - 4.
  uint64_t Opcode = AcpiTableHeader::Size - 1;
  const uint64_t LastOpcode = View.Length - 5;
  // Eight bytes at a time: lanes 0 to 6 of a word whose byte is 0x80 and whose next byte is
  // 'G' are the candidates. After a match the scan goes on from the next byte, reloading, so
  // that it sees what the patch wrote, as a byte-by-byte scan would.
  while (View.Holds(Opcode, 8) && Opcode <= LastOpcode) {
    uint64_t Word = View.U64(Opcode);
    uint64_t Candidates =
        ZeroLanes((Word ^ (Ones * AmlEncoding::OpRegionOp)) | ((Word >> 8) ^ (Ones * 'G'))) &
        (HighBits >> 8);
    uint64_t Next = Opcode + 7;
    while (Candidates != 0) {
      uint64_t Lane = static_cast<uint64_t>(__builtin_ctzll(Candidates)) / 8;
      Candidates &= Candidates - 1;
      uint64_t Name = Opcode + Lane + 1;
      if (Name - 1 <= LastOpcode && RegionNameAt(View, Name)) {
        PatchRegion(View, Name, Address);
        Next = Name;
        break;
      }
    }
    Opcode = Next;
  }
  for (; Opcode <= LastOpcode; ++Opcode) {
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
  // Byte lanes added without carries between them: eight sums modulo 256 at once.
  uint64_t Lanes = 0;
  uint64_t Offset = 0;
  for (; View.Holds(Offset, 8); Offset += 8) {
    uint64_t Word = View.U64(Offset);
    Lanes = ((Lanes & ~HighBits) + (Word & ~HighBits)) ^ ((Lanes ^ Word) & HighBits);
  }
  uint8_t Sum = 0;
  for (unsigned Lane = 0; Lane < 8; ++Lane) {
    Sum = static_cast<uint8_t>(Sum + (Lanes >> (8 * Lane)));
  }
  for (; Offset < View.Length; ++Offset) {
    Sum = static_cast<uint8_t>(Sum + View.U8(Offset));
  }
  View.Store<uint8_t>(AcpiTableHeader::Checksum, static_cast<uint8_t>(0x100 - Sum));
}
