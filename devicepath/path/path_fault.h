// What stopped a whole-path conversion, and where.
#pragma once

#include <stdint.h>

enum class PathFault : uint8_t {
  None,
  NodeTooShort,     // a node's Length is below the 4-byte header
  NodeOverrunsPath, // a node (or its header) runs past the end of the path's bytes
  MissingEnd,       // the bytes end without an end-of-path node
  UnknownNodeName,  // a node text names no registered node kind
  MalformedText,    // unbalanced parentheses, an empty node text, text after a node's ")"
  NodeNotBuilt,     // a known node's text needs a node longer than 65,535 bytes (or names no
                    // DNS server), or the pool could not hold it
  OutOfResources,   // the pool refused a block
};

// Where: a byte offset into a binary path, or a character position in a path text.
struct PathFaultAt {
  PathFault Fault;
  uint64_t Offset;
};

// A short English name of the fault, for messages.
const char* PathFaultName(PathFault Fault);
