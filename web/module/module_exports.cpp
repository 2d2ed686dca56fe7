// The functions the page calls for bytes and their text: bytes and UTF-8 in the module's memory,
// the library's calls in between, one record that the page reads (module_call.h).
#include <stdint.h>

#include "base/saved_tables.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/path_fault.h"
#include "devicepath/path/text_to_device_path.h"
#include "web/module/module_call.h"
#include "web/module/module_pool.h"
#include "web/module/node_fields.h"
#include "web/module/utf8_boundary.h"

ModuleResult CallResult;
uint8_t* CallInput;

namespace {

uint32_t InputCapacity;
constexpr uint32_t DisplayOnlyFlag = 1;
constexpr uint32_t ShortcutsFlag = 2;

void Release(uint32_t Block) {
  if (Block != 0) {
    SavedBootServices->FreePool(reinterpret_cast<void*>(static_cast<uintptr_t>(Block)));
  }
}

} // namespace

ModuleResult* BeginCall() {
  StartModulePool();
  Release(CallResult.Output);
  Release(CallResult.Canonical);
  Release(CallResult.Extra);
  CallResult = {};
  return &CallResult;
}

void TakeText(char16_t* Text, uint32_t* Output, uint32_t* Size) {
  uint8_t* Utf8 = Ucs2ToPoolUtf8(Text, Size);
  SavedBootServices->FreePool(Text);
  if (Utf8 == nullptr) {
    CallResult.Status = CallNoMemory;
    return;
  }
  *Output = Address(Utf8);
}

char16_t* InputText(uint32_t Size) {
  uint32_t BadByte = 0;
  char16_t* Text = Utf8ToPoolUcs2(CallInput, Size, &BadByte);
  if (Text == nullptr) {
    CallResult.Status = BadByte < Size ? CallNotText : CallNoMemory;
    CallResult.Offset = BadByte;
  }
  return Text;
}

// A block of at least Size bytes for the next call's input; it lives until a larger one is asked.
MODULE_EXPORT(input_buffer) uint8_t* InputBuffer(uint32_t Size) {
  StartModulePool();
  if (Size <= InputCapacity) {
    return CallInput;
  }
  void* Block = nullptr;
  if (EFI_ERROR(SavedBootServices->AllocatePool(EfiBootServicesData, Size, &Block))) {
    return nullptr;
  }
  if (CallInput != nullptr) {
    SavedBootServices->FreePool(CallInput);
  }
  CallInput = static_cast<uint8_t*>(Block);
  InputCapacity = Size;
  return CallInput;
}

// DevicePathToText over the Size bytes of the input.
MODULE_EXPORT(path_to_text) ModuleResult* PathToText(uint32_t Size, uint32_t Flags) {
  BeginCall();
  char16_t* Text = nullptr;
  uint64_t Consumed = 0;
  PathFaultAt Fault = {};
  EFI_STATUS Status = DevicePathToText(CallInput, Size, (Flags & DisplayOnlyFlag) != 0,
                                       (Flags & ShortcutsFlag) != 0, &Text, &Consumed, &Fault);
  if (EFI_ERROR(Status)) {
    CallResult.Status = CallRefused;
    CallResult.Fault = static_cast<uint32_t>(Fault.Fault);
    CallResult.Offset = static_cast<uint32_t>(Fault.Offset);
    return &CallResult;
  }
  CallResult.Consumed = static_cast<uint32_t>(Consumed);
  TakeText(Text, &CallResult.Output, &CallResult.OutputSize);
  return &CallResult;
}

// TextToDevicePath of the input's Size bytes of UTF-8; a fault's offset is a UCS-2 character.
MODULE_EXPORT(text_to_path) ModuleResult* TextToPath(uint32_t Size) {
  BeginCall();
  char16_t* Text = InputText(Size);
  if (Text == nullptr) {
    return &CallResult;
  }
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t PathSize = 0;
  PathFaultAt Fault = {};
  EFI_STATUS Status = TextToDevicePath(Text, &Path, &PathSize, &Fault);
  SavedBootServices->FreePool(Text);
  if (EFI_ERROR(Status)) {
    CallResult.Status = CallRefused;
    CallResult.Fault = static_cast<uint32_t>(Fault.Fault);
    CallResult.Offset = static_cast<uint32_t>(Fault.Offset);
    return &CallResult;
  }
  CallResult.Output = Address(Path);
  CallResult.OutputSize = static_cast<uint32_t>(PathSize);
  return &CallResult;
}

MODULE_EXPORT(path_fault_name) const char* PathFaultText(uint32_t Fault) {
  return PathFaultName(static_cast<PathFault>(Fault));
}

MODULE_EXPORT(node_field_rows) const NodeFieldRow* FieldRows() {
  return NodeFieldRows;
}

MODULE_EXPORT(node_field_row_count) uint32_t FieldRowCount() {
  return NodeFieldRowCount;
}
