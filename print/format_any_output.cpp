// AnyOutput: each character counted, or stored while there is room before the last slot. Runs
// are counted whole, and the digits of a count are never made, so they are never read. And the
// walk over it, one for both format widths.
#include "print/format_any_output.h"

#include "print/format_item.h"
#include "print/format_walk.h"

AnyOutput::AnyOutput(void* Buffer, uint64_t BufferSize, uint64_t Step)
    : Position(static_cast<uint8_t*>(Buffer)), End(Position), Step(Step) {
  if (Position != nullptr) {
    End += (BufferSize - 1) * Step;
  }
}

void AnyOutput::Put(uint16_t Char) {
  if (Position == nullptr) {
    ++Count;
  } else if (Position < End) {
    Position[0] = static_cast<uint8_t>(Char);
    if (Step == 2) {
      Position[1] = static_cast<uint8_t>(Char >> 8);
    }
    Position += Step;
  }
}

// Length characters, the one at Index at From + Index * Advance (Advance is negative for a
// number's reversed digits, and 0 for a fill of one character), Wide ones of two bytes.
void AnyOutput::Run(const uint8_t* From, int64_t Advance, bool Wide, uint64_t Length) {
  if (Counts()) {
    Count += Length;
    return;
  }
  for (uint64_t Index = 0; Index < Length && !Full(); ++Index) {
    const uint8_t* At = From + static_cast<int64_t>(Index) * Advance;
    Put(Wide ? static_cast<uint16_t>(At[0] | At[1] << 8) : At[0]);
  }
}

void AnyOutput::Fill(uint64_t Length, uint16_t Char) {
  const uint8_t Bytes[2] = {static_cast<uint8_t>(Char), static_cast<uint8_t>(Char >> 8)};
  Run(Bytes, 0, true, Length);
}

void AnyOutput::Text(const char* Text, uint64_t Length) {
  Run(reinterpret_cast<const uint8_t*>(Text), 1, false, Length);
}

void AnyOutput::Text(const char16_t* Text, uint64_t Length) {
  Run(reinterpret_cast<const uint8_t*>(Text), 2, true, Length);
}

void AnyOutput::Digits(const char* Reversed, uint64_t Length) {
  if (Length != 0) {
    Run(reinterpret_cast<const uint8_t*>(Reversed + Length - 1), -1, false, Length);
  }
}

void AnyOutput::Guid(const EFI_GUID* Guid, uint64_t Length) {
  if (Counts()) {
    Count += Length;
    return;
  }
  char Scratch[ScratchLength];
  Text(GuidText(Guid, Scratch).Text, Length);
}

uint64_t AnyOutput::Finish(const void* Buffer) {
  if (Position == nullptr) {
    return Count;
  }
  Position[0] = 0;
  if (Step == 2) {
    Position[1] = 0;
  }
  return static_cast<uint64_t>(Position - static_cast<const uint8_t*>(Buffer)) / Step;
}

namespace {

[[gnu::noinline]] const uint8_t* WalkEither(const uint8_t* Format, AnyOutput& Out,
                                            ArgumentList& Arguments, uint64_t CallerFlags) {
  return Walk<0>(Format, Out, Arguments, CallerFlags);
}

} // namespace

// Both widths' entries are the same code, which the image's linker folds into one.
template <uint64_t Step>
const uint8_t* WalkAny(const uint8_t* Format, AnyOutput& Out, ArgumentList& Arguments,
                       uint64_t CallerFlags) {
  return WalkEither(Format, Out, Arguments, CallerFlags);
}

template const uint8_t* WalkAny<1>(const uint8_t*, AnyOutput&, ArgumentList&, uint64_t);
template const uint8_t* WalkAny<2>(const uint8_t*, AnyOutput&, ArgumentList&, uint64_t);
