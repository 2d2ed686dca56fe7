// The dialect reader: every form of each dialect against the canonical text of the same meaning
// and its exact bytes, and the forms it refuses, with the character where it stops.
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/text_to_device_path.h"
#include "dialect/dialect_text.h"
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

struct Form {
  const char* Name;
  Dialect Which;
  const char* Text;
  const char* Canonical; // the full-form text of the bytes
  const char* Hex;       // the exact bytes
};

const Form kForms[] = {
    {"efibootmgr File node", Efibootmgr,
     "HD(1,GPT,3e2b1c4d-5a6f-4b8c-9d0e-1f2a3b4c5d6e,0x800,0x100000)/"
     "File(\\EFI\\debian\\grubx64.efi)",
     "HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)/\\EFI\\debian\\grubx64.efi",
     "04012A0001000000000800000000000000001000000000004D1C2B3E6F5A8C4B9D0E1F2A3B4C5D6E0202040434005"
     "C004500460049005C00640065006200690061006E005C0067007200750062007800360034002E0065006600690000"
     "007FFF0400"},
    {"efibootmgr bare file path", Efibootmgr,
     "HD(1,GPT,3e2b1c4d-5a6f-4b8c-9d0e-1f2a3b4c5d6e,0x800,0x100000)/\\EFI\\debian\\grubx64.efi",
     "HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)/\\EFI\\debian\\grubx64.efi",
     "04012A0001000000000800000000000000001000000000004D1C2B3E6F5A8C4B9D0E1F2A3B4C5D6E0202040434005"
     "C004500460049005C00640065006200690061006E005C0067007200750062007800360034002E0065006600690000"
     "007FFF0400"},
    {"efibootmgr FvVol and lower-case GUIDs", Efibootmgr,
     "FvVol(7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1)/FvFile(7c04a583-9e3e-4f1c-ad65-e05268d0b4d1)",
     "Fv(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)/FvFile(7C04A583-9E3E-4F1C-AD65-E05268D0B4D1)",
     "04071400C9BDB87CEBF8344FAAEA3EE4AF6516A10406140083A5047C3E9E1C4FAD65E05268D0B4D17FFF0400"},
    {"efibootmgr SCSI", Efibootmgr, "PciRoot(0x0)/Pci(0x3,0x0)/SCSI(1,0)",
     "PciRoot(0x0)/Pci(0x3,0x0)/Scsi(0x1,0x0)",
     "02010C00D041030A0000000001010600000303020800010000007FFF0400"},
    {"efibootmgr IPv4 DHCP", Efibootmgr,
     "PciRoot(0x0)/Pci(0x1c,0x0)/MAC(001122334455,1)/IPv4(0.0.0.0:0<->0.0.0.0:0,0,0)",
     "PciRoot(0x0)/Pci(0x1C,0x0)/MAC(001122334455,0x1)/"
     "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
     "02010C00D041030A0000000001010600001C030B25000011223344550000000000000000000000000000000000000"
     "00000000000000001030C1B0000000000000000000000000000000000000000000000007FFF0400"},
    {"efibootmgr IPv4 static TCP", Efibootmgr,
     "MAC(001122334455,1)/IPv4(192.168.1.10:0<->192.168.1.20:0,6,1)",
     "MAC(001122334455,0x1)/IPv4(192.168.1.20,TCP,Static,192.168.1.10,0.0.0.0,0.0.0.0)",
     "030B2500001122334455000000000000000000000000000000000000000000000000000001030C1B00C0A8010AC0A"
     "801140000000006000100000000000000007FFF0400"},
    {"efibootmgr IPv6 empty", Efibootmgr, "MAC(001122334455,1)/IPv6([::]:<->[::]:,0,0)",
     "MAC(001122334455,0x1)/"
     "IPv6(0000:0000:0000:0000:0000:0000:0000:0000,0x0,Static,0000:0000:0000:0000:0000:0000:0000:"
     "0000,0x0,0000:0000:0000:0000:0000:0000:0000:0000)",
     "030B2500001122334455000000000000000000000000000000000000000000000000000001030D3C0000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000007FFF0400"},
    {"efibootmgr IPv6 addresses", Efibootmgr,
     "MAC(001122334455,1)/IPv6([2001:db8::1]:0<->[2001:db8::20]:0,6,1)",
     "MAC(001122334455,0x1)/"
     "IPv6(2001:0DB8:0000:0000:0000:0000:0000:0020,TCP,StatelessAutoConfigure,2001:0DB8:0000:0000:"
     "0000:0000:0000:0001,0x0,0000:0000:0000:0000:0000:0000:0000:0000)",
     "030B2500001122334455000000000000000000000000000000000000000000000000000001030D3C0020010DB8000"
     "00000000000000000000120010DB80000000000000000000000200000000006000100000000000000000000000000"
     "000000007FFF0400"},
    {"efibootmgr Sata in decimal", Efibootmgr, "PciRoot(0x0)/Pci(0x17,0x0)/Sata(3,32768,0)",
     "PciRoot(0x0)/Pci(0x17,0x0)/Sata(0x3,0x8000,0x0)",
     "02010C00D041030A0000000001010600001703120A000300008000007FFF0400"},
    {"efibootmgr MemoryMapped", Efibootmgr, "MemoryMapped(11,0xfed00000,0xfed003ff)",
     "MemoryMapped(0xB,0xFED00000,0xFED003FF)",
     "010318000B0000000000D0FE00000000FF03D0FE000000007FFF0400"},
    {"efibootmgr BBS HD", Efibootmgr, "BBS(HD,Legacy disk,0)", "BBS(HD,Legacy disk,0x0)",
     "05011400020000004C6567616379206469736B007FFF0400"},
    {"efibootmgr BBS CDROM", Efibootmgr, "BBS(CDROM,,0)", "BBS(CDROM,,0x0)",
     "0501090003000000007FFF0400"},
    {"efibootmgr BBS Floppy", Efibootmgr, "BBS(Floppy,A,0)", "BBS(Floppy,A,0x0)",
     "05010A000100000041007FFF0400"},
    {"efibootmgr BBS decimal type", Efibootmgr, "BBS(129,Network boot,0)",
     "BBS(0x81,Network boot,0x0)", "05011500810000004E6574776F726B20626F6F74007FFF0400"},
    {"efibootmgr NVMe lower case", Efibootmgr,
     "PciRoot(0x0)/Pci(0x1d,0x0)/Pci(0x0,0x0)/NVMe(0x1,00-25-38-5b-71-b0-3a-9c)",
     "PciRoot(0x0)/Pci(0x1D,0x0)/Pci(0x0,0x0)/NVMe(0x1,00-25-38-5B-71-B0-3A-9C)",
     "02010C00D041030A0000000001010600001D01010600000003171000010000009C3AB0715B3825007FFF0400"},
    {"legacy nodes without separators", Legacy, "ACPI(a0341d0,0)PCI(1f,2)USB(0,0)",
     "PciRoot(0x0)/Pci(0x1F,0x2)/USB(0x0,0x0)",
     "02010C00D041030A0000000001010600021F0305060000007FFF0400"},
    {"legacy MBR disk and file", Legacy,
     "ACPI(a0341d0,0)PCI(1f,2)SCSI(1,0)HD(1,800,100000,12345678)File(\\EFI\\BOOT\\BOOTX64.EFI)",
     "PciRoot(0x0)/Pci(0x1F,0x2)/Scsi(0x1,0x0)/HD(1,MBR,0x12345678,0x800,0x100000)/"
     "\\EFI\\BOOT\\BOOTX64.EFI",
     "02010C00D041030A0000000001010600021F030208000100000004012A00010000000008000000000000000010000"
     "0000000785634120000000000000000000000000101040430005C004500460049005C0042004F004F0054005C0042"
     "004F004F0054005800360034002E0045004600490000007FFF0400"},
    {"legacy GPT disk", Legacy,
     "ACPI(a0341d0,0)PCI(1d,0)HD(2,100800,3200000,0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0)",
     "PciRoot(0x0)/Pci(0x1D,0x0)/HD(2,GPT,0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0,0x100800,0x3200000)",
     "02010C00D041030A0000000001010600001D04012A0002000000000810000000000000002003000000003C2D1E0F5"
     "A4B78698796A5B4C3D2E1F002027FFF0400"},
    {"legacy raw node", Legacy, "ACPI(a0341d0,0)PCI(1f,2)03120a00010000000000",
     "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x1,0x0,0x0)",
     "02010C00D041030A0000000001010600021F03120A000100000000007FFF0400"},
    {"legacy raw node between named ones", Legacy,
     "ACPI(a0341d0,0)PCI(1f,2)03120a00010000000000File(\\EFI\\x.efi)",
     "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x1,0x0,0x0)/\\EFI\\x.efi",
     "02010C00D041030A0000000001010600021F03120A0001000000000004041A005C004500460049005C0078002E006"
     "5006600690000007FFF0400"},
    {"legacy raw end node", Legacy, "ACPI(a0341d0,0)PCI(1f,2)7fff0400",
     "PciRoot(0x0)/Pci(0x1F,0x2)", "02010C00D041030A0000000001010600021F7FFF0400"},
    {"legacy raw end of instance", Legacy, "PCI(1f,2)7f010400PCI(1f,3)",
     "Pci(0x1F,0x2),Pci(0x1F,0x3)", "01010600021F7F01040001010600031F7FFF0400"},
    {"legacy BIOS", Legacy, "BIOS(2,0,4c6567616379206469736b00)", "BBS(HD,Legacy disk,0x0)",
     "05011400020000004C6567616379206469736B007FFF0400"},
    {"legacy MAC", Legacy, "ACPI(a0341d0,0)PCI(1c,0)MAC(001122334455,1)",
     "PciRoot(0x0)/Pci(0x1C,0x0)/MAC(001122334455,0x1)",
     "02010C00D041030A0000000001010600001C030B25000011223344550000000000000000000000000000000000000"
     "000000000000000017FFF0400"},
    {"legacy with slashes", Legacy, "ACPI(a0341d0,0)/PCI(1f,2)/USB(3,0)",
     "PciRoot(0x0)/Pci(0x1F,0x2)/USB(0x3,0x0)",
     "02010C00D041030A0000000001010600021F0305060003007FFF0400"},
    {"legacy other EISA id", Legacy, "ACPI(50141d0,0)", "Serial(0x0)",
     "02010C00D0410105000000007FFF0400"},
    {"shell Acpi and bar", Shell, "Acpi(PNP0A03,0)/Pci(1F|2)/Usb(1,0)",
     "PciRoot(0x0)/Pci(0x1F,0x2)/USB(0x1,0x0)",
     "02010C00D041030A0000000001010600021F0305060001007FFF0400"},
    {"shell ACPI, PCI and Mac", Shell, "ACPI(PNP0A03,0)/PCI(3|0)/Mac(00306E4C4F1A)",
     "PciRoot(0x0)/Pci(0x3,0x0)/MAC(00306E4C4F1A,0x0)",
     "02010C00D041030A00000000010106000003030B250000306E4C4F1A0000000000000000000000000000000000000"
     "000000000000000007FFF0400"},
    {"shell names in lower case", Shell, "acpi(PNP0A03,0)/pci(1d|0)/scsi(1,0)",
     "PciRoot(0x0)/Pci(0x1D,0x0)/Scsi(0x1,0x0)",
     "02010C00D041030A0000000001010600001D03020800010000007FFF0400"},
    {"shell canonical name in lower case", Shell, "pciroot(0x0)/pci(1f|2)/sata(0x0,0xFFFF,0x0)",
     "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)",
     "02010C00D041030A0000000001010600021F03120A000000FFFF00007FFF0400"},
    {"shell MBR partition", Shell, "HD(Part4,Sig12345678,800,1000000)",
     "HD(4,MBR,0x12345678,0x800,0x1000000)",
     "04012A0004000000000800000000000000000001000000007856341200000000000000000000000001017FFF040"
     "0"},
    {"shell GPT partition", Shell, "HD(Part1,Sig3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,800,100000)",
     "HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)",
     "04012A0001000000000800000000000000001000000000004D1C2B3E6F5A8C4B9D0E1F2A3B4C5D6E02027FFF040"
     "0"},
    {"shell CD", Shell, "CD(Entry0,1a4,2000)", "CDROM(0x0,0x1A4,0x2000)",
     "0402180000000000A40100000000000000200000000000007FFF0400"},
    {"slip leading slash", Efibootmgr, "/PciRoot(0x0)/Pci(0x1F,0x2)", "PciRoot(0x0)/Pci(0x1F,0x2)",
     "02010C00D041030A0000000001010600021F7FFF0400"},
    {"slip spaces after commas", Efibootmgr, "PciRoot(0x0)/Pci(0x1F, 0x2)/Sata(0x0, 0xFFFF, 0x0)",
     "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)",
     "02010C00D041030A0000000001010600021F03120A000000FFFF00007FFF0400"},
    {"slip backslashes between nodes", Efibootmgr,
     "PciRoot(0x0)\\Pci(0x1F,0x2)\\Sata(0x0,0xFFFF,0x0)",
     "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)",
     "02010C00D041030A0000000001010600021F03120A000000FFFF00007FFF0400"},
    {"slip MAC with colons", Efibootmgr, "MAC(00:11:22:33:44:55,0x1)", "MAC(001122334455,0x1)",
     "030B25000011223344550000000000000000000000000000000000000000000000000000017FFF0400"},
    {"slip MAC with dashes", Shell, "Mac(00-30-6E-4C-4F-1A)", "MAC(00306E4C4F1A,0x0)",
     "030B250000306E4C4F1A0000000000000000000000000000000000000000000000000000007FFF0400"},
    {"slip GUID in braces", Efibootmgr,
     "Fv({7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1})/FvFile({7C04A583-9E3E-4F1C-AD65-E05268D0B4D1})",
     "Fv(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)/FvFile(7C04A583-9E3E-4F1C-AD65-E05268D0B4D1)",
     "04071400C9BDB87CEBF8344FAAEA3EE4AF6516A10406140083A5047C3E9E1C4FAD65E05268D0B4D17FFF0400"},
    {"slip GUID in braces in HD", Efibootmgr,
     "HD(1,GPT,{3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E},0x800,0x100000)",
     "HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)",
     "04012A0001000000000800000000000000001000000000004D1C2B3E6F5A8C4B9D0E1F2A3B4C5D6E02027FFF040"
     "0"},
    {"slips in the legacy dialect", Legacy, "/ACPI(a0341d0, 0)PCI(1f, 2)MAC(00:11:22:33:44:55,1)",
     "PciRoot(0x0)/Pci(0x1F,0x2)/MAC(001122334455,0x1)",
     "02010C00D041030A0000000001010600021F030B25000011223344550000000000000000000000000000000000000"
     "000000000000000017FFF0400"},
};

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
    // Every piece but one is a named node: the "\" belongs to the file path, which then holds
    // "Pci(" text that no canonical text separates.
    {"backslash into a file path", Efibootmgr, "PciRoot(0x0)\\EFI\\x.efi",
     DialectFault::TrailingText, 12},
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
