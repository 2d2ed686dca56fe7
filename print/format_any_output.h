// One output for the pairs of format width and output kind that no caller in the core makes
// (an 8-bit format counted or written as UCS-2, a UCS-2 format written as 8-bit), so that their
// walks are built once per format width instead of once per pair. Every character goes through
// one out-of-line Put of a width chosen at the start: these pairs are built small, not fast.
// Their text, bytes and cuts are those of format_output.h.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"
#include "print/format_directives.h"

class AnyOutput {
public:
  // Counting mode when Buffer is null; else writing mode, Step bytes per character (1, or 2 for
  // little-endian UCS-2), BufferSize characters with the terminating 0.
  AnyOutput(void* Buffer, uint64_t BufferSize, uint64_t Step);

  bool Counts() const { return Position == nullptr; }
  bool Full() const { return Position != nullptr && Position >= End; }
  void Put(uint16_t Char);
  void Fill(uint64_t Length, uint16_t Char);
  void Text(const char* Text, uint64_t Length);
  void Text(const char16_t* Text, uint64_t Length);
  void Digits(const char* Reversed, uint64_t Length);
  void Guid(const EFI_GUID* Guid, uint64_t Length);

  // Takes the run of plain format characters from Format on, as many as fit, and returns the
  // position after the last one taken. FormatStep as in FormatStepOf, with the walk's Flags.
  template <uint64_t FormatStep, typename IsPlain>
  const uint8_t* PlainRun(const uint8_t* Format, IsPlain Plain, uint64_t Flags) {
    while (!Full() && Plain(Format)) {
      Put(FormatCharAt<FormatStep>(Format, Flags));
      Format += FormatStepOf<FormatStep>(Flags);
    }
    return Format;
  }

  // The characters counted, or written before the terminating 0 that this writes.
  uint64_t Finish(const void* Buffer);

private:
  void Run(const uint8_t* From, int64_t Advance, bool Wide, uint64_t Length);

  uint8_t* Position;
  uint8_t* End;
  uint64_t Step;
  uint64_t Count = 0;
};

// The walk of a pair over AnyOutput, Step bytes per format character (1 or 2, as FmtFormatUcs2
// in CallerFlags says), from Format until its 0 character or a full output; returns where it
// stopped. Built small with AnyOutput, apart from the engine's fast walks: one walk serves both
// widths.
template <uint64_t Step>
const uint8_t* WalkAny(const uint8_t* Format, AnyOutput& Out, ArgumentList& Arguments,
                       uint64_t CallerFlags);
