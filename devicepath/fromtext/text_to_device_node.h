// One device path node from its text, "Name(Parameters)", through the parser registry: the
// entry point for a walker over whole device path texts.
#pragma once

#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"

// Builds the node that NodeText describes: the name before the first "(" is looked up in
// NodeParsers, and its parser receives a writable pool copy of the text between that "("
// and the ")" that ends NodeText; the copy is released before returning. Returns the node, boot-
// services pool that the caller releases with FreePool, or nullptr with *Status (optional) saying
// why:
//   EFI_SUCCESS            the node was made;
//   EFI_INVALID_PARAMETER  NodeText is nullptr, has no "(", has an empty name, or does not end
//                          in ")" (a file path node's text, for instance, has no parentheses);
//   EFI_NOT_FOUND          the name is not in NodeParsers (names are case-sensitive);
//   EFI_OUT_OF_RESOURCES   no node was made for a well-formed text of a known name: the pool
//                          could not hold the copy or the node, the node would be longer than
//                          65,535 bytes, or a "Dns" text names no server.
// No node is ever guessed: a text that is not well formed, or whose name is unknown, gives none.
EFI_DEVICE_PATH_PROTOCOL* TextToDeviceNode(const char16_t* NodeText, EFI_STATUS* Status);
