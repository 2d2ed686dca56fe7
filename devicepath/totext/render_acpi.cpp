// Text of the ACPI nodes (UEFI 2.10, 10.3.3): Acpi with the PNP shortcuts, AcpiEx and AcpiAdr.
#include "base/little_endian.h"
#include "devicepath/model/acpi_layouts.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"
#include "print/format.h"

namespace {

// The compressed EISA vendor name "PNP" in the low half of an identifier.
constexpr uint32_t PnpVendor = 0x41D0;
constexpr uint16_t PciRootId = 0x0A03;
constexpr uint16_t PcieRootId = 0x0A08;

// The PNP identifiers with a form of their own, by the identifier's upper half.
constexpr KeywordTable<uint16_t, 6> PnpForms = {
    {PciRootId, PcieRootId, 0x0604, 0x0301, 0x0501, 0x0401},
    {"PciRoot(0x%x)", "PcieRoot(0x%x)", "Floppy(0x%x)", "Keyboard(0x%x)", "Serial(0x%x)",
     "ParallelPort(0x%x)"},
};

constexpr bool PnpIdsAreDistinct() {
  for (uint16_t First : PnpForms.Values) {
    unsigned Matches = 0;
    for (uint16_t Second : PnpForms.Values) {
      Matches += First == Second ? 1 : 0;
    }
    if (Matches != 1) {
      return false;
    }
  }
  return true;
}
static_assert(PnpIdsAreDistinct());

// Three letters (5-bit codes plus 0x40) and the upper half as four hexadecimal digits: PNP0A03.
constexpr uint64_t EisaIdLength = 7;
struct EisaIdText {
  char Text[EisaIdLength + 1];
};

EisaIdText MakeEisaIdText(uint32_t Id) {
  EisaIdText Result = {};
  FormatToBuffer(Result.Text, sizeof(Result.Text), 0, "%c%c%c%04X", ((Id >> 10) & 0x1F) + 0x40,
                 ((Id >> 5) & 0x1F) + 0x40, (Id & 0x1F) + 0x40, Id >> 16);
  return Result;
}

// HIDSTR, UIDSTR and CIDSTR, one after the other; each stops at the node's end when it has no
// terminating 0 byte inside the node, and those after it are then empty.
struct AcpiExStrings {
  BoundedText Hid;
  BoundedText Uid;
  BoundedText Cid;
};

AcpiExStrings SplitStrings(const uint8_t* Tail, uint16_t Size) {
  AcpiExStrings Strings;
  uint64_t Position = 0;
  BoundedText* const Order[] = {&Strings.Hid, &Strings.Uid, &Strings.Cid};
  for (BoundedText* String : Order) {
    *String = TextWithin(Tail + Position, Size - Position);
    Position += String->Length;
    if (Position < Size) {
      ++Position; // the terminating 0
    }
  }
  return Strings;
}

// With DisplayOnly: the root bridge forms, by the upper halves of HID and CID. False when
// neither names a root bridge.
bool AppendRootBridge(TextBuffer* Buffer, uint32_t Hid, uint32_t Uid, uint32_t Cid,
                      const BoundedText& UidString) {
  const uint32_t H = Hid >> 16;
  const uint32_t C = Cid >> 16;
  const char* Name = nullptr;
  if (H == PciRootId || (C == PciRootId && H != PcieRootId)) {
    Name = "PciRoot";
  } else if (H == PcieRootId || C == PcieRootId) {
    Name = "PcieRoot";
  } else {
    return false;
  }
  if (Uid == 0) {
    AppendFormatted(Buffer, "%a(%.*a)", Name, UidString.Length, UidString.Text);
  } else {
    AppendFormatted(Buffer, "%a(0x%x)", Name, Uid);
  }
  return true;
}

} // namespace

void RenderAcpiNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t Hid = Reader.Read(AcpiNode::HID);
  uint32_t Uid = Reader.Read(AcpiNode::UID);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  if ((Hid & 0xFFFF) != PnpVendor) {
    AppendFormatted(Buffer, "Acpi(0x%08x,0x%x)", Hid, Uid);
    return;
  }
  if (const char* Form = FindKeyword(PnpForms, static_cast<uint16_t>(Hid >> 16))) {
    AppendFormatted(Buffer, Form, Uid);
    return;
  }
  AppendFormatted(Buffer, "Acpi(PNP%04x,0x%x)", Hid >> 16, Uid);
}

void RenderAcpiExNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                      BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t Hid = Reader.Read(AcpiExNode::HID);
  uint32_t Uid = Reader.Read(AcpiExNode::UID);
  uint32_t Cid = Reader.Read(AcpiExNode::CID);
  uint16_t Size = 0;
  const uint8_t* Tail = Reader.Tail(AcpiExNode::Strings, &Size);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  const AcpiExStrings Strings = SplitStrings(Tail, Size);
  if (FlagSet(DisplayOnly) && AppendRootBridge(Buffer, Hid, Uid, Cid, Strings.Uid)) {
    return;
  }

  const EisaIdText HidText = MakeEisaIdText(Hid);
  const EisaIdText CidText = MakeEisaIdText(Cid);
  if (Strings.Hid.Length == 0 && Strings.Cid.Length == 0 && Strings.Uid.Length != 0) {
    AppendFormatted(Buffer, "AcpiExp(%a,%a,%.*a)", HidText.Text, Cid == 0 ? "0" : CidText.Text,
                    Strings.Uid.Length, Strings.Uid.Text);
    return;
  }

  if (!FlagSet(DisplayOnly)) {
    // The text gives CIDSTR before UIDSTR, the opposite of their order in the node.
    AppendFormatted(Buffer, "AcpiEx(%a,%a,0x%x,%.*a,%.*a,%.*a)", HidText.Text, CidText.Text, Uid,
                    Strings.Hid.Length, Strings.Hid.Text, Strings.Cid.Length, Strings.Cid.Text,
                    Strings.Uid.Length, Strings.Uid.Text);
    return;
  }
  // Each of HID and CID as its identifier's text, or as its string when the identifier is 0.
  const BoundedText Hids = Hid == 0 ? Strings.Hid : BoundedText{EisaIdLength, HidText.Text};
  const BoundedText Cids = Cid == 0 ? Strings.Cid : BoundedText{EisaIdLength, CidText.Text};
  AppendFormatted(Buffer, "AcpiEx(%.*a,%.*a,", Hids.Length, Hids.Text, Cids.Length, Cids.Text);
  if (Uid == 0) {
    AppendFormatted(Buffer, "%.*a)", Strings.Uid.Length, Strings.Uid.Text);
  } else {
    AppendFormatted(Buffer, "0x%x)", Uid);
  }
}

void RenderAcpiAdrNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t Adr = Reader.Read(AcpiAdrNode::ADR);
  uint16_t Size = 0;
  const uint8_t* Further = Reader.Tail(AcpiAdrNode::FurtherAdr, &Size);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "AcpiAdr(0x%x", Adr);
  for (uint16_t Index = 0; Index < Size / 4; ++Index) {
    AppendFormatted(Buffer, ",0x%x", LoadLittleEndian<uint32_t>(Further + 4 * Index));
  }
  AppendFormatted(Buffer, ")");
}
