// CRC-32 by a table of 256 remainders, built at compile time.
#include "tools/devpath/crc32.h"

#include <array>

namespace devpath {
namespace {

constexpr uint32_t ReflectedPolynomial = 0xEDB88320;

// Entry N is what byte N leaves after eight shifts. For 128, seven shifts bring the set bit down
// to bit 0 and the eighth applies the polynomial, so Table[128] is 0xEDB88320 itself.
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> Table{};
  for (uint32_t Index = 0; Index < Table.size(); ++Index) {
    uint32_t Remainder = Index;
    for (int Bit = 0; Bit < 8; ++Bit) {
      Remainder = (Remainder & 1) != 0 ? (Remainder >> 1) ^ ReflectedPolynomial : Remainder >> 1;
    }
    Table[Index] = Remainder;
  }
  return Table;
}

constexpr std::array<uint32_t, 256> Table = MakeTable();
static_assert(Table[1] == 0x77073096 && Table[255] == 0x2D02EF8D);

} // namespace

uint32_t Crc32(std::span<const uint8_t> Bytes) {
  uint32_t Crc = 0xFFFFFFFF;
  for (uint8_t Byte : Bytes) {
    // The low byte picks the entry, and the other 24 bits move down.
    Crc = Table[(Crc ^ Byte) & 0xFF] ^ (Crc >> 8);
  }
  return Crc ^ 0xFFFFFFFF;
}

} // namespace devpath
