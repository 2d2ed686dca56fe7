// Failures as messages or JSON errors (reporter.h).
#include "tools/common/reporter.h"

#include <fmt/format.h>

#include <optional>

#include "tools/common/text_place.h"

namespace tool {

int Reporter::Fail(const std::string& InputName, const host::Error& Fault,
                   const std::string* Text) {
  if (!Fault.Offset) {
    return Fail(Fault);
  }
  const uint64_t Offset = *Fault.Offset;
  const char* Unit = host::OffsetUnitName(Fault.Unit);
  if (Json) {
    PrintJson(ErrorDocument(InputName, Offset, Unit, Fault.Message));
    return ExitBadData;
  }
  std::string Where = Fault.Unit == host::OffsetUnit::Byte ? fmt::format("byte 0x{:X}", Offset)
                                                           : fmt::format("{} {}", Unit, Offset);
  std::optional<TextPlace> Place =
      Text != nullptr ? PlaceInText(*Text, Offset, Fault.Unit) : std::nullopt;
  if (Place && Place->SeveralLines) {
    Where += fmt::format(" (line {}, column {})", Place->Line, Place->Column);
  }
  fmt::print(stderr, "{}: {}: {}: {}\n", Tool, InputName, Where, Fault.Message);
  constexpr size_t LongestShownLine = 160;
  if (Place && Place->LineText.size() <= LongestShownLine) {
    fmt::print(stderr, "  {}\n  {}^\n", Place->LineText, Place->Padding);
  }
  return ExitBadData;
}

int Reporter::Fail(const host::Error& Fault) {
  if (Json) {
    PrintJson(ErrorDocument(Fault.Message));
  } else {
    fmt::print(stderr, "{}: {}\n", Tool, Fault.Message);
  }
  return ExitBadUsage;
}

void Reporter::PrintJson(const json& Document) {
  tool::PrintJson(Document);
}

} // namespace tool
