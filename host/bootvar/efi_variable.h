// UEFI variables as Linux's efivarfs shows them: a file "Name-guid" holding the 4-byte
// attribute word and then the data. The names and data of the boot manager's variables
// (UEFI 2.10, 3.3): Boot####, Driver####, BootOrder, DriverOrder, and the text that a load
// option's optional data may hold.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/uefi/efi_variable.h"
#include "host/support/result.h"

namespace host {

// EfiGlobalVariableGuid as efivarfs writes it in file names.
constexpr std::string_view GlobalVariableGuidText = "8be4df61-93ca-11d2-aa0d-00e098032b8c";

// The contents of an efivarfs file: Data views the bytes given to SplitVariableFile.
struct VariableFile {
  uint32_t Attributes = 0;
  std::span<const uint8_t> Data;
};

// Fails (at offset 0) for fewer than 4 bytes: no attribute word, no data.
host::Result<VariableFile> SplitVariableFile(std::span<const uint8_t> File);
// The file contents: Attributes, little-endian, then Data.
std::vector<uint8_t> MakeVariableFile(uint32_t Attributes, std::span<const uint8_t> Data);

// "Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c" -> Name "Boot0001", Guid the rest (as
// written). Absent when the name does not end in a GUID of the usual 36-character form.
struct VariableName {
  std::string Name;
  std::string Guid;
};
std::optional<VariableName> SplitVariableFileName(std::string_view FileName);
// Whether two GUID texts are the same GUID, in any case.
bool SameGuidText(std::string_view Left, std::string_view Right);
// Whether Guid (any case) is the global-variable GUID.
bool IsGlobalVariableGuid(std::string_view Guid);

enum class LoadOptionKind { Boot, Driver };

struct LoadOptionName {
  LoadOptionKind Kind = LoadOptionKind::Boot;
  uint16_t Number = 0;
};
// "Boot####" or "Driver####" with four upper-case hexadecimal digits, as UEFI names them.
std::optional<LoadOptionName> ParseLoadOptionName(std::string_view Name);
// "Boot000A".
std::string LoadOptionVariableName(LoadOptionName Name);
// "Boot" or "Driver".
const char* LoadOptionKindName(LoadOptionKind Kind);

// BootOrder and DriverOrder: an array of 16-bit option numbers, little-endian.
struct OptionOrder {
  std::vector<uint16_t> Numbers;
  std::optional<host::Error> Error; // an odd size: the numbers before the last byte are kept
};
OptionOrder DecodeOptionOrder(std::span<const uint8_t> Data);
std::vector<uint8_t> EncodeOptionOrder(std::span<const uint16_t> Numbers);

// BootCurrent, BootNext and Timeout: one 16-bit number, little-endian.
struct VariableNumber {
  std::optional<uint16_t> Value;    // absent when the data holds fewer than 2 bytes
  std::optional<host::Error> Error; // a size other than 2: where the number or the data ends
};
VariableNumber DecodeVariableNumber(std::span<const uint8_t> Data);
std::vector<uint8_t> EncodeVariableNumber(uint16_t Number);

// Optional data as UCS-2 text, when it decodes cleanly: an even, non-zero size; printable
// characters of Latin-1 (U+0020 to U+007E, U+00A0 to U+00FF), tab and line breaks (LF, CR); at
// most one 0 character, as the last one, which is not part of the text.
std::optional<std::u16string> OptionalDataAsUcs2(std::span<const uint8_t> Data);

// Optional data as text in whichever encoding it decodes cleanly in: UCS-2 as OptionalDataAsUcs2
// says, else 8-bit text, which loaders that take an ASCII command line are given: well-formed
// UTF-8 of the same characters (printable ones from U+0020, except U+007F to U+009F, tab, LF
// and CR), at most one 0 byte, as the last one.
struct OptionalText {
  std::string Utf8;
  const char* Encoding; // "UCS-2", "ASCII" (every byte below 0x80) or "UTF-8"
};
std::optional<OptionalText> OptionalDataAsText(std::span<const uint8_t> Data);

} // namespace host
