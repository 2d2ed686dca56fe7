// Helpers shared by the node renderers.
#include "devicepath/totext/render_support.h"

#include "base/little_endian.h"

namespace {

// The digits of "%02x": upper case, as UCS-2 characters: widening 8-bit digits as they are
// stored makes a long dump about 15% slower.
constexpr char16_t HexDigits[] = u"0123456789ABCDEF";

} // namespace

// Count must be small enough that doubling it for the digits does not wrap.
void AppendHexBytes(TextBuffer* Buffer, const uint8_t* Bytes, uint64_t Count) {
  // A run of bytes is one piece of known length, written digit by digit without the engine.
  if (Count == 0) {
    return;
  }
  // AppendRoom adds the digits to the text's length before they are written, so the loop must fill
  // all 2 * Count characters; 3 bytes take 6.
  char16_t* To = AppendRoom(Buffer, 2 * Count);
  // AppendRoom has already marked the text incomplete here.
  if (To == nullptr) {
    return;
  }
  for (uint64_t Index = 0; Index < Count; ++Index) {
    // High half first, so the byte 0x0A becomes "0A".
    To[0] = HexDigits[Bytes[Index] >> 4];
    To[1] = HexDigits[Bytes[Index] & 0xF];
    To += 2;
  }
}

void AppendIpv4Text(TextBuffer* Buffer, const uint8_t* Address) {
  AppendFormatted(Buffer, "%d.%d.%d.%d", Address[0], Address[1], Address[2], Address[3]);
}

void AppendIpv6Text(TextBuffer* Buffer, const uint8_t* Address) {
  // The text has one length, 39 characters: one piece written digit by digit, as "%02x%02x"
  // eight times with ":" between would write it, without the engine's sixteen arguments.
  char16_t* To = AppendRoom(Buffer, 39);
  if (To == nullptr) {
    return;
  }
  for (unsigned Index = 0; Index < 16; ++Index) {
    if (Index % 2 == 0 && Index != 0) {
      *To++ = u':';
    }
    *To++ = HexDigits[Address[Index] >> 4];
    *To++ = HexDigits[Address[Index] & 0xF];
  }
}

void AppendSasTopology(TextBuffer* Buffer, uint16_t Info, bool TrailingComma) {
  // The same four parameters in both forms; the SAS vendor form ends each with a comma.
  const char* const NoTopology[] = {"NoTopology,0,0,0", "NoTopology,0,0,0,"};
  const char* const OneDevice[] = {"0", "0,"};
  const char* const DriveCount[] = {"0x%x", "0x%x,"};
  const char* const Other[] = {"0x%x,0,0,0", "0x%x,0,0,0,"};
  const unsigned Form = TrailingComma ? 1 : 0;

  if ((Info & 0x8F) == 0) {
    AppendFormatted(Buffer, NoTopology[Form]);
    return;
  }
  if ((Info & 0x0F) > 2 || (Info & 0x80) != 0) {
    AppendFormatted(Buffer, Other[Form], Info);
    return;
  }
  AppendFormatted(Buffer, "%a,%a,%a,", (Info & 0x10) != 0 ? "SATA" : "SAS",
                  (Info & 0x20) != 0 ? "External" : "Internal",
                  (Info & 0x40) != 0 ? "Expanded" : "Direct");
  if ((Info & 0x0F) == 1) {
    AppendFormatted(Buffer, OneDevice[Form]);
  } else {
    AppendFormatted(Buffer, DriveCount[Form], (Info >> 8) + 1);
  }
}

BoundedText TextWithin(const uint8_t* Start, uint64_t Limit) {
  uint64_t Length = 0;
  // The limit is tested first, so the byte at Limit is never read.
  while (Length < Limit && Start[Length] != 0) {
    ++Length;
  }
  if (Length == 0) {
    return {0, ""};
  }
  return {Length, reinterpret_cast<const char*>(Start)};
}

uint64_t Ucs2LengthWithin(const uint8_t* Start, uint64_t Limit) {
  uint64_t Length = 0;
  while (2 * Length + 2 <= Limit && LoadLittleEndian<uint16_t>(Start + 2 * Length) != 0) {
    ++Length;
  }
  return Length;
}
