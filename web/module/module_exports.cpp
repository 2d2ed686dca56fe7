// The functions the page calls: bytes and UTF-8 in the module's memory, the library's calls in
// between. Every call leaves its outputs in pool until the next call, which releases them, and
// reports through one record that the page reads (ModuleResult).
#include <stdint.h>

#include "base/pool.h"
#include "base/saved_tables.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/path_fault.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/device_node_to_text.h"
#include "dialect/dialect_text.h"
#include "dialect/efibootmgr_style.h"
#include "dialect/path_reading.h"
#include "dialect/text_out.h"
#include "web/module/module_pool.h"
#include "web/module/node_fields.h"
#include "web/module/utf8_boundary.h"

#define MODULE_EXPORT(Name) extern "C" __attribute__((export_name(#Name)))

namespace {

// What a call gave. Status is 0 on success; else Fault and Offset say what and where (a byte
// of the input, or a character of a text), and Status is 1 (the library refused), 2 (the input
// is no UTF-8 text a path can have: Offset is its byte) or 3 (the pool refused).
struct ModuleResult {
  uint32_t Status;
  uint32_t Fault;
  uint32_t Offset;
  uint32_t Consumed; // bytes of a binary path up to and including its end node
  uint32_t Output;   // the text's UTF-8 or the path's bytes
  uint32_t OutputSize;
  uint32_t Canonical; // read_path_text: what the canonical reading lost, UTF-8
  uint32_t CanonicalSize;
};

ModuleResult Result;
uint8_t* Input;
uint32_t InputCapacity;

enum : uint32_t { Done = 0, Refused = 1, NotText = 2, NoMemory = 3 };
constexpr uint32_t DisplayOnlyFlag = 1;
constexpr uint32_t ShortcutsFlag = 2;

uint32_t Address(const void* Pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Pointer));
}

void Release(uint32_t Block) {
  if (Block != 0) {
    SavedBootServices->FreePool(reinterpret_cast<void*>(static_cast<uintptr_t>(Block)));
  }
}

ModuleResult* Begin() {
  StartModulePool();
  Release(Result.Output);
  Release(Result.Canonical);
  Result = {};
  return &Result;
}

// Hands Text (pool, released here) to the result as UTF-8.
void TakeText(char16_t* Text, uint32_t* Output, uint32_t* Size) {
  uint8_t* Utf8 = Ucs2ToPoolUtf8(Text, Size);
  SavedBootServices->FreePool(Text);
  if (Utf8 == nullptr) {
    Result.Status = NoMemory;
    return;
  }
  *Output = Address(Utf8);
}

// The UCS-2 of the Size bytes of Input, or nullptr with the result's status set.
char16_t* InputText(uint32_t Size) {
  uint32_t BadByte = 0;
  char16_t* Text = Utf8ToPoolUcs2(Input, Size, &BadByte);
  if (Text == nullptr) {
    Result.Status = BadByte < Size ? NotText : NoMemory;
    Result.Offset = BadByte;
  }
  return Text;
}

} // namespace

// A block of at least Size bytes for the next call's input; it lives until a larger one is asked.
MODULE_EXPORT(input_buffer) uint8_t* InputBuffer(uint32_t Size) {
  StartModulePool();
  if (Size <= InputCapacity) {
    return Input;
  }
  void* Block = nullptr;
  if (EFI_ERROR(SavedBootServices->AllocatePool(EfiBootServicesData, Size, &Block))) {
    return nullptr;
  }
  if (Input != nullptr) {
    SavedBootServices->FreePool(Input);
  }
  Input = static_cast<uint8_t*>(Block);
  InputCapacity = Size;
  return Input;
}

// DevicePathToText over the Size bytes of the input.
MODULE_EXPORT(path_to_text) ModuleResult* PathToText(uint32_t Size, uint32_t Flags) {
  Begin();
  char16_t* Text = nullptr;
  uint64_t Consumed = 0;
  PathFaultAt Fault = {};
  EFI_STATUS Status = DevicePathToText(Input, Size, (Flags & DisplayOnlyFlag) != 0,
                                       (Flags & ShortcutsFlag) != 0, &Text, &Consumed, &Fault);
  if (EFI_ERROR(Status)) {
    Result.Status = Refused;
    Result.Fault = static_cast<uint32_t>(Fault.Fault);
    Result.Offset = static_cast<uint32_t>(Fault.Offset);
    return &Result;
  }
  Result.Consumed = static_cast<uint32_t>(Consumed);
  TakeText(Text, &Result.Output, &Result.OutputSize);
  return &Result;
}

// DeviceNodeToText of the node in the Size bytes of the input (a whole node, as a walk gives it).
MODULE_EXPORT(node_to_text) ModuleResult* NodeToText(uint32_t Size, uint32_t Flags) {
  Begin();
  const auto* Node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Input);
  if (Size < NodeHeaderLength || DevicePathNodeLength(Node) > Size) {
    Result.Status = Refused;
    Result.Fault = static_cast<uint32_t>(PathFault::NodeOverrunsPath);
    return &Result;
  }
  char16_t* Text =
      DeviceNodeToText(Node, (Flags & DisplayOnlyFlag) != 0, (Flags & ShortcutsFlag) != 0);
  if (Text == nullptr) {
    Result.Status = NoMemory;
    return &Result;
  }
  TakeText(Text, &Result.Output, &Result.OutputSize);
  return &Result;
}

