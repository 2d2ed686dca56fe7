// The one loop that builds the nodes of fixed length from their forms. A number goes through
// TextToNumber64 whatever its width: it gives TextToNumber's value for every text, and reads a
// hexadecimal one faster.
#include "devicepath/fromtext/node_form.h"

#include "base/address_text.h"
#include "base/byte_text.h"
#include "base/number_text.h"
#include "devicepath/fromtext/acpi_id_text.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/well_known_guids.h"

namespace {

constexpr EFI_GUID FixedGuids[FixedGuidRows] = {
    PcAnsiGuid,
    Vt100Guid,
    Vt100PlusGuid,
    VtUtf8Guid,
    DebugPortGuid,
    UartFlowControlGuid,
    SasDeviceGuid,
    VirtualDiskGuid,
    VirtualCdGuid,
    PersistentVirtualDiskGuid,
    PersistentVirtualCdGuid,
};

bool HoldsColon(const char16_t* Text) {
  for (; *Text != 0; ++Text) {
    if (*Text == u':') {
      return true;
    }
  }
  return false;
}

uint64_t IpProtocolFromText(const char16_t* Text) {
  if (IsKeyword(Text, u"UDP")) {
    return 17;
  }
  if (IsKeyword(Text, u"TCP")) {
    return 6;
  }
  return TextToNumber(Text);
}

uint64_t Ipv6OriginFromText(const char16_t* Text) {
  if (IsKeyword(Text, u"Static")) {
    return 0;
  }
  return IsKeyword(Text, u"StatelessAutoConfigure") ? 1 : 2;
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL* NodeOfForm(char16_t* Text, NodeOutput* Out, const FormStep* Form) {
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, static_cast<uint8_t>(Form->Fill), Form->Width, Form->Offset);
  if (Node == nullptr) {
    return nullptr;
  }
  // Each step is read into a local once: the stores through Bytes may alias any byte.
  const FormStep* Step = Form;
  bool Last;
  do {
    const FormStep Here = *++Step;
    Last = IsLastStep(Here.Fill);
    uint8_t* Bytes = reinterpret_cast<uint8_t*>(Node) + Here.Offset;
    FieldFill How = FillOf(Here.Fill);
    if (How == FieldFill::FixedGuid) {
      StoreGuid(Bytes, FixedGuids[Here.Width]);
      continue;
    }
    char16_t* Parameter = NextParameter(&Text);
    uint64_t Value;
    switch (How) {
    case FieldFill::NumberOrAllOnes:
      if (IsEmptyParameter(Parameter)) {
        Value = ~uint64_t(0);
        break;
      }
      [[fallthrough]];
    case FieldFill::Number:
    case FieldFill::BigEndian:
      Value = Number64(Parameter);
      break;
    case FieldFill::IpProtocol:
      Value = IpProtocolFromText(Parameter);
      break;
    case FieldFill::Ipv4Static:
      Value = IsKeyword(Parameter, u"Static") ? 1 : 0;
      break;
    case FieldFill::Ipv6Origin:
      Value = Ipv6OriginFromText(Parameter);
      break;
    case FieldFill::FlowControl:
      Value = IsKeyword(Parameter, u"XonXoff") ? 2 : IsKeyword(Parameter, u"Hardware") ? 1 : 0;
      break;
    case FieldFill::Ipv4GatewayMask: {
      char16_t* Mask = NextParameter(&Text);
      if (!IsEmptyParameter(Parameter) && !IsEmptyParameter(Mask)) {
        Ipv4TextToAddress(Parameter, Bytes);
        Ipv4TextToAddress(Mask, Bytes + 4);
      }
      continue;
    }
    case FieldFill::Ipv6PrefixGateway: {
      char16_t* Gateway = Parameter;
      char16_t* Prefix = NextParameter(&Text);
      if (!HoldsColon(Gateway)) {
        Gateway = Prefix;
        Prefix = Parameter;
      }
      if (!IsEmptyParameter(Gateway) && !IsEmptyParameter(Prefix)) {
        Ipv6TextToAddress(Gateway, Bytes + 1);
        Bytes[0] = static_cast<uint8_t>(TextToNumber(Prefix));
      }
      continue;
    }
    case FieldFill::HexNumber:
      Value = HexTextToValue(Parameter);
      break;
    case FieldFill::AcpiId:
      Value = AcpiIdTextToValue(Parameter);
      break;
    case FieldFill::AtaController:
      Value = PairKeywordOrNumber(Parameter, u"Primary", u"Secondary");
      break;
    case FieldFill::AtaDrive:
      Value = PairKeywordOrNumber(Parameter, u"Master", u"Slave");
      break;
    case FieldFill::SasTopology: {
      char16_t* Location = NextParameter(&Text);
      char16_t* Connect = NextParameter(&Text);
      Value = SasTopologyFromText(Parameter, Location, Connect, NextParameter(&Text));
      break;
    }
    case FieldFill::Guid: {
      EFI_GUID Guid = {};
      GuidTextToGuid(Parameter, &Guid);
      StoreGuid(Bytes, Guid);
      continue;
    }
    case FieldFill::Ipv4Address:
      Ipv4TextToAddress(Parameter, Bytes);
      continue;
    case FieldFill::Ipv6Address:
      Ipv6TextToAddress(Parameter, Bytes);
      continue;
    case FieldFill::HexBytes:
      HexTextToBytes(Parameter, 2 * Here.Width, Bytes, Here.Width);
      continue;
    default:
      continue;
    }
    bool HighFirst = How == FieldFill::BigEndian;
    // The usual widths in one store each: a byte loop costs a few nanoseconds a field.
    if (!HighFirst) {
      switch (Here.Width) {
      case 1:
        *Bytes = static_cast<uint8_t>(Value);
        continue;
      case 2:
        StoreLittleEndian<uint16_t>(Bytes, static_cast<uint16_t>(Value));
        continue;
      case 4:
        StoreLittleEndian<uint32_t>(Bytes, static_cast<uint32_t>(Value));
        continue;
      case 8:
        StoreLittleEndian<uint64_t>(Bytes, Value);
        continue;
      default:
        break;
      }
    }
    uint8_t* At = HighFirst ? Bytes + Here.Width - 1 : Bytes;
    for (unsigned Index = 0; Index < Here.Width; ++Index) {
      *At = static_cast<uint8_t>(Value);
      Value >>= 8;
      At += HighFirst ? -1 : 1;
    }
  } while (!Last);
  return Node;
}
