// ssdt-publish pack: the driver image and its SSDT as the two firmware files a platform image
// takes (the DXE driver file and the freeform table file), checked first, and the volume or the
// .ffs files that hold them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/support/bounded_file_read.h"
#include "host/support/result.h"
#include "host/volume/volume_writer.h"

namespace publish {

// The driver file's name when --guid does not give one: 7C1E3A52-4B9D-4E6F-A1C8-5D2F0B3E9A64.
constexpr EFI_GUID DefaultDriverFileGuid = {
    0x7C1E3A52, 0x4B9D, 0x4E6F, {0xA1, 0xC8, 0x5D, 0x2F, 0x0B, 0x3E, 0x9A, 0x64}};
constexpr char DefaultDriverFileGuidText[] = "7C1E3A52-4B9D-4E6F-A1C8-5D2F0B3E9A64";

// The largest volume pack writes, and so its largest block size: the most run and the plain
// command read of a volume file unless --max-input-size says otherwise.
constexpr uint64_t MaxPackedVolumeSize = host::DefaultMaxImageFileSize;

struct PackOptions {
  std::u16string Name = u"ProcessorSsdtDxe"; // the driver file's user-interface section
  std::u16string Version = u"1.0";           // its version section (build number 0)
  EFI_GUID DriverGuid = DefaultDriverFileGuid;
  uint32_t BlockSize = 4096;
  uint32_t Attributes = host::VolumeLayout{}.Attributes; // EFI_FVB_ATTRIBUTES_2 of the volume
  bool CompressTable = false; // the table's raw section inside an LZMA-compressed section
};

// Done when Image is a PE32+ x86-64 image the host loader takes (ReadPeHeaders: no import
// table among its checks) and an EFI boot-service driver; otherwise "<DisplayName>: <why>".
host::Outcome CheckDriverImage(std::span<const uint8_t> Image, std::string_view DisplayName);

struct CheckedAml {
  std::vector<uint8_t> Bytes;
  std::string Warning; // the checksum that was wrong and the one written; empty when it was right
};
// Aml as it is packed: an SSDT (CheckSsdtFile) whose Length is the file's size, its checksum
// set right (a wrong one is fixed and named in Warning). A Length other than the file's size is
// refused, with its offset.
host::Result<CheckedAml> CheckAmlForPacking(std::span<const uint8_t> Aml,
                                            std::string_view DisplayName);

struct PackedFiles {
  host::FileLayout Driver; // EFI_FV_FILETYPE_DRIVER: DXE_DEPEX, PE32, USER_INTERFACE, VERSION
  host::FileLayout Table;  // SsdtFileGuid, EFI_FV_FILETYPE_FREEFORM: one RAW section (in LZMA)
};
// The two files; Image and Aml already checked.
PackedFiles PackFiles(std::span<const uint8_t> Image, std::span<const uint8_t> Aml,
                      const PackOptions& Options);
// A volume holding the driver file, then the table file.
host::Result<std::vector<uint8_t>> PackVolume(const PackedFiles& Files, const PackOptions& Options);

} // namespace publish
