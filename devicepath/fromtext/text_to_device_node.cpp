#include "devicepath/fromtext/text_to_device_node.h"

#include "base/memory.h"
#include "base/pool.h"
#include "base/saved_tables.h"
#include "base/text_length.h"
#include "devicepath/fromtext/node_parser.h"

// The lengths first: most rows are passed over by one byte compare.
NodeParser FindNodeParser(const char16_t* Name, uint64_t NameLength) {
  const char* RowName = NodeParsers.NameText;
  for (unsigned Row = 0; Row < NodeParserCount; RowName += NodeParsers.NameLengths[Row++] + 1) {
    if (NodeParsers.NameLengths[Row] != NameLength) {
      continue;
    }
    uint64_t Index = 0;
    while (Index < NameLength && static_cast<char16_t>(RowName[Index]) == Name[Index]) {
      ++Index;
    }
    if (Index == NameLength) {
      return NodeParsers.Parsers[Row];
    }
  }
  return nullptr;
}

namespace {

EFI_DEVICE_PATH_PROTOCOL* Refuse(EFI_STATUS* Status, EFI_STATUS Reason) {
  if (Status != nullptr) {
    *Status = Reason;
  }
  return nullptr;
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL* TextToDeviceNode(const char16_t* NodeText, EFI_STATUS* Status) {
  if (NodeText == nullptr) {
    return Refuse(Status, EFI_INVALID_PARAMETER);
  }
  uint64_t NameLength = 0;
  while (NodeText[NameLength] != 0 && NodeText[NameLength] != u'(') {
    ++NameLength;
  }
  if (NodeText[NameLength] == 0 || NameLength == 0) {
    return Refuse(Status, EFI_INVALID_PARAMETER);
  }
  const char16_t* Parameters = NodeText + NameLength + 1;
  uint64_t ParametersLength = Ucs2LengthBounded(Parameters, ~uint64_t(0));
  if (ParametersLength == 0 || Parameters[ParametersLength - 1] != u')') {
    return Refuse(Status, EFI_INVALID_PARAMETER);
  }
  --ParametersLength;
  NodeParser Parser = FindNodeParser(NodeText, NameLength);
  if (Parser == nullptr) {
    return Refuse(Status, EFI_NOT_FOUND);
  }
  auto* Copy = static_cast<char16_t*>(PoolAlloc(2 * (ParametersLength + 1)));
  if (Copy == nullptr) {
    return Refuse(Status, EFI_OUT_OF_RESOURCES);
  }
  MemMove(Copy, Parameters, 2 * ParametersLength);
  Copy[ParametersLength] = 0;
  NodeOutput Own = {nullptr, false};
  EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Copy, &Own);
  SavedBootServices->FreePool(Copy);
  if (Node == nullptr) {
    return Refuse(Status, EFI_OUT_OF_RESOURCES);
  }
  if (Status != nullptr) {
    *Status = EFI_SUCCESS;
  }
  return Node;
}
