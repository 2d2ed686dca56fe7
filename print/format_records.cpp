// The texts of "%g", "%t" and "%r": the engine formats its own 8-bit templates into the scratch
// text, one level deep.
#include "print/format_item.h"
#include "print/status_names.h"

namespace {

// UEFI 2.10, Appendix A: the registry form of a GUID.
constexpr char GuidTemplate[] = "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";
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
  const uint8_t* Tail = Guid->Data4;
  return {Scratch,
          FormatScratch(Scratch, GuidTemplate, Guid->Data1, Guid->Data2, Guid->Data3, Tail[0],
                        Tail[1], Tail[2], Tail[3], Tail[4], Tail[5], Tail[6], Tail[7])};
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
