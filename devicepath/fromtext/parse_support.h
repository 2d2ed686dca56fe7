// Helpers that the node parsers share: keyword tests, bounded parameter lengths, node creation
// with a length that may not fit the 16-bit Length field, nodes made of numbers only, and stores
// of texts and big-endian numbers into a node's fields.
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

// Characters of Text, or LongestCountedParameter when it has at least that many.
uint64_t ParameterLength(const char16_t* Text);

// NewDeviceNode for a length computed in 64 bits: nullptr when Length is above
// LargestNodeLength, so that a text needing a longer node yields no node rather than a node
// that its Length cannot describe.
EFI_DEVICE_PATH_PROTOCOL* NewSizedNode(uint8_t Type, uint8_t SubType, uint64_t Length);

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

// The number of a parameter for an integer field of type T: Number64 for a 64-bit field,
// TextToNumber for a narrower one (the store keeps its low bits).
template <typename T>
uint64_t FieldNumber(const char16_t* Text) {
  if constexpr (sizeof(T) == sizeof(uint64_t)) {
    return Number64(Text);
  } else {
    return TextToNumber(Text);
  }
}

// The node of Type, SubType and Length whose Fields take, in order, the numbers of the
// parameters of Text; nullptr when the pool is exhausted. The whole parser of a node that holds
// nothing but numbers.
template <typename... T>
EFI_DEVICE_PATH_PROTOCOL* NodeOfNumbers(char16_t* Text, uint8_t Type, uint8_t SubType,
                                        uint16_t Length, IntField<T>... Fields) {
  EFI_DEVICE_PATH_PROTOCOL* Node = NewDeviceNode(Type, SubType, Length);
  if (Node == nullptr) {
    return nullptr;
  }
  (StoreField(Node, Fields, FieldNumber<T>(NextParameter(&Text))), ...);
  return Node;
}
