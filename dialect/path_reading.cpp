// Reading a person's path text: trimming, the canonical reader's refusals in words, and auto's
// choice among the canonical reader and the dialects.
#include "dialect/path_reading.h"

#include "base/pool.h"
#include "base/saved_tables.h"
#include "base/text_length.h"
#include "devicepath/path/node_text_scan.h"
#include "devicepath/path/path_fault.h"
#include "devicepath/path/text_to_device_path.h"
#include "dialect/dialect_text.h"

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;
constexpr Dialect Dialects[] = {Dialect::Efibootmgr, Dialect::Legacy, Dialect::Shell};

void Release(void* Block) {
  if (Block != nullptr) {
    SavedBootServices->FreePool(Block);
  }
}

bool IsBlank(char16_t Char) {
  return Char == u' ' || Char == u'\t' || Char == u'\n' || Char == u'\r' || Char == u'\v' ||
         Char == u'\f';
}

// Where the text a person means lies: past a leading byte-order mark and the white space around.
struct Span {
  uint64_t Start;
  uint64_t Length;
};

Span Trimmed(const char16_t* Text, uint64_t Length) {
  uint64_t Start = Length != 0 && Text[0] == ByteOrderMark ? 1 : 0;
  uint64_t End = Length;
  while (Start < End && IsBlank(Text[Start])) {
    ++Start;
  }
  while (End > Start && IsBlank(Text[End - 1])) {
    --End;
  }
  return {Start, End - Start};
}

// A refusal: where, and the message, written piece by piece (cut, never overrun, when too long).
struct Refusal {
  uint64_t Offset;
  char Message[PathReadingMessageSize];
  uint32_t Length;
};

void Say(Refusal* Out, const char* Text) {
  while (*Text != 0 && Out->Length + 1 < PathReadingMessageSize) {
    Out->Message[Out->Length++] = *Text++;
  }
  Out->Message[Out->Length] = 0;
}

