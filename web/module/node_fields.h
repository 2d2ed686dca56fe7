// The fields of each node kind the library knows, by name, offset and width, as the model's
// layouts place them: the page's node table and byte map show them.
#pragma once

#include <stdint.h>

enum class FieldShape : uint8_t {
  Kind,     // the row that names the node kind (Offset and Width unused)
  Integer,  // little-endian, Width bytes
  Guid,     // an EFI_GUID
  Bytes,    // bytes in their stated order
  Tail,     // bytes from Offset to the node's end
  TailUcs2, // a UCS-2 text from Offset to the node's end
  TailAscii // an ASCII text from Offset to the node's end
};

struct NodeFieldRow {
  uint8_t Type;
  uint8_t SubType;
  FieldShape Shape;
  uint8_t Reserved;
  uint16_t Offset;
  uint16_t Width; // 0 for a tail
  const char* Name;
};

// The rows, kind by kind: each kind's Kind row, then its fields in the order of their offsets.
extern const NodeFieldRow NodeFieldRows[];
extern const uint32_t NodeFieldRowCount;
