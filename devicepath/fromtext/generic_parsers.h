// The generic node forms: a node of any type and subtype with its bytes given as hexadecimal
// digits, "Path(Type,SubType,Data)" and the per-type "HardwarePath(SubType,Data)" and the like.
#pragma once

#include <stdint.h>

#include "devicepath/model/device_path_node.h"

// Parameters SubType (a number, low 8 bits kept) and Data (two hexadecimal digits a byte, a lone
// last digit ignored). A Data text with a character that is not a hexadecimal digit leaves all
// data bytes zero. nullptr when the pool is exhausted or the data needs more than 65,531 bytes.
EFI_DEVICE_PATH_PROTOCOL* ParseGenericNode(uint8_t Type, char16_t* Text);

EFI_DEVICE_PATH_PROTOCOL* ParsePathNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseHardwarePathNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiPathNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseMsgNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseMediaPathNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseBbsPathNode(char16_t* Text);
