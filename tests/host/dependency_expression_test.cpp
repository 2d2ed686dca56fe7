// Dependency expressions: the encoding the packed driver carries, the decoder's refusals with
// their offsets, and the evaluation against installed protocols, including a real handle
// database.
#include <gtest/gtest.h>

#include <vector>

#include "base/uefi/efi_acpi_table.h"
#include "base/uefi/efi_firmware_volume.h"
#include "host/firmware/dependency_evaluator.h"
#include "host/support/guid.h"
#include "host/volume/dependency_expression.h"

namespace {

using Bytes = std::vector<uint8_t>;
using host::DependencyOpcode;

// The tests build byte strings in the form a driver's dependency section stores, decode them into
// steps and evaluate those steps against a set of installed protocols. The builders Op, WithGuid
// and Join assemble each expression, so an offset expected in a table is the sum of the sizes
// joined before it: 17 bytes for a PUSH, one for a plain opcode. Decoding has to succeed before
// evaluation is tried, and each stage has its own refusals. The decoder judges opcodes, GUID
// lengths and END, while the evaluator judges what is on the stack. Two GUIDs, one treated as
// installed and one not, stand for true and false operands.
constexpr EFI_GUID Installed = {0x11111111, 0x2222, 0x3333, {4, 5, 6, 7, 8, 9, 10, 11}};
// This differs from Installed in every field, so a comparison of any one part of the GUID tells
// the two apart.
constexpr EFI_GUID Missing = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {1, 2, 3, 4, 5, 6, 7, 8}};

Bytes Op(DependencyOpcode Opcode) {
  return {uint8_t(Opcode)};
}

// The opcode and the GUID as stored: Data1, Data2, Data3 little-endian, then Data4.
Bytes WithGuid(DependencyOpcode Opcode, const EFI_GUID& Guid) {
  Bytes Out = {uint8_t(Opcode)};
  for (unsigned Index = 0; Index < 4; ++Index) {
    Out.push_back(uint8_t(Guid.Data1 >> (8 * Index)));
  }
  Out.insert(Out.end(), {uint8_t(Guid.Data2), uint8_t(Guid.Data2 >> 8), uint8_t(Guid.Data3),
                         uint8_t(Guid.Data3 >> 8)});
  Out.insert(Out.end(), Guid.Data4, Guid.Data4 + 8);
  return Out;
}

// Adds no separators or padding, which is what lets the tables state offsets by adding up part
// sizes.
Bytes Join(std::initializer_list<Bytes> Parts) {
  Bytes All;
  for (const Bytes& Part : Parts) {
    All.insert(All.end(), Part.begin(), Part.end());
  }
  return All;
}

// Takes its argument by value, so the caller's bytes stay whole. The expression must not be empty,
// because pop_back on an empty vector is undefined.
Bytes WithoutLast(Bytes Expression) {
  Expression.pop_back();
  return Expression;
}

// These constants are built at run time, in the order they are written. The case tables below copy
// them while being built themselves, so the constants have to stay above the tables in this file.
const Bytes PushYes = WithGuid(DependencyOpcode::Push, Installed);
const Bytes PushNo = WithGuid(DependencyOpcode::Push, Missing);
const Bytes And = Op(DependencyOpcode::And);
const Bytes Or = Op(DependencyOpcode::Or);
const Bytes Not = Op(DependencyOpcode::Not);
const Bytes True = Op(DependencyOpcode::True);
const Bytes False = Op(DependencyOpcode::False);
const Bytes End = Op(DependencyOpcode::End);

// The protocol lookup handed to the evaluator in place of a handle database: a PUSH of Installed
// gives true and a PUSH of any other GUID gives false.
bool OnlyInstalled(const EFI_GUID& Protocol) {
  return host::SameGuid(Protocol, Installed);
}

TEST(DependencyExpression, EncodesAllOfAsPushesJoinedByAnd) {
  const EFI_GUID Two[] = {Installed, Missing};
  EXPECT_EQ(host::EncodeAllOf(Two), Join({PushYes, PushNo, And, End}));
  // One GUID already leaves the single value END wants, so no AND follows it.
  EXPECT_EQ(host::EncodeAllOf(std::span(Two, 1)), Join({PushYes, End}));
  // With no needs, TRUE supplies that value. A bare END would be refused by the evaluator for
  // leaving 0 values.
  EXPECT_EQ(host::EncodeAllOf({}), Join({True, End}));
}

