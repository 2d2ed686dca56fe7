// UEFI load options (UEFI 2.10, 3.1.3, EFI_LOAD_OPTION), decoded from arbitrary bytes and
// encoded back. No firmware is needed: paths are split by their node headers only, and turned
// into text by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/uefi/efi_variable.h"
#include "host/support/result.h"

namespace host {

// One device path of a file-path list.
struct LoadOptionPath {
  uint64_t Offset = 0;        // of its first byte, within the load option
  std::vector<uint8_t> Bytes; // whole nodes; the end-of-path node included when Closed
  bool Closed = true;         // false: the list's fault lies inside this path, after Bytes
};

// A decoded load option. The fields before the first fault are valid; when Error is set, those
// after it are as far as they could be read (see DecodeLoadOption).
struct LoadOption {
  uint32_t Attributes = 0;
  uint16_t FilePathListLength = 0; // as stored; EncodeLoadOption computes its own
  std::u16string Description;      // without its terminating 0 character
  std::vector<LoadOptionPath> FilePaths;
  std::vector<uint8_t> OptionalData;
  uint64_t OptionalDataOffset = 0;  // where OptionalData starts (meaningful when it was located)
  std::optional<host::Error> Error; // the first fault, at a byte offset into the data
  // False when the data ends before the field could be read whole: it then holds nothing, and
  // a report must not show it as if it were 0 or empty.
  bool HasAttributes = true;
  bool HasDescription = true;
};

// Decodes Data as one EFI_LOAD_OPTION: Attributes (4 bytes), FilePathListLength (2),
// Description (UCS-2 ending in a 0 character), FilePathList (FilePathListLength bytes of device
// paths, each closed by an end-of-path node) and OptionalData (every byte after the list).
// Never reads outside Data and never fails otherwise than through Error, which holds the first
// fault with its offset:
//  - Data shorter than 6 bytes, a description without its 0 character: nothing after it;
//  - FilePathListLength of 0, or past the end of Data: the paths found in the bytes that are
//    there are kept; OptionalData only when the list lies inside Data;
//  - a malformed node, or a list that ends inside a path: the paths before it, the whole nodes
//    of the path it cuts short (Closed false; left out when there is none), and OptionalData,
//    which the list length places.
LoadOption DecodeLoadOption(std::span<const uint8_t> Data);

// Checks that Path is one well-formed device path: whole nodes, each at least 4 bytes, ending
// with an end-of-path node at its last byte. Fails with the fault, at its offset into Path.
host::Outcome CheckDevicePath(std::span<const uint8_t> Path);

// Encodes Option's Attributes, Description, FilePaths and OptionalData, with FilePathListLength
// computed from the paths (Option's own FilePathListLength, offsets and Error are ignored).
// Fails when there is no path, a path is not well formed (CheckDevicePath: the fault's Offset
// counts within that path, and PathIndex says which), the list passes 65,535 bytes or the
// description holds a 0 character (Offset: the character, in Character units).
host::Result<std::vector<uint8_t>> EncodeLoadOption(const LoadOption& Option);

// Path (one well-formed device path) with a file-path media node holding FileName before its
// end node: the name's characters as they are, none read as a separator of nodes or instances,
// as a loader's path on its partition is one name whatever it holds. Fails, naming the size,
// when the node would pass 65,535 bytes (its length field's ceiling), when FileName is empty or
// holds a 0 character (at that character), or when Path is not well formed.
host::Result<std::vector<uint8_t>> AppendFilePathNode(std::span<const uint8_t> Path,
                                                      std::u16string_view FileName);

} // namespace host
