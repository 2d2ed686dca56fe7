// Node forms: a node of fixed length described as a constant list of steps, one per parameter,
// each saying how its parameter fills a field. One loop (NodeOfForm) builds every such kind, so
// each of their parsers is a jump to it with its form.
#pragma once

#include <stdint.h>

#include "devicepath/model/new_device_node.h"
#include "devicepath/model/node_field.h"

// How a step's parameter fills its field.
enum class FieldFill : uint8_t {
  End,             // the form ends; no parameter is read
  Number,          // TextToNumber, the low bytes of Width, little-endian
  NumberOrAllOnes, // Number, but an empty parameter gives all ones
  HexNumber,       // HexTextToValue: hexadecimal with or without "0x"
  BigEndian,       // TextToNumber, most significant byte first (8 bytes)
  Guid,            // GuidTextToGuid; a text that does not convert leaves the GUID zero
  Ipv4Address,     // Ipv4TextToAddress into the field
  Ipv6Address,     // Ipv6TextToAddress into the field
  HexBytes,        // HexTextToBytes of two digits a byte; fewer digits leave the bytes zero
  AcpiId,          // AcpiIdTextToValue (4 bytes)
  AtaController,   // "Primary" 0, "Secondary" 1, any other text its number
  AtaDrive,        // "Master" 0, "Slave" 1, any other text its number
  SasTopology,     // four parameters: SASSATA, Location, Connect, DriveBay (SasTopologyFromText)
  IpProtocol,      // "UDP" 17, "TCP" 6, any other text its number
  Ipv4Static,      // "Static" 1, any other text 0
  Ipv6Origin,      // "Static" 0, "StatelessAutoConfigure" 1, any other text 2 (stateful)
  Ipv4GatewayMask, // two parameters, the gateway and the mask (8 bytes), taken only as a pair
  // Two parameters, the gateway and the prefix length, taken only as a pair and in either order:
  // the fifth parameter is the gateway exactly when it holds a ":". The field is PrefixLength
  // and the gateway after it (17 bytes).
  Ipv6PrefixGateway,
  FlowControl, // "XonXoff" 2, "Hardware" 1, any other text 0 (a number is not read)
  // Reads no parameter: the GUID of FixedGuids row Width, into a 16-byte field.
  FixedGuid,
};

// The GUIDs a form's name fixes, the rows of FixedGuid steps.
enum FixedGuidRow : uint8_t {
  PcAnsiGuidRow,
  Vt100GuidRow,
  Vt100PlusGuidRow,
  VtUtf8GuidRow,
  DebugPortGuidRow,
  UartFlowControlGuidRow,
  SasDeviceGuidRow,
  VirtualDiskGuidRow,
  VirtualCdGuidRow,
  PersistentVirtualDiskGuidRow,
  PersistentVirtualCdGuidRow,
  FixedGuidRows
};

// One step of a form, three bytes: the forms' nodes are shorter than 256 bytes. Each form is
// declared alignas(1): a constant array of 16 bytes or more is otherwise put at a 16-byte
// boundary, which would pad the forms by about a third. The first step
// of a form is its head instead: Offset is the node's Length, Fill its Type and Width its SubType
// (see FormHead).
struct FormStep {
  uint8_t Offset;
  FieldFill Fill;
  uint8_t Width;
};

constexpr FormStep FormHead(uint8_t Type, uint8_t SubType, uint16_t Length) {
  return {static_cast<uint8_t>(Length), static_cast<FieldFill>(Type), SubType};
}

template <typename Field>
constexpr FormStep Fill(FieldFill How, Field Where) {
  return {static_cast<uint8_t>(Where.Offset), How, static_cast<uint8_t>(Where.Width)};
}

template <typename Field>
constexpr FormStep NumberStep(Field Where) {
  return Fill(FieldFill::Number, Where);
}

constexpr FormStep FixedGuidStep(GuidField Where, FixedGuidRow Row) {
  return {static_cast<uint8_t>(Where.Offset), FieldFill::FixedGuid, Row};
}

constexpr FormStep FormEnd = {0, FieldFill::End, 0};

// True when every field of Form lies within its head's Length, numbers are 1, 2, 4 or 8 bytes
// wide and the fills of fixed width have it: NodeOfForm then writes no byte past its node.
constexpr bool IsWholeForm(const FormStep* Form) {
  if (Form->Offset < NodeHeaderLength) {
    return false;
  }
  for (const FormStep* Step = Form + 1; Step->Fill != FieldFill::End; ++Step) {
    unsigned Width = Step->Width;
    if (Step->Fill == FieldFill::FixedGuid) {
      if (Width >= FixedGuidRows) {
        return false;
      }
      Width = 16;
    }
    if (Step->Offset < NodeHeaderLength || Step->Offset + Width > Form->Offset) {
      return false;
    }
    switch (Step->Fill) {
    case FieldFill::BigEndian:
      if (Width != 8) {
        return false;
      }
      break;
    case FieldFill::Guid:
    case FieldFill::FixedGuid:
    case FieldFill::Ipv6Address:
      if (Width != 16) {
        return false;
      }
      break;
    case FieldFill::Ipv4Address:
    case FieldFill::AcpiId:
    case FieldFill::FlowControl:
      if (Width != 4) {
        return false;
      }
      break;
    case FieldFill::HexBytes:
      break;
    case FieldFill::Ipv4GatewayMask:
      if (Width != 8) {
        return false;
      }
      break;
    case FieldFill::Ipv6PrefixGateway:
      if (Width != 17) {
        return false;
      }
      break;
    default:
      if (Width != 1 && Width != 2 && Width != 4 && Width != 8) {
        return false;
      }
    }
  }
  return true;
}

// The node Form describes, built through Out, its fields filled from the parameters of Text in
// the order of the steps; nullptr when the pool is exhausted. Form is a head, steps and FormEnd,
// and IsWholeForm (each form is checked where it is defined).
EFI_DEVICE_PATH_PROTOCOL* NodeOfForm(char16_t* Text, NodeOutput* Out, const FormStep* Form);
