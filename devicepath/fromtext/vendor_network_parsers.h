// Parsers of the messaging node names (type 0x03) for vendor-defined and terminal nodes, serial
// lines and networks: the vendor forms, UART flow control, UART, MAC, IPv4, IPv6, iSCSI, VLAN,
// DNS, URI, Bluetooth, Wi-Fi and Bluetooth LE.
#pragma once

#include <stdint.h>

#include "devicepath/model/device_path_node.h"

// The protocol number of the IPv4 and IPv6 nodes: "UDP" 17, "TCP" 6, any other text its number.
uint16_t ProtocolFromText(const char16_t* Text);

EFI_DEVICE_PATH_PROTOCOL* ParseVenMsgNode(char16_t* Text);
// The terminal and debug port forms: a vendor node with a fixed GUID; the text is not read.
EFI_DEVICE_PATH_PROTOCOL* ParseVenPcAnsiNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100Node(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100PlusNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenUtf8Node(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseDebugPortNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUartFlowCtrlNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUartNode(char16_t* Text);

EFI_DEVICE_PATH_PROTOCOL* ParseMACNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseIPv4Node(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseIPv6Node(char16_t* Text);
// nullptr when the pool is exhausted or the target name has more than 65,516 characters.
EFI_DEVICE_PATH_PROTOCOL* ParseISCSINode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVlanNode(char16_t* Text);
// One server address per parameter, all IPv4 or all IPv6 after the first "." or ":" of the
// text. nullptr when the pool is exhausted (also for its working copy of the text), when the
// text names no server, or when it names more than 4,095.
EFI_DEVICE_PATH_PROTOCOL* ParseDnsNode(char16_t* Text);
// The first parameter as 8-bit characters, cut at 65,531 characters.
EFI_DEVICE_PATH_PROTOCOL* ParseUriNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseWiFiNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothLENode(char16_t* Text);
