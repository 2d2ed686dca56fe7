/*
 * Gives a fault its message as a string literal, so the caller has nothing to release.
 */
#include "devicepath/path/path_fault.h"

const char* PathFaultName(PathFault Fault) {
  switch (Fault) {
  case PathFault::None:
    return "no fault";
  case PathFault::NodeTooShort:
    return "node length below 4";
  case PathFault::NodeOverrunsPath:
    return "node runs past the end of the path";
  case PathFault::MissingEnd:
    return "no end-of-path node";
  case PathFault::UnknownNodeName:
    return "unknown node name";
  case PathFault::MalformedText:
    return "malformed node text";
  case PathFault::NodeNotBuilt:
    return "node could not be built";
  case PathFault::OutOfResources:
    return "out of pool memory";
  }
  // Reached by a value outside the enumerators, so the caller still gets a printable text, not
  // nullptr.
  return "unknown fault";
}
