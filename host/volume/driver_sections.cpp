// Section payloads of a driver file, little-endian as the volume stores them.
#include "host/volume/driver_sections.h"

namespace host {
namespace {

// Each unit is stored low byte first, so u"A" becomes 41 00 00 00 with the terminator. An empty
// Text still yields the two zero bytes.
void AppendUcs2(std::vector<uint8_t>& Out, std::u16string_view Text) {
  for (char16_t Unit : Text) {
    Out.push_back(uint8_t(Unit));
    Out.push_back(uint8_t(Unit >> 8));
  }
  Out.insert(Out.end(), {0, 0});
}

} // namespace

SectionLayout DependencySection(std::vector<uint8_t> Expression) {
  return SectionLayout::Leaf(EFI_SECTION_DXE_DEPEX, std::move(Expression));
}

SectionLayout Pe32Section(std::span<const uint8_t> Image) {
  // The bytes are copied here, so Image need not outlive the section.
  return SectionLayout::Leaf(EFI_SECTION_PE32, std::vector<uint8_t>(Image.begin(), Image.end()));
}

SectionLayout UserInterfaceSection(std::u16string_view Name) {
  std::vector<uint8_t> Data;
  AppendUcs2(Data, Name);
  return SectionLayout::Leaf(EFI_SECTION_USER_INTERFACE, std::move(Data));
}

SectionLayout VersionSection(uint16_t BuildNumber, std::u16string_view Version) {
  // The number comes first, low byte first: 0x0102 is stored as 02 01, and the text starts at data
  // offset 2.
  std::vector<uint8_t> Data = {uint8_t(BuildNumber), uint8_t(BuildNumber >> 8)};
  AppendUcs2(Data, Version);
  return SectionLayout::Leaf(EFI_SECTION_VERSION, std::move(Data));
}

} // namespace host