TEST(DependencyExpression, PackedDriverNeedsTheAcpiTableAndVolumeProtocols) {
  const EFI_GUID Needs[] = {EfiAcpiTableProtocolGuid, EfiFirmwareVolume2ProtocolGuid};
  auto Steps = host::DecodeDependencyExpression(host::EncodeAllOf(Needs));
  ASSERT_TRUE(Steps) << Steps.Message();
  // Two PUSH steps, the AND and the END. END is kept as a step of its own, which the evaluator
  // relies on to know the expression is complete.
  ASSERT_EQ(Steps.Value().size(), 4u);
  EXPECT_TRUE(host::SameGuid(Steps.Value()[0].Guid, EfiAcpiTableProtocolGuid));
  EXPECT_TRUE(host::SameGuid(Steps.Value()[1].Guid, EfiFirmwareVolume2ProtocolGuid));
  // The first PUSH takes bytes 0 to 16, one opcode and 16 of GUID, so the second starts at 17.
  EXPECT_EQ(Steps.Value()[1].Offset, 17u);
  EXPECT_EQ(Steps.Value()[2].Opcode, DependencyOpcode::And);
  EXPECT_EQ(Steps.Value()[3].Opcode, DependencyOpcode::End);
}

struct EvaluationCase {
  const char* Name;
  Bytes Expression;
  bool Value;
};

// Operands come before their operator. In the nested row the stack goes yes, no; NOT makes it yes,
// true; AND leaves true; FALSE is pushed and OR leaves true. In the last row AND turns false,
// true, true into false, true, and OR gives true; an AND that took the whole stack would leave OR
// one value short.
const EvaluationCase EvaluationCases[] = {
    {"TRUE", Join({True, End}), true},
    {"FALSE", Join({False, End}), false},
    {"an installed protocol", Join({PushYes, End}), true},
    {"a protocol not installed", Join({PushNo, End}), false},
    {"AND of both kinds", Join({PushYes, PushNo, And, End}), false},
    {"AND of two installed", Join({PushYes, PushYes, And, End}), true},
    {"OR of both kinds", Join({PushNo, PushYes, Or, End}), true},
    {"OR of two missing", Join({PushNo, PushNo, Or, End}), false},
    {"NOT of a missing protocol", Join({PushNo, Not, End}), true},
    {"NOT of TRUE", Join({True, Not, End}), false},
    {"nested: (yes AND NOT no) OR FALSE", Join({PushYes, PushNo, Not, And, False, Or, End}), true},
    {"AND applies to the top two only", Join({False, True, True, And, Or, End}), true},
};

TEST(DependencyExpression, EvaluatesPostfixAgainstTheProtocolsInstalled) {
  for (const EvaluationCase& C : EvaluationCases) {
    SCOPED_TRACE(C.Name);
    auto Steps = host::DecodeDependencyExpression(C.Expression);
    // The result itself tells whether decoding worked, so it is tested before Value() is used. The
    // same holds for the evaluation below, where a successful result can still carry the answer
    // false.
    ASSERT_TRUE(Steps) << Steps.Message();
    auto Value = host::EvaluateDependencies(Steps.Value(), OnlyInstalled);
    ASSERT_TRUE(Value) << Value.Message();
    EXPECT_EQ(Value.Value(), C.Value);
  }
}

// Used by both refusal tables, for decoding and for evaluation. Offset repeats in decimal the
// number that Message gives in hexadecimal, since the failure carries it as a separate field too.
struct RefusalCase {
  const char* Name;
  Bytes Expression;
  uint64_t Offset;
  const char* Message;
};

// Offsets point at the opcode in question, or at the place where END was expected. In the cut GUID
// row, 34 bytes less one leave 33: the second PUSH is at 17 and 15 bytes, 0xF, follow its opcode.
// Without END, two PUSH steps and an AND end at 17 + 17 + 1 = 35, which is 0x23.
const RefusalCase DecodeRefusals[] = {
    // Orders this driver against another file: the host keeps no such order.
    {"BEFORE", Join({WithGuid(DependencyOpcode::Before, Installed), End}), 0,
     "offset 0x0: BEFORE is not dispatched here"},
    {"AFTER", Join({WithGuid(DependencyOpcode::After, Installed), End}), 0,
     "offset 0x0: AFTER is not dispatched here"},
    // The schedule-on-request opcode, first as it must be.
    {"SOR", Join({Op(DependencyOpcode::Sor), PushYes, End}), 0,
     "offset 0x0: SOR is not dispatched here"},
    // An opcode past SOR.
    {"unknown opcode", Join({PushYes, Bytes{0x0A}, End}), 17,
     "offset 0x11: unknown dependency opcode 0xA"},
    // The GUID of the second PUSH is one byte short.
    {"GUID cut short", WithoutLast(Join({PushYes, PushYes})), 17,
     "offset 0x11: PUSH needs a 16-byte GUID, the expression ends 0xF bytes after it"},
    // Nothing at all.
    {"empty", {}, 0, "offset 0x0: the expression ends without END"},
    // The values but no END.
    {"no END", Join({PushYes, PushYes, And}), 35, "offset 0x23: the expression ends without END"},
    // Something after END.
    {"bytes after END", Join({True, End, True}), 2, "offset 0x2: 0x1 bytes after END"},
};

