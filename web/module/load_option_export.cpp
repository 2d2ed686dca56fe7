// The export for bytes that may be a boot entry: what they are, and the load option read by the
// reader devpath boot uses (dialect/load_option_reading.h), its fault message included.
#include <stdint.h>

#include "base/pool.h"
#include "base/saved_tables.h"
#include "dialect/load_option_reading.h"
#include "web/module/module_call.h"

namespace {

// The words the page reads, in this order, then three words (start, end, closed) per path.
struct OptionRecord {
  uint32_t Kind;               // BootBytesKind
  uint32_t Base;               // where the load option starts: 4 in an efivarfs file
  uint32_t VariableAttributes; // an efivarfs file's attribute word
  uint32_t HasAttributes;
  uint32_t Attributes;
  uint32_t FilePathListLength;
  uint32_t HasDescription;
  uint32_t DescriptionEnd; // of the option: the description is [6, DescriptionEnd)
  uint32_t ListStart;
  uint32_t ListEnd;
  uint32_t OptionalDataLocated; // the optional data is [ListEnd, the end)
  uint32_t OptionalTextKind;    // OptionalTextKind
  uint32_t OptionalTextLength;
  uint32_t FaultKind; // OptionFault; its offset counts in the input, as devpath's do in a file
  uint32_t FaultOffset;
  uint32_t FaultMessage; // its address, ASCII, and its length
  uint32_t FaultMessageLength;
  uint32_t PathCount;
};

char FaultMessage[192];

} // namespace

// The Size bytes of the input as Mode says: 0 decides (ClassifyBootBytes), 1 reads a load option,
// 2 an efivarfs file, whatever faults they hold. A device path gives the kind alone. Extra: the
// record (OptionRecord, then the paths).
MODULE_EXPORT(read_boot_bytes) ModuleResult* ReadBootBytes(uint32_t Size, uint32_t Mode) {
  BeginCall();
  const uint8_t* Data = CallInput;
  BootBytesKind Kind = Mode == 1   ? BootBytesKind::LoadOption
                       : Mode == 2 ? BootBytesKind::VariableFile
                                   : ClassifyBootBytes(Data, Size);
  OptionRecord Record = {};
  Record.Kind = static_cast<uint32_t>(Kind);
  LoadOptionReading Option = {};
  if (Kind == BootBytesKind::VariableFile && Size < 4) {
    Option.Fault.Kind = OptionFault::AttributeWordCutShort;
  } else if (Kind != BootBytesKind::DevicePath) {
    Record.Base = Kind == BootBytesKind::VariableFile ? 4 : 0;
    Record.VariableAttributes =
        Record.Base == 0 ? 0
                         : static_cast<uint32_t>(Data[0] | Data[1] << 8 | Data[2] << 16) |
                               static_cast<uint32_t>(Data[3]) << 24;
    Option = ReadLoadOption(Data + Record.Base, Size - Record.Base);
  }
  Record.HasAttributes = Option.HasAttributes;
  Record.Attributes = Option.Attributes;
  Record.FilePathListLength = Option.FilePathListLength;
  Record.HasDescription = Option.HasDescription;
  Record.DescriptionEnd = static_cast<uint32_t>(Option.DescriptionEnd);
  Record.ListStart = static_cast<uint32_t>(Option.ListStart);
  Record.ListEnd = static_cast<uint32_t>(Option.ListEnd);
  Record.OptionalDataLocated = Option.OptionalDataLocated;
  if (Option.OptionalDataLocated) {
    OptionalTextAt Text =
        OptionalDataText(Data + Record.Base + Option.ListEnd, Size - Record.Base - Option.ListEnd);
    Record.OptionalTextKind = static_cast<uint32_t>(Text.Kind);
    Record.OptionalTextLength = static_cast<uint32_t>(Text.Length);
  }
  Record.FaultKind = static_cast<uint32_t>(Option.Fault.Kind);
  Record.FaultOffset = static_cast<uint32_t>(Record.Base + Option.Fault.Offset);
  if (Option.Fault.Kind != OptionFault::None) {
    const uint64_t Read =
        Option.Fault.Kind == OptionFault::AttributeWordCutShort ? Size : Size - Record.Base;
    Record.FaultMessageLength = static_cast<uint32_t>(
        WriteOptionFaultMessage(Option.Fault, Read, FaultMessage, sizeof(FaultMessage)));
    Record.FaultMessage = Address(FaultMessage);
  }
  // The paths: counted, then written after the record.
  uint64_t Count = 0;
  ListPath Path;
  if (Option.HasDescription) {
    PathListReader Counting(Data + Record.Base, Size - Record.Base, Option.ListStart,
                            Option.ListEnd, Option.ListBoundName);
    while (Counting.Next(&Path)) {
      ++Count;
    }
  }
  Record.PathCount = static_cast<uint32_t>(Count);
  const uint64_t Bytes = sizeof(Record) + 12 * Count;
  void* Block = nullptr;
  if (EFI_ERROR(SavedBootServices->AllocatePool(EfiBootServicesData, Bytes, &Block))) {
    CallResult.Status = CallNoMemory;
    return &CallResult;
  }
  uint32_t* Words = static_cast<uint32_t*>(Block);
  __builtin_memcpy(Words, &Record, sizeof(Record));
  uint32_t* Paths = Words + sizeof(Record) / 4;
  if (Count != 0) {
    PathListReader Listing(Data + Record.Base, Size - Record.Base, Option.ListStart, Option.ListEnd,
                           Option.ListBoundName);
    for (uint64_t Index = 0; Listing.Next(&Path); ++Index) {
      Paths[3 * Index] = static_cast<uint32_t>(Path.Start);
      Paths[3 * Index + 1] = static_cast<uint32_t>(Path.End);
      Paths[3 * Index + 2] = Path.Closed;
    }
  }
  CallResult.Extra = Address(Block);
  CallResult.ExtraSize = static_cast<uint32_t>(Bytes);
  return &CallResult;
}
