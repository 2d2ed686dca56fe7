// Node forms: a node of fixed length described as a constant list of steps, one per parameter,
// each saying how its parameter fills a field. One loop (NodeOfForm) builds every such kind, so
// each of their parsers is a jump to it with its form.
#pragma once

#include <stdint.h>

#include "devicepath/model/new_device_node.h"
#include "devicepath/model/node_field.h"

// How a step's parameter fills its field. LastStep, or'ed in, marks the last step of a form.
enum class FieldFill : uint8_t {
  Number,          // TextToNumber (as Number64), the low bytes of Width, little-endian
  NumberOrAllOnes, // Number, but an empty parameter gives all ones
  HexNumber,       // HexTextToValue: hexadecimal with or without "0x"
  BigEndian,       // TextToNumber (as Number64), most significant byte first (8 bytes)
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
  LastStep = 0x80,
};

constexpr FieldFill FillOf(FieldFill Fill) {
  return static_cast<FieldFill>(static_cast<uint8_t>(Fill) &
                                ~static_cast<uint8_t>(FieldFill::LastStep));
}

constexpr bool IsLastStep(FieldFill Fill) {
  return (static_cast<uint8_t>(Fill) & static_cast<uint8_t>(FieldFill::LastStep)) != 0;
}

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

// One step of a form, three bytes: the forms' nodes are shorter than 256 bytes. The first step
// of a form is its head instead: Offset is the node's Length, Fill its Type and Width its SubType
// (see FormOf). Each form is declared alignas(1): a constant array of 16 bytes or more is
// otherwise put at a 16-byte boundary, which would pad the forms by about a third.
struct FormStep {
  uint8_t Offset;
  FieldFill Fill;
  uint8_t Width;
};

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

// A form: its head and its steps, the last one marked.
template <unsigned Count>
struct NodeForm {
  FormStep Steps[Count];
};

// The form of the node of Type, SubType and Length whose parameters fill the fields as Steps say.
template <typename... Step>
constexpr NodeForm<sizeof...(Step) + 1> FormOf(uint8_t Type, uint8_t SubType, uint16_t Length,
                                               Step... Steps) {
  static_assert(sizeof...(Step) > 0, "a form fills at least one field");
  NodeForm<sizeof...(Step) + 1> Form = {
      {{static_cast<uint8_t>(Length), static_cast<FieldFill>(Type), SubType}, Steps...}};
  FormStep& Last = Form.Steps[sizeof...(Step)];
  Last.Fill = static_cast<FieldFill>(static_cast<uint8_t>(Last.Fill) |
                                     static_cast<uint8_t>(FieldFill::LastStep));
  return Form;
}

// True when every field of Form lies within its head's Length, numbers are 1, 2, 4 or 8 bytes
// wide and the fills of fixed width have it: NodeOfForm then writes no byte past its node.
constexpr bool IsWholeForm(const FormStep* Form) {
  if (Form->Offset < NodeHeaderLength) {
    return false;
  }
  for (const FormStep* Step = Form + 1;; ++Step) {
    unsigned Width = Step->Width;
    if (FillOf(Step->Fill) == FieldFill::FixedGuid) {
      if (Width >= FixedGuidRows) {
        return false;
      }
      Width = 16;
    }
    if (Step->Offset < NodeHeaderLength || Step->Offset + Width > Form->Offset) {
      return false;
    }
    switch (FillOf(Step->Fill)) {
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
    if (IsLastStep(Step->Fill)) {
      return true;
    }
  }
}

// The node Form describes, built through Out, its fields filled from the parameters of Text in
// the order of the steps; nullptr when the pool is exhausted. Form is the Steps of a FormOf that
// IsWholeForm accepts (each form is checked where it is defined).
EFI_DEVICE_PATH_PROTOCOL* NodeOfForm(char16_t* Text, NodeOutput* Out, const FormStep* Form);
