// Renders a node and parses a path text through the installed library, and reads the text again
// through the path-text library, with the host firmware substitute alive to provide the pool. Exit
// status 0 when all three give what they should.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/device_node_to_text.h"
#include "host/firmware/firmware.h"
#include "host/pathtext/dialect_choice.h"

int main() {
  host::Firmware Firmware;

  // Pci(0x1F,0x2): the header, then Function and Device.
  const uint8_t Pci[] = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F};
  char16_t* Text =
      DeviceNodeToText(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Pci), false, false);
  std::u16string Rendered = Text != nullptr ? std::u16string(Text) : u"";
  if (Text != nullptr) {
    SavedBootServices->FreePool(Text);
  }

  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  EFI_STATUS Status = TextToDevicePath(u"PciRoot(0x0)/Pci(0x1F,0x2)", &Path, &Size, nullptr);
  const uint8_t Expected[] = {0x02, 0x01, 0x0C, 0x00, 0xD0, 0x41, 0x03, 0x0A, 0x00, 0x00, 0x00,
                              0x00, 0x01, 0x01, 0x06, 0x00, 0x02, 0x1F, 0x7F, 0xFF, 0x04, 0x00};
  bool Parsed = !EFI_ERROR(Status) && Size == sizeof Expected &&
                std::memcmp(Path, Expected, sizeof Expected) == 0;
  if (Path != nullptr) {
    SavedBootServices->FreePool(Path);
  }

  host::Result<host::DialectReading> Read =
      host::ReadDialectText(u" PciRoot(0)/Pci(31,2)\n", host::DialectChoice::Auto);
  bool ReadRight = Read && Read->Dialect == "canonical" && Read->Losses.empty() &&
                   Read->Bytes == std::vector<uint8_t>(std::begin(Expected), std::end(Expected));

  bool RenderedRight = Rendered == u"Pci(0x1F,0x2)";
  std::string Leaks = Firmware.Leaks();
  std::printf("rendered %s, parsed %s, read %s, %s\n", RenderedRight ? "right" : "WRONG",
              Parsed ? "right" : "WRONG", ReadRight ? "right" : "WRONG",
              Leaks.empty() ? "no leaks" : Leaks.c_str());
  return RenderedRight && Parsed && ReadRight && Leaks.empty() ? 0 : 1;
}
