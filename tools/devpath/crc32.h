// The CRC-32 of GPT headers and partition arrays: the reflected polynomial 0xEDB88320, an
// initial value of all ones and the result inverted, as zlib and Ethernet compute it.
#pragma once

#include <cstdint>
#include <span>

namespace devpath {

// Crc32 of "123456789" is 0xCBF43926.
uint32_t Crc32(std::span<const uint8_t> Bytes);

} // namespace devpath
