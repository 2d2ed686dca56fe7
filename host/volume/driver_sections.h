// The leaf sections a DXE driver file carries beside its image: the dependency expression, the
// PE32 image, the user-interface name and the version, laid out for the volume writer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/volume/volume_writer.h"

namespace host {

// EFI_SECTION_DXE_DEPEX holding Expression (see EncodeAllOf).
SectionLayout DependencySection(std::vector<uint8_t> Expression);
// EFI_SECTION_PE32 holding the image file as it is.
SectionLayout Pe32Section(std::span<const uint8_t> Image);
// EFI_SECTION_USER_INTERFACE: Name in UCS-2 and its terminating 0.
SectionLayout UserInterfaceSection(std::u16string_view Name);
// EFI_SECTION_VERSION: BuildNumber, then Version in UCS-2 and its terminating 0.
SectionLayout VersionSection(uint16_t BuildNumber, std::u16string_view Version);

} // namespace host
