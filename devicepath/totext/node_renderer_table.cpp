// The registry tables of rendering (kinds, renderers, type names) from node_renderers.def, and
// where each type's rows begin among the kinds. Lookup is a linear scan over the rows of the
// node's type.
#include "devicepath/totext/node_renderer.h"

using namespace DevicePathType;

constexpr NodeRendererKind NodeRendererTable[NodeRendererCount + 1] = {
#define NODE_RENDERER(Type, SubType, Renderer) {Type, SubType},
#include "devicepath/totext/node_renderers.def"
    {0, 0},
};

constexpr NodeRenderer NodeRenderers[NodeRendererCount] = {
#define NODE_RENDERER(Type, SubType, Renderer) &Renderer,
#include "devicepath/totext/node_renderers.def"
};

// Kept in type order without gaps: type 1 at index 0, type 5 at index 4. End has no name here.
constexpr NodeTypeNameEntry NodeTypeNameTable[NodeTypeNameCount + 1] = {
    {Hardware, u"HardwarePath"}, {Acpi, u"AcpiPath"}, {Messaging, u"Msg"},
    {Media, u"MediaPath"},       {Bbs, u"BbsPath"},   {0, nullptr},
};

namespace {

constexpr bool RendererKeysAreDistinct() {
  for (unsigned First = 0; First < NodeRendererCount; ++First) {
    const NodeRendererKind& Entry = NodeRendererTable[First];
    if (Entry.Type == 0) {
      return false;
    }
    for (unsigned Second = First + 1; Second < NodeRendererCount; ++Second) {
      if (NodeRendererTable[Second].Type == Entry.Type &&
          NodeRendererTable[Second].SubType == Entry.SubType) {
        return false;
      }
    }
  }
  return true;
}

// Checks the position as well as the name, so a swapped, repeated or missing type stops the build.
constexpr bool TypeNamesAreDistinct() {
  for (unsigned First = 0; First < NodeTypeNameCount; ++First) {
    // At index 2 the Type must be 3; a terminator placed too early fails here with Type 0.
    if (NodeTypeNameTable[First].Type != First + 1 || NodeTypeNameTable[First].Name == nullptr) {
      return false;
    }
  }
  return true;
}

// The first row of Type, or NodeRendererCount (the terminating entry) when it has none.
constexpr unsigned FirstRowOf(unsigned Type) {
  unsigned Row = 0;
  while (Row < NodeRendererCount && NodeRendererTable[Row].Type != Type) {
    ++Row;
  }
  return Row;
}

constexpr bool RowsOfATypeAreTogether() {
  for (unsigned Row = 0; Row < NodeRendererCount; ++Row) {
    for (unsigned Between = FirstRowOf(NodeRendererTable[Row].Type); Between < Row; ++Between) {
      if (NodeRendererTable[Between].Type != NodeRendererTable[Row].Type) {
        return false;
      }
    }
  }
  return true;
}

// No two types with rows share their low three bits.
constexpr bool TypesHaveDistinctSlots() {
  for (unsigned Row = 0; Row < NodeRendererCount; ++Row) {
    const unsigned Type = NodeRendererTable[Row].Type;
    if (FirstRowOf(Type) != Row) {
      continue;
    }
    for (unsigned Other = 0; Other < Row; ++Other) {
      const unsigned OtherType = NodeRendererTable[Other].Type;
      if (OtherType != Type && (OtherType & 7) == (Type & 7)) {
        return false;
      }
    }
  }
  return true;
}

// A slot without rows starts at row 0, whose type has a slot of its own, so that a scan from
// there ends at once; never at the terminating entry, which a node of type 0 would match.
constexpr uint8_t FirstRowOfSlot(unsigned Slot) {
  for (unsigned Row = 0; Row < NodeRendererCount; ++Row) {
    if ((NodeRendererTable[Row].Type & 7) == Slot) {
      return static_cast<uint8_t>(Row);
    }
  }
  return 0;
}

} // namespace

constexpr uint8_t NodeRendererFirstRows[8] = {
    FirstRowOfSlot(0), FirstRowOfSlot(1), FirstRowOfSlot(2), FirstRowOfSlot(3),
    FirstRowOfSlot(4), FirstRowOfSlot(5), FirstRowOfSlot(6), FirstRowOfSlot(7),
};

static_assert(RowsOfATypeAreTogether() && TypesHaveDistinctSlots(),
              "the rows of each type together, each type with rows in a slot of its own");
static_assert(NodeRendererCount < 0x100, "rows numbered in a byte");
static_assert(RendererKeysAreDistinct(), "one renderer per (Type, SubType), none of type 0");
static_assert(NodeRendererTable[NodeRendererCount].Type == 0 &&
                  NodeRendererTable[NodeRendererCount].SubType == 0,
              "the renderer table ends in its terminating entry");
static_assert(TypeNamesAreDistinct(), "types 1 to 5 in order, each named once");
static_assert(NodeTypeNameTable[NodeTypeNameCount].Type == 0 &&
                  NodeTypeNameTable[NodeTypeNameCount].Name == nullptr,
              "the type name table ends in its terminating entry");
