// The dialect reader: every form of each dialect against the canonical text of the same meaning
// and its exact bytes, and the forms it refuses, with the character where it stops.
#include <set>
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "base/text_length.h"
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
    return Read(Widen(Text), Which, Fault);
  }
  std::string Read(const std::u16string& Wide, Dialect Which, DialectFaultAt* Fault = nullptr) {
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
  const char16_t* Text;
  DialectFault Fault;
  uint64_t Offset;
};

const Refusal kRefusals[] = {
    // A placeholder for the signature: the shell printed no value.
    {"shell HD with Sigxxx", Shell, u"HD(Part4,Sigxxx,800,1000)", DialectFault::Placeholder, 12},
    // The short form shows neither start nor size.
    {"shell HD without start and size", Shell, u"HD(Part1,Sig12345678)", DialectFault::Placeholder,
     0},
    // The boot entry's start and size are missing.
    {"shell CD without start and size", Shell, u"CD(Entry0)", DialectFault::Placeholder, 0},
    // The IPv4 node runs into binary data: no ")" ever closes it.
    {"truncated IPv4 into binary", Efibootmgr,
     u"MAC(001122334455,1)/IPv4(0.0.0.0:0<->0.0.\x01\x7F\x02", DialectFault::MalformedNode, 20},
    // The same with a ")" further on: the remote address holds bytes that are no digits.
    {"IPv4 address with binary bytes", Efibootmgr, u"IPv4(0.0.0.0:0<->0.0.\x01\x02:0,0,0)",
     DialectFault::BadField, 21},
    // The vendor GUID's groups are misaligned (a digit moved over a dash).
    {"misaligned vendor GUID", Efibootmgr, u"VenHw(99E275E7-75A0-4B37-A2E6C-5385E6C00CB,01)",
     DialectFault::BadField, 6},
    // The canonical IPv4 text has no place for a port.
    {"IPv4 with a port", Efibootmgr, u"IPv4(10.0.0.1:69<->10.0.0.2:0,17,1)",
     DialectFault::NoCanonicalText, 14},
    // efibootmgr's optional data printed after the path.
    {"optional data after the path", Efibootmgr, u"File(\\EFI\\x.efi)WINDOWS....",
     DialectFault::TrailingText, 16},
    // A file name with "," would read back as two instances.
    {"file name with a comma", Efibootmgr, u"File(\\EFI\\a,b.efi)", DialectFault::NoCanonicalText,
     11},
    // A file name that reads as a node of that name.
    {"file name like a node", Efibootmgr, u"File(grub(1).efi)", DialectFault::NoCanonicalText, 5},
    {"SCSI with a letter", Efibootmgr, u"SCSI(1,x)", DialectFault::BadField, 7},
    // The dump says 10 bytes and holds 6.
    {"raw node cut short", Legacy, u"PCI(1f,2)03120a000100", DialectFault::BadRawNode, 21},
    // Old efibootmgr had no Sata name; a canonical name would be read in the wrong base.
    {"legacy with a canonical name", Legacy, u"PCI(1f,2)Sata(1,0,0)", DialectFault::UnknownNode, 9},
    {"legacy ACPI without UID", Legacy, u"ACPI(a0341d0)", DialectFault::MissingField, 12},
    {"legacy text after the end node", Legacy, u"PCI(1f,2)7fff0400x", DialectFault::TrailingText,
     17},
    {"shell Pci with a letter", Shell, u"Pci(1G|2)", DialectFault::BadField, 5},
    {"shell Pci without a bar", Shell, u"Pci(1F)", DialectFault::MissingField, 6},
    {"unknown name", Efibootmgr, u"PciRoot(0x0)/Floppyish(1)", DialectFault::UnknownNode, 13},
    {"missing )", Efibootmgr, u"PciRoot(0x0)/Pci(0x1F,0x2", DialectFault::MalformedNode, 13},
    {"separator with nothing after it", Efibootmgr, u"PciRoot(0x0)/", DialectFault::MalformedNode,
     12},
    // After the "\" a file path, whose last piece reads as a node too: a file named so, or a
    // node after the file path.
    {"backslash file path ending in a node", Efibootmgr,
     u"HD(1,MBR,0x1,0x800,0x1000)\\EFI\\x.efi\\Pci(0x1,0x0)", DialectFault::AmbiguousPath, 37},
    {"backslash file path with a node inside", Efibootmgr,
     u"PciRoot(0x0)\\EFI\\Pci(0x1,0x0)\\x.efi", DialectFault::AmbiguousPath, 17},
    // Old efibootmgr wrote no file path outside File(...).
    {"legacy backslash into a file path", Legacy, u"PCI(1,0)\\EFI", DialectFault::TrailingText, 8},
    {"FvVol without its GUID", Efibootmgr, u"FvVol()", DialectFault::MissingField, 6},
    {"FvVol with a bad GUID", Efibootmgr, u"FvVol(7cb8bdc9-f8eb-4f34-aaea-3ee4af6516aZ)",
     DialectFault::BadField, 6},
    // FvVol holds one GUID and nothing else.
    {"FvVol with a second parameter", Efibootmgr, u"FvVol(7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1,1)",
     DialectFault::BadField, 43},
    {"SCSI without its LUN", Efibootmgr, u"SCSI(1)", DialectFault::MissingField, 6},
    {"SCSI with a third field", Efibootmgr, u"SCSI(1,0,0)", DialectFault::BadField, 9},
    // efibootmgr writes SCSI's fields in decimal.
    {"SCSI in hexadecimal", Efibootmgr, u"SCSI(1a,0)", DialectFault::BadField, 6},
    {"SCSI past 16 bits", Efibootmgr, u"SCSI(65536,0)", DialectFault::BadField, 5},
    {"IPv4 local without a port", Efibootmgr, u"IPv4(0.0.0.0<->0.0.0.0:0,0,0)",
     DialectFault::MissingField, 12},
    {"IPv4 port not decimal", Efibootmgr, u"IPv4(0.0.0.0:x<->0.0.0.0:0,0,0)",
     DialectFault::BadField, 13},
    // The canonical text has no place for a port.
    {"IPv4 remote port", Efibootmgr, u"IPv4(0.0.0.0:0<->10.0.0.2:80,0,0)",
     DialectFault::NoCanonicalText, 26},
    // Malformed addresses: three numbers, a dot after four, a number past 255.
    {"IPv4 three numbers", Efibootmgr, u"IPv4(1.2.3:0<->0.0.0.0:0,0,0)", DialectFault::BadField, 5},
    {"IPv4 trailing dot", Efibootmgr, u"IPv4(1.2.3.4.:0<->0.0.0.0:0,0,0)", DialectFault::BadField,
     5},
    {"IPv4 number past 255", Efibootmgr, u"IPv4(400:0<->0.0.0.0:0,0,0)", DialectFault::BadField, 5},
    {"IPv4 letter in address", Efibootmgr, u"IPv4(1.2.3.a:0<->0.0.0.0:0,0,0)",
     DialectFault::BadField, 11},
    {"IPv4 empty address", Efibootmgr, u"IPv4(:0<->0.0.0.0:0,0,0)", DialectFault::BadField, 5},
    {"IPv4 bad static word", Efibootmgr, u"IPv4(0.0.0.0:0<->0.0.0.0:0,0,2)", DialectFault::BadField,
     29},
    {"IPv4 bad protocol", Efibootmgr, u"IPv4(0.0.0.0:0<->0.0.0.0:0,SCTP,0)", DialectFault::BadField,
     27},
    {"IPv4 without its static field", Efibootmgr, u"IPv4(0.0.0.0:0<->0.0.0.0:0,0)",
     DialectFault::MissingField, 28},
    {"IPv4 with a fourth field", Efibootmgr, u"IPv4(0.0.0.0:0<->0.0.0.0:0,0,0,0)",
     DialectFault::BadField, 31},
    {"IPv6 without brackets", Efibootmgr, u"IPv6(::1:0<->[::]:0,0,0)", DialectFault::BadField, 5},
    {"IPv6 without closing bracket", Efibootmgr, u"IPv6([::1:0<->[::]:,0,0)",
     DialectFault::BadField, 11},
    {"IPv6 without colon after bracket", Efibootmgr, u"IPv6([::1]0<->[::]:,0,0)",
     DialectFault::BadField, 9},
    {"IPv6 remote port", Efibootmgr, u"IPv6([::]:<->[::1]:8080,0,0)", DialectFault::NoCanonicalText,
     19},
    // The conversion would stop after eight groups and drop the ninth.
    {"IPv6 nine groups", Efibootmgr, u"IPv6([1:2:3:4:5:6:7:8:9]:<->[::]:,0,0)",
     DialectFault::BadField, 6},
    {"IPv6 bad origin", Efibootmgr, u"IPv6([::]:<->[::]:,0,3)", DialectFault::BadField, 21},
    {"IPv6 letter in address", Efibootmgr, u"IPv6([::g]:<->[::]:,0,0)", DialectFault::BadField, 8},
    {"BBS bad type", Efibootmgr, u"BBS(Tape,x,0)", DialectFault::BadField, 4},
    {"BBS bad flags", Efibootmgr, u"BBS(HD,x,z)", DialectFault::BadField, 9},
    // The node's description is 8-bit text.
    {"BBS description above 0xFF", Efibootmgr, u"BBS(HD,x\u0100,0)", DialectFault::NoCanonicalText,
     8},
    {"BBS without fields", Efibootmgr, u"BBS()", DialectFault::MissingField, 4},
    {"File without a name", Efibootmgr, u"File()", DialectFault::MissingField, 5},
    {"File with a slash", Efibootmgr, u"File(a/b)", DialectFault::NoCanonicalText, 6},
    // The canonical text would read the name as a node.
    {"File holding a node", Efibootmgr, u"File(Pci(1))", DialectFault::NoCanonicalText, 5},
    // A node holds at most 16 parameters: the 17th is refused.
    {"more than 16 parameters", Efibootmgr, u"Pci(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)",
     DialectFault::BadField, 43},
    // Bit 15 of a compressed EISA id is reserved: no EISA text carries it.
    {"EISA id with the reserved bit", Legacy, u"ACPI(8000,0)", DialectFault::NoCanonicalText, 5},
    // Raw dumps: a Length below the header's 4 bytes; an end node of 5 bytes or of subtype 2.
    {"raw length below 4", Legacy, u"PCI(1f,2)03120200", DialectFault::BadRawNode, 13},
    {"raw end node too long", Legacy, u"PCI(1f,2)7fff050000", DialectFault::BadRawNode, 9},
    {"raw end node of another subtype", Legacy, u"PCI(1f,2)7f020400", DialectFault::BadRawNode, 9},
    {"raw data not hex", Legacy, u"PCI(1f,2)03120a00010000zz0000", DialectFault::BadRawNode, 23},
    {"MAC without its type", Legacy, u"MAC(001122334455)", DialectFault::MissingField, 16},
    {"MAC with a third field", Legacy, u"MAC(001122334455,1,2)", DialectFault::BadField, 19},
    {"MAC odd digits", Legacy, u"MAC(0011223344556,1)", DialectFault::BadField, 17},
    {"HD without signature", Legacy, u"HD(1,800,100000)", DialectFault::MissingField, 15},
    {"HD with a fifth field", Legacy, u"HD(1,800,100000,12345678,1)", DialectFault::BadField, 25},
    {"HD bad signature", Legacy, u"HD(1,800,100000,xyz)", DialectFault::BadField, 16},
    {"BIOS odd description", Legacy, u"BIOS(2,0,4c6)", DialectFault::BadField, 12},
    {"BIOS description not hex", Legacy, u"BIOS(2,0,4g)", DialectFault::BadField, 9},
    // The description 0x01 0x41 holds a control character.
    {"BIOS description unprintable", Legacy, u"BIOS(2,0,0141)", DialectFault::NoCanonicalText, 9},
    {"BIOS without flags", Legacy, u"BIOS(2)", DialectFault::MissingField, 6},
    {"BIOS with a fourth field", Legacy, u"BIOS(2,0,41,1)", DialectFault::BadField, 12},
    // ATAPI's channel and device are 0 or 1, as Primary/Secondary and Master/Slave.
    {"ATAPI channel 2", Legacy, u"ATAPI(2,0,0)", DialectFault::BadField, 6},
    {"ATAPI without lun", Legacy, u"ATAPI(0,0)", DialectFault::MissingField, 9},
    {"SATA without lun", Legacy, u"SATA(0,0)", DialectFault::MissingField, 8},
    {"USBClass without protocol", Legacy, u"USBClass(46d,c52b,3,1)", DialectFault::MissingField,
     21},
    {"USBClass with a sixth field", Legacy, u"USBClass(46d,c52b,3,1,2,0)", DialectFault::BadField,
     24},
    {"USBClass class past 8 bits", Legacy, u"USBClass(46d,c52b,103,1,2)", DialectFault::BadField,
     18},
    // Old efibootmgr wrote SATA in capitals; other spellings are not its own.
    {"name in another case", Legacy, u"Sata(0,0,0)", DialectFault::UnknownNode, 0},
    {"Acpi without UID", Shell, u"Acpi(PNP0A03)", DialectFault::MissingField, 12},
    // The shell wrote the EISA id as text (PNP0A03).
    {"Acpi with a number", Shell, u"Acpi(0A0341D0,0)", DialectFault::BadField, 5},
    {"Pci without a bar", Shell, u"Pci(1F2)", DialectFault::MissingField, 7},
    {"HD with a bad partition", Shell, u"HD(PartX,Sig12345678,800,1000)", DialectFault::BadField,
     7},
    // An MBR signature has 8 digits: this is no signature the shell printed.
    {"HD signature of 9 digits", Shell, u"HD(Part1,Sig123456789,800,1000)",
     DialectFault::Placeholder, 12},
    {"HD with a fifth field", Shell, u"HD(Part1,Sig12345678,800,1000,1)", DialectFault::BadField,
     30},
    // The shell's CD starts with EntryN.
    {"CD without Entry", Shell, u"CD(1,800,1000)", DialectFault::BadField, 3},
    {"CD without fields", Shell, u"CD()", DialectFault::MissingField, 3},
    {"Ata bad channel", Shell, u"Ata(Tertiary,Master)", DialectFault::BadField, 4},
    {"Ata bad device", Shell, u"Ata(Primary,Boss)", DialectFault::BadField, 12},
    {"Ata bad lun", Shell, u"Ata(Primary,Master,LunX)", DialectFault::BadField, 22},
    {"Ata without device", Shell, u"Ata(Primary)", DialectFault::MissingField, 11},
    {"Scsi bad Pun", Shell, u"Scsi(PunX,Lun0)", DialectFault::BadField, 8},
    {"Usb with a third field", Shell, u"Usb(Port1,Interface0,1)", DialectFault::BadField, 21},
    {"Mac with a bad type", Shell, u"Mac(00306E4C4F1A,xyz)", DialectFault::BadField, 17},
    {"MAC separator mismatch", Shell, u"Mac(00:30-6E:4C:4F:1A)", DialectFault::BadField, 9},
    {"unknown name", Shell, u"Acpi(PNP0A03,0)/Floppy2(0)", DialectFault::UnknownNode, 16},
    // The conversion would stop after eight groups and drop the ninth.
    {"IPv6 nine groups", Efibootmgr, u"IPv6([1:2:3:4:5:6:7:8:9]:<->[::]:,0,0)",
     DialectFault::BadField, 6},
    // Where a canonical node holds a GUID, it must be one: the canonical parser would read zeros.
    {"RamDisk without a GUID", Efibootmgr, u"RamDisk(0x1000,0x1FFF,0,notaguid)",
     DialectFault::BadField, 24},
    {"MAC address with letters", Efibootmgr, u"MAC(0011zz,1)", DialectFault::BadField, 8},
    {"MAC without an address", Efibootmgr, u"MAC(,0x1)", DialectFault::MissingField, 4},
    {"two separators", Efibootmgr, u"Pci(0x0,0x0)//x", DialectFault::MalformedNode, 13},
    {"shell Mac with an empty type", Shell, u"Mac(00306E4C4F1A,)", DialectFault::MissingField, 17},
    // The shell wrote EISA ids in capitals.
    {"shell Acpi in lower case", Shell, u"Acpi(pnp0a03,0)", DialectFault::BadField, 5},
    {"GUID with an opening brace alone", Efibootmgr,
     u"FvVol({7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1x)", DialectFault::BadField, 6},
    // The BBS description is a text of printable characters; the canonical text cannot hold
    // ",", "(" or ")".
    {"BIOS description with a comma", Legacy, u"BIOS(2,0,412c)", DialectFault::NoCanonicalText, 11},
    {"BIOS description with a parenthesis", Legacy, u"BIOS(2,0,4128)",
     DialectFault::NoCanonicalText, 11},
    {"BIOS description with a closing parenthesis", Legacy, u"BIOS(2,0,4129)",
     DialectFault::NoCanonicalText, 11},
    {"BIOS description with DEL", Legacy, u"BIOS(2,0,7f)", DialectFault::NoCanonicalText, 9},
    {"BIOS description with a letter first", Legacy, u"BIOS(2,0,g4)", DialectFault::BadField, 9},
    {"BIOS description with a 0 inside", Legacy, u"BIOS(2,0,004100)", DialectFault::NoCanonicalText,
     9},
    {"IPv6 address past 47 characters", Efibootmgr,
     u"IPv6([0000:0000:0000:0000:0000:0000:0000:00000000000]:<->[::]:,0,0)", DialectFault::BadField,
     6},
    {"IPv4 trailing dot after three", Efibootmgr, u"IPv4(1.2.3.:0<->0.0.0.0:0,0,0)",
     DialectFault::BadField, 5},
    {"IPv6 empty brackets", Efibootmgr, u"IPv6([]<->[::]:,0,0)", DialectFault::BadField, 5},
    {"IPv6 two elisions", Efibootmgr, u"IPv6([1::2::3]:<->[::]:,0,0)", DialectFault::BadField, 6},
    {"IPv6 eight groups and an elision", Efibootmgr, u"IPv6([1:2:3:4:5:6:7:8::]:<->[::]:,0,0)",
     DialectFault::BadField, 6},
    // A node inside the file path, before the "/" or "," that ends it.
    {"backslash file path with a node before a slash", Efibootmgr,
     u"PciRoot(0x0)\\EFI\\Pci(0x1,0x0)/x", DialectFault::AmbiguousPath, 17},
    {"backslash file path with a node before a comma", Efibootmgr,
     u"PciRoot(0x0)\\a\\Pci(0x1,0x0),Pci(0x2,0x0)", DialectFault::AmbiguousPath, 15},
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

// Each parameter of each dialect's own nodes blanked, spoilt by a control character, and one
// parameter too many: refused (a blank where the parameter is optional, a spoilt free text,
// read), and the one too many refused at its character. A parameter that tells the dialect's
// form from the canonical one (the shell's PartN, efibootmgr's "<->") is not changed: without it
// the node is the canonical text's, whose loose reading the commands check.
struct NodeCase {
  Dialect Which;
  const char* Text;
  unsigned Optional = 0; // bit N: parameter N may be blank
  unsigned FreeText = 0; // bit N: parameter N holds any text
  unsigned Form = 0;     // bit N: parameter N tells the form
};

const NodeCase kNodeCases[] = {
    {Legacy, "ACPI(a0341d0,0)"},
    {Legacy, "PCI(1f,2)"},
    {Legacy, "USB(1,0)"},
    {Legacy, "SCSI(1,0)"},
    {Legacy, "MAC(001122334455,1)"},
    {Legacy, "HD(1,800,100000,12345678)"},
    {Legacy, "HD(1,800,100000,8a9bd85f-ee0f-4ff0-9c24-4bea9d79b8f6)"},
    {Legacy, "BIOS(2,0,4142)", 0b100, 0},
    {Legacy, "ATAPI(0,1,0)"},
    {Legacy, "SATA(0,ffff,0)"},
    {Legacy, "USBClass(46d,c52b,3,1,2)"},
    {Shell, "Acpi(PNP0A03,0)"},
    {Shell, "Pci(1F,2)"},
    {Shell, "Usb(Port1,Interface0)"},
    {Shell, "Scsi(Pun1,Lun0)"},
    {Shell, "Ata(Primary,Master,Lun0)"},
    {Shell, "Mac(00306E4C4F1A,1)"},
    {Shell, "HD(Part1,Sig12345678,800,1000)", 0, 0, 0b11},
    {Shell, "CD(Entry0,1a4,2000)"},
    {Efibootmgr, "FvVol(7cb8bdc9-f8eb-4f34-aaea-3ee4af6516a1)"},
    {Efibootmgr, "SCSI(1,0)"},
    {Efibootmgr, "IPv4(0.0.0.0:0<->0.0.0.0:0,0,0)", 0, 0, 0b1},
    {Efibootmgr, "IPv6([::]:<->[::]:,6,0)", 0, 0, 0b1},
    {Efibootmgr, "BBS(HD,disk,0)", 0b110, 0b010},
};

TEST_F(DialectTest, EachParameterBlankedSpoiltOrOneTooMany) {
  for (const NodeCase& Row : kNodeCases) {
    SCOPED_TRACE(Row.Text);
    const std::string Text = Row.Text;
    ASSERT_NE(Read(Text, Row.Which), "");
    // The parameters' starts and ends.
    std::vector<std::pair<size_t, size_t>> Parameters;
    size_t Start = Text.find('(') + 1;
    for (size_t At = Start; At < Text.size(); ++At) {
      if (Text[At] == ',' || At + 1 == Text.size()) {
        Parameters.emplace_back(Start, At);
        Start = At + 1;
      }
    }
    for (size_t Index = 0; Index < Parameters.size(); ++Index) {
      if ((Row.Form >> Index & 1) != 0) {
        continue;
      }
      SCOPED_TRACE(Index);
      auto [From, To] = Parameters[Index];
      const std::string Before = Text.substr(0, From);
      const std::string After = Text.substr(To);
      DialectFaultAt Fault = {};
      EXPECT_EQ(Read(Before + After, Row.Which, &Fault) != "", (Row.Optional >> Index & 1) != 0)
          << DialectFaultName(Fault.Fault);
      EXPECT_NE(Fault.Fault, DialectFault::OutOfResources);
      EXPECT_EQ(Read(Before + "\x01" + After, Row.Which, &Fault) != "",
                (Row.FreeText >> Index & 1) != 0)
          << DialectFaultName(Fault.Fault);
      EXPECT_NE(Fault.Fault, DialectFault::OutOfResources);
    }
    DialectFaultAt Fault = {};
    EXPECT_EQ(Read(Text.substr(0, Text.size() - 1) + ",0)", Row.Which, &Fault), "");
    EXPECT_EQ(Fault.Fault, DialectFault::BadField);
    EXPECT_EQ(Fault.Offset, Text.size());
  }
}

TEST_F(DialectTest, EveryFaultAndDialectHasItsOwnName) {
  std::set<std::string> Names;
  for (unsigned Fault = 0; Fault <= static_cast<unsigned>(DialectFault::OutOfResources); ++Fault) {
    Names.insert(DialectFaultName(static_cast<DialectFault>(Fault)));
  }
  EXPECT_EQ(Names.size(), static_cast<size_t>(DialectFault::OutOfResources) + 1);
  EXPECT_STREQ(DialectFaultName(static_cast<DialectFault>(200)), "unknown fault");
  EXPECT_STREQ(DialectName(Efibootmgr), "efibootmgr");
  EXPECT_STREQ(DialectName(Legacy), "legacy");
  EXPECT_STREQ(DialectName(Shell), "shell");
}

// As in the canonical text, nothing is the path of its end node alone; the commands that need a
// device refuse it themselves.
TEST_F(DialectTest, TheEmptyTextIsThePathOfItsEnd) {
  for (Dialect Which : {Efibootmgr, Legacy, Shell}) {
    SCOPED_TRACE(DialectName(Which));
    EXPECT_EQ(Read("", Which), "7FFF0400");
  }
}

TEST_F(DialectTest, AbsentArgumentsAreRefusedBeforeAnythingIsRead) {
  EFI_DEVICE_PATH_PROTOCOL* Path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(this);
  uint64_t Size = 1;
  char16_t* Canonical = reinterpret_cast<char16_t*>(this);
  DialectFaultAt Fault = {DialectFault::BadField, 7};
  EXPECT_EQ(DialectTextToDevicePath(nullptr, Efibootmgr, &Path, &Size, &Canonical, &Fault),
            EFI_INVALID_PARAMETER);
  // Every output present is emptied, even when the call is refused.
  EXPECT_EQ(Path, nullptr);
  EXPECT_EQ(Size, 0u);
  EXPECT_EQ(Canonical, nullptr);
  EXPECT_EQ(DialectTextToDevicePath(u"Pci(0,0)", Efibootmgr, nullptr, &Size, nullptr, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(DialectTextToDevicePath(u"Pci(0,0)", Efibootmgr, &Path, nullptr, nullptr, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Path, nullptr);
}

// Without Canonical the path alone is given; without Fault a refusal is still one.
TEST_F(DialectTest, CanonicalAndFaultAreOptional) {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  ASSERT_EQ(DialectTextToDevicePath(u"PCI(1f,2)", Legacy, &Path, &Size, nullptr, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(HexOf(reinterpret_cast<const uint8_t*>(Path), Size), "01010600021F7FFF0400");
  SavedBootServices->FreePool(Path);
  EXPECT_EQ(DialectTextToDevicePath(u"PCI(1g,2)", Legacy, &Path, &Size, nullptr, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Path, nullptr);
}

TEST_F(DialectTest, ATextPastTheLimitIsRefusedAtTheLimit) {
  std::u16string Long(MaxTextLength + 1, u'a');
  DialectFaultAt Fault = {};
  EXPECT_EQ(Read(Long, Efibootmgr, &Fault), "");
  EXPECT_EQ(Fault.Fault, DialectFault::MalformedNode);
  EXPECT_EQ(Fault.Offset, MaxTextLength);
}

// Each allocation of reading each form fails in turn, alone (out of resources) and with every
// later one (nothing left in the pool): the reading is refused, with every output empty and no
// block left behind (the fixture checks). The reader's own blocks, the first two, and the path's
// give out of resources; a node the core's parser could not allocate is a node not built, as the
// core says it.
TEST_F(DialectTest, EveryAllocationFailedInTurnIsRefused) {
  for (const Form& Row : kForms) {
    SCOPED_TRACE(Row.Name);
    const std::u16string Text = Widen(Row.Text);
    Firmware.Injector().Reset();
    ASSERT_NE(Read(Row.Text, Row.Which), "");
    const uint64_t Calls = Firmware.Injector().Calls("AllocatePool");
    for (uint64_t Call = 1; Call <= Calls; ++Call) {
      for (uint64_t Count : {uint64_t{1}, UINT64_MAX}) {
        SCOPED_TRACE(testing::Message() << "allocation " << Call << " of " << Count);
        Firmware.Injector().Reset();
        Firmware.Injector().Fail("AllocatePool", Call, EFI_OUT_OF_RESOURCES, Count);
        EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
        uint64_t Size = 0;
        char16_t* Canonical = nullptr;
        DialectFaultAt Fault = {};
        EFI_STATUS Status =
            DialectTextToDevicePath(Text.c_str(), Row.Which, &Path, &Size, &Canonical, &Fault);
        if (Call <= 2) {
          EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
        }
        EXPECT_TRUE(Status == EFI_OUT_OF_RESOURCES ? Fault.Fault == DialectFault::OutOfResources
                                                   : Status == EFI_INVALID_PARAMETER &&
                                                         Fault.Fault == DialectFault::NodeNotBuilt)
            << Status;
        EXPECT_EQ(Path, nullptr);
        EXPECT_EQ(Canonical, nullptr);
      }
    }
  }
  Firmware.Injector().Reset();
}

// The canonical text of some nodes is longer than the text read ("USB(0,0)" of old efibootmgr
// is "USB(0x0,0x0)/", efibootmgr's "BBS(1)/" is "BBS(0x1,,0x0)/"), so behind enough of them it
// outgrows the room first given to it. With every allocation after the reader's two blocks
// refused, the nodes are still built (in the path's own block) until the canonical text must grow,
// which then refuses the reading as out of resources wherever the growth falls: before each form,
// behind 0 to as many such nodes as it takes to pass the form's last character, the second prefix
// shifting where the first's steps fall. The shell's nodes are never longer in the canonical text
// by half.
TEST_F(DialectTest, ACanonicalTextThatCannotGrowIsOutOfResources) {
  struct Growth {
    Dialect Which;
    const char* Long;  // gains a character or more
    const char* Short; // gains half a character
  } const Growths[] = {{Legacy, "USB(0,0)", ""}, {Efibootmgr, "BBS(1)/", "BBS(1,)/"}};
  for (const Growth& By : Growths) {
    for (const Form& Row : kForms) {
      if (Row.Which != By.Which) {
        continue;
      }
      SCOPED_TRACE(Row.Name);
      const std::string Text = Row.Text[0] == '/' ? Row.Text + 1 : Row.Text;
      const uint64_t Nodes = Text.size() + Text.size() / 2 + 20;
      for (uint64_t Shorts = 0; Shorts < (By.Short[0] != 0 ? 8 : 1); ++Shorts) {
        std::string Shifted;
        for (uint64_t Index = 0; Index < Shorts; ++Index) {
          Shifted += By.Short;
        }
        for (uint64_t Count = 0; Count <= Nodes; ++Count) {
          std::string Grown = Shifted;
          for (uint64_t Index = 0; Index < Count; ++Index) {
            Grown += By.Long;
          }
          Grown += Text;
          Firmware.Injector().Reset();
          Firmware.Injector().Fail("AllocatePool", 3, EFI_OUT_OF_RESOURCES, UINT64_MAX);
          DialectFaultAt Fault = {};
          const std::string Bytes = Read(Grown, By.Which, &Fault);
          if (Count == Nodes) {
            EXPECT_EQ(Bytes, "") << Grown;
            EXPECT_EQ(Fault.Fault, DialectFault::OutOfResources) << Grown;
          } else if (Bytes.empty()) {
            EXPECT_TRUE(Fault.Fault == DialectFault::OutOfResources ||
                        Fault.Fault == DialectFault::NodeNotBuilt)
                << Grown;
          }
        }
      }
    }
  }
  // One-letter file names, which no parser builds: more nodes than the room first given to the
  // path.
  std::string Names = "x";
  for (int Index = 0; Index < 100; ++Index) {
    Names += "/x";
  }
  Firmware.Injector().Reset();
  Firmware.Injector().Fail("AllocatePool", 3, EFI_OUT_OF_RESOURCES);
  DialectFaultAt Fault = {};
  EXPECT_EQ(Read(Names, Efibootmgr, &Fault), "");
  EXPECT_EQ(Fault.Fault, DialectFault::OutOfResources);
  Firmware.Injector().Reset();
}

} // namespace
