// Text of the wireless messaging nodes (UEFI 2.10, 10.3.4): Bluetooth, Wi-Fi and Bluetooth LE.
#include "base/memory.h"
#include "devicepath/model/wireless_layouts.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

void RenderBluetoothNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                         BOOLEAN) {
  NodeReader Reader(Node);
  const uint8_t* Address = Reader.Bytes(BluetoothNode::BdAddr);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "Bluetooth(%02x%02x%02x%02x%02x%02x)", Address[0], Address[1], Address[2],
                  Address[3], Address[4], Address[5]);
}

// The SSID is the bytes up to the first 0 byte, at most all 32 of them.
void RenderWifiNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  const uint8_t* SSId = Reader.Bytes(WifiNode::SSId);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  char Name[WifiNode::SSId.Width + 1];
  MemMove(Name, SSId, WifiNode::SSId.Width);
  Name[WifiNode::SSId.Width] = 0;
  AppendFormatted(Buffer, "Wi-Fi(%a)", Name);
}

void RenderBluetoothLeNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                           BOOLEAN) {
  NodeReader Reader(Node);
  const uint8_t* Address = Reader.Bytes(BluetoothLeNode::Address);
  uint8_t AddressType = Reader.Read(BluetoothLeNode::AddressType);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "BluetoothLE(%02x%02x%02x%02x%02x%02x,0x%02x)", Address[0], Address[1],
                  Address[2], Address[3], Address[4], Address[5], AddressType);
}
