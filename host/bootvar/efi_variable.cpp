// Variable files, names and the small variables of the boot manager, from arbitrary bytes.
#include "host/bootvar/efi_variable.h"

#include "base/char_class.h"
#include "dialect/load_option_reading.h"
#include "host/support/byte_builder.h"
#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/utf8_sequence.h"

namespace host {
namespace {

constexpr size_t AttributeWordSize = 4;
constexpr size_t GuidTextLength = 36;

struct KindPrefix {
  LoadOptionKind Kind;
  std::string_view Prefix;
};
constexpr KindPrefix KindPrefixes[] = {
    {LoadOptionKind::Boot, BootVariableName::BootPrefix},
    {LoadOptionKind::Driver, BootVariableName::DriverPrefix},
};

} // namespace

host::Result<VariableFile> SplitVariableFile(std::span<const uint8_t> File) {
  if (File.size() < AttributeWordSize) {
    OptionFaultAt Fault = {};
    Fault.Kind = OptionFault::AttributeWordCutShort;
    char Message[80];
    size_t Length = WriteOptionFaultMessage(Fault, File.size(), Message, sizeof(Message));
    return Error(0, std::string(Message, Length));
  }
  return VariableFile{ByteReader(File).U32(0), File.subspan(AttributeWordSize)};
}

std::vector<uint8_t> MakeVariableFile(uint32_t Attributes, std::span<const uint8_t> Data) {
  return ByteBuilder(AttributeWordSize + Data.size()).U32(Attributes).Bytes(Data).Take();
}

std::optional<VariableName> SplitVariableFileName(std::string_view FileName) {
  if (FileName.size() < GuidTextLength + 2 ||
      FileName[FileName.size() - GuidTextLength - 1] != '-') {
    return std::nullopt;
  }
  std::string_view Guid = FileName.substr(FileName.size() - GuidTextLength);
  if (!GuidFromText(Guid)) {
    return std::nullopt;
  }
  return VariableName{std::string(FileName.substr(0, FileName.size() - GuidTextLength - 1)),
                      std::string(Guid)};
}

bool SameGuidText(std::string_view Left, std::string_view Right) {
  std::optional<EFI_GUID> LeftGuid = GuidFromText(Left);
  std::optional<EFI_GUID> RightGuid = GuidFromText(Right);
  return LeftGuid && RightGuid && SameGuid(*LeftGuid, *RightGuid);
}

bool IsGlobalVariableGuid(std::string_view Guid) {
  return SameGuidText(Guid, GlobalVariableGuidText);
}

std::optional<LoadOptionName> ParseLoadOptionName(std::string_view Name) {
  for (const KindPrefix& Row : KindPrefixes) {
    if (Name.size() != Row.Prefix.size() + BootVariableName::LoadOptionNumberDigits ||
        Name.substr(0, Row.Prefix.size()) != Row.Prefix) {
      continue;
    }
    uint16_t Number = 0;
    for (char Char : Name.substr(Row.Prefix.size())) {
      // Upper case only: "boot000a" names no option.
      if (!IsHexDigit(Char) || (Char >= 'a' && Char <= 'f')) {
        return std::nullopt;
      }
      Number = static_cast<uint16_t>(Number * 16 + HexValueOf(Char));
    }
    return LoadOptionName{Row.Kind, Number};
  }
  return std::nullopt;
}

std::string LoadOptionVariableName(LoadOptionName Name) {
  std::string Text = LoadOptionKindName(Name.Kind);
  for (int Shift = 12; Shift >= 0; Shift -= 4) {
    Text.push_back("0123456789ABCDEF"[(Name.Number >> Shift) & 0xF]);
  }
  return Text;
}

const char* LoadOptionKindName(LoadOptionKind Kind) {
  return Kind == LoadOptionKind::Boot ? BootVariableName::BootPrefix
                                      : BootVariableName::DriverPrefix;
}

OptionOrder DecodeOptionOrder(std::span<const uint8_t> Data) {
  OptionOrder Order;
  ByteReader Reader(Data);
  for (size_t Offset = 0; Offset + 2 <= Data.size(); Offset += 2) {
    Order.Numbers.push_back(Reader.U16(Offset));
  }
  if (Data.size() % 2 != 0) {
    Order.Error = Error(Data.size() - 1, "odd size " + std::to_string(Data.size()) +
                                             ": the last byte is half an option number");
  }
  return Order;
}

std::vector<uint8_t> EncodeOptionOrder(std::span<const uint16_t> Numbers) {
  ByteBuilder Data(2 * Numbers.size());
  for (uint16_t Number : Numbers) {
    Data.U16(Number);
  }
  return Data.Take();
}

std::vector<uint8_t> EncodeVariableNumber(uint16_t Number) {
  ByteBuilder Data(2);
  Data.U16(Number);
  return Data.Take();
}

VariableNumber DecodeVariableNumber(std::span<const uint8_t> Data) {
  VariableNumber Number;
  if (Data.size() < 2) {
    Number.Error =
        Error(0, "the data ends inside its 2-byte number (" + std::to_string(Data.size()) +
                     (Data.size() == 1 ? " byte)" : " bytes)"));
    return Number;
  }
  Number.Value = ByteReader(Data).U16(0);
  if (size_t Extra = Data.size() - 2; Extra != 0) {
    Number.Error =
        Error(2, std::to_string(Extra) + (Extra == 1 ? " byte follows" : " bytes follow") +
                     " its 2-byte number");
  }
  return Number;
}

std::optional<std::u16string> OptionalDataAsUcs2(std::span<const uint8_t> Data) {
  OptionalTextAt Text = OptionalDataUcs2Text(Data.data(), Data.size());
  if (Text.Kind == OptionalTextKind::None) {
    return std::nullopt;
  }
  std::u16string Characters;
  for (uint64_t At = 0; At < Text.Length; At += 2) {
    Characters.push_back(static_cast<char16_t>(Data[At] | (Data[At + 1] << 8)));
  }
  return Characters;
}

std::optional<OptionalText> OptionalDataAsText(std::span<const uint8_t> Data) {
  OptionalTextAt Text = OptionalDataText(Data.data(), Data.size());
  switch (Text.Kind) {
  case OptionalTextKind::None:
    return std::nullopt;
  case OptionalTextKind::Ucs2: {
    // Latin-1 characters only, each its UTF-8 sequence.
    std::string Utf8;
    for (uint64_t At = 0; At < Text.Length; At += 2) {
      AppendUtf8Sequence(&Utf8, static_cast<char32_t>(Data[At] | (Data[At + 1] << 8)));
    }
    return OptionalText{std::move(Utf8), "UCS-2"};
  }
  case OptionalTextKind::Ascii:
  case OptionalTextKind::Utf8:
    break;
  }
  return OptionalText{std::string(Data.begin(), Data.begin() + Text.Length),
                      Text.Kind == OptionalTextKind::Ascii ? "ASCII" : "UTF-8"};
}

} // namespace host
