// The boolean stack machine of DXE dependency expressions.
#include "host/firmware/dependency_evaluator.h"

#include <string>
#include <vector>

#include "host/support/hex_text.h"

namespace host {
namespace {

// The offset goes into the Error twice, as its position and in hexadecimal at the start of the
// text, so a message read on its own still locates the step.
Error At(const DependencyStep& Step, const std::string& What) {
  return Error(Step.Offset, "offset " + HexText(Step.Offset) + ": " +
                                DependencyOpcodeName(Step.Opcode) + " " + What);
}

} // namespace

// Operands are pushed and operators work on the top of the stack. With A installed and B not, the
// steps Push A, Push B, Not, And, End give the stacks [1], [1 0], [1 1], [1], and End returns
// true.
Result<bool> EvaluateDependencies(std::span<const DependencyStep> Steps,
                                  const ProtocolQuery& Installed) {
  std::vector<bool> Stack;
  for (const DependencyStep& Step : Steps) {
    switch (Step.Opcode) {
    case DependencyOpcode::Push:
      Stack.push_back(Installed(Step.Guid));
      break;
    case DependencyOpcode::True:
      Stack.push_back(true);
      break;
    case DependencyOpcode::False:
      Stack.push_back(false);
      break;
    case DependencyOpcode::Not:
      if (Stack.empty()) {
        return At(Step, "with no value to negate");
      }
      Stack.back() = !Stack.back();
      break;
    case DependencyOpcode::And:
    case DependencyOpcode::Or: {
      if (Stack.size() < 2) {
        return At(Step, "needs two values, the stack holds " + std::to_string(Stack.size()));
      }
      // Popping the right operand leaves the left one on top, where the result overwrites it: two
      // values become one.
      bool Right = Stack.back();
      Stack.pop_back();
      Stack.back() =
          Step.Opcode == DependencyOpcode::And ? Stack.back() && Right : Stack.back() || Right;
      break;
    }
    case DependencyOpcode::End:
      // The first END decides the result; steps after it are not looked at.
      if (Stack.size() != 1) {
        return At(Step, "leaves " + std::to_string(Stack.size()) + " values, not one");
      }
      return bool(Stack.back());
    case DependencyOpcode::Before:
    case DependencyOpcode::After:
    case DependencyOpcode::Sor:
      return At(Step, "is not dispatched here");
    }
  }
  // Reached only when no step was an END, which includes an empty expression, refused at offset 0.
  uint64_t End = Steps.empty() ? 0 : Steps.back().Offset + 1;
  return Error(End, "offset " + HexText(End) + ": the expression ends without END");
}

// Each Push asks the database directly rather than through the boot service, so evaluation adds
// nothing to the injector's LocateProtocol tally and cannot meet a planned failure.
Result<bool> EvaluateDependencies(std::span<const DependencyStep> Steps,
                                  const HandleDatabase& Handles) {
  return EvaluateDependencies(Steps, [&Handles](const EFI_GUID& Protocol) {
    void* Interface = nullptr;
    return !EFI_ERROR(Handles.LocateProtocol(&Protocol, &Interface));
  });
}

} // namespace host
