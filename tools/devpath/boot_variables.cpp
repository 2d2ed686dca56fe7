// Boot variables by kind: decoded, checked and summed up in one line.
#include "tools/devpath/boot_variables.h"

#include <fmt/format.h>

#include "host/pathtext/path_text.h"
#include "tools/devpath/load_option.h"
#include "tools/devpath/shown_text.h"

namespace devpath {

// Sorts boot variables by name, checks their data as that kind and words them in one line.
// BootVariableFault and BootVariableSummary both switch on ClassifyBootVariable's answer, so a new
// kind needs a case in each. The summary asks for the fault first and decodes again only when
// there is none. ParseOptionNumber stands apart and reads an entry number from text.
BootVariableKind ClassifyBootVariable(const std::string& Name) {
  if (ParseLoadOptionName(Name)) {
    return BootVariableKind::Entry;
  }
  if (Name == "BootOrder" || Name == "DriverOrder") {
    return BootVariableKind::Order;
  }
  if (Name == "BootNext") {
    return BootVariableKind::Next;
  }
  return Name == "Timeout" ? BootVariableKind::Timeout : BootVariableKind::Other;
}

std::optional<host::Error> BootVariableFault(const std::string& Name,
                                             std::span<const uint8_t> Data) {
  switch (ClassifyBootVariable(Name)) {
  case BootVariableKind::Entry:
    return DecodeLoadOption(Data).Error;
  case BootVariableKind::Order:
    return DecodeOptionOrder(Data).Error;
  case BootVariableKind::Next:
  case BootVariableKind::Timeout:
    return DecodeVariableNumber(Data).Error;
  case BootVariableKind::Other:
    break;
  }
  // Reached only for Other: a name of no known kind is a fault whatever its data.
  return host::Error(Name + " is not a boot variable");
}

std::string OrderText(std::span<const uint16_t> Numbers) {
  std::string Text;
  for (uint16_t Number : Numbers) {
    // The comma goes before every number but the first: 3 and 1 give "0003", then "0003,0001".
    Text += fmt::format("{}{:04X}", Text.empty() ? "" : ",", Number);
  }
  return Text.empty() ? "(empty)" : Text;
}

std::string BootVariableSummary(const std::string& Name, std::span<const uint8_t> Data) {
  // Other never gets past this check, as it has a fault for any data, so the empty return at the
  // end only completes the function.
  if (std::optional<host::Error> Fault = BootVariableFault(Name, Data)) {
    return fmt::format("does not decode: byte 0x{:X}: {}", Fault->Offset.value_or(0),
                       Fault->Message);
  }
  switch (ClassifyBootVariable(Name)) {
  case BootVariableKind::Entry: {
    LoadOption Option = DecodeLoadOption(Data);
    std::string Line = (Option.Attributes & LoadOptionAttribute::Active) != 0 ? "* " : "  ";
    Line += ShownText(Option.Description, Backslash::Escaped);
    for (const LoadOptionPath& Path : Option.FilePaths) {
      host::Result<PathText> Text = BytesToPathText(Path.Bytes, false, false);
      Line +=
          "\t" + (Text ? ShownText(Text->Text, Backslash::Kept) : "(path: " + Text.Message() + ")");
    }
    return Line;
  }
  case BootVariableKind::Order:
    return OrderText(DecodeOptionOrder(Data).Numbers);
  case BootVariableKind::Next:
    return fmt::format("{:04X}", DecodeVariableNumber(Data).Value.value_or(0));
  case BootVariableKind::Timeout:
    return fmt::format("{} seconds", DecodeVariableNumber(Data).Value.value_or(0));
  case BootVariableKind::Other:
    break;
  }
  return "";
}

std::optional<uint16_t> ParseOptionNumber(const std::string& Text) {
  // Four digits at most keep the value within 16 bits, FFFF being the largest. Leading zeros
  // count, so "00001" is refused.
  if (Text.empty() || Text.size() > 4) {
    return std::nullopt;
  }
  uint16_t Number = 0;
  for (char Char : Text) {
    int Digit = Char >= '0' && Char <= '9'   ? Char - '0'
                : Char >= 'a' && Char <= 'f' ? Char - 'a' + 10
                : Char >= 'A' && Char <= 'F' ? Char - 'A' + 10
                                             : -1;
    if (Digit < 0) {
      return std::nullopt;
    }
    // "1A" gives 1, then 1 * 16 + 10 = 26. A prefix as in "0x1" never gets here, since 'x' is no
    // digit.
    Number = static_cast<uint16_t>(Number * 16 + Digit);
  }
  return Number;
}

} // namespace devpath
