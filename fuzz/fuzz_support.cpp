/*
 * Converts between fuzz input bytes and 16-bit texts, copies data into pool blocks, prepares text
 * and bytes for messages, and turns a broken invariant into an abort. The block helpers allocate
 * and free through SavedBootServices, which therefore has to be set up before their first call.
 * CheckPool comes last in a run, once each block has been given back.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/saved_tables.h"

namespace fuzz {

void Finding(const std::string& What) {
  std::fprintf(stderr, "\n==== FINDING: %s\n", What.c_str());
  std::fflush(stderr);
  std::abort();
}

std::u16string DecodeText(std::span<const uint8_t> Input) {
  std::u16string Text;
  Text.reserve(Input.size());
  for (size_t Index = 0; Index < Input.size(); ++Index) {
    if (Input[Index] != 0xFF) {
      Text.push_back(Input[Index]);
      continue;
    }
    uint16_t Char = 0;
    if (Index + 1 < Input.size()) {
      Char = Input[Index + 1];
    }
    if (Index + 2 < Input.size()) {
      // The shift binds before the or: 0xFF 0x3A 0x26 gives 0x3A | 0x2600 = 0x263A. If the input
      // ends early, the missing bytes count as 0.
      Char = static_cast<uint16_t>(Char | Input[Index + 2] << 8);
    }
    Text.push_back(Char);
    Index += 2;
  }
  return Text;
}

std::u16string CText(std::u16string Text) {
  size_t End = Text.find(u'\0');
  if (End != std::u16string::npos) {
    Text.resize(End);
  }
  return Text;
}

Bytes EncodeText(std::u16string_view Text) {
  Bytes Encoded;
  for (char16_t Char : Text) {
    // A 0 takes the three-byte form although DecodeText reads a plain 0 byte as the same
    // character, and 0xFF needs it as the escape itself.
    if (Char != 0 && Char < 0xFF) {
      Encoded.push_back(static_cast<uint8_t>(Char));
    } else {
      Encoded.insert(Encoded.end(),
                     {0xFF, static_cast<uint8_t>(Char), static_cast<uint8_t>(Char >> 8)});
    }
  }
  return Encoded;
}

char16_t* PoolText(std::u16string_view Text) {
  void* Block = nullptr;
  FUZZ_REQUIRE(SavedBootServices->AllocatePool(EfiBootServicesData, 2 * (Text.size() + 1),
                                               &Block) == EFI_SUCCESS,
               "the fuzz target's own text block");
  auto* Chars = static_cast<char16_t*>(Block);
  std::memcpy(Chars, Text.data(), 2 * Text.size());
  Chars[Text.size()] = 0;
  return Chars;
}

uint8_t* PoolBytes(std::span<const uint8_t> Data) {
  void* Block = nullptr;
  FUZZ_REQUIRE(SavedBootServices->AllocatePool(EfiBootServicesData, Data.empty() ? 1 : Data.size(),
                                               &Block) == EFI_SUCCESS,
               "the fuzz target's own byte block");
  // An empty span may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (!Data.empty()) {
    std::memcpy(Block, Data.data(), Data.size());
  }
  return static_cast<uint8_t*>(Block);
}

void FreePool(const void* Block) {
  SavedBootServices->FreePool(const_cast<void*>(Block));
}

std::u16string TextOf(const char16_t* Text) {
  return Text == nullptr ? std::u16string() : std::u16string(Text);
}

Bytes NodeBytes(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const auto* Start = reinterpret_cast<const uint8_t*>(Node);
  // The length comes from the node's own header, so that many bytes must be readable at Node.
  return Bytes(Start, Start + DevicePathNodeLength(Node));
}

std::string Printable(std::u16string_view Text) {
  std::string Result;
  for (char16_t Char : Text) {
    if (Char >= 0x20 && Char < 0x7F && Char != '\\') {
      Result.push_back(static_cast<char>(Char));
    } else {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\u%04X", static_cast<unsigned>(Char));
      Result += Escape;
    }
  }
  return Result;
}

std::string Hex(std::span<const uint8_t> Data) {
  std::string Result;
  char Pair[3];
  for (uint8_t Byte : Data) {
    std::snprintf(Pair, sizeof Pair, "%02X", Byte);
    Result += Pair;
  }
  return Result;
}

void CheckPool(host::Firmware& Firmware, EFI_MEMORY_TYPE Kept) {
  std::string Leaks = Firmware.Leaks(Kept);
  // Leaks are tested first, so an input with both leaks and misuse is reported as a leak.
  FUZZ_REQUIRE(Leaks.empty(), "pool blocks left behind:\n" + Leaks);
  const std::vector<std::string>& Problems = Firmware.Pool().Problems();
  FUZZ_REQUIRE(Problems.empty(), "pool misuse: " + (Problems.empty() ? "" : Problems.front()));
}

} // namespace fuzz
