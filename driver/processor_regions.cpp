#include "driver/processor_regions.h"

#include "base/uefi/acpi_table_format.h"
#include "driver/processor_info_area.h"
#include "driver/table_bytes.h"

namespace {

// Built for size, the region search and the checksum take a byte a step: the driver runs once a
// boot, and the steps of sixty-four bytes cost the image about 700 bytes of code.
#if defined(__OPTIMIZE_SIZE__)
constexpr bool InSteps = false;
#else
constexpr bool InSteps = true;
#endif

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
// port or a configuration-space offset there. Out of line: it runs once a match, and one copy
// keeps the image smaller than one at each of its two calls.
[[gnu::noinline]] void PatchRegion(const TableBytes& Table, uint64_t Name, uint32_t Address) {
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

// Positions a step of the region search looks at: four sets of sixteen lanes.
constexpr uint64_t SearchStep = 4 * LaneCount;

// The first position from Opcode on whose byte is OpRegionOp, with ExtOpPrefix before it and 'G'
// after it: where a region declaration's opcode may stand. A step without such a position is
// passed over with one test. The search stops at the first step that would reach past the table
// (fewer than 65 bytes from Opcode to the end) and returns where it stopped, candidate or not.
// No calls are made inside, so that the lanes it keeps in registers need no saving.
uint64_t NextCandidate(const TableBytes& Table, uint64_t Opcode) {
  const ByteLanes Prefix = Broadcast(AmlEncoding::ExtOpPrefix);
  const ByteLanes OpRegion = Broadcast(AmlEncoding::OpRegionOp);
  const ByteLanes First = Broadcast('G');
  for (; Table.Holds(Opcode + 1, SearchStep); Opcode += SearchStep) {
    // The loop's test holds the bytes from Opcode - 1 (Opcode is at least the header's last
    // byte) to Opcode + 64: the loads need no test of their own, which GCC would not drop.
    ByteLanes Found[SearchStep / LaneCount];
    ByteLanes Any = {};
    for (unsigned Set = 0; Set < SearchStep / LaneCount; ++Set) {
      const uint8_t* At = Table.Bytes + Opcode + Set * LaneCount;
      ByteLanes Before;
      ByteLanes Here;
      ByteLanes After;
      __builtin_memcpy(&Before, At - 1, LaneCount);
      __builtin_memcpy(&Here, At, LaneCount);
      __builtin_memcpy(&After, At + 1, LaneCount);
      Found[Set] = (ByteLanes)((Before == Prefix) & (Here == OpRegion) & (After == First));
      Any |= Found[Set];
    }
    uint64_t Words[SearchStep / 8];
    __builtin_memcpy(Words, &Any, LaneCount);
    if ((Words[0] | Words[1]) == 0) {
      continue;
    }
    // A found lane is 0xFF; the first in table order is the lowest byte of the first word.
    __builtin_memcpy(Words, Found, sizeof Words);
    for (unsigned Word = 0;; ++Word) {
      if (Words[Word] != 0) {
        return Opcode + 8 * Word + static_cast<uint64_t>(__builtin_ctzll(Words[Word])) / 8;
      }
    }
  }
  return Opcode;
}

// The bytes of the table added up modulo 256. Each of sixteen lanes adds up modulo 256 on its
// own, so the table is summed 64 bytes a step into four sets of lanes (independent additions,
// which keep the loads busy), and the lanes are added together at the end. Both compilers keep
// this loop in vector registers; a plain byte loop GCC leaves a byte at a time.
uint8_t SumOfBytes(const TableBytes& Table) {
  constexpr uint64_t Step = 4 * LaneCount;
  const uint8_t* Bytes = Table.Bytes;
  const uint64_t Steps = InSteps ? Table.Length / Step : 0;
  ByteLanes First = {};
  ByteLanes Second = {};
  ByteLanes Third = {};
  ByteLanes Fourth = {};
  for (uint64_t Index = 0; Index < Steps; ++Index, Bytes += Step) {
    ByteLanes Lanes[4];
    __builtin_memcpy(Lanes, Bytes, Step);
    First += Lanes[0];
    Second += Lanes[1];
    Third += Lanes[2];
    Fourth += Lanes[3];
  }
  const ByteLanes All = (First + Second) + (Third + Fourth);
  // The sixteen lanes, then the last bytes (fewer than 64), as short loops: unrolled, they would
  // cost the image more code than their time is worth.
  uint8_t Lanes[LaneCount];
  __builtin_memcpy(Lanes, &All, sizeof Lanes);
  uint64_t Total = 0;
#pragma GCC unroll 1
  for (uint8_t Lane : Lanes) {
    Total += Lane;
  }
#pragma GCC unroll 1
  for (uint64_t Offset = Steps * Step; Offset < Table.Length; ++Offset) {
    Total += Table.U8(Offset);
  }
  return static_cast<uint8_t>(Total);
}

} // namespace

void PatchProcessorRegions(uint8_t* Table, uint64_t AreaAddress) {
  const TableBytes View = ViewOf(Table);
  const uint32_t Address = static_cast<uint32_t>(AreaAddress);
  // The OpRegionOp byte of a match stands at Opcode = Name - 1, for Name from the first byte
  // after the header up to Length - 4; RegionNameAt checks the upper end.
  uint64_t Opcode = AcpiTableHeader::Size - 1;
  // Each candidate in table order is checked and patched before the search goes on from the
  // next byte, reloading, so that it sees what the patch wrote, as a byte-by-byte scan would.
  // From where the search's steps stop, the last bytes are looked at one by one.
  while (InSteps) {
    Opcode = NextCandidate(View, Opcode);
    if (!View.Holds(Opcode + 1, SearchStep)) {
      break;
    }
    if (RegionNameAt(View, Opcode + 1)) {
      PatchRegion(View, Opcode + 1, Address);
    }
    ++Opcode;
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
