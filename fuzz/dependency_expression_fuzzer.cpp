// The dependency expression decoder and evaluator on arbitrary bytes. Input: a byte whose bits
// say which protocols are installed (a PUSH's GUID counts as installed when bit Data1 % 8 is
// set), then the expression. Checks: a refusal names an offset inside the expression, in its
// words and as its Offset; an accepted expression is steps at rising offsets that end with its
// END at the last byte, holds no BEFORE, AFTER or SOR, and written back step by step gives the
// same bytes; the evaluation is a value or a refusal at one of the steps, and the same with the
// protocols read from a handle database that holds exactly the installed ones.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/firmware/dependency_evaluator.h"
#include "host/support/byte_reader.h"
#include "host/support/hex_text.h"
#include "host/volume/dependency_expression.h"

namespace {

using host::DependencyOpcode;

void CheckRefusal(const host::Error& Refusal, uint64_t Limit) {
  FUZZ_REQUIRE(Refusal.Offset && *Refusal.Offset <= Limit,
               "a refusal without an offset inside the expression: " + Refusal.Message);
  std::string Prefix = "offset " + host::HexText(*Refusal.Offset) + ": ";
  FUZZ_REQUIRE(Refusal.Message.rfind(Prefix, 0) == 0,
               "a refusal whose words give another offset: " + Refusal.Message);
}

fuzz::Bytes Written(const std::vector<host::DependencyStep>& Steps) {
  fuzz::Bytes Out;
  for (const host::DependencyStep& Step : Steps) {
    Out.push_back(uint8_t(Step.Opcode));
    if (Step.Opcode == DependencyOpcode::Push) {
      uint8_t Guid[sizeof(EFI_GUID)];
      host::ByteWriter(Guid).PutGuid(0, Step.Guid);
      Out.insert(Out.end(), Guid, Guid + sizeof Guid);
    }
  }
  return Out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::InputReader Input({Data, Size});
  const uint8_t Installed = Input.U8();
  std::span<const uint8_t> Expression = Input.Rest();
  fuzz::Bytes Copy(Expression.begin(), Expression.end());

  auto Steps = host::DecodeDependencyExpression(Copy);
  if (!Steps) {
    CheckRefusal(Steps.Failure(), Copy.size());
    return 0;
  }
  const std::vector<host::DependencyStep>& All = Steps.Value();
  FUZZ_REQUIRE(!All.empty() && All.back().Opcode == DependencyOpcode::End &&
                   All.back().Offset + 1 == Copy.size(),
               "an accepted expression that does not end with END at its last byte");
  for (size_t Index = 0; Index < All.size(); ++Index) {
    DependencyOpcode Opcode = All[Index].Opcode;
    FUZZ_REQUIRE(Opcode != DependencyOpcode::Before && Opcode != DependencyOpcode::After &&
                     Opcode != DependencyOpcode::Sor,
                 "BEFORE, AFTER or SOR accepted");
    FUZZ_REQUIRE(Index == 0 || All[Index].Offset > All[Index - 1].Offset, "steps out of order");
  }
  FUZZ_REQUIRE(Written(All) == Copy, "the steps written back are other bytes");

  auto Query = [Installed](const EFI_GUID& Protocol) {
    return ((Installed >> (Protocol.Data1 % 8)) & 1) != 0;
  };
  auto Value = host::EvaluateDependencies(All, Query);
  if (!Value) {
    CheckRefusal(Value.Failure(), Copy.size());
    bool AtStep = false;
    for (const host::DependencyStep& Step : All) {
      AtStep = AtStep || Step.Offset == *Value.Failure().Offset;
    }
    FUZZ_REQUIRE(AtStep, "an evaluation refused at no step: " + Value.Failure().Message);
  }

  // The same installed set as a handle database: one handle per installed GUID pushed.
  host::HandleDatabase Handles;
  static int Interface = 0;
  for (const host::DependencyStep& Step : All) {
    if (Step.Opcode == DependencyOpcode::Push && Query(Step.Guid)) {
      EFI_HANDLE Handle = nullptr;
      Handles.InstallProtocol(&Handle, Step.Guid, &Interface);
    }
  }
  auto FromHandles = host::EvaluateDependencies(All, Handles);
  FUZZ_REQUIRE(FromHandles.Ok() == Value.Ok() &&
                   (!Value.Ok() || FromHandles.Value() == Value.Value()),
               "the handle database gives another result");
  return 0;
}
