// A whole device path to its text: node texts joined by "/", instances by ",".
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"
#include "devicepath/path/path_fault.h"

// Converts the device path in the first PathSize bytes of Path to text, stepping from node to
// node by Length only, up to and excluding the end-of-path node. DisplayOnly and AllowShortcuts
// are handed to every node's renderer. On success *Text is a UCS-2 text in boot-services pool
// that the caller releases with FreePool, and *Consumed (optional) the bytes up to and
// including the end node. On failure *Text is nullptr and *Fault (optional) says what stopped
// the walk and at which byte offset; nothing is read outside the PathSize bytes. An absent Text,
// or an absent Path with a nonzero PathSize, gives EFI_INVALID_PARAMETER before anything is read,
// with *Fault as it was.
EFI_STATUS DevicePathToText(const void* Path, uint64_t PathSize, BOOLEAN DisplayOnly,
                            BOOLEAN AllowShortcuts, char16_t** Text, uint64_t* Consumed,
                            PathFaultAt* Fault);

// Where each node's text lies in a path's text, for a reader that shows the text node by node:
// room for Capacity nodes' first and past-last characters (two entries a node, in the text's
// characters) at Bounds. Count is the nodes before the end-of-path node, the end-of-instance
// nodes (whose text is their ",") among them; those past Capacity are counted, not recorded.
struct NodeTextBounds {
  uint32_t* Bounds;
  uint32_t Capacity;
  uint32_t Count;
};

// DevicePathToText that also gives each node's place in the text (Nodes optional).
EFI_STATUS DevicePathToTextWithBounds(const void* Path, uint64_t PathSize, BOOLEAN DisplayOnly,
                                      BOOLEAN AllowShortcuts, char16_t** Text, uint64_t* Consumed,
                                      PathFaultAt* Fault, NodeTextBounds* Nodes);

// The bytes of the text block that DevicePathToText makes for the path at Path: from the count
// and the lengths of its nodes before the end-of-path node (or before a fault), never below 512.
uint64_t TextSizeForPath(const void* Path, uint64_t PathSize);