void SayNumber(Refusal* Out, uint64_t Value) {
  char Digits[21];
  unsigned Place = 20;
  Digits[Place] = 0;
  do {
    Digits[--Place] = static_cast<char>('0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  Say(Out, Digits + Place);
}

Refusal RefusalAt(uint64_t Offset, const char* Lead, const char* Message) {
  Refusal Out = {Offset, {}, 0};
  Say(&Out, Lead);
  Say(&Out, Message);
  return Out;
}

// Index of the first 0 character, or Length.
uint64_t FirstZero(const char16_t* Text, uint64_t Length) {
  uint64_t Index = 0;
  while (Index < Length && Text[Index] != 0) {
    ++Index;
  }
  return Index;
}

char16_t* TerminatedCopy(const char16_t* Text, Span Meant) {
  auto* Copy = static_cast<char16_t*>(PoolAlloc(2 * (Meant.Length + 1)));
  if (Copy != nullptr) {
    for (uint64_t Index = 0; Index < Meant.Length; ++Index) {
      Copy[Index] = Text[Meant.Start + Index];
    }
    Copy[Meant.Length] = 0;
  }
  return Copy;
}

// Where a named node's "(" is closed by no ")", the library names the node's start; the ")" was
// wanted where the node's text ends, which is then the end of the text. Whether the node text at
// Start (just after a separator) is such a node, and where its "(" is.
bool UnclosedParenthesis(const char16_t* Text, uint64_t Length, uint64_t Start, uint64_t* Open) {
  if (Start != 0 && (Start > Length || (Text[Start - 1] != u'/' && Text[Start - 1] != u','))) {
    return false; // a fault after a node's ")", not at a node's start
  }
  NodeTextSpan Node = ScanNodeText(Text, Length, Start);
  if (!Node.Named || Node.Closed) {
    return false;
  }
  *Open = Node.Open;
  return true;
}

// The outcome of one reader: a path, or a refusal.
struct Read {
  EFI_STATUS Status; // EFI_SUCCESS, EFI_INVALID_PARAMETER (refused) or EFI_OUT_OF_RESOURCES
  EFI_DEVICE_PATH_PROTOCOL* Path;
  uint64_t Size;
  Refusal Fault;
};

Read Refused(Refusal Fault) {
  return {EFI_INVALID_PARAMETER, nullptr, 0, Fault};
}

Read Canonically(const char16_t* Text, uint64_t Length) {
  if (uint64_t Zero = FirstZero(Text, Length); Zero != Length) {
    return Refused(RefusalAt(Zero, "", "a 0 character cannot stand in a path text"));
  }
  const Span Meant = Trimmed(Text, Length);
  if (Meant.Length > MaxTextLength) {
    Refusal Fault = RefusalAt(Meant.Start + MaxTextLength, "", "a path text holds at most ");
    SayNumber(&Fault, MaxTextLength);
    Say(&Fault, " characters; this one has ");
    SayNumber(&Fault, Meant.Length);
    return Refused(Fault);
  }
  char16_t* Copy = TerminatedCopy(Text, Meant);
  if (Copy == nullptr) {
    return {EFI_OUT_OF_RESOURCES, nullptr, 0, {}};
  }
  Read Out = {EFI_SUCCESS, nullptr, 0, {}};
  PathFaultAt Fault = {};
  if (EFI_ERROR(TextToDevicePath(Copy, &Out.Path, &Out.Size, &Fault))) {
    uint64_t Open = 0;
    if (Fault.Fault == PathFault::MalformedText &&
        UnclosedParenthesis(Copy, Meant.Length, Fault.Offset, &Open)) {
      Out = Refused(
          RefusalAt(Meant.Start + Meant.Length, "", "\")\" missing: the \"(\" at character "));
      SayNumber(&Out.Fault, Meant.Start + Open);
      Say(&Out.Fault, " is still open at the end of the text");
    } else {
      Out = Refused(RefusalAt(Meant.Start + Fault.Offset, "", PathFaultName(Fault.Fault)));
      // No reading for want of memory is no answer about the text: the other readers must not
      // stand in for it.
      Out.Status = Fault.Fault == PathFault::OutOfResources ? EFI_OUT_OF_RESOURCES : Out.Status;
    }
  }
  Release(Copy);
  return Out;
}

// Whether the canonical text a dialect reading gave, which the library accepted, says what the
// dialect's text said; *OutOfPool when the check could not be made.
bool CanonicalReadingKept(const char16_t* Canonical, bool* OutOfPool) {
  ParameterLossList Losses = {};
  FindPathParameterLosses(Canonical, Ucs2LengthBounded(Canonical, UINT64_MAX), &Losses);
  bool Kept = Losses.Count == 0;
  *OutOfPool = Losses.Incomplete;
  ReleaseParameterLosses(&Losses);
  return Kept;
}

// A refusal's message is the reason alone; the caller says which reading it is.
Read InDialect(const char16_t* Text, uint64_t Length, Dialect Which) {
  const Span Meant = Trimmed(Text, Length);
  if (uint64_t Zero = FirstZero(Text, Length); Zero != Length) {
    return Refused(RefusalAt(Zero, "", "a 0 character cannot stand in a path text"));
  }
  char16_t* Copy = TerminatedCopy(Text, Meant);
  if (Copy == nullptr) {
    return {EFI_OUT_OF_RESOURCES, nullptr, 0, {}};
  }
  Read Out = {EFI_SUCCESS, nullptr, 0, {}};
  char16_t* Canonical = nullptr;
  DialectFaultAt Fault = {};
  EFI_STATUS Status =
      DialectTextToDevicePath(Copy, Which, &Out.Path, &Out.Size, &Canonical, &Fault);
  Release(Copy);
  if (EFI_ERROR(Status)) {
    Read Out = Refused(RefusalAt(Meant.Start + Fault.Offset, "", DialectFaultName(Fault.Fault)));
    Out.Status = Fault.Fault == DialectFault::OutOfResources ? EFI_OUT_OF_RESOURCES : Out.Status;
    return Out;
  }
  // A node the dialect writes as the canonical text does is read by the canonical parsers, which
  // read a malformed parameter as 0: the same check as for a canonical text.
  bool OutOfPool = false;
  bool Kept = CanonicalReadingKept(Canonical, &OutOfPool);
  Release(Canonical);
  if (OutOfPool || !Kept) {
    Release(Out.Path);
    return OutOfPool ? Read{EFI_OUT_OF_RESOURCES, nullptr, 0, {}}
                     : Refused(RefusalAt(Meant.Start, "", "a parameter does not read as written"));
  }
  return Out;
}

bool SamePath(const Read& Left, const Read& Right) {
  if (Left.Size != Right.Size) {
    return false;
  }
  const auto* LeftBytes = reinterpret_cast<const uint8_t*>(Left.Path);
  const auto* RightBytes = reinterpret_cast<const uint8_t*>(Right.Path);
  for (uint64_t Index = 0; Index < Left.Size; ++Index) {
    if (LeftBytes[Index] != RightBytes[Index]) {
      return false;
    }
  }
  return true;
}

DialectChoice ChoiceOf(Dialect Which) {
  return static_cast<DialectChoice>(static_cast<uint8_t>(Which) + 2);
}

EFI_STATUS Give(Read* From, DialectChoice Reader, PathTextReading* Out) {
  Out->Reader = Reader;
  if (From->Status == EFI_SUCCESS) {
    Out->Path = From->Path;
    Out->PathSize = From->Size;
    From->Path = nullptr;
  } else {
    Out->FaultOffset = From->Fault.Offset;
    for (uint32_t Index = 0; Index <= From->Fault.Length; ++Index) {
      Out->Message[Index] = From->Fault.Message[Index];
    }
  }
  return From->Status;
}

// Auto and Canonical: the canonical reading, its losses, and for auto the dialects after it.
EFI_STATUS ReadCanonicalOrAuto(const char16_t* Text, uint64_t Length, bool Auto,
                               PathTextReading* Out) {
  Read Canonical = Canonically(Text, Length);
  if (Canonical.Status == EFI_OUT_OF_RESOURCES) {
    return Give(&Canonical, DialectChoice::Canonical, Out);
  }
  // The one place where auto learns that a canonical reading lost a parameter ("Pci(1F|2)" reads
  // as Pci(0x1,0x0)) and so asks the dialects; the commands refuse or warn of the same losses.
  if (Canonical.Status == EFI_SUCCESS) {
    FindPathParameterLosses(Text, Length, &Out->Losses);
    if (Out->Losses.Incomplete) {
      Release(Canonical.Path);
      return EFI_OUT_OF_RESOURCES;
    }
  }
  if (!Auto || (Canonical.Status == EFI_SUCCESS && Out->Losses.Count == 0)) {
    return Give(&Canonical, DialectChoice::Canonical, Out);
  }
  Read Found = {EFI_NOT_FOUND, nullptr, 0, {}};
  Dialect FoundIn = Dialect::Efibootmgr;
  // The refusal of the dialect that read furthest, for when every reader refuses.
  bool HasFurthest = false;
  Refusal Furthest = {};
  EFI_STATUS Status = EFI_SUCCESS;
  for (Dialect Which : Dialects) {
    Read Reading = InDialect(Text, Length, Which);
    if (Reading.Status == EFI_OUT_OF_RESOURCES) {
      Status = EFI_OUT_OF_RESOURCES;
      break;
    }
    if (Reading.Status != EFI_SUCCESS) {
      if (!HasFurthest || Reading.Fault.Offset > Furthest.Offset) {
        Furthest =
            RefusalAt(Reading.Fault.Offset, "no reader takes this text; ", DialectName(Which));
        Say(&Furthest, " reads furthest and stops here: ");
        Say(&Furthest, Reading.Fault.Message);
        HasFurthest = true;
      }
      continue;
    }
    if (Found.Status == EFI_SUCCESS && !SamePath(Found, Reading)) {
      Release(Reading.Path);
      Release(Found.Path);
      Release(Canonical.Path);
      ReleaseParameterLosses(&Out->Losses);
      Read Differ = Refused(RefusalAt(Trimmed(Text, Length).Start, "the ", DialectName(FoundIn)));
      Say(&Differ.Fault, " and ");
      Say(&Differ.Fault, DialectName(Which));
      Say(&Differ.Fault, " readings of this text differ; --dialect says which is meant");
      return Give(&Differ, DialectChoice::Auto, Out);
    }
    if (Found.Status == EFI_SUCCESS) {
      Release(Reading.Path);
    } else {
      Found = Reading;
      FoundIn = Which;
    }
  }
  if (Status != EFI_SUCCESS || Found.Status == EFI_SUCCESS) {
    Release(Canonical.Path);
    ReleaseParameterLosses(&Out->Losses);
    if (Status != EFI_SUCCESS) {
      Release(Found.Path);
      return Status;
    }
    return Give(&Found, ChoiceOf(FoundIn), Out);
  }
  if (Canonical.Status == EFI_SUCCESS) {
    // Canonical text whose reading lost a parameter, and no dialect's: the canonical reading,
    // whose loss the command's own check then names.
    return Give(&Canonical, DialectChoice::Canonical, Out);
  }
  if (HasFurthest && Furthest.Offset > Canonical.Fault.Offset) {
    Read Further = Refused(Furthest);
    return Give(&Further, DialectChoice::Auto, Out);
  }
  return Give(&Canonical, DialectChoice::Canonical, Out);
}

} // namespace

const char* DialectChoiceName(DialectChoice Choice) {
  switch (Choice) {
  case DialectChoice::Auto:
    return "auto";
  case DialectChoice::Canonical:
    return "canonical";
  case DialectChoice::Efibootmgr:
  case DialectChoice::Legacy:
  case DialectChoice::Shell:
    return DialectName(static_cast<Dialect>(static_cast<uint8_t>(Choice) - 2));
  }
  return "auto";
}

EFI_STATUS ReadCanonicalPathText(const char16_t* Text, uint64_t Length, PathTextReading* Out) {
  Read Canonical = Canonically(Text, Length);
  return Give(&Canonical, DialectChoice::Canonical, Out);
}

EFI_STATUS ReadPathTextAs(const char16_t* Text, uint64_t Length, DialectChoice Choice,
                          PathTextReading* Out) {
  if (Choice == DialectChoice::Auto || Choice == DialectChoice::Canonical) {
    return ReadCanonicalOrAuto(Text, Length, Choice == DialectChoice::Auto, Out);
  }
  const Dialect Which = static_cast<Dialect>(static_cast<uint8_t>(Choice) - 2);
  Read Reading = InDialect(Text, Length, Which);
  if (Reading.Status == EFI_INVALID_PARAMETER) {
    Read Led = Refused(RefusalAt(Reading.Fault.Offset, "not ", DialectName(Which)));
    Say(&Led.Fault, " text: ");
    Say(&Led.Fault, Reading.Fault.Message);
    return Give(&Led, Choice, Out);
  }
  return Give(&Reading, Choice, Out);
}

void ReleasePathTextReading(PathTextReading* Reading) {
  Release(Reading->Path);
  ReleaseParameterLosses(&Reading->Losses);
  *Reading = {};
}
