#include "devicepath/path/device_path_to_text.h"

#include "base/saved_tables.h"
#include "base/text_length.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/path/pool_buffer.h"
#include "devicepath/totext/device_node_to_text.h"

namespace {

EFI_STATUS Stop(PoolBuffer* Buffer, PathFaultAt* Fault, PathFault Kind, uint64_t Offset) {
  ReleasePoolBuffer(Buffer);
  if (Fault != nullptr) {
    *Fault = PathFaultAt{Kind, Offset};
  }
  return Kind == PathFault::OutOfResources ? EFI_OUT_OF_RESOURCES : EFI_INVALID_PARAMETER;
}

} // namespace

EFI_STATUS DevicePathToText(const void* Path, uint64_t PathSize, BOOLEAN DisplayOnly,
                            BOOLEAN AllowShortcuts, char16_t** Text, uint64_t* Consumed,
                            PathFaultAt* Fault) {
  if (Text == nullptr || (Path == nullptr && PathSize != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  *Text = nullptr;
  const uint8_t* Bytes = static_cast<const uint8_t*>(Path);
  PoolBuffer Buffer = {};
  bool NeedSeparator = false;
  uint64_t Offset = 0;
  for (;;) {
    if (Offset == PathSize) {
      return Stop(&Buffer, Fault, PathFault::MissingEnd, Offset);
    }
    if (PathSize - Offset < NodeHeaderLength) {
      return Stop(&Buffer, Fault, PathFault::NodeOverrunsPath, Offset);
    }
    const auto* Node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Bytes + Offset);
    uint16_t Length = DevicePathNodeLength(Node);
    if (Length < NodeHeaderLength) {
      return Stop(&Buffer, Fault, PathFault::NodeTooShort, Offset);
    }
    if (Length > PathSize - Offset) {
      return Stop(&Buffer, Fault, PathFault::NodeOverrunsPath, Offset);
    }
    if (Node->Type == DevicePathType::End && Node->SubType == EndSubType::Entire) {
      Offset += Length;
      break;
    }
    char16_t* NodeText = DeviceNodeToText(Node, DisplayOnly, AllowShortcuts);
    if (NodeText == nullptr) {
      return Stop(&Buffer, Fault, PathFault::OutOfResources, Offset);
    }
    bool EndsInstance = Node->Type == DevicePathType::End && Node->SubType == EndSubType::Instance;
    bool Appended = (!NeedSeparator || EndsInstance || AppendBytes(&Buffer, u"/", 2)) &&
                    AppendBytes(&Buffer, NodeText, 2 * Ucs2LengthBounded(NodeText, UINT64_MAX));
    SavedBootServices->FreePool(NodeText);
    if (!Appended) {
      return Stop(&Buffer, Fault, PathFault::OutOfResources, Offset);
    }
    NeedSeparator = !EndsInstance;
    Offset += Length;
  }
  if (!AppendBytes(&Buffer, u"", 2)) {
    return Stop(&Buffer, Fault, PathFault::OutOfResources, Offset);
  }
  *Text = reinterpret_cast<char16_t*>(Buffer.Bytes);
  if (Consumed != nullptr) {
    *Consumed = Offset;
  }
  if (Fault != nullptr) {
    *Fault = PathFaultAt{PathFault::None, 0};
  }
  return EFI_SUCCESS;
}
