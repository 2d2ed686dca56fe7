// Boot variables by kind, and whether their data decodes as that kind.
#include "host/bootvar/boot_variables.h"

#include "host/bootvar/load_option.h"
#include "host/support/number_text.h"

namespace host {

BootVariableKind ClassifyBootVariable(const std::string& Name) {
  if (ParseLoadOptionName(Name)) {
    return BootVariableKind::Entry;
  }
  if (Name == BootVariableName::BootOrder || Name == BootVariableName::DriverOrder) {
    return BootVariableKind::Order;
  }
  if (Name == BootVariableName::BootNext) {
    return BootVariableKind::Next;
  }
  return Name == BootVariableName::Timeout ? BootVariableKind::Timeout : BootVariableKind::Other;
}

namespace {

Outcome Checked(const std::optional<Error>& Fault) {
  return Fault ? Outcome(*Fault) : Outcome(Done{});
}

} // namespace

Outcome CheckBootVariable(const std::string& Name, std::span<const uint8_t> Data) {
  switch (ClassifyBootVariable(Name)) {
  case BootVariableKind::Entry:
    return Checked(DecodeLoadOption(Data).Error);
  case BootVariableKind::Order:
    return Checked(DecodeOptionOrder(Data).Error);
  case BootVariableKind::Next:
  case BootVariableKind::Timeout:
    return Checked(DecodeVariableNumber(Data).Error);
  case BootVariableKind::Other:
    break;
  }
  return Error(Name + " is not a boot variable");
}

std::optional<uint16_t> ParseOptionNumber(const std::string& Text) {
  if (Text.empty() || Text.size() > 4) {
    return std::nullopt;
  }
  NumberReading Read = ReadNumber(Text, NumberBase::Hexadecimal, 0xFFFF);
  if (!Read) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(Read.Value);
}

} // namespace host
