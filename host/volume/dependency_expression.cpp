// The DXE dependency expression's bytes: written for the packed driver, read for the dispatcher.
#include "host/volume/dependency_expression.h"

#include "host/support/byte_reader.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

// Writes and reads a postfix program: one opcode byte per step, with a 16-byte GUID after those
// that TakesGuid accepts. EncodeAllOf builds the conjunction of a protocol list;
// DecodeDependencyExpression turns bytes into steps that keep their offsets, and stops at the
// first fault. Decoding checks form alone, not whether AND, OR or NOT find enough operands.
constexpr uint64_t GuidSize = sizeof(EFI_GUID);

bool TakesGuid(DependencyOpcode Opcode) {
  return Opcode == DependencyOpcode::Before || Opcode == DependencyOpcode::After ||
         Opcode == DependencyOpcode::Push;
}

// The offset goes into both the text and the Error's Offset, so a caller must not prefix it again.
Error At(uint64_t Offset, const std::string& What) {
  return Error(Offset, "offset " + HexText(Offset) + ": " + What);
}

} // namespace

const char* DependencyOpcodeName(DependencyOpcode Opcode) {
  switch (Opcode) {
  case DependencyOpcode::Before:
    return "BEFORE";
  case DependencyOpcode::After:
    return "AFTER";
  case DependencyOpcode::Push:
    return "PUSH";
  case DependencyOpcode::And:
    return "AND";
  case DependencyOpcode::Or:
    return "OR";
  case DependencyOpcode::Not:
    return "NOT";
  case DependencyOpcode::True:
    return "TRUE";
  case DependencyOpcode::False:
    return "FALSE";
  case DependencyOpcode::End:
    return "END";
  case DependencyOpcode::Sor:
    return "SOR";
  }
  return "?";
}

std::vector<uint8_t> EncodeAllOf(std::span<const EFI_GUID> Protocols) {
  std::vector<uint8_t> Out;
  if (Protocols.empty()) {
    Out.push_back(uint8_t(DependencyOpcode::True));
  }
  for (size_t Index = 0; Index < Protocols.size(); ++Index) {
    uint8_t Guid[GuidSize];
    ByteWriter(Guid).PutGuid(0, Protocols[Index]);
    Out.push_back(uint8_t(DependencyOpcode::Push));
    Out.insert(Out.end(), Guid, Guid + GuidSize);
    // An AND follows every push but the first, so evaluation needs at most two stacked operands:
    // A, B, C becomes PUSH A, PUSH B, AND, PUSH C, AND, END, which is 54 bytes. An empty list
    // gives TRUE, END.
    if (Index != 0) {
      Out.push_back(uint8_t(DependencyOpcode::And));
    }
  }
  Out.push_back(uint8_t(DependencyOpcode::End));
  return Out;
}

Result<std::vector<DependencyStep>>
DecodeDependencyExpression(std::span<const uint8_t> Expression) {
  ByteReader Read(Expression);
  std::vector<DependencyStep> Steps;
  uint64_t Offset = 0;
  while (Offset < Expression.size()) {
    uint8_t Byte = Read.U8(Offset);
    // Checked before the cast; the test relies on Sor having the highest opcode value.
    if (Byte > uint8_t(DependencyOpcode::Sor)) {
      return At(Offset, "unknown dependency opcode " + HexText(Byte));
    }
    DependencyStep Step;
    Step.Opcode = DependencyOpcode(Byte);
    Step.Offset = Offset;
    const char* Name = DependencyOpcodeName(Step.Opcode);
    if (Step.Opcode == DependencyOpcode::Before || Step.Opcode == DependencyOpcode::After ||
        Step.Opcode == DependencyOpcode::Sor) {
      return At(Offset, std::string(Name) +
                            " is not dispatched here: the host orders drivers by the protocols "
                            "installed alone");
    }
    ++Offset;
    if (TakesGuid(Step.Opcode)) {
      // For a PUSH at offset 0 of a 10-byte expression, Offset is now 1 and the message reports
      // 0x9 bytes, placed at the opcode rather than at the missing GUID.
      if (!Read.Contains(Offset, GuidSize)) {
        return At(Step.Offset, std::string(Name) + " needs a 16-byte GUID, the expression ends " +
                                   HexText(Expression.size() - Offset) + " bytes after it");
      }
      Step.Guid = Read.Guid(Offset);
      Offset += GuidSize;
    }
    Steps.push_back(Step);
    if (Step.Opcode == DependencyOpcode::End) {
      // END must be the last byte, so even padding is refused: TRUE, END and one more byte fail at
      // offset 0x2.
      if (Offset != Expression.size()) {
        return At(Offset, HexText(Expression.size() - Offset) + " bytes after END");
      }
      return Steps;
    }
  }
  // An empty expression also ends here, with offset 0.
  return At(Expression.size(), "the expression ends without END");
}

} // namespace host
