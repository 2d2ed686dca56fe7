// DXE dependency expressions as a driver file's EFI_SECTION_DXE_DEPEX stores them: the opcodes,
// the encoding of "all of these protocols", and the decoding into steps that the firmware
// substitute evaluates against the protocols it has installed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/uefi/efi_types.h"
#include "host/support/result.h"

namespace host {

enum class DependencyOpcode : uint8_t {
  Before = 0x00, // + EFI_GUID
  After = 0x01,  // + EFI_GUID
  Push = 0x02,   // + EFI_GUID: true when that protocol is installed
  And = 0x03,
  Or = 0x04,
  Not = 0x05,
  True = 0x06,
  False = 0x07,
  End = 0x08,
  Sor = 0x09,
};

// "PUSH", "AND", ...; "opcode 0x<n>" is the caller's to write for any other byte.
const char* DependencyOpcodeName(DependencyOpcode Opcode);

struct DependencyStep {
  DependencyOpcode Opcode = DependencyOpcode::End;
  EFI_GUID Guid{};     // PUSH only
  uint64_t Offset = 0; // of the opcode byte in the expression
};

// PUSH each protocol, an AND after every one but the first, END: what the driver needs before
// it can run. With no protocol, TRUE END.
std::vector<uint8_t> EncodeAllOf(std::span<const EFI_GUID> Protocols);

// The steps of Expression up to and including its END. Refused, with the offset: an unknown
// opcode, a GUID cut short, no END, bytes after END, and BEFORE, AFTER and SOR by name, as the
// host dispatches by protocols alone and keeps no order of files against each other.
Result<std::vector<DependencyStep>> DecodeDependencyExpression(std::span<const uint8_t> Expression);

} // namespace host
