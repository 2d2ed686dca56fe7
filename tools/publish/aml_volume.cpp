#include "tools/publish/aml_volume.h"

#include <fmt/format.h>

#include <string>

#include "base/uefi/acpi_table_format.h"
#include "driver/ssdt_table.h"
#include "host/support/byte_reader.h"
#include "host/support/text_encoding.h"
#include "host/volume/volume_writer.h"

namespace publish {
namespace {

host::Error FaultAt(std::string_view DisplayName, uint64_t Offset, const std::string& What) {
  return host::Error(fmt::format("{}: offset 0x{:X}: {}", DisplayName, Offset, What));
}

} // namespace

host::Outcome CheckSsdtFile(std::span<const uint8_t> Aml, std::string_view DisplayName) {
  if (Aml.size() < AcpiTableHeader::Size) {
    return FaultAt(
        DisplayName, Aml.size(),
        fmt::format("file ends inside the 36-byte ACPI table header (0x{:X} bytes)", Aml.size()));
  }
  host::ByteReader Header(Aml);
  if (Header.U32(AcpiTableHeader::Signature) != SsdtSignature) {
    std::string Signature = host::PrintableOrDot(std::string_view(
        reinterpret_cast<const char*>(Aml.data()), AcpiTableHeader::SignatureSize));
    return FaultAt(DisplayName, AcpiTableHeader::Signature,
                   "signature \"" + Signature + "\" is not \"SSDT\"");
  }
  uint32_t Length = host::ByteReader(Aml).U32(AcpiTableHeader::Length);
  if (Length < AcpiTableHeader::Size) {
    return FaultAt(DisplayName, AcpiTableHeader::Length,
                   fmt::format("table Length 0x{:X} is shorter than the 36-byte header", Length));
  }
  if (Length > Aml.size()) {
    return FaultAt(
        DisplayName, AcpiTableHeader::Length,
        fmt::format("table Length 0x{:X} reaches past the end of the file (0x{:X} bytes)", Length,
                    Aml.size()));
  }
  return host::Done{};
}

host::Result<std::vector<uint8_t>> WrapAmlInVolume(std::span<const uint8_t> Aml,
                                                   std::u16string_view UiName) {
  std::vector<uint8_t> Ui;
  for (char16_t Character : UiName) {
    // Low byte first, as UEFI stores its 16-bit strings: u"P" becomes 50 00, and the two zero
    // bytes below end the string.
    Ui.push_back(static_cast<uint8_t>(Character));
    Ui.push_back(static_cast<uint8_t>(Character >> 8));
  }
  Ui.insert(Ui.end(), {0, 0});

  host::FileLayout File;
  File.Name = SsdtFileGuid;
  File.Type = host::EFI_FV_FILETYPE_FREEFORM;
  File.Sections = {host::SectionLayout::Raw(std::vector<uint8_t>(Aml.begin(), Aml.end())),
                   host::SectionLayout::Leaf(EFI_SECTION_USER_INTERFACE, std::move(Ui))};
  host::VolumeLayout Volume;
  Volume.Files.push_back(std::move(File));
  return host::BuildVolumeImage(Volume);
}

} // namespace publish
