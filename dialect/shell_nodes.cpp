// The nodes of older UEFI shells and the EFI 1.10 notation: Acpi(PNP0A03,0), Pci(1F|2),
// Mac(address), Usb(1,0), Scsi(Pun0,Lun0), Ata(Primary,Master), HD(Part1,Sig...,start,size) and
// CD(Entry0,start,size), numbers in hexadecimal, names in any case.
#include "base/char_class.h"
#include "dialect/dialect_nodes.h"

namespace {

// "PNP0A03": three capital letters and four hexadecimal digits.
bool IsEisaText(const DialectParameter& Id) {
  // The length is settled first, so the fixed loop over seven characters stays inside the
  // parameter.
  if (Id.Length != 7) {
    return false;
  }
  for (uint64_t Index = 0; Index < 7; ++Index) {
    char16_t Char = Id.Text[Index];
    // Positions 0 to 2 must be capitals and 3 to 6 hexadecimal digits: PNP0A03 passes, pnp0A03
    // does not.
    if (Index < 3 ? !(Char >= u'A' && Char <= u'Z') : !IsHexDigit(Char)) {
      return false;
    }
  }
  return true;
}

bool ReadAcpi(const DialectNode& Node, CanonicalOut* Out) {
  uint64_t Uid = 0;
  if (!AtMost(Node, 2, Out) || !Need(Node, 0, Out) || !Need(Node, 1, Out)) {
    return false;
  }
  // The id is already in its text form, so it is only checked here and then copied unchanged; the
  // second parameter alone is converted.
  if (!IsEisaText(Node.Items[0])) {
    return Refuse(Out, DialectFault::BadField, Node.Items[0].Offset);
  }
  return ReadHex(Node.Items[1], 0xFFFFFFFF, &Uid, Out) && Put(Out, u"Acpi(") &&
         PutParameter(Out, Node.Items[0]) && Put(Out, u",") && PutHex(Out, Uid) && Put(Out, u")");
}

// Pci(device|function), or with a comma.
bool ReadPci(const DialectNode& Node, CanonicalOut* Out) {
  // Works on a copy because Node is const. Any parameter count other than 1 goes on unchanged to
  // PutHexNumbersNode.
  DialectNode Split = Node;
  if (Node.Count == 1) {
    const DialectParameter& Both = Node.Items[0];
    uint64_t Bar = 0;
    while (Bar < Both.Length && Both.Text[Bar] != u'|') {
      ++Bar;
    }
    // Without a bar there is no function number, and the fault points to the end of the text,
    // where it would have followed.
    if (Bar == Both.Length) {
      return Refuse(Out, DialectFault::MissingField, Both.Offset + Both.Length);
    }
    // For 1F|2 the bar is at 2, giving 1F with length 2 and 2 with length 4 - 2 - 1 = 1. The
    // offsets move along with the text, so a later fault still points into the input. Both refers
    // to Node, so overwriting Split leaves it intact.
    Split.Count = 2;
    Split.Items[0] = {Both.Text, Bar, Both.Offset};
    Split.Items[1] = {Both.Text + Bar + 1, Both.Length - Bar - 1, Both.Offset + Bar + 1};
  }
  return PutHexNumbersNode(Split, u"Pci", 2, 0xFF, Out);
}

// Mac(address) or Mac(address,type); the type, when not shown, is 0 as in the canonical text.
bool ReadMac(const DialectNode& Node, CanonicalOut* Out) {
  uint64_t Type = 0;
  if (!AtMost(Node, 2, Out) || !Need(Node, 0, Out) ||
      (Node.Count > 1 && !ReadHex(Node.Items[1], 0xFF, &Type, Out))) {
    return false;
  }
  return Put(Out, u"MAC(") && PutMacAddress(Node.Items[0], Out) && Put(Out, u",") &&
         PutHex(Out, Type) && Put(Out, u")");
}

// Word followed by the rest of the parameter, which is Rest.
bool StartsWith(const DialectParameter& Parameter, const char16_t* Word, DialectParameter* Rest) {
  uint64_t Length = 0;
  while (Word[Length] != 0) {
    ++Length;
  }
  // The length test comes first so that the comparison never reads past the parameter. A parameter
  // equal to Word succeeds with an empty Rest.
  if (Parameter.Length < Length || !IsWord({Parameter.Text, Length, 0}, Word)) {
    return false;
  }
  *Rest = {Parameter.Text + Length, Parameter.Length - Length, Parameter.Offset + Length};
  return true;
}

// EFI 1.10 named some fields in the text: "Scsi(Pun0,Lun0)". Each parameter of Node may start
// with its word in Words (none of which begins with a hexadecimal digit), which is stepped over.
DialectNode WithoutFieldWords(const DialectNode& Node, const char16_t* const* Words,
                              unsigned Count) {
  DialectNode Bare = Node;
  for (unsigned Index = 0; Index < Count && Index < Node.Count; ++Index) {
    DialectParameter Rest;
    if (StartsWith(Node.Items[Index], Words[Index], &Rest)) {
      Bare.Items[Index] = Rest;
    }
  }
  return Bare;
}

// Usb(port,interface), either field perhaps after its word.
bool ReadUsb(const DialectNode& Node, CanonicalOut* Out) {
  static const char16_t* const Words[] = {u"Port", u"Interface"};
  return PutHexNumbersNode(WithoutFieldWords(Node, Words, 2), u"USB", 2, 0xFF, Out);
}

// Scsi(target,lun) or Scsi(PunN,LunN).
bool ReadScsi(const DialectNode& Node, CanonicalOut* Out) {
  static const char16_t* const Words[] = {u"Pun", u"Lun"};
  return PutHexNumbersNode(WithoutFieldWords(Node, Words, 2), u"Scsi", 2, 0xFFFF, Out);
}

// Ata(Primary|Secondary,Master|Slave) and, where shown, the lun, bare or as LunN.
bool ReadAta(const DialectNode& Node, CanonicalOut* Out) {
  if (!AtMost(Node, 3, Out) || !Need(Node, 0, Out) || !Need(Node, 1, Out)) {
    return false;
  }
  const DialectParameter& Channel = Node.Items[0];
  const DialectParameter& Device = Node.Items[1];
  if (!IsWord(Channel, u"Primary") && !IsWord(Channel, u"Secondary")) {
    return Refuse(Out, DialectFault::BadField, Channel.Offset);
  }
  if (!IsWord(Device, u"Master") && !IsWord(Device, u"Slave")) {
    return Refuse(Out, DialectFault::BadField, Device.Offset);
  }
  uint64_t Lun = 0;
  if (Node.Count > 2) {
    DialectParameter LunText = Node.Items[2];
    DialectParameter Rest;
    if (StartsWith(LunText, u"Lun", &Rest)) {
      LunText = Rest;
    }
    if (!ReadHex(LunText, 0xFFFF, &Lun, Out)) {
      return false;
    }
  }
  return Put(Out, IsWord(Channel, u"Primary") ? u"Ata(Primary," : u"Ata(Secondary,") &&
         Put(Out, IsWord(Device, u"Master") ? u"Master," : u"Slave,") && PutHex(Out, Lun) &&
         Put(Out, u")");
}

// The start and size after the short form's fields; without them the form is a placeholder.
bool ReadExtent(const DialectNode& Node, unsigned First, uint64_t* Start, uint64_t* Size,
                CanonicalOut* Out) {
  // HD passes First as 2 and so needs exactly four parameters; CD passes 1 and needs three. Too
  // few are refused here, too many by AtMost.
  if (Node.Count < First + 2) {
    return Refuse(Out, DialectFault::Placeholder, Node.Offset);
  }
  return AtMost(Node, First + 2, Out) && ReadHex(Node.Items[First], UINT64_MAX, Start, Out) &&
         ReadHex(Node.Items[First + 1], UINT64_MAX, Size, Out);
}

// HD(PartN,SigS,start,size): an 8-digit signature is an MBR's, a GUID a GPT's.
bool ReadHd(const DialectNode& Node, CanonicalOut* Out) {
  DialectParameter PartText;
  DialectParameter SigText;
  // The count is tested before Items[1] is used. An HD node without both the Part and Sig prefixes
  // is handed to the canonical reader, since the two notations share the name.
  if (Node.Count < 2 || !StartsWith(Node.Items[0], u"Part", &PartText) ||
      !StartsWith(Node.Items[1], u"Sig", &SigText)) {
    return PutCanonicalNode(Node, true, Out);
  }
  uint64_t Partition = 0;
  uint64_t Start = 0;
  uint64_t Size = 0;
  // The partition number is decimal, unlike the start and size: Part10 is partition 10, not 16,
  // and PutHex then writes it in hexadecimal.
  if (!ReadDecimal(PartText, 0xFFFFFFFF, &Partition, Out)) {
    return false;
  }
  const bool Gpt = IsGuidText(SigText);
  uint64_t Mbr = 0;
  // One to eight hexadecimal digits are taken as an MBR signature. Anything else that is not a
  // GUID counts as a placeholder, not as a bad field.
  if (!Gpt &&
      (SigText.Length == 0 || SigText.Length > 8 || !ReadHex(SigText, 0xFFFFFFFF, &Mbr, Out))) {
    // ReadHex may already have recorded a fault of its own; it is cleared so that the result is
    // Placeholder.
    Out->Fault = {};
    return Refuse(Out, DialectFault::Placeholder, SigText.Offset);
  }
  // The start and size are read before HD( is put, so a short form without them produces no
  // partial text.
  if (!ReadExtent(Node, 2, &Start, &Size, Out) || !Put(Out, u"HD(") || !PutHex(Out, Partition)) {
    return false;
  }
  DialectParameter Guid;
  // Guid is filled by ReadGuidText and used only in this branch, so the read must stay ahead of
  // PutParameter.
  bool Signed =
      Gpt ? ReadGuidText(SigText, &Guid, Out) && Put(Out, u",GPT,") && PutParameter(Out, Guid)
          : Put(Out, u",MBR,") && PutHex(Out, Mbr);
  return Signed && Put(Out, u",") && PutHex(Out, Start) && Put(Out, u",") && PutHex(Out, Size) &&
         Put(Out, u")");
}

// CD(EntryN,start,size).
bool ReadCd(const DialectNode& Node, CanonicalOut* Out) {
  DialectParameter EntryText;
  // Items[0] may be examined only once Need has confirmed that it is present.
  if (!Need(Node, 0, Out)) {
    return false;
  }
  if (!StartsWith(Node.Items[0], u"Entry", &EntryText)) {
    return Refuse(Out, DialectFault::BadField, Node.Items[0].Offset);
  }
  uint64_t Entry = 0;
  uint64_t Start = 0;
  uint64_t Size = 0;
  // The entry number is decimal, the extent hexadecimal. All three are read before the node is
  // written under its canonical name, CDROM.
  return ReadDecimal(EntryText, 0xFFFFFFFF, &Entry, Out) &&
         ReadExtent(Node, 1, &Start, &Size, Out) && Put(Out, u"CDROM(") && PutHex(Out, Entry) &&
         Put(Out, u",") && PutHex(Out, Start) && Put(Out, u",") && PutHex(Out, Size) &&
         Put(Out, u")");
}

} // namespace

constexpr DialectNodeEntry ShellNodes[] = {
    {u"Acpi", ReadAcpi}, {u"Pci", ReadPci}, {u"Usb", ReadUsb},
    {u"Scsi", ReadScsi}, {u"Ata", ReadAta}, {u"Mac", ReadMac},
    {u"HD", ReadHd},     {u"CD", ReadCd},   {nullptr, nullptr},
};
constexpr uint64_t ShellNodeLetters = FirstLettersOf(ShellNodes);
