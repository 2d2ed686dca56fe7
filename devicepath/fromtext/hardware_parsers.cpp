// Hardware nodes (UEFI 2.10, 10.3.2) and the vendor node shared by three node types.
#include "base/byte_text.h"
#include "base/number_text.h"
#include "devicepath/fromtext/hardware_acpi_parsers.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/hardware_acpi_layouts.h"

namespace {

// The data of a vendor node: pairs of digits, then an odd last digit as the high half of the last
// byte. Nothing is stored unless every digit converts.
void StoreVendorData(uint8_t* Data, uint64_t DataLength, const char16_t* DataText,
                     uint64_t DigitCount) {
  // Clearing bit 0 rounds down to whole pairs: 5 digits give PairDigits 4, and DataText[4] is the
  // digit left over.
  uint64_t PairDigits = DigitCount & ~uint64_t(1);
  uint8_t LastByte = 0;
  if (PairDigits != DigitCount) {
    // The lone digit gets a "0" after it, so "7" converts to 0x70. It is converted before the
    // pairs so that a bad last digit returns while Data is still untouched.
    const char16_t Padded[] = {DataText[PairDigits], u'0', 0};
    if (HexTextToBytes(Padded, 2, &LastByte, 1) != EFI_SUCCESS) {
      return;
    }
  }
  if (HexTextToBytes(DataText, PairDigits, Data, DataLength) != EFI_SUCCESS) {
    return;
  }
  // Stored last, so a bad pair leaves this byte zero too. An odd count means at least one digit,
  // so DataLength is at least 1 and the index cannot wrap.
  if (PairDigits != DigitCount) {
    Data[DataLength - 1] = LastByte;
  }
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseVendorNode(uint8_t Type, uint8_t SubType, char16_t* Text) {
  // Each call moves Text past the parameter it returns, so the calls must follow the order of the
  // parameters in the text.
  char16_t* GuidText = NextParameter(&Text);
  char16_t* DataText = NextParameter(&Text);
  uint64_t DigitCount = ParameterLength(DataText);
  // Rounds up so that an odd last digit gets its own byte: 5 digits need 3 bytes. Empty data gives
  // 0, and the node then ends after its GUID.
  uint64_t DataLength = (DigitCount + 1) / 2;
  EFI_DEVICE_PATH_PROTOCOL* Node = NewSizedNode(Type, SubType, VendorNode::Length + DataLength);
  if (Node == nullptr) {
    return nullptr;
  }
  // Zeroed first because the conversion's result is not checked: a GUID text that fails to convert
  // still yields a node.
  EFI_GUID Guid = {};
  GuidTextToGuid(GuidText, &Guid);
  StoreField(Node, VendorNode::VendorGuid, Guid);
  uint16_t Count;
  uint8_t* Data = TailBytes(Node, VendorNode::VendorData, &Count);
  StoreVendorData(Data, Count, DataText, DigitCount);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParsePciNode(char16_t* Text) {
  // The fields are listed in the order of the text, device before function, which is the reverse
  // of their order in the node.
  return NodeOfNumbers(Text, DevicePathType::Hardware, HardwareSubType::Pci, PciNode::Length,
                       PciNode::Device, PciNode::Function);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePcCardNode(char16_t* Text) {
  return NodeOfNumbers(Text, DevicePathType::Hardware, HardwareSubType::PcCard, PcCardNode::Length,
                       PcCardNode::FunctionNumber);
}

EFI_DEVICE_PATH_PROTOCOL* ParseMemoryMappedNode(char16_t* Text) {
  char16_t* MemoryTypeText = NextParameter(&Text);
  char16_t* StartText = NextParameter(&Text);
  char16_t* EndText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewDeviceNode(
      DevicePathType::Hardware, HardwareSubType::MemoryMapped, MemoryMappedNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  // The addresses are 64 bits wide, hence TextToNumber64, which returns its value through a
  // pointer.
  uint64_t Start, End;
  TextToNumber64(StartText, &Start);
  TextToNumber64(EndText, &End);
  StoreField(Node, MemoryMappedNode::MemoryType, TextToNumber(MemoryTypeText));
  StoreField(Node, MemoryMappedNode::StartAddress, Start);
  StoreField(Node, MemoryMappedNode::EndAddress, End);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenHwNode(char16_t* Text) {
  return ParseVendorNode(DevicePathType::Hardware, HardwareSubType::Vendor, Text);
}

EFI_DEVICE_PATH_PROTOCOL* ParseCtrlNode(char16_t* Text) {
  return NodeOfNumbers(Text, DevicePathType::Hardware, HardwareSubType::Controller,
                       ControllerNode::Length, ControllerNode::ControllerNumber);
}

// BaseAddress is hexadecimal with or without its "0x".
EFI_DEVICE_PATH_PROTOCOL* ParseBMCNode(char16_t* Text) {
  char16_t* InterfaceTypeText = NextParameter(&Text);
  char16_t* BaseAddressText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewDeviceNode(DevicePathType::Hardware, HardwareSubType::Bmc, BmcNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, BmcNode::InterfaceType, TextToNumber(InterfaceTypeText));
  // A BaseAddress of "10" is stored as 0x10, not as ten.
  StoreField(Node, BmcNode::BaseAddress, HexTextToValue(BaseAddressText));
  return Node;
}
