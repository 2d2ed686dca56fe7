// Helpers that the node parsers share: keyword tests, bounded parameter lengths, node creation
// with a length that may not fit the 16-bit Length field, stores of
// texts and big-endian numbers into a node's fields, and the readings of parameters that several
// node kinds have: a pair of keywords, the SAS topology and the EISA identifier.
#pragma once

#include <stdint.h>

#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/model/new_device_node.h"
#include "devicepath/model/node_field.h"

// The largest node: Length is a 16-bit field.
constexpr uint64_t LargestNodeLength = 0xFFFF;

// Parameter lengths are counted only this far: every variable part of a node takes at least one
// byte for two characters, so a parameter that reaches the bound needs a node longer than
// LargestNodeLength whatever its kind.
constexpr uint64_t LongestCountedParameter = 2 * (LargestNodeLength + 1);

// True when Text is Keyword exactly: same characters, same case, same length.
bool IsKeyword(const char16_t* Text, const char16_t* Keyword);

inline bool IsEmptyParameter(const char16_t* Text) {
  return Text[0] == 0;
}

// Keyword First gives 0, Second gives 1, any other text its number.
uint64_t PairKeywordOrNumber(const char16_t* Text, const char16_t* First, const char16_t* Second);

// DeviceTopology of the SAS and SasEx nodes from their SASSATA, Location, Connect and DriveBay
// parameters: "NoTopology" 0; a number for the whole field; or "SAS"/"SATA" with the location
// (bit 5), the connection (bits 6-7) and the drive bay (bits 0-3, and bits 8-15 for bay - 1).
uint16_t SasTopologyFromText(const char16_t* SasSataText, const char16_t* LocationText,
                             const char16_t* ConnectText, const char16_t* DriveBayText);

// Three letters and a hexadecimal number ("PNP0A03") as the 32-bit EISA identifier of ACPI nodes
// (ACPI 6.5, 6.1.5): 5 bits per letter (A and a are 1) in bits 10-14, 5-9 and 0-4, the number's
// low 16 bits in bits 16-31. Characters are not validated. A text shorter than three characters
// is read up to its terminating 0: the missing letters are 0 and the number is 0.
uint32_t EisaIdTextToValue(const char16_t* Text);

// Characters of Text, or LongestCountedParameter when it has at least that many.
uint64_t ParameterLength(const char16_t* Text);

// Writes the low 8 bits of the Count characters of Text to Bytes (no terminating 0).
void StoreLow8(uint8_t* Bytes, const char16_t* Text, uint64_t Count);

// Stores Value into an 8-byte field, most significant byte first (iSCSI, FibreEx, SasEx).
void StoreBigEndian64(EFI_DEVICE_PATH_PROTOCOL* Node, BytesField Field, uint64_t Value);

// TextToNumber64 of Text, for the parsers' 64-bit fields.
inline uint64_t Number64(const char16_t* Text) {
  uint64_t Value;
  TextToNumber64(Text, &Value);
  return Value;
}
