// The engine's walk over a format: plain runs straight to the output, each directive or line
// break read into an item and emitted. Built per format width and kind of output by
// format_engine.cpp (the pairs callers make) and format_any_output.cpp (the others).
#pragma once

#include <stdint.h>

#include "print/format_directives.h"
#include "print/format_emit.h"
#include "print/format_item.h"

// Internal to each file that builds walks, so that each walk is compiled there with that file's
// options, as if written in it.
namespace {

// A character that is an item of exactly itself: no width, precision 1, one character out.
bool IsPlain(uint16_t Char) {
  return Char > '%' || (Char != 0 && Char != '%' && Char != '\n' && Char != '\r');
}

// Walks the format from Position until its 0 character or, in writing mode, until the output
// is full. Returns the position where the walk stopped. Step 0: the walk of both widths, the
// width taken from FmtFormatUcs2 in CallerFlags (see FormatStepOf).
template <uint64_t Step, typename Output>
const uint8_t* Walk(const uint8_t* Position, Output& Out, ArgumentList& Arguments,
                    uint64_t CallerFlags) {
  char Scratch[ScratchLength];
  for (;;) {
    if constexpr (Step == 0) {
      Position = Out.template PlainRun<Step>(
          Position,
          [&CallerFlags](const uint8_t* At) {
            return IsPlain(FormatCharAt<Step>(At, CallerFlags));
          },
          CallerFlags);
    } else {
      Position = Out.template PlainRun<Step>(
          Position, [](const uint8_t* At) { return IsPlain(FormatCharAt<Step>(At)); }, CallerFlags);
    }
    const uint16_t Char = FormatCharAt<Step>(Position, CallerFlags);
    if (Char == 0 || Out.Full()) {
      return Position;
    }
    FormatItem Item;
    Item.Flags = CallerFlags;
    Item.Width = 0;
    Item.Precision = 1;
    Item.Length = UnknownLength;
    Item.Prefix = 0;
    if constexpr (Step == 0) {
      // A directive's reader reads a line break at its first character as the walk would.
      const uint64_t Skip = Char == '%' ? FormatStepOf<Step>(CallerFlags) : 0;
      Position = ReadEitherDirective(Position + Skip, Item, Arguments, Scratch);
    } else {
      Position = Char == '%' ? ReadDirective<Step>(Position + Step, Item, Arguments, Scratch)
                             : ReadLineBreak<Step>(Position, Item);
    }
    EmitItem(Out, Item);
  }
}

} // namespace
