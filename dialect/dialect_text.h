// Device path texts as other tools print them (efibootmgr today and before 0.11, older UEFI
// shells) read into the path that the canonical text of the same meaning gives.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"

enum class Dialect : uint8_t {
  Efibootmgr, // efibootmgr -v today: File(...), FvVol(...), SCSI(p,l), IPv4(a:p<->b:p,...)
  Legacy,     // efibootmgr before 0.11: nodes without "/", hex without "0x", raw node dumps
  Shell,      // older UEFI shells and EFI 1.10: Acpi(PNP0A03,0), Pci(1F|2), names in any case
};

enum class DialectFault : uint8_t {
  None,
  MalformedNode,   // no ")" for a "(", an empty node, a "/" with nothing after it
  UnknownNode,     // a name that neither the dialect nor the canonical reader knows
  BadField,        // a parameter that is not what its place holds (a digit of another base)
  MissingField,    // a parameter the node needs is absent or empty
  Placeholder,     // a field shown as a placeholder ("Sigxxx"), or a form without its fields
  NoCanonicalText, // a value no canonical text carries (a port, a file name with "/" or ",")
  BadRawNode,      // a raw node dump whose length does not match its hex, or cut short
  TrailingText,    // text after the path that is no node: the path ended where it starts
  NodeNotBuilt,    // the canonical reader refused the node text made of it
  AmbiguousPath,   // a file path after "\" holding a piece that reads as a node as well
  OutOfResources,  // the pool refused a block
};

// Where: a character offset into the dialect text.
struct DialectFaultAt {
  DialectFault Fault;
  uint64_t Offset;
};

// A short English name of the fault, for messages.
const char* DialectFaultName(DialectFault Fault);

// The dialect's name as the tools spell it: "efibootmgr", "legacy", "shell".
const char* DialectName(Dialect Which);

// Reads Text in the dialect Which, node by node, each into its canonical node text, which the
// core's path builder parses as TextToDevicePath would as soon as the node is read (a node written
// as the canonical text writes it straight from Text), so that every node is the one the canonical
// text gives. Common slips are read in every dialect: a leading "/", spaces after commas, "\"
// between nodes (up to the last named node; what follows is the file path), ":" or "-" between the
// bytes of a MAC address, GUIDs in braces. Nothing is guessed: a field that does not read exactly
// refuses the text. On success *Path is the path in boot-services pool, which the caller releases
// with FreePool, *PathSize its size, and, when Canonical is present, *Canonical the canonical text
// read (pool, 0-terminated, the caller's to release). On failure every output is emptied and
// *Fault (optional) says what and at which character of Text. An absent Text, Path or PathSize
// gives EFI_INVALID_PARAMETER.
EFI_STATUS DialectTextToDevicePath(const char16_t* Text, Dialect Which,
                                   EFI_DEVICE_PATH_PROTOCOL** Path, uint64_t* PathSize,
                                   char16_t** Canonical, DialectFaultAt* Fault);
