// The dialect reader: every form of each dialect against the canonical text of the same meaning
// and its exact bytes, and the forms it refuses, with the character where it stops.
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/text_to_device_path.h"
#include "dialect/dialect_text.h"
#include "testing/dialect_forms.h"
#include "testing/firmware_test.h"

namespace {

std::u16string Widen(const std::string& Text) {
  return std::u16string(Text.begin(), Text.end());
}

std::string HexOf(const uint8_t* Bytes, uint64_t Size) {
  std::string Hex;
  for (uint64_t Index = 0; Index < Size; ++Index) {
    static const char Digits[] = "0123456789ABCDEF";
    Hex += Digits[Bytes[Index] >> 4];
    Hex += Digits[Bytes[Index] & 0xF];
  }
  return Hex;
}

class DialectTest : public FirmwareTest {
protected:
  // The hex of the path read in Which, or "" with the fault.
  std::string Read(const std::string& Text, Dialect Which, DialectFaultAt* Fault = nullptr) {
    std::u16string Wide = Widen(Text);
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    char16_t* Canonical = nullptr;
    DialectFaultAt Where = {};
    EFI_STATUS Status =
        DialectTextToDevicePath(Wide.c_str(), Which, &Path, &Size, &Canonical, &Where);
    if (Fault != nullptr) {
      *Fault = Where;
    }
    if (EFI_ERROR(Status)) {
      EXPECT_EQ(Path, nullptr);
      EXPECT_EQ(Canonical, nullptr);
      return "";
    }
    std::string Hex = HexOf(reinterpret_cast<const uint8_t*>(Path), Size);
    SavedBootServices->FreePool(Path);
    SavedBootServices->FreePool(Canonical);
    return Hex;
  }

  std::string CanonicalHex(const std::string& Text) {
    std::u16string Wide = Widen(Text);
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(TextToDevicePath(Wide.c_str(), &Path, &Size, nullptr))) {
      return "";
    }
    std::string Hex = HexOf(reinterpret_cast<const uint8_t*>(Path), Size);
    SavedBootServices->FreePool(Path);
    return Hex;
  }

  std::string Render(const std::string& Hex) {
    std::vector<uint8_t> Bytes;
    for (size_t Index = 0; Index + 1 < Hex.size(); Index += 2) {
      Bytes.push_back(static_cast<uint8_t>(std::stoul(Hex.substr(Index, 2), nullptr, 16)));
    }
    char16_t* Text = nullptr;
    if (EFI_ERROR(
            DevicePathToText(Bytes.data(), Bytes.size(), false, false, &Text, nullptr, nullptr))) {
      return "";
    }
    std::u16string Wide(Text);
    SavedBootServices->FreePool(Text);
    return std::string(Wide.begin(), Wide.end());
  }
};

constexpr Dialect Efibootmgr = Dialect::Efibootmgr;
constexpr Dialect Legacy = Dialect::Legacy;
constexpr Dialect Shell = Dialect::Shell;
using testing_dialect::Form;
using testing_dialect::kForms;

TEST_F(DialectTest, EveryFormReadsAsItsCanonicalText) {
  for (const Form& Row : kForms) {
    SCOPED_TRACE(Row.Name);
    DialectFaultAt Fault = {};
    std::string Hex = Read(Row.Text, Row.Which, &Fault);
    EXPECT_EQ(Hex, Row.Hex) << DialectFaultName(Fault.Fault) << " at " << Fault.Offset;
    EXPECT_EQ(CanonicalHex(Row.Canonical), Row.Hex);
    EXPECT_EQ(Render(Row.Hex), Row.Canonical);
  }
}

struct Refusal {
  const char* Name;
  Dialect Which;
  const char* Text;
  DialectFault Fault;
  uint64_t Offset;
};

