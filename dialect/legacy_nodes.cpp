// The nodes of efibootmgr before 0.11: numbers in hexadecimal without "0x", ACPI with the
// compressed EISA id as a number, HD without its GPT or MBR word, BIOS for the BBS node, ATAPI
// with the channel and device as numbers.
#include "base/char_class.h"
#include "dialect/dialect_nodes.h"

namespace {

// The && chain runs left to right and stops at the first step that gives false, so both numbers
// are parsed before any text is put out. In Acpi(a0341d0,0) the first number is 0x0A0341D0, the
// compressed form of PNP0A03, and the second is the UID.
bool ReadAcpi(const DialectNode& Node, CanonicalOut* Out) {
  uint64_t Hid = 0;
  uint64_t Uid = 0;
  return AtMost(Node, 2, Out) && Need(Node, 0, Out) && Need(Node, 1, Out) &&
         ReadHex(Node.Items[0], 0xFFFFFFFF, &Hid, Out) &&
         ReadHex(Node.Items[1], 0xFFFFFFFF, &Uid, Out) && Put(Out, u"Acpi(") &&
         PutEisaId(Hid, Node.Items[0].Offset, Out) && Put(Out, u",") && PutHex(Out, Uid) &&
         Put(Out, u")");
}

// Each number may be at most 0xFF because the node stores it in one byte. Digits are hexadecimal
// even without a prefix, so 10 means 16.
bool ReadPci(const DialectNode& Node, CanonicalOut* Out) {
  return PutHexNumbersNode(Node, u"Pci", 2, 0xFF, Out);
}

bool ReadUsb(const DialectNode& Node, CanonicalOut* Out) {
  return PutHexNumbersNode(Node, u"USB", 2, 0xFF, Out);
}

// The limit is 0xFFFF here, not 0xFF as for PCI and USB: a SCSI node holds its target and its LUN
// in 16 bits each.
bool ReadScsi(const DialectNode& Node, CanonicalOut* Out) {
  return PutHexNumbersNode(Node, u"Scsi", 2, 0xFFFF, Out);
}

// ATAPI(channel,device,lun): channel 0 or 1 is Primary or Secondary, device 0 or 1 Master or
// Slave, as the canonical text names them.
bool ReadAtapi(const DialectNode& Node, CanonicalOut* Out) {
  uint64_t Channel = 0;
  uint64_t Device = 0;
  uint64_t Lun = 0;
  // The limit of 1 on the channel and the device is what lets the two conditionals below treat
  // every non-zero value as Secondary or Slave. ATAPI(1,0,0) gives Secondary, Master and LUN 0,
  // while a channel of 2 is refused before anything is written.
  return AtMost(Node, 3, Out) && Need(Node, 0, Out) && Need(Node, 1, Out) && Need(Node, 2, Out) &&
         ReadHex(Node.Items[0], 1, &Channel, Out) && ReadHex(Node.Items[1], 1, &Device, Out) &&
         ReadHex(Node.Items[2], 0xFFFF, &Lun, Out) && Put(Out, u"Ata(") &&
         Put(Out, Channel == 0 ? u"Primary," : u"Secondary,") &&
         Put(Out, Device == 0 ? u"Master," : u"Slave,") && PutHex(Out, Lun) && Put(Out, u")");
}

// SATA(hba port,port multiplier port,lun).
bool ReadSata(const DialectNode& Node, CanonicalOut* Out) {
  return PutHexNumbersNode(Node, u"Sata", 3, 0xFFFF, Out);
}

// USBClass(vendor,product,class,subclass,protocol).
bool ReadUsbClass(const DialectNode& Node, CanonicalOut* Out) {
  // The vendor and product are 16-bit values and the three codes are single bytes, so they are
  // kept apart and read with different limits.
  uint64_t Ids[2] = {};
  uint64_t Codes[3] = {};
  if (!AtMost(Node, 5, Out)) {
    return false;
  }
  // Parameters 0 and 1 go to Ids, and 2 to 4 go to Codes at Index - 2. All five are required and
  // parsed before the first Put.
  for (unsigned Index = 0; Index < 5; ++Index) {
    if (!Need(Node, Index, Out) ||
        !(Index < 2 ? ReadHex(Node.Items[Index], 0xFFFF, &Ids[Index], Out)
                    : ReadHex(Node.Items[Index], 0xFF, &Codes[Index - 2], Out))) {
      return false;
    }
  }
  return Put(Out, u"UsbClass(") && PutHex(Out, Ids[0]) && Put(Out, u",") && PutHex(Out, Ids[1]) &&
         Put(Out, u",") && PutHex(Out, Codes[0]) && Put(Out, u",") && PutHex(Out, Codes[1]) &&
         Put(Out, u",") && PutHex(Out, Codes[2]) && Put(Out, u")");
}

// The type is parsed first although it is written last, so a bad type is refused before any text
// goes out. The address has no such early check; it is converted while it is being written.
bool ReadMac(const DialectNode& Node, CanonicalOut* Out) {
  uint64_t Type = 0;
  return AtMost(Node, 2, Out) && Need(Node, 0, Out) && Need(Node, 1, Out) &&
         ReadHex(Node.Items[1], 0xFF, &Type, Out) && Put(Out, u"MAC(") &&
         PutMacAddress(Node.Items[0], Out) && Put(Out, u",") && PutHex(Out, Type) && Put(Out, u")");
}

// HD(partition,start,size,signature): a GUID signature is a GPT partition's, a number an MBR's.
bool ReadHd(const DialectNode& Node, CanonicalOut* Out) {
  uint64_t Partition = 0;
  uint64_t Start = 0;
  uint64_t Size = 0;
  // Start and size are 64-bit block numbers, hence the UINT64_MAX limit, while the partition
  // number has 32 bits. In HD(1,800,32000,1234abcd) the start is 0x800, or 2048.
  if (!AtMost(Node, 4, Out) || !Need(Node, 0, Out) || !Need(Node, 1, Out) || !Need(Node, 2, Out) ||
      !Need(Node, 3, Out) || !ReadHex(Node.Items[0], 0xFFFFFFFF, &Partition, Out) ||
      !ReadHex(Node.Items[1], UINT64_MAX, &Start, Out) ||
      !ReadHex(Node.Items[2], UINT64_MAX, &Size, Out)) {
    return false;
  }
  const DialectParameter& Signature = Node.Items[3];
  if (!Put(Out, u"HD(") || !PutHex(Out, Partition)) {
    return false;
  }
  // The legacy form has no word for the partition scheme, so the shape of the signature decides
  // it. The canonical order also differs: scheme and signature come before start and size.
  // HD(1,800,32000,1234abcd) thus becomes partition 1, MBR, 0x1234ABCD, start 0x800, size 0x32000.
  if (IsGuidText(Signature)) {
    DialectParameter Guid;
    if (!ReadGuidText(Signature, &Guid, Out) || !Put(Out, u",GPT,") || !PutParameter(Out, Guid)) {
      return false;
    }
  } else {
    uint64_t Mbr = 0;
    if (!ReadHex(Signature, 0xFFFFFFFF, &Mbr, Out) || !Put(Out, u",MBR,") || !PutHex(Out, Mbr)) {
      return false;
    }
  }
  return Put(Out, u",") && PutHex(Out, Start) && Put(Out, u",") && PutHex(Out, Size) &&
         Put(Out, u")");
}

// Only printable ASCII can stand in the canonical description. A comma or a parenthesis is left
// out too, since it would be taken as the end of the parameter or the node.
bool IsDescriptionByte(uint64_t Byte) {
  return Byte >= 0x20 && Byte <= 0x7E && Byte != u',' && Byte != u'(' && Byte != u')';
}

// BIOS(type,flags,description): the description as the hex of its 8-bit text, its 0 optional.
bool ReadBios(const DialectNode& Node, CanonicalOut* Out) {
  uint64_t Type = 0;
  uint64_t Flags = 0;
  if (!AtMost(Node, 3, Out) || !Need(Node, 0, Out) || !Need(Node, 1, Out) ||
      !ReadHex(Node.Items[0], 0xFFFF, &Type, Out) || !ReadHex(Node.Items[1], 0xFFFF, &Flags, Out)) {
    return false;
  }
  // A missing third parameter counts as an empty description, so the loop below does not run and
  // nothing stands between the two commas.
  DialectParameter Description = Node.Count > 2 ? Node.Items[2] : DialectParameter{u"", 0, 0};
  // Two digits make one byte. With an odd count the fault is placed just past the last digit,
  // where its partner is absent.
  if (Description.Length % 2 != 0) {
    return Refuse(Out, DialectFault::BadField, Description.Offset + Description.Length);
  }
  if (!Put(Out, u"BBS(") || !PutHex(Out, Type) || !Put(Out, u",")) {
    return false;
  }
  for (uint64_t Index = 0; Index < Description.Length; Index += 2) {
    const char16_t* Digits = Description.Text + Index;
    if (!IsHexDigit(Digits[0]) || !IsHexDigit(Digits[1])) {
      return Refuse(Out, DialectFault::BadField, Description.Offset + Index);
    }
    // The first digit is the high half: "46" gives 4 << 4 | 6 = 0x46, the letter F.
    uint64_t Byte = HexValueOf(Digits[0]) << 4 | HexValueOf(Digits[1]);
    // Only a 00 in the last pair ends the text. An earlier one falls through to IsDescriptionByte,
    // which refuses it, so 464c00 is accepted and 460046 is not.
    if (Byte == 0 && Index + 2 == Description.Length) {
      break; // the description's own terminating 0
    }
    if (!IsDescriptionByte(Byte)) {
      return Refuse(Out, DialectFault::NoCanonicalText, Description.Offset + Index);
    }
    char16_t Char = static_cast<char16_t>(Byte);
    if (!PutChars(Out, &Char, 1)) {
      return false;
    }
  }
  // The flags are the second parameter of the legacy form but the last of BBS, so they wait until
  // the description has been written.
  return Put(Out, u",") && PutHex(Out, Flags) && Put(Out, u")");
}

} // namespace

// The names are those of the legacy text, which can differ from what the readers write, as with
// BIOS and BBS. The nullptr pair closes the table, so new entries go before it.
constexpr DialectNodeEntry LegacyNodes[] = {
    {u"ACPI", ReadAcpi},   {u"PCI", ReadPci},   {u"USB", ReadUsb},           {u"SCSI", ReadScsi},
    {u"MAC", ReadMac},     {u"HD", ReadHd},     {u"File", ReadFileNode},     {u"BIOS", ReadBios},
    {u"ATAPI", ReadAtapi}, {u"SATA", ReadSata}, {u"USBClass", ReadUsbClass}, {nullptr, nullptr},
};
constexpr uint64_t LegacyNodeLetters = FirstLettersOf(LegacyNodes);
