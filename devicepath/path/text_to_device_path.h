// A device path text back to the path: node texts split at "/" and "," outside parentheses.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/path/path_builder.h"
#include "devicepath/path/path_fault.h"

// Parses Text, a whole device path text: nodes joined by "/", instances by ",". A node text
// "Name(...)" whose name is made of letters, digits and "-" goes to the parser registry; any
// other node text is a file path name and becomes a file path node. Each "," ends an instance
// with an end-of-instance node, and the path ends with an end-of-path node; an empty Text is the
// end node alone; an end-of-path node written in the text is refused. On success *Path is the path
// in boot-services pool, which the caller releases with FreePool, and *PathSize its size in bytes.
// On failure *Path is nullptr, *PathSize 0, and *Fault (optional) says what was wrong and at which
// character of Text. An absent Text, Path or PathSize gives EFI_INVALID_PARAMETER before anything
// is read, with the outputs that are present emptied as on any failure and *Fault as it was.
EFI_STATUS TextToDevicePath(const char16_t* Text, EFI_DEVICE_PATH_PROTOCOL** Path,
                            uint64_t* PathSize, PathFaultAt* Fault);

// The walk of TextToDevicePath from Position of Text, up to its 0 character, for a reader that
// makes the text as it goes and hands over each stretch as it is made: the nodes are appended to
// Builder, each "," between them adds an end-of-instance node. With Builder->AfterNode clear,
// Text[Position] starts a node; set (after a node), it is the separator before the next one or the
// 0. None when every node was appended; otherwise the fault, and *At the character where.
PathFault ReadNodeTexts(PathBuilder* Builder, const char16_t* Text, uint64_t Position,
                        uint64_t* At);

// ReadNodeTexts for a Text whose length is known: Length characters, then its 0 (UINT64_MAX: only
// the 0 is known). The scan then reads ahead, four characters at a time.
PathFault ReadNodeTextsOfLength(PathBuilder* Builder, const char16_t* Text, uint64_t Length,
                                uint64_t Position, uint64_t* At);
