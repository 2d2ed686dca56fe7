// Boot variables summed up in one line.
#include "tools/devpath/boot_variable_summary.h"

#include <fmt/format.h>

#include "host/bootvar/boot_variables.h"
#include "host/bootvar/load_option.h"
#include "host/pathtext/path_text.h"
#include "tools/common/shown_text.h"

namespace devpath {

using namespace host;

// Turns a boot variable's name and raw data into one line of text. The data is checked against the
// name first, and a failed check becomes the whole summary, so the decoders in the switch see only
// data that passed. OrderText serves the order kind and gives "(empty)" for a list without
// numbers.
std::string OrderText(std::span<const uint16_t> Numbers) {
  std::string Text;
  for (uint16_t Number : Numbers) {
    Text += fmt::format("{}{:04X}", Text.empty() ? "" : ",", Number);
  }
  return Text.empty() ? "(empty)" : Text;
}

std::string BootVariableSummary(const std::string& Name, std::span<const uint8_t> Data) {
  if (host::Outcome Checked = host::CheckBootVariable(Name, Data); !Checked) {
    return fmt::format("does not decode: byte 0x{:X}: {}", Checked.Failure().Offset.value_or(0),
                       Checked.Failure().Message);
  }
  switch (ClassifyBootVariable(Name)) {
  case BootVariableKind::Entry: {
    LoadOption Option = DecodeLoadOption(Data);
    std::string Line = (Option.Attributes & LoadOptionAttribute::Active) != 0 ? "* " : "  ";
    Line += tool::ShownText(Option.Description, tool::Backslash::Escaped);
    for (const LoadOptionPath& Path : Option.FilePaths) {
      // A path that cannot be rendered does not spoil the line: its message stands in parentheses
      // in its place, and the paths after it still follow.
      host::Result<PathText> Text = BytesToPathText(Path.Bytes, false, false);
      Line += "\t" + (Text ? tool::ShownText(Text->Text, tool::Backslash::Kept)
                           : "(path: " + Text.Message() + ")");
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
  // Only Other leaves the switch, and its summary is empty.
  return "";
}

} // namespace devpath