// TextToDevicePath of the input's Size bytes of UTF-8; a fault's offset is a UCS-2 character.
MODULE_EXPORT(text_to_path) ModuleResult* TextToPath(uint32_t Size) {
  Begin();
  char16_t* Text = InputText(Size);
  if (Text == nullptr) {
    return &Result;
  }
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t PathSize = 0;
  PathFaultAt Fault = {};
  EFI_STATUS Status = TextToDevicePath(Text, &Path, &PathSize, &Fault);
  SavedBootServices->FreePool(Text);
  if (EFI_ERROR(Status)) {
    Result.Status = Refused;
    Result.Fault = static_cast<uint32_t>(Fault.Fault);
    Result.Offset = static_cast<uint32_t>(Fault.Offset);
    return &Result;
  }
  Result.Output = Address(Path);
  Result.OutputSize = static_cast<uint32_t>(PathSize);
  return &Result;
}

// The path text in the input's Size bytes of UTF-8 read as devpath reads it with --dialect Choice
// (DialectChoice's values): on success the path's bytes, Fault the reader that read it, and, when
// the canonical reading lost parameters (meaning_check.h), Consumed of them, Offset at the first
// and Canonical their descriptions, a line "character N: ..." each. Refused: Offset the character
// and Output the message.
MODULE_EXPORT(read_path_text) ModuleResult* ReadPathText(uint32_t Size, uint32_t Choice) {
  Begin();
  if (Choice > static_cast<uint32_t>(DialectChoice::Shell)) {
    Result.Status = Refused;
    return &Result;
  }
  char16_t* Text = InputText(Size);
  if (Text == nullptr) {
    return &Result;
  }
  uint64_t Length = 0;
  while (Text[Length] != 0) {
    ++Length;
  }
  PathTextReading Reading = {};
  EFI_STATUS Status = ReadPathTextAs(Text, Length, static_cast<DialectChoice>(Choice), &Reading);
  if (Status == EFI_OUT_OF_RESOURCES) {
    SavedBootServices->FreePool(Text);
    Result.Status = NoMemory;
    return &Result;
  }
  if (EFI_ERROR(Status)) {
    SavedBootServices->FreePool(Text);
    Result.Status = Refused;
    Result.Offset = static_cast<uint32_t>(Reading.FaultOffset);
    uint32_t MessageSize = 0;
    while (Reading.Message[MessageSize] != 0) {
      ++MessageSize;
    }
    Result.Output = Address(PoolAllocCopy(MessageSize + 1, Reading.Message));
    Result.OutputSize = MessageSize;
    Result.Status = Result.Output == 0 ? NoMemory : Refused;
    return &Result;
  }
  Result.Output = Address(Reading.Path);
  Result.OutputSize = static_cast<uint32_t>(Reading.PathSize);
  Reading.Path = nullptr;
  Result.Fault = static_cast<uint32_t>(Reading.Reader);
  const ParameterLossList& Losses = Reading.Losses;
  if (Losses.Count != 0) {
    TextBuffer Lines = {};
    for (uint32_t Index = 0; Index < Losses.Count; ++Index) {
      const ParameterLossAt& Loss = Losses.Losses[Index];
      const TextPiece Became = {Loss.Became, Loss.BecameLength};
      AppendAscii(&Lines, "character ");
      AppendDecimal(&Lines, Loss.Offset);
      AppendAscii(&Lines, ": ");
      AppendLossDescription(&Lines, Loss.Node, {Text + Loss.NameOffset, Loss.NameLength},
                            Loss.Parameter, {Text + Loss.Offset, Loss.Length},
                            Loss.Became != nullptr ? &Became : nullptr);
      AppendAscii(&Lines, "\n");
    }
    Result.Consumed = Losses.Count;
    Result.Offset = static_cast<uint32_t>(Losses.Losses[0].Offset);
    if (Lines.Incomplete || Lines.Text == nullptr) {
      Result.Status = NoMemory;
      if (Lines.Text != nullptr) {
        SavedBootServices->FreePool(Lines.Text);
      }
    } else {
      TakeText(Lines.Text, &Result.Canonical, &Result.CanonicalSize);
    }
  }
  ReleasePathTextReading(&Reading);
  SavedBootServices->FreePool(Text);
  return &Result;
}

// The efibootmgr style of the path in the input's Size bytes (up to its end-of-path node).
MODULE_EXPORT(efibootmgr_text) ModuleResult* EfibootmgrText(uint32_t Size) {
  Begin();
  char16_t* Text = EfibootmgrPathText(Input, Size);
  if (Text == nullptr) {
    Result.Status = NoMemory;
    return &Result;
  }
  TakeText(Text, &Result.Output, &Result.OutputSize);
  return &Result;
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
