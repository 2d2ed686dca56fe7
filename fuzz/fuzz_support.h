// Shared by the fuzz targets: a finding ends the run with its message (libFuzzer then keeps the
// input as a reproducer), inputs are read as fields front to back, texts are decoded from bytes
// into pool blocks of exactly their size, and every input ends with the pool checked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"
#include "host/firmware/firmware.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// Prints What and aborts: a broken invariant is a finding like a crash.
[[noreturn]] void Finding(const std::string& What);

} // namespace fuzz

// A finding unless Holds; What, the message, is only built when Holds fails, so that checks
// cost nothing in the runs where they pass.
#define FUZZ_REQUIRE(Holds, What)                                                                  \
  do {                                                                                             \
    if (!(Holds)) {                                                                                \
      ::fuzz::Finding(What);                                                                       \
    }                                                                                              \
  } while (false)

namespace fuzz {

// Fields of an input, front to back. A read past the end gives 0s (or fewer bytes), so every
// input is a valid one.
class InputReader {
public:
  explicit InputReader(std::span<const uint8_t> Input) : Data(Input) {}

  uint8_t U8() { return Position < Data.size() ? Data[Position++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
  uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
  uint64_t U64() { return U32() | static_cast<uint64_t>(U32()) << 32; }
  // Up to Count bytes.
  std::span<const uint8_t> Take(size_t Count) {
    size_t Available = Count < Data.size() - Position ? Count : Data.size() - Position;
    std::span<const uint8_t> Piece = Data.subspan(Position, Available);
    Position += Available;
    return Piece;
  }
  std::span<const uint8_t> Rest() { return Take(Data.size() - Position); }
  size_t Remaining() const { return Data.size() - Position; }

private:
  std::span<const uint8_t> Data;
  size_t Position = 0;
};

// UCS-2 text from bytes: each byte is one character, except 0xFF, which takes the next two bytes
// as one little-endian 16-bit character (so 0xFF 0xFF 0x00 is the character 0xFF, and 0xFF 0x00
// 0x00 a 0 character inside the text). ASCII texts are thus their own encoding.
std::u16string DecodeText(std::span<const uint8_t> Input);
// Text up to its first 0 character: what a routine that takes a 0-terminated text sees.
std::u16string CText(std::u16string Text);
// The inverse of DecodeText, for writing seeds and dictionaries.
Bytes EncodeText(std::u16string_view Text);

// A pool block of exactly 2 * (Text.size() + 1) bytes holding Text and a terminating 0: a read
// past the terminator is a heap overflow. The caller releases it with FreePool.
char16_t* PoolText(std::u16string_view Text);
// A pool block of exactly Bytes.size() bytes holding them (one byte for an empty span).
uint8_t* PoolBytes(std::span<const uint8_t> Bytes);
void FreePool(const void* Block);

// The characters of a 0-terminated UCS-2 text.
std::u16string TextOf(const char16_t* Text);
// The Length bytes of a node.
Bytes NodeBytes(const EFI_DEVICE_PATH_PROTOCOL* Node);
// Text for messages: ASCII as it is, anything else as \uXXXX.
std::string Printable(std::u16string_view Text);
std::string Hex(std::span<const uint8_t> Bytes);

// Finding unless the firmware holds no pool block other than those of type Kept and recorded no
// misuse (double or foreign frees).
void CheckPool(host::Firmware& Firmware, EFI_MEMORY_TYPE Kept = EfiMaxMemoryType);

} // namespace fuzz
