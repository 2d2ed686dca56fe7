// The tests' own writer of the UEFI layouts the devpath tool reads: EFI_LOAD_OPTION (UEFI 2.10,
// 3.1.3) field by field, and efivarfs files (attribute word, then the data). Kept apart from
// the tool's encoder so that each checks the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_writer {

using Bytes = std::vector<uint8_t>;

inline Bytes Hex(const std::string& Digits) {
  Bytes Result;
  for (size_t Index = 0; Index + 1 < Digits.size(); Index += 2) {
    Result.push_back(static_cast<uint8_t>(std::stoul(Digits.substr(Index, 2), nullptr, 16)));
  }
  return Result;
}

// Two closed paths for the tests' entries to point at: Pci(0x1,0x0), and
// PciRoot(0x0)/Pci(0x1F,0x2) (a SATA controller's function).
inline const Bytes PciPath = Hex("010106000001"
                                 "7FFF0400");
inline const Bytes SataPath = Hex("02010C00D041030A00000000"
                                  "01010600021F"
                                  "7FFF0400");

inline void AppendLittleEndian(Bytes* Out, uint64_t Value, int Width) {
  for (int Index = 0; Index < Width; ++Index) {
    Out->push_back(static_cast<uint8_t>(Value >> (8 * Index)));
  }
}

// ListLength < 0: the sum of the paths' sizes.
inline Bytes WriteLoadOption(uint32_t Attributes, const std::u16string& Description,
                             const std::vector<Bytes>& Paths, const Bytes& Optional,
                             int ListLength = -1) {
  Bytes Out;
  size_t Sum = 0;
  for (const Bytes& Path : Paths) {
    Sum += Path.size();
  }
  AppendLittleEndian(&Out, Attributes, 4);
  AppendLittleEndian(&Out, ListLength < 0 ? Sum : static_cast<uint64_t>(ListLength), 2);
  for (char16_t Char : Description) {
    AppendLittleEndian(&Out, Char, 2);
  }
  AppendLittleEndian(&Out, 0, 2);
  for (const Bytes& Path : Paths) {
    Out.insert(Out.end(), Path.begin(), Path.end());
  }
  Out.insert(Out.end(), Optional.begin(), Optional.end());
  return Out;
}

inline Bytes WriteVariableFile(uint32_t Attributes, const Bytes& Data) {
  Bytes Out;
  AppendLittleEndian(&Out, Attributes, 4);
  Out.insert(Out.end(), Data.begin(), Data.end());
  return Out;
}

// UCS-2, little-endian, without a terminating 0.
inline Bytes Ucs2(const std::u16string& Text) {
  Bytes Out;
  for (char16_t Char : Text) {
    AppendLittleEndian(&Out, Char, 2);
  }
  return Out;
}

} // namespace testing_writer
