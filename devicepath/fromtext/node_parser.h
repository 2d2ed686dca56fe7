// The parser registry: one entry per device path node name. A parser receives the parameter text
// of one node, the text between the parentheses of "Name(...)", and builds the node.
#pragma once

#include <stdint.h>

#include "devicepath/model/device_path_node.h"

// Builds one node from its parameter text: a writable UCS-2 text ending in a 0 character, which
// the parser may cut into pieces (each "," between parameters becomes a 0 character). Returns a
// new node from boot-services pool, which the caller releases with FreePool, or nullptr when the
// pool is exhausted, when the text needs a node longer than 65,535 bytes, or ("Dns") when the
// text names no server. Malformed parameters are never refused: they read as 0.
using NodeParser = EFI_DEVICE_PATH_PROTOCOL* (*)(char16_t* Text);

struct NodeParserEntry {
  const char16_t* Name;
  NodeParser Parser;
};

constexpr unsigned NodeParserCount = 86;

// NodeParserCount entries, then one whose Name and Parser are both nullptr. Names are distinct.
extern const NodeParserEntry NodeParserTable[NodeParserCount + 1];
