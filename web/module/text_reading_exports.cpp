// The export for typed path texts: the reading devpath bytes does, with --dialect and the
// meaning check.
#include <stdint.h>

#include "base/pool.h"
#include "base/saved_tables.h"
#include "dialect/path_reading.h"
#include "dialect/text_out.h"
#include "web/module/module_call.h"

// The path text in the input's Size bytes of UTF-8 read as devpath reads it with --dialect Choice
// (DialectChoice's values): on success the path's bytes, Fault the reader that read it, and, when
// the canonical reading lost parameters (meaning_check.h), Consumed of them, Offset at the first
// and Canonical their descriptions, a line "character N: ..." each. CallRefused: Offset the
// character and Output the message.
MODULE_EXPORT(read_path_text) ModuleResult* ReadPathText(uint32_t Size, uint32_t Choice) {
  BeginCall();
  if (Choice > static_cast<uint32_t>(DialectChoice::Shell)) {
    CallResult.Status = CallRefused;
    return &CallResult;
  }
  char16_t* Text = InputText(Size);
  if (Text == nullptr) {
    return &CallResult;
  }
  uint64_t Length = 0;
  while (Text[Length] != 0) {
    ++Length;
  }
  PathTextReading Reading = {};
  EFI_STATUS Status = ReadPathTextAs(Text, Length, static_cast<DialectChoice>(Choice), &Reading);
  if (Status == EFI_OUT_OF_RESOURCES) {
    SavedBootServices->FreePool(Text);
    CallResult.Status = CallNoMemory;
    return &CallResult;
  }
  if (EFI_ERROR(Status)) {
    SavedBootServices->FreePool(Text);
    CallResult.Status = CallRefused;
    CallResult.Offset = static_cast<uint32_t>(Reading.FaultOffset);
    uint32_t MessageSize = 0;
    while (Reading.Message[MessageSize] != 0) {
      ++MessageSize;
    }
    CallResult.Output = Address(PoolAllocCopy(MessageSize + 1, Reading.Message));
    CallResult.OutputSize = MessageSize;
    CallResult.Status = CallResult.Output == 0 ? CallNoMemory : CallRefused;
    return &CallResult;
  }
  CallResult.Output = Address(Reading.Path);
  CallResult.OutputSize = static_cast<uint32_t>(Reading.PathSize);
  Reading.Path = nullptr;
  CallResult.Fault = static_cast<uint32_t>(Reading.Reader);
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
    CallResult.Consumed = Losses.Count;
    CallResult.Offset = static_cast<uint32_t>(Losses.Losses[0].Offset);
    if (Lines.Incomplete || Lines.Text == nullptr) {
      CallResult.Status = CallNoMemory;
      if (Lines.Text != nullptr) {
        SavedBootServices->FreePool(Lines.Text);
      }
    } else {
      TakeText(Lines.Text, &CallResult.Canonical, &CallResult.CanonicalSize);
    }
  }
  ReleasePathTextReading(&Reading);
  SavedBootServices->FreePool(Text);
  return &CallResult;
}
