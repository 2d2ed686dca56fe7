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
constexpr Keyword<uint8_t> UsbClassWords[] = {
    {0x01, "UsbAudio"}, {0x02, "UsbCDCControl"}, {0x03, "UsbHID"},
    {0x06, "UsbImage"}, {0x07, "UsbPrinter"},    {0x08, "UsbMassStorage"},
    {0x09, "UsbHub"},   {0x0A, "UsbCDCData"},    {0x0B, "UsbSmartCard"},
    {0x0E, "UsbVideo"}, {0xDC, "UsbDiagnostic"}, {0xE0, "UsbWireless"},
};
static_assert(sizeof(UsbClassWords) / sizeof(UsbClassWords[0]) == 12);

// Subclasses of the application-specific class 0xFE; the keyword implies the subclass.
constexpr uint8_t ApplicationSpecificClass = 0xFE;
constexpr Keyword<uint8_t> ApplicationSpecificForms[] = {
    {1, "UsbDeviceFirmwareUpdate(0x%x,0x%x,0x%x)"},
    {2, "UsbIrdaBridge(0x%x,0x%x,0x%x)"},
    {3, "UsbTestAndMeasurement(0x%x,0x%x,0x%x)"},
};

template <typename T, size_t N>
constexpr bool KeywordValuesAreDistinct(const Keyword<T> (&Table)[N]) {
  for (size_t First = 0; First < N; ++First) {
    for (size_t Second = First + 1; Second < N; ++Second) {
      if (Table[First].Value == Table[Second].Value) {
        return false;
      }
    }
  }
  return true;
}
static_assert(KeywordValuesAreDistinct(UsbClassWords));
static_assert(KeywordValuesAreDistinct(ApplicationSpecificForms));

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
    if (const char* Form = FindKeyword(ApplicationSpecificForms, SubClass)) {
      AppendFormatted(Buffer, Form, VendorId, ProductId, Protocol);
      return;
    }
  }
  AppendFormatted(Buffer, "UsbClass(0x%x,0x%x,0x%x,0x%x,0x%x)", VendorId, ProductId, Class,
                  SubClass, Protocol);
}
