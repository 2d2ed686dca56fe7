// ACPI nodes (UEFI 2.10, 10.3.3): the plain form, its fixed-HID shortcuts, the expanded forms
// with identifier strings, and the address list.
#include "devicepath/fromtext/acpi_id_text.h"
#include "devicepath/fromtext/node_form.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/acpi_layouts.h"

namespace {

// PNP0000 compressed: the letters P, N, P in the low 16 bits.
constexpr uint32_t PnpVendorId = 0x41D0;
static_assert((('P' & 0x1F) << 10 | ('N' & 0x1F) << 5 | ('P' & 0x1F)) == PnpVendorId);

constexpr uint32_t PnpPciRoot = 0x0A03;
constexpr uint32_t PnpPcieRoot = 0x0A08;
constexpr uint32_t PnpFloppy = 0x0604;
constexpr uint32_t PnpKeyboard = 0x0301;
constexpr uint32_t PnpSerial = 0x0501;
constexpr uint32_t PnpParallelPort = 0x0401;

// Writes Count low bytes of Text and a 0 byte at Bytes; returns the byte after them.
uint8_t* AppendAsciiz(uint8_t* Bytes, const char16_t* Text, uint64_t Count) {
  StoreLow8(Bytes, Text, Count);
  Bytes[Count] = 0;
  return Bytes + Count + 1;
}

// An ACPI node (type 2, subtype 1) with the identifier PNP followed by PnpNumber as HID and the
// first parameter as UID.
EFI_DEVICE_PATH_PROTOCOL* ParseFixedHidAcpiNode(char16_t* Text, NodeOutput* Out,
                                                uint32_t PnpNumber) {
  char16_t* UidText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Acpi, AcpiSubType::Acpi, AcpiNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, AcpiNode::HID, PnpVendorId + PnpNumber * 65536);
  StoreField(Node, AcpiNode::UID, TextToNumber(UidText));
  return Node;
}

// The parameters before the first empty one, as NextParameter cuts them.
uint64_t CountAddresses(const char16_t* Text) {
  uint64_t Count = 0;
  for (const char16_t* Start = Text; *Start != 0 && *Start != u','; ++Count) {
    while (*Start != 0 && *Start != u',') {
      ++Start;
    }
    Start += *Start == u',' ? 1 : 0;
  }
  return Count;
}

alignas(1) constexpr auto AcpiForm = FormOf(DevicePathType::Acpi, AcpiSubType::Acpi,
                                            AcpiNode::Length,
                                            Fill(FieldFill::AcpiId, AcpiNode::HID),
                                            NumberStep(AcpiNode::UID));
static_assert(IsWholeForm(AcpiForm.Steps));

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseAcpiNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, AcpiForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePciRootNode(char16_t* Text, NodeOutput* Out) {
  return ParseFixedHidAcpiNode(Text, Out, PnpPciRoot);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePcieRootNode(char16_t* Text, NodeOutput* Out) {
  return ParseFixedHidAcpiNode(Text, Out, PnpPcieRoot);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFloppyNode(char16_t* Text, NodeOutput* Out) {
  return ParseFixedHidAcpiNode(Text, Out, PnpFloppy);
}

EFI_DEVICE_PATH_PROTOCOL* ParseKeyboardNode(char16_t* Text, NodeOutput* Out) {
  return ParseFixedHidAcpiNode(Text, Out, PnpKeyboard);
}

EFI_DEVICE_PATH_PROTOCOL* ParseSerialNode(char16_t* Text, NodeOutput* Out) {
  return ParseFixedHidAcpiNode(Text, Out, PnpSerial);
}

EFI_DEVICE_PATH_PROTOCOL* ParseParallelPortNode(char16_t* Text, NodeOutput* Out) {
  return ParseFixedHidAcpiNode(Text, Out, PnpParallelPort);
}

// Length: the fixed fields and the three strings, each with its 0 byte.
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExNode(char16_t* Text, NodeOutput* Out) {
  char16_t* HidText = NextParameter(&Text);
  char16_t* CidText = NextParameter(&Text);
  char16_t* UidText = NextParameter(&Text);
  char16_t* HidStr = NextParameter(&Text);
  char16_t* CidStr = NextParameter(&Text);
  char16_t* UidStr = NextParameter(&Text);
  uint64_t HidLength = ParameterLength(HidStr);
  uint64_t CidLength = ParameterLength(CidStr);
  uint64_t UidLength = ParameterLength(UidStr);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Acpi, AcpiSubType::AcpiEx,
              AcpiExNode::Length + HidLength + 1 + CidLength + 1 + UidLength + 1);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, AcpiExNode::HID, AcpiIdTextToValue(HidText));
  StoreField(Node, AcpiExNode::CID, AcpiIdTextToValue(CidText));
  StoreField(Node, AcpiExNode::UID, TextToNumber(UidText));
  uint16_t Count;
  uint8_t* Strings = TailBytes(Node, AcpiExNode::Strings, &Count);
  Strings = AppendAsciiz(Strings, HidStr, HidLength);
  Strings = AppendAsciiz(Strings, UidStr, UidLength);
  AppendAsciiz(Strings, CidStr, CidLength);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExpNode(char16_t* Text, NodeOutput* Out) {
  char16_t* HidText = NextParameter(&Text);
  char16_t* CidText = NextParameter(&Text);
  char16_t* UidStr = NextParameter(&Text);
  uint64_t UidLength = ParameterLength(UidStr);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewNode(Out, DevicePathType::Acpi, AcpiSubType::AcpiEx,
                                           AcpiExNode::Length + 1 + UidLength + 1 + 1);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, AcpiExNode::HID, AcpiIdTextToValue(HidText));
  // No CID is written "0"; any other text that starts with "0" and is no number means none too.
  if (CidText[0] != 0 && (CidText[0] != u'0' || IsAcpiIdText(CidText))) {
    StoreField(Node, AcpiExNode::CID, AcpiIdTextToValue(CidText));
  }
  uint16_t Count;
  uint8_t* Strings = TailBytes(Node, AcpiExNode::Strings, &Count);
  Strings = AppendAsciiz(Strings, u"", 0);
  Strings = AppendAsciiz(Strings, UidStr, UidLength);
  AppendAsciiz(Strings, u"", 0);
  return Node;
}

// The addresses are counted first, up to the first empty parameter, and the node made for them
// at once: none when it would be longer than 65,535 bytes.
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiAdrNode(char16_t* Text, NodeOutput* Out) {
  uint64_t Count = CountAddresses(Text);
  uint64_t Further = Count > 1 ? Count - 1 : 0;
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Acpi, AcpiSubType::AcpiAdr, AcpiAdrNode::Length + 4 * Further);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, AcpiAdrNode::ADR, TextToNumber(NextParameter(&Text)));
  for (uint64_t Index = 0; Index < Further; ++Index) {
    U32Field Slot{static_cast<uint16_t>(AcpiAdrNode::FurtherAdr.Offset + 4 * Index)};
    StoreField(Node, Slot, TextToNumber(NextParameter(&Text)));
  }
  return Node;
}