const Refusal kRefusals[] = {
    // A placeholder for the signature: the shell printed no value.
    {"shell HD with Sigxxx", Shell, "HD(Part4,Sigxxx,800,1000)", DialectFault::Placeholder, 12},
    // The short form shows neither start nor size.
    {"shell HD without start and size", Shell, "HD(Part1,Sig12345678)", DialectFault::Placeholder,
     0},
    // The boot entry's start and size are missing.
    {"shell CD without start and size", Shell, "CD(Entry0)", DialectFault::Placeholder, 0},
    // The IPv4 node runs into binary data: no ")" ever closes it.
    {"truncated IPv4 into binary", Efibootmgr,
     "MAC(001122334455,1)/IPv4(0.0.0.0:0<->0.0.\x01\x7F\x02", DialectFault::MalformedNode, 20},
    // The same with a ")" further on: the remote address holds bytes that are no digits.
    {"IPv4 address with binary bytes", Efibootmgr, "IPv4(0.0.0.0:0<->0.0.\x01\x02:0,0,0)",
     DialectFault::BadField, 21},
    // The vendor GUID's groups are misaligned (a digit moved over a dash).
    {"misaligned vendor GUID", Efibootmgr, "VenHw(99E275E7-75A0-4B37-A2E6C-5385E6C00CB,01)",
     DialectFault::BadField, 6},
    // The canonical IPv4 text has no place for a port.
    {"IPv4 with a port", Efibootmgr, "IPv4(10.0.0.1:69<->10.0.0.2:0,17,1)",
     DialectFault::NoCanonicalText, 14},
    // efibootmgr's optional data printed after the path.
    {"optional data after the path", Efibootmgr, "File(\\EFI\\x.efi)WINDOWS....",
     DialectFault::TrailingText, 16},
    // A file name with "," would read back as two instances.
    {"file name with a comma", Efibootmgr, "File(\\EFI\\a,b.efi)", DialectFault::NoCanonicalText,
     11},
    // A file name that reads as a node of that name.
    {"file name like a node", Efibootmgr, "File(grub(1).efi)", DialectFault::NoCanonicalText, 5},
    {"SCSI with a letter", Efibootmgr, "SCSI(1,x)", DialectFault::BadField, 7},
    // The dump says 10 bytes and holds 6.
    {"raw node cut short", Legacy, "PCI(1f,2)03120a000100", DialectFault::BadRawNode, 21},
    // Old efibootmgr had no Sata name; a canonical name would be read in the wrong base.
    {"legacy with a canonical name", Legacy, "PCI(1f,2)Sata(1,0,0)", DialectFault::UnknownNode, 9},
    {"legacy ACPI without UID", Legacy, "ACPI(a0341d0)", DialectFault::MissingField, 12},
    {"legacy text after the end node", Legacy, "PCI(1f,2)7fff0400x", DialectFault::TrailingText,
     17},
    {"shell Pci with a letter", Shell, "Pci(1G|2)", DialectFault::BadField, 5},
    {"shell Pci without a bar", Shell, "Pci(1F)", DialectFault::MissingField, 6},
    {"unknown name", Efibootmgr, "PciRoot(0x0)/Floppyish(1)", DialectFault::UnknownNode, 13},
    {"missing )", Efibootmgr, "PciRoot(0x0)/Pci(0x1F,0x2", DialectFault::MalformedNode, 13},
    {"separator with nothing after it", Efibootmgr, "PciRoot(0x0)/", DialectFault::MalformedNode,
     12},
    // After the "\" a file path, whose last piece reads as a node too: a file named so, or a
    // node after the file path.
    {"backslash file path ending in a node", Efibootmgr,
     "HD(1,MBR,0x1,0x800,0x1000)\\EFI\\x.efi\\Pci(0x1,0x0)", DialectFault::AmbiguousPath, 37},
    {"backslash file path with a node inside", Efibootmgr, "PciRoot(0x0)\\EFI\\Pci(0x1,0x0)\\x.efi",
     DialectFault::AmbiguousPath, 17},
    // Old efibootmgr wrote no file path outside File(...).
    {"legacy backslash into a file path", Legacy, "PCI(1,0)\\EFI", DialectFault::TrailingText, 8},
};

TEST_F(DialectTest, RefusedFormsNameTheirCharacter) {
  for (const Refusal& Row : kRefusals) {
    SCOPED_TRACE(Row.Name);
    DialectFaultAt Fault = {};
    EXPECT_EQ(Read(Row.Text, Row.Which, &Fault), "");
    EXPECT_EQ(Fault.Fault, Row.Fault) << DialectFaultName(Fault.Fault);
    EXPECT_EQ(Fault.Offset, Row.Offset);
  }
}

TEST_F(DialectTest, AbsentArgumentsAreRefusedBeforeAnythingIsRead) {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  EXPECT_EQ(DialectTextToDevicePath(nullptr, Efibootmgr, &Path, &Size, nullptr, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(DialectTextToDevicePath(u"Pci(0,0)", Efibootmgr, nullptr, &Size, nullptr, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Path, nullptr);
}

TEST_F(DialectTest, EveryPoolFailureIsRefusedWithoutLeaks) {
  for (uint64_t Call = 1; Call < 40; ++Call) {
    SCOPED_TRACE(Call);
    Firmware.Injector().Reset();
    Firmware.Injector().Fail("AllocatePool", Call, EFI_OUT_OF_RESOURCES);
    Read("ACPI(a0341d0,0)PCI(1f,2)03120a00010000000000File(\\EFI\\x.efi)", Legacy);
    Firmware.Injector().Reset();
  }
}

} // namespace
