// The checks before packing and the layout of the packed files.
#include "tools/publish/pack.h"

#include <fmt/format.h>

#include "base/uefi/acpi_table_format.h"
#include "base/uefi/efi_acpi_table.h"
#include "base/uefi/efi_firmware_volume.h"
#include "driver/ssdt_table.h"
#include "host/pe/pe_format.h"
#include "host/pe/pe_headers.h"
#include "host/support/byte_reader.h"
#include "host/volume/dependency_expression.h"
#include "host/volume/driver_sections.h"
#include "tools/publish/aml_volume.h"

namespace publish {

// Headers.Value() is read only after the header check succeeds. Both failures carry DisplayName as
// a prefix, so the caller can show the message as it is.
host::Outcome CheckDriverImage(std::span<const uint8_t> Image, std::string_view DisplayName) {
  auto Headers = host::ReadPeHeaders(Image);
  if (!Headers) {
    return host::Error(fmt::format("{}: {}", DisplayName, Headers.Message()));
  }
  // Well-formed headers are not enough: a UEFI application, subsystem 10 in the PE format, is
  // refused here even when ReadPeHeaders accepts it.
  if (Headers.Value().Subsystem != host::pe::SubsystemEfiBootServiceDriver) {
    return host::Error(fmt::format("{}: subsystem {} is not an EFI boot-service driver ({})",
                                   DisplayName, Headers.Value().Subsystem,
                                   host::pe::SubsystemEfiBootServiceDriver));
  }
  return host::Done{};
}

// Only a wrong checksum is repaired; a failed CheckSsdtFile or a Length mismatch ends the call
// with an error. The repair goes into a copy, so the caller's Aml keeps its old checksum and Bytes
// is what has to be packed.
host::Result<CheckedAml> CheckAmlForPacking(std::span<const uint8_t> Aml,
                                            std::string_view DisplayName) {
  if (auto Checked = CheckSsdtFile(Aml, DisplayName); !Checked) {
    return Checked.Failure();
  }
  CheckedAml Out{std::vector<uint8_t>(Aml.begin(), Aml.end()), {}};
  uint32_t Length = host::ByteReader(Aml).U32(AcpiTableHeader::Length);
  if (Length != Aml.size()) {
    // Bytes past Length would be installed with the table, unchecked: the file is not one table.
    return host::Error(fmt::format("{}: offset 0x{:X}: table Length 0x{:X} is not the file's size "
                                   "(0x{:X} bytes)",
                                   DisplayName, AcpiTableHeader::Length, Length, Aml.size()));
  }
  // The sum runs modulo 256 over the whole table, stored checksum byte included, so a correct
  // table gives 0.
  uint8_t Sum = host::ByteReader(Aml).Sum8(0, Length);
  if (Sum != 0) {
    uint8_t Stored = Out.Bytes[AcpiTableHeader::Checksum];
    // Taking the excess off the stored byte brings the total to 0. With Stored 0x02 and Sum 0x05
    // the difference is -3, which the cast wraps to 0xFD.
    uint8_t Right = uint8_t(Stored - Sum);
    Out.Bytes[AcpiTableHeader::Checksum] = Right;
    Out.Warning = fmt::format("{}: offset 0x{:X}: checksum 0x{:02X} is wrong, packed as 0x{:02X}",
                              DisplayName, AcpiTableHeader::Checksum, Stored, Right);
  }
  return Out;
}

PackedFiles PackFiles(std::span<const uint8_t> Image, std::span<const uint8_t> Aml,
                      const PackOptions& Options) {
  // What DriverEntry needs before it can run: the volumes to read the table from and the
  // protocol that installs it.
  const EFI_GUID Needs[] = {EfiAcpiTableProtocolGuid, EfiFirmwareVolume2ProtocolGuid};
  PackedFiles Files;
  Files.Driver.Name = Options.DriverGuid;
  Files.Driver.Type = host::EFI_FV_FILETYPE_DRIVER;
  Files.Driver.Sections = {host::DependencySection(host::EncodeAllOf(Needs)),
                           host::Pe32Section(Image), host::UserInterfaceSection(Options.Name),
                           host::VersionSection(0, Options.Version)};
  Files.Table.Name = SsdtFileGuid;
  Files.Table.Type = host::EFI_FV_FILETYPE_FREEFORM;
  host::SectionLayout Raw = host::SectionLayout::Raw(std::vector<uint8_t>(Aml.begin(), Aml.end()));
  // Either way the file has one top-level section; with CompressTable the raw section becomes the
  // child of the LZMA one.
  Files.Table.Sections = {Options.CompressTable ? host::SectionLayout::LzmaCompressed({Raw}) : Raw};
  return Files;
}

// Only BlockSize and Attributes are taken from Options here. The GUID, name, version and
// compression were fixed when PackFiles built Files, so changing them between the two calls has no
// effect. A failure of BuildVolumeImage goes back to the caller unchanged.
host::Result<std::vector<uint8_t>> PackVolume(const PackedFiles& Files,
                                              const PackOptions& Options) {
  host::VolumeLayout Volume;
  Volume.Files = {Files.Driver, Files.Table};
  Volume.BlockSize = Options.BlockSize;
  Volume.Attributes = Options.Attributes;
  return host::BuildVolumeImage(Volume);
}

} // namespace publish
