// The table patch and checksum written out byte by byte as their contracts state them, for the
// targets that compare the driver's table work with it.
#pragma once

#include <cstdint>

#include "driver/ssdt_table.h"
#include "fuzz_support.h"

namespace fuzz {

inline uint32_t Load32(const Bytes& Table, uint64_t Offset) {
  return Table[Offset] | Table[Offset + 1] << 8 | Table[Offset + 2] << 16 |
         static_cast<uint32_t>(Table[Offset + 3]) << 24;
}

inline void Store(Bytes& Table, uint64_t Offset, uint32_t Value, unsigned Size) {
  for (unsigned Index = 0; Index < Size; ++Index) {
    Table[Offset + Index] = static_cast<uint8_t>(Value >> (8 * Index));
  }
}

// The patch as its contract states it: every position in table order, SystemMemory regions only,
// a field written only when it lies wholly before Length, the offset only after a DWordPrefix, the
// length only after the offset was written and only for the word and double-word prefixes; later
// positions see what earlier patches wrote.
inline void PatchModel(Bytes& Table, uint64_t AreaAddress) {
  const uint64_t Length = Load32(Table, AcpiTableHeader::Length);
  const uint32_t Address = static_cast<uint32_t>(AreaAddress);
  auto Fits = [&](uint64_t Offset, uint64_t Size) { return Offset + Size <= Length; };
  for (uint64_t Name = AcpiTableHeader::Size; Fits(Name, 4); ++Name) {
    if (Table[Name - 2] != 0x5B || Table[Name - 1] != 0x80 || Load32(Table, Name) != 0x54474747) {
      continue;
    }
    // Only a SystemMemory (0x00) region points at the area.
    if (!Fits(Name + 4, 1) || Table[Name + 4] != 0x00) {
      continue;
    }
    if (!Fits(Name + 5, 1) || Table[Name + 5] != 0x0C || !Fits(Name + 6, 4)) {
      continue;
    }
    Store(Table, Name + 6, Address, 4);
    uint8_t Prefix = Fits(Name + 10, 1) ? Table[Name + 10] : 0;
    if (Prefix == 0x0C && Fits(Name + 11, 4)) {
      Store(Table, Name + 11, 256, 4);
    } else if (Prefix == 0x0B && Fits(Name + 11, 2)) {
      Store(Table, Name + 11, 256, 2);
    }
  }
}

inline void ChecksumModel(Bytes& Table) {
  const uint64_t Length = Load32(Table, AcpiTableHeader::Length);
  if (Length <= AcpiTableHeader::Checksum) {
    return;
  }
  Table[AcpiTableHeader::Checksum] = 0;
  uint8_t Sum = 0;
  for (uint64_t Offset = 0; Offset < Length; ++Offset) {
    Sum = static_cast<uint8_t>(Sum + Table[Offset]);
  }
  Table[AcpiTableHeader::Checksum] = static_cast<uint8_t>(0x100 - Sum);
}

} // namespace fuzz
