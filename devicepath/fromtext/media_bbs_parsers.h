// Parsers of the media node names (type 0x04) and of the BBS (BIOS boot) node (type
// 0x05).
#pragma once

#include "devicepath/model/device_path_node.h"

// Partition, Type ("MBR", "GPT" or a signature type number), Signature, Start, Size.
EFI_DEVICE_PATH_PROTOCOL* ParseHDNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseCDROMNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenMediaNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseMediaNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFvFileNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFvNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseOffsetNode(char16_t* Text);
// StartingAddr, EndingAddr, Instance, then TypeGuid ("RamDisk" only; the others fix it).
EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVirtualDiskNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVirtualCDNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualDiskNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualCDNode(char16_t* Text);
// Type (a keyword or a number), Id, Flags. nullptr when the pool is exhausted or the
// description has more than 65,526 characters.
EFI_DEVICE_PATH_PROTOCOL* ParseBBSNode(char16_t* Text);
