// Text of the USB messaging nodes (UEFI 2.10, 10.3.4): USB, USB class and USB WWID.
#include "base/little_endian.h"
#include "base/memory.h"
#include "base/pool.h"
#include "base/saved_tables.h"
#include "devicepath/model/usb_layouts.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

void RenderUsbNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t ParentPortNumber = Reader.Read(UsbNode::ParentPortNumber);
  uint8_t InterfaceNumber = Reader.Read(UsbNode::InterfaceNumber);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "USB(0x%x,0x%x)", ParentPortNumber, InterfaceNumber);
}

// The serial number fills the node after the fixed fields, (Length - 10) / 2 characters. One
// that does not end in a 0 character is printed from a terminated pool copy; when the copy
// cannot be made the serial number is written empty and the text is marked incomplete.
void RenderUsbWwidNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t InterfaceNumber = Reader.Read(UsbWwidNode::InterfaceNumber);
  uint16_t VendorId = Reader.Read(UsbWwidNode::VendorId);
  uint16_t ProductId = Reader.Read(UsbWwidNode::ProductId);
  uint16_t Size = 0;
  const uint8_t* Serial = Reader.Tail(UsbWwidNode::SerialNumber, &Size);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  const uint16_t Count = Size / 2;
  const char16_t* Text = u"";
  char16_t* Copy = nullptr;
  if (Count != 0 && LoadLittleEndian<uint16_t>(Serial + 2 * (Count - 1)) == 0) {
    Text = reinterpret_cast<const char16_t*>(Serial);
  } else if (Count != 0) {
    Copy = static_cast<char16_t*>(PoolAlloc(2 * (uint64_t(Count) + 1)));
    if (Copy != nullptr) {
      MemMove(Copy, Serial, 2 * uint64_t(Count));
      Copy[Count] = 0;
      Text = Copy;
    } else {
      Buffer->Incomplete = true;
    }
  }
  AppendFormatted(Buffer, "UsbWwid(0x%x,0x%x,0x%x,\"%s\")", VendorId, ProductId, InterfaceNumber,
                  Text);
  if (Copy != nullptr) {
    SavedBootServices->FreePool(Copy);
  }
}

namespace {

// USB class codes with a keyword of their own (USB-IF, Defined Class Codes).
constexpr KeywordTable<uint8_t, 12> UsbClassWords = {
    {0x01, 0x02, 0x03, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0E, 0xDC, 0xE0},
    {"UsbAudio", "UsbCDCControl", "UsbHID", "UsbImage", "UsbPrinter", "UsbMassStorage", "UsbHub",
     "UsbCDCData", "UsbSmartCard", "UsbVideo", "UsbDiagnostic", "UsbWireless"},
};

// Subclasses of the application-specific class 0xFE; the keyword implies the subclass.
constexpr uint8_t ApplicationSpecificClass = 0xFE;
// Subclasses 1 to 3, in order.
constexpr const char* ApplicationSpecificForms[] = {
    "UsbDeviceFirmwareUpdate(0x%x,0x%x,0x%x)",
    "UsbIrdaBridge(0x%x,0x%x,0x%x)",
    "UsbTestAndMeasurement(0x%x,0x%x,0x%x)",
};

template <typename T, size_t N>
constexpr bool KeywordValuesAreDistinct(const KeywordTable<T, N>& Table) {
  for (size_t First = 0; First < N; ++First) {
    for (size_t Second = First + 1; Second < N; ++Second) {
      if (Table.Values[First] == Table.Values[Second] || Table.Words[First] == nullptr) {
        return false;
      }
    }
  }
  return true;
}
static_assert(KeywordValuesAreDistinct(UsbClassWords), "one word a class, none absent");
static_assert(sizeof(ApplicationSpecificForms) / sizeof(ApplicationSpecificForms[0]) == 3);

} // namespace

void RenderUsbClassNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                        BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t VendorId = Reader.Read(UsbClassNode::VendorId);
  uint16_t ProductId = Reader.Read(UsbClassNode::ProductId);
  uint8_t Class = Reader.Read(UsbClassNode::DeviceClass);
  uint8_t SubClass = Reader.Read(UsbClassNode::DeviceSubClass);
  uint8_t Protocol = Reader.Read(UsbClassNode::DeviceProtocol);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  if (const char* Word = FindKeyword(UsbClassWords, Class)) {
    AppendFormatted(Buffer, Word);
    AppendFormatted(Buffer, "(0x%x,0x%x,0x%x,0x%x)", VendorId, ProductId, SubClass, Protocol);
    return;
  }
  if (Class == ApplicationSpecificClass) {
    if (SubClass - 1u < 3u) {
      AppendFormatted(Buffer, ApplicationSpecificForms[SubClass - 1], VendorId, ProductId,
                      Protocol);
      return;
    }
  }
  AppendFormatted(Buffer, "UsbClass(0x%x,0x%x,0x%x,0x%x,0x%x)", VendorId, ProductId, Class,
                  SubClass, Protocol);
}