TEST(DependencyExpression, DecoderRefusesWithTheOffset) {
  for (const RefusalCase& C : DecodeRefusals) {
    SCOPED_TRACE(C.Name);
    auto Steps = host::DecodeDependencyExpression(C.Expression);
    ASSERT_FALSE(Steps);
    // rfind with position 0 matches only at the start, so the decoder may add more text after the
    // expected part. The evaluator's messages are compared whole further down.
    EXPECT_EQ(Steps.Message().rfind(C.Message, 0), 0u) << Steps.Message();
    // Guards the dereference in the next check, as the offset is optional.
    ASSERT_TRUE(Steps.Failure().Offset);
    EXPECT_EQ(*Steps.Failure().Offset, C.Offset);
  }
}

// Each row is well formed for the decoder, which does not follow the stack; the fault shows only
// when the steps run. TRUE takes one byte and PUSH 17, so in the row with two values END sits at
// 18, or 0x12.
const RefusalCase EvaluationRefusals[] = {
    // AND with one value beneath it.
    {"AND short of a value", Join({True, And, End}), 1,
     "offset 0x1: AND needs two values, the stack holds 1"},
    // OR with none.
    {"OR on an empty stack", Join({Or, End}), 0,
     "offset 0x0: OR needs two values, the stack holds 0"},
    // NOT with nothing to negate.
    {"NOT on an empty stack", Join({Not, True, End}), 0, "offset 0x0: NOT with no value to negate"},
    // Two values left: an operator is missing.
    {"two values at END", Join({True, PushYes, End}), 18,
     "offset 0x12: END leaves 2 values, not one"},
    // END alone.
    {"no value at END", End, 0, "offset 0x0: END leaves 0 values, not one"},
};

TEST(DependencyExpression, EvaluationRefusesAMalformedStackWithTheOffset) {
  for (const RefusalCase& C : EvaluationRefusals) {
    SCOPED_TRACE(C.Name);
    auto Steps = host::DecodeDependencyExpression(C.Expression);
    // Proves that the refusal below comes from the evaluator and not from the decoder.
    ASSERT_TRUE(Steps) << Steps.Message();
    auto Value = host::EvaluateDependencies(Steps.Value(), OnlyInstalled);
    ASSERT_FALSE(Value);
    EXPECT_EQ(Value.Message(), C.Message);
    ASSERT_TRUE(Value.Failure().Offset);
    EXPECT_EQ(*Value.Failure().Offset, C.Offset);
  }
}

TEST(DependencyExpression, StepsWithoutEndAreRefused) {
  // The step is written by hand because the decoder would refuse an expression without END. Its
  // TRUE is one byte at offset 0, so the missing END is reported at 0x1.
  const host::DependencyStep Steps[] = {{DependencyOpcode::True, {}, 0}};
  auto Value = host::EvaluateDependencies(Steps, OnlyInstalled);
  ASSERT_FALSE(Value);
  EXPECT_EQ(Value.Message(), "offset 0x1: the expression ends without END");
}

TEST(DependencyExpression, EvaluatesAgainstAHandleDatabase) {
  host::HandleDatabase Handles;
  auto Steps = host::DecodeDependencyExpression(Join({PushYes, End}));
  ASSERT_TRUE(Steps);
  // The same decoded steps are evaluated twice, before and after the install. The answer must
  // therefore come from the database's state at the time of the call, not from decoding.
  auto Before = host::EvaluateDependencies(Steps.Value(), Handles);
  ASSERT_TRUE(Before);
  // A missing protocol is an answer of false, not a failure: the result above is good and its
  // value says no.
  EXPECT_FALSE(Before.Value());
  EFI_HANDLE Handle = nullptr;
  // Only the address matters, as something to install; the evaluation asks whether the protocol is
  // there.
  int Interface = 0;
  ASSERT_EQ(Handles.InstallProtocol(&Handle, Installed, &Interface), EFI_SUCCESS);
  auto After = host::EvaluateDependencies(Steps.Value(), Handles);
  ASSERT_TRUE(After);
  EXPECT_TRUE(After.Value());
}

} // namespace
