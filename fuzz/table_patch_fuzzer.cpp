// PatchProcessorRegions and UpdateTableChecksum on arbitrary tables, compared with a byte-by-
// byte model of their contract. Input: the area address (64 bits), a flag byte (bit 0: the
// table's own Length field stands, cut to the bytes there are; otherwise Length is the table's
// size), then the table. The table lies in a block that ends at its last byte (8 bytes at least,
// for the Length field itself), so a read or write past it is a heap overflow. Checks: the
// patched and checksummed table is the model's, byte for byte, which also means that nothing at
// or past Length changed and that bytes 0 to Length - 1 add up to 0.
#include <cstdint>
#include <cstring>
#include <memory>

#include "driver/processor_regions.h"
#include "driver/ssdt_table.h"
#include "fuzz_support.h"
#include "table_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::InputReader Input({Data, Size});
  uint64_t AreaAddress = Input.U64();
  uint8_t Choice = Input.U8();
  std::span<const uint8_t> Rest = Input.Rest();
  fuzz::Bytes Table(Rest.begin(), Rest.end());
  if (Table.size() < 8) {
    Table.resize(8);
  }
  uint64_t Length = Table.size() > 0xFFFFFFFF ? 0xFFFFFFFF : Table.size();
  if ((Choice & 1) != 0) {
    Length = fuzz::Load32(Table, AcpiTableHeader::Length);
    if (Length > Table.size()) {
      Length = Table.size();
    }
    Table.resize(Length < 8 ? 8 : Length);
  }
  fuzz::Store(Table, AcpiTableHeader::Length, static_cast<uint32_t>(Length), 4);

  auto Block = std::make_unique<uint8_t[]>(Table.size());
  std::memcpy(Block.get(), Table.data(), Table.size());
  PatchProcessorRegions(Block.get(), AreaAddress);
  UpdateTableChecksum(Block.get());
  fuzz::Bytes Expected = Table;
  fuzz::PatchModel(Expected, AreaAddress);
  fuzz::ChecksumModel(Expected);
  for (size_t Offset = 0; Offset < Table.size(); ++Offset) {
    FUZZ_REQUIRE(Block[Offset] == Expected[Offset],
                 "the patched table departs from the model at offset " + std::to_string(Offset) +
                     " of " + std::to_string(Table.size()) + ", Length " + std::to_string(Length));
  }
  return 0;
}
