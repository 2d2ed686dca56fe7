// The texts of "%g", "%t" and "%r": a GUID's written straight (format_guid.h), times and
// unnamed statuses through the engine's own 8-bit templates, one level deep.
#include "print/format_guid.h"
#include "print/format_item.h"
#include "print/status_names.h"

namespace {

// Month/day/year, two spaces, hour:minute.
constexpr char TimeTemplate[] = "%02d/%02d/%04d  %02d:%02d";
// A status without a name: its low 32 bits.
constexpr char StatusFallbackTemplate[] = "%08X";

constexpr char NullGuidText[] = "<null guid>";
constexpr char NullTimeText[] = "<null time>";

template <uint64_t Size>
constexpr RecordText Constant(const char (&Text)[Size]) {
  return {Text, Size - 1};
}

uint64_t Length(const char* Text) {
  uint64_t Count = 0;
  while (Text[Count] != 0) {
    ++Count;
  }
  return Count;
}

} // namespace

RecordText GuidText(const EFI_GUID* Guid, char* Scratch) {
  if (Guid == nullptr) {
    return Constant(NullGuidText);
  }
  uint8_t* End = StoreGuidText<1>(reinterpret_cast<uint8_t*>(Scratch), Guid);
  *End = 0;
  return {Scratch, GuidTextLength};
}

RecordText TimeText(const EFI_TIME* Time, char* Scratch) {
  if (Time == nullptr) {
    return Constant(NullTimeText);
  }
  return {Scratch, FormatScratch(Scratch, TimeTemplate, Time->Month, Time->Day, Time->Year,
                                 Time->Hour, Time->Minute)};
}

RecordText StatusText(EFI_STATUS Status, char* Scratch) {
  const char* Name = StatusName(Status);
  if (Name != nullptr) {
    return {Name, Length(Name)};
  }
  // "%08X" reads a 32-bit argument: the high half, the error bit with it, is not shown.
  return {Scratch, FormatScratch(Scratch, StatusFallbackTemplate, static_cast<uint32_t>(Status))};
}
