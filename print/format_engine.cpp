// The format engine: the entry checks and the walk over the format (format_walk.h), built here
// for the pairs of format width and output kind that callers make (8-bit into 8-bit, UCS-2
// counted or into UCS-2), each with its output in registers; the other three take the walks over
// AnyOutput of format_any_output.cpp.
#include "base/text_length.h"
#include "print/format.h"
#include "print/format_any_output.h"
#include "print/format_directives.h"
#include "print/format_item.h"
#include "print/format_output.h"
#include "print/format_walk.h"

namespace {

// Built for size (-Os, -Oz), every pair of format width and output kind takes the two walks over
// AnyOutput, and the separate walks are not built.
#if defined(__OPTIMIZE_SIZE__)
constexpr bool SeparateWalks = false;
#else
constexpr bool SeparateWalks = true;
#endif

// The 8-bit walk into 8-bit output, kept out of line: the engine and FormatScratch share it.
[[gnu::noinline]] void WalkNarrow(const uint8_t* Format, WritingOutput<1>& Out,
                                  ArgumentList& Arguments, uint64_t CallerFlags) {
  Walk<1>(Format, Out, Arguments, CallerFlags);
}

// The walk of a counting call ends at the format's 0 character: its length in characters.
uint64_t CountedLength(const uint8_t* Start, const uint8_t* Stop, uint64_t FormatStep) {
  return static_cast<uint64_t>(Stop - Start) / FormatStep;
}

// The characters of Format before its 0 character, or MaxTextLength + 1 when there are more:
// the bounded measure of Ucs2LengthBounded and AsciiLengthBounded.
template <uint64_t Step>
uint64_t FormatLength(const uint8_t* Format) {
  uint64_t Index = 0;
  while (Index <= MaxTextLength && FormatCharAt<Step>(Format + Index * Step) != 0) {
    ++Index;
  }
  return Index;
}

// Entry steps 1 to 5: the calls that are refused before anything is written. The format's
// length is checked here only for writing mode; counting mode writes nothing, so its walk
// measures the format as it goes (see FormatEngine).
bool Refused(const void* Buffer, uint64_t BufferSize, uint64_t Flags, const void* Format) {
  const bool Counting = (Flags & FmtCountOnly) != 0;
  if (!Counting && BufferSize != 0 && Buffer == nullptr) {
    return true;
  }
  if (Format == nullptr && (Counting || BufferSize != 0)) {
    return true;
  }
  if (BufferSize > MaxTextLength) {
    return true;
  }
  if (Counting) {
    return false;
  }
  // All that is refused is refused alike, so a size of 0 may go first: a writing call that
  // gets this far without a format has a size of 0.
  if (BufferSize == 0) {
    return true;
  }
  const uint8_t* Characters = static_cast<const uint8_t*>(Format);
  const uint64_t Length =
      (Flags & FmtFormatUcs2) != 0 ? FormatLength<2>(Characters) : FormatLength<1>(Characters);
  return Length > MaxTextLength;
}

} // namespace

#if !defined(__OPTIMIZE_SIZE__)
template const uint8_t* ReadDirective<1>(const uint8_t*, FormatItem&, ArgumentList&, char*);
template const uint8_t* ReadDirective<2>(const uint8_t*, FormatItem&, ArgumentList&, char*);
#endif

uint64_t FormatEngine(void* Buffer, uint64_t BufferSize, uint64_t Flags, const void* Format,
                      va_list Arguments) {
  if (Refused(Buffer, BufferSize, Flags, Format)) {
    return 0;
  }
  const uint64_t CallerFlags = Flags & FmtCallerFlags;
  const uint64_t FormatStep = (Flags & FmtFormatUcs2) != 0 ? 2 : 1;
  ArgumentList List;
  CopyArguments(List.List, Arguments);
  uint64_t Result;
  const bool WideFormat = FormatStep == 2;
  const bool Counting = (Flags & FmtCountOnly) != 0;
  const bool WideOutput = (Flags & FmtOutputUcs2) != 0;
  const uint8_t* Start = static_cast<const uint8_t*>(Format);
  if (SeparateWalks && Counting && WideFormat) {
    CountingOutput Out;
    const uint8_t* Stop = Walk<2>(Start, Out, List, CallerFlags);
    Result = CountedLength(Start, Stop, FormatStep) > MaxTextLength ? 0 : Out.Count;
  } else if (SeparateWalks && !Counting && WideOutput && WideFormat) {
    WritingOutput<2> Out{static_cast<uint8_t*>(Buffer),
                         static_cast<uint8_t*>(Buffer) + (BufferSize - 1) * 2};
    Walk<2>(Start, Out, List, CallerFlags);
    Result = Out.Finish(Buffer);
  } else if (SeparateWalks && !Counting && !WideOutput && !WideFormat) {
    WritingOutput<1> Out{static_cast<uint8_t*>(Buffer),
                         static_cast<uint8_t*>(Buffer) + (BufferSize - 1)};
    WalkNarrow(Start, Out, List, CallerFlags);
    Result = Out.Finish(Buffer);
  } else {
    AnyOutput Out(Counting ? nullptr : Buffer, BufferSize, WideOutput ? 2 : 1);
    // (Built for size, one call: the two entries are one walk.)
    const uint8_t* Stop = SeparateWalks && WideFormat ? WalkAny<2>(Start, Out, List, CallerFlags)
                                                      : WalkAny<1>(Start, Out, List, CallerFlags);
    Result = Out.Finish(Buffer);
    if (Counting && CountedLength(Start, Stop, FormatStep) > MaxTextLength) {
      Result = 0;
    }
  }
  return Result;
}

uint64_t FormatScratch(char* Scratch, const char* Template, ...) {
  ArgumentList List;
  va_start(List.List, Template);
  uint8_t* Start = reinterpret_cast<uint8_t*>(Scratch);
  uint64_t Length;
  if constexpr (SeparateWalks) {
    WritingOutput<1> Out{Start, Start + (ScratchLength - 1)};
    WalkNarrow(reinterpret_cast<const uint8_t*>(Template), Out, List, 0);
    Length = Out.Finish(Scratch);
  } else {
    AnyOutput Out(Start, ScratchLength, 1);
    WalkAny<1>(reinterpret_cast<const uint8_t*>(Template), Out, List, 0);
    Length = Out.Finish(Scratch);
  }
  va_end(List.List);
  return Length;
}

// Cold (no caller in the core makes the pairs that read through it), so that the engine's own
// code keeps its place.
#if defined(__OPTIMIZE_SIZE__)
const uint8_t* ReadEitherDirective(const uint8_t* Position, FormatItem& Item,
                                   ArgumentList& Arguments, char* Scratch) {
  return ReadDirective<0>(Position, Item, Arguments, Scratch);
}
#else
[[gnu::cold]] const uint8_t* ReadEitherDirective(const uint8_t* Position, FormatItem& Item,
                                                 ArgumentList& Arguments, char* Scratch) {
  return (Item.Flags & FmtFormatUcs2) != 0 ? ReadDirective<2>(Position, Item, Arguments, Scratch)
                                           : ReadDirective<1>(Position, Item, Arguments, Scratch);
}
#endif
