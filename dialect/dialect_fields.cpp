// The strict field readers and the canonical text output of the dialect readers.
#include "base/char_class.h"
#include "dialect/dialect_nodes.h"

// Checks the parameters of a dialect node and builds its canonical text in one shared
// CanonicalOut. The first fault recorded there stays: Refuse leaves an earlier one alone and
// returns false, so that a reader can return its result directly, and PutChars appends nothing
// afterwards. Text copied here goes through PutChars, which first copies in any stretch that was
// only pointed at, so the pieces keep their order. A caller checks a field with Need or a reader
// before putting it, since text already put is not taken back when a later field is refused.
bool Refuse(CanonicalOut* Out, DialectFault Fault, uint64_t Offset) {
  if (Out->Fault.Fault == DialectFault::None) {
    Out->Fault = DialectFaultAt{Fault, Offset};
  }
  return false;
}

namespace {

// Moves the text out of the caller's room into a pool block with room for Bytes more, which then
// grows as any does.
bool LeaveBorrowedRoom(CanonicalOut* Out, uint64_t Bytes) {
  const uint64_t Needed = Out->Text.Size + Bytes;
  PoolBuffer Block = {};
  // At least doubled, so that later pieces rarely move the text again: with 250 of 256 bytes used,
  // 20 more need 270 and reserve 512. Out is untouched until the block is there, so a failure
  // leaves its text where it was.
  if (!ReservePoolBuffer(&Block,
                         Needed > 2 * Out->Text.Capacity ? Needed : 2 * Out->Text.Capacity)) {
    return false;
  }
  MemMove(Block.Bytes, Out->Text.Bytes, Out->Text.Size);
  Block.Size = Out->Text.Size;
  Out->Text = Block;
  Out->Borrowed = false;
  return true;
}

} // namespace

void ReleaseCanonicalText(CanonicalOut* Out) {
  if (Out->Borrowed) {
    // The room belongs to the caller and did not come from the pool, so it is forgotten rather
    // than freed.
    Out->Text = PoolBuffer{};
    Out->Borrowed = false;
  } else {
    ReleasePoolBuffer(&Out->Text);
  }
}

bool PutChars(CanonicalOut* Out, const char16_t* Text, uint64_t Count) {
  if (Out->Fault.Fault != DialectFault::None) {
    return false;
  }
  if (Out->Written.Text != nullptr && !KeepWrittenNode(Out)) {
    return false;
  }
  if (Count == 0) {
    return true;
  }
  // Nearly every piece is a few dozen characters into room there is: copied here, four at a step.
  const uint64_t Bytes = 2 * Count;
  // Must come before AppendRoom: borrowed room cannot grow in place as a pool block does, so
  // AppendRoom sees it only when the piece fits.
  if (Out->Borrowed && Bytes > Out->Text.Capacity - Out->Text.Size &&
      !LeaveBorrowedRoom(Out, Bytes)) {
    return Refuse(Out, DialectFault::OutOfResources, 0);
  }
  uint8_t* Room = AppendRoom(&Out->Text, Bytes);
  if (Room == nullptr) {
    return Refuse(Out, DialectFault::OutOfResources, 0);
  }
  const auto* From = reinterpret_cast<const uint8_t*>(Text);
  uint64_t Index = 0;
  // Bytes is even, so steps of two finish what the steps of eight leave: 7 characters are 14
  // bytes, one step of eight and three of two. The fixed-size copies also ask no 8-byte alignment
  // of either side.
  for (; Index + 8 <= Bytes; Index += 8) {
    uint64_t Word;
    __builtin_memcpy(&Word, From + Index, 8);
    __builtin_memcpy(Room + Index, &Word, 8);
  }
  for (; Index < Bytes; Index += 2) {
    __builtin_memcpy(Room + Index, From + Index, 2);
  }
  return true;
}

bool KeepWrittenNode(CanonicalOut* Out) {
  const WrittenNode Node = Out->Written;
  // Cleared before PutChars is called, which calls back here while Written.Text is set: otherwise
  // the two would call each other without end.
  Out->Written.Text = nullptr;
  return Node.Text == nullptr || PutChars(Out, Node.Text, Node.Length);
}

bool Put(CanonicalOut* Out, const char16_t* Text) {
  uint64_t Count = 0;
  while (Text[Count] != 0) {
    ++Count;
  }
  return PutChars(Out, Text, Count);
}

bool PutParameter(CanonicalOut* Out, const DialectParameter& Parameter) {
  return PutChars(Out, Parameter.Text, Parameter.Length);
}

bool PutHex(CanonicalOut* Out, uint64_t Value) {
  char16_t Digits[18] = {u'0', u'x'};
  unsigned Count = 0;
  char16_t Reversed[16];
  // Digits come out lowest first and are turned round below. The body runs once even for zero,
  // which gives "0x0"; 64 bits fill at most the 16 places.
  do {
    Reversed[Count++] = u"0123456789ABCDEF"[Value & 0xF];
    Value >>= 4;
  } while (Value != 0);
  for (unsigned Index = 0; Index < Count; ++Index) {
    Digits[2 + Index] = Reversed[Count - 1 - Index];
  }
  return PutChars(Out, Digits, 2 + Count);
}

namespace {

bool HasHexPrefix(const DialectParameter& Parameter) {
  // A bare "0x" is no prefix: it is read from its "0" and refused at the "x".
  return Parameter.Length > 2 && Parameter.Text[0] == u'0' &&
         (Parameter.Text[1] == u'x' || Parameter.Text[1] == u'X');
}

bool ReadDigits(const DialectParameter& Parameter, uint64_t Skip, unsigned Base, uint64_t Limit,
                uint64_t* Value, CanonicalOut* Out) {
  // A prefix is skipped only when something follows it, so this holds for an empty parameter
  // alone.
  if (Parameter.Length <= Skip) {
    return Refuse(Out, DialectFault::MissingField, Parameter.Offset);
  }
  uint64_t Number = 0;
  for (uint64_t Index = Skip; Index < Parameter.Length; ++Index) {
    char16_t Char = Parameter.Text[Index];
    bool Digit = Base == 16 ? IsHexDigit(Char) : IsDecimalDigit(Char);
    if (!Digit) {
      return Refuse(Out, DialectFault::BadField, Parameter.Offset + Index);
    }
    uint64_t DigitValue = HexValueOf(Char);
    // Tested before multiplying, so Number never passes Limit or wraps; the first test keeps the
    // subtraction from going below zero. With Limit 255 in base 10, after 25 a 5 passes, (255 - 5)
    // / 10 being 25, and a 6 is refused, (255 - 6) / 10 being 24.
    if (DigitValue > Limit || Number > (Limit - DigitValue) / Base) {
      return Refuse(Out, DialectFault::BadField, Parameter.Offset);
    }
    Number = Number * Base + DigitValue;
  }
  *Value = Number;
  return true;
}

} // namespace

bool ReadHex(const DialectParameter& Parameter, uint64_t Limit, uint64_t* Value,
             CanonicalOut* Out) {
  return ReadDigits(Parameter, HasHexPrefix(Parameter) ? 2 : 0, 16, Limit, Value, Out);
}

bool ReadDecimal(const DialectParameter& Parameter, uint64_t Limit, uint64_t* Value,
                 CanonicalOut* Out) {
  if (HasHexPrefix(Parameter)) {
    return ReadDigits(Parameter, 2, 16, Limit, Value, Out);
  }
  return ReadDigits(Parameter, 0, 10, Limit, Value, Out);
}

bool IsGuidText(const DialectParameter& Parameter) {
  const char16_t* Text = Parameter.Text;
  uint64_t Length = Parameter.Length;
  if (Length == 38 && Text[0] == u'{' && Text[37] == u'}') {
    ++Text;
    Length = 36;
  }
  // The length is tested first, which keeps the fixed indexes inside the text; 38 characters
  // without both braces fail here too.
  if (Length != 36 || Text[8] != u'-' || Text[13] != u'-' || Text[18] != u'-' || Text[23] != u'-') {
    return false;
  }
  // Every other place a digit: their values gathered without a branch a place, NotHexDigit
  // showing through for any character that is none.
  constexpr uint64_t Dashes =
      uint64_t{1} << 8 | uint64_t{1} << 13 | uint64_t{1} << 18 | uint64_t{1} << 23;
  uint32_t Values = 0;
  for (uint64_t Index = 0; Index < 36; ++Index) {
    Values |= (Dashes >> Index & 1) != 0 ? 0 : HexValueOf(Text[Index]);
  }
  return (Values & NotHexDigit) == 0;
}

bool ReadGuidText(const DialectParameter& Parameter, DialectParameter* Guid, CanonicalOut* Out) {
  if (Parameter.Length == 0) {
    return Refuse(Out, DialectFault::MissingField, Parameter.Offset);
  }
  if (!IsGuidText(Parameter)) {
    return Refuse(Out, DialectFault::BadField, Parameter.Offset);
  }
  // IsGuidText has passed, so 38 characters can only mean braces. Offset moves with Text, to keep
  // later faults at the right character.
  const bool Braced = Parameter.Length == 38;
  *Guid = {Parameter.Text + (Braced ? 1 : 0), 36, Parameter.Offset + (Braced ? 1 : 0)};
  return true;
}

bool IsWord(const DialectParameter& Parameter, const char16_t* Word) {
  uint64_t Index = 0;
  for (; Index < Parameter.Length && Word[Index] != 0; ++Index) {
    char16_t A = Parameter.Text[Index];
    char16_t B = Word[Index];
    if (A >= u'a' && A <= u'z') {
      A = static_cast<char16_t>(A - 0x20);
    }
    if (B >= u'a' && B <= u'z') {
      B = static_cast<char16_t>(B - 0x20);
    }
    if (A != B) {
      return false;
    }
  }
  // Both must end together: "GP" or "GPTX" does not match "GPT".
  return Index == Parameter.Length && Word[Index] == 0;
}

bool Need(const DialectNode& Node, unsigned Index, CanonicalOut* Out) {
  if (Index >= Node.Count || Node.Items[Index].Length == 0) {
    // An empty parameter is reported at its own place, an absent one at the closing parenthesis,
    // where it would have been written.
    uint64_t At =
        Index < Node.Count ? Node.Items[Index].Offset : Node.Inside.Offset + Node.Inside.Length;
    return Refuse(Out, DialectFault::MissingField, At);
  }
  return true;
}

bool AtMost(const DialectNode& Node, unsigned Count, CanonicalOut* Out) {
  if (Node.Count > Count) {
    return Refuse(Out, DialectFault::BadField, Node.Items[Count].Offset);
  }
  return true;
}

bool PutFileName(const DialectParameter& Name, CanonicalOut* Out) {
  if (Name.Length == 0) {
    return Refuse(Out, DialectFault::MissingField, Name.Offset);
  }
  uint64_t Letters = 0;
  while (Letters < Name.Length &&
         ((Name.Text[Letters] >= u'A' && Name.Text[Letters] <= u'Z') ||
          (Name.Text[Letters] >= u'a' && Name.Text[Letters] <= u'z') ||
          IsDecimalDigit(Name.Text[Letters]) || Name.Text[Letters] == u'-')) {
    ++Letters;
  }
  // The canonical text would read such a name as a node of that name.
  if (Letters > 0 && Letters < Name.Length && Name.Text[Letters] == u'(') {
    return Refuse(Out, DialectFault::NoCanonicalText, Name.Offset);
  }
  for (uint64_t Index = 0; Index < Name.Length; ++Index) {
    char16_t Char = Name.Text[Index];
    if (Char == u'/' || Char == u',' || Char == 0) {
      return Refuse(Out, DialectFault::NoCanonicalText, Name.Offset + Index);
    }
  }
  // Only pointed at when it is the node's first text, so the text read must outlive its use
  // through Out.
  return PutWrittenNode(Out, Name.Text, Name.Length, true);
}

bool PutHexNumbersNode(const DialectNode& Node, const char16_t* Name, unsigned Count,
                       uint64_t Limit, CanonicalOut* Out) {
  if (!AtMost(Node, Count, Out) || !Put(Out, Name) || !Put(Out, u"(")) {
    return false;
  }
  // Runs to Count rather than Node.Count, so that a node with too few parameters is refused by
  // Need. Values are written anew: "0010" becomes "0x10".
  for (unsigned Index = 0; Index < Count; ++Index) {
    uint64_t Value = 0;
    if (!Need(Node, Index, Out) || !ReadHex(Node.Items[Index], Limit, &Value, Out) ||
        (Index != 0 && !Put(Out, u",")) || !PutHex(Out, Value)) {
      return false;
    }
  }
  return Put(Out, u")");
}

bool PutEisaId(uint64_t Id, uint64_t Offset, CanonicalOut* Out) {
  if ((Id & 0x8000) != 0) {
    return Refuse(Out, DialectFault::NoCanonicalText, Offset);
  }
  char16_t Text[7];
  // Three letters of five bits each, 1 standing for "A", then four hexadecimal digits from the
  // upper half: 0x0A0341D0 gives 16, 14, 16 for "PNP", then "0A03".
  Text[0] = static_cast<char16_t>(0x40 + (Id >> 10 & 0x1F));
  Text[1] = static_cast<char16_t>(0x40 + (Id >> 5 & 0x1F));
  Text[2] = static_cast<char16_t>(0x40 + (Id & 0x1F));
  for (unsigned Index = 0; Index < 4; ++Index) {
    Text[3 + Index] = u"0123456789ABCDEF"[Id >> (28 - 4 * Index) & 0xF];
  }
  return PutChars(Out, Text, 7);
}

bool PutMacAddress(const DialectParameter& Address, CanonicalOut* Out) {
  // The third character settles the form for the whole address, so mixed separators are refused at
  // the first that differs.
  const char16_t Separator = Address.Length > 2 ? Address.Text[2] : 0;
  const bool Separated = Separator == u':' || Separator == u'-';
  if (Address.Length == 0) {
    return Refuse(Out, DialectFault::MissingField, Address.Offset);
  }
  for (uint64_t Index = 0; Index < Address.Length; ++Index) {
    bool Place = Separated && Index % 3 == 2;
    char16_t Char = Address.Text[Index];
    if (Place ? Char != Separator : !IsHexDigit(Char)) {
      return Refuse(Out, DialectFault::BadField, Address.Offset + Index);
    }
  }
  // Separated, the text must end on a byte's second digit: six bytes take 17 characters, and 17 %
  // 3 is 2. A trailing separator or half a byte fails, reported just past the end.
  const bool Whole = Separated ? Address.Length % 3 == 2 : Address.Length % 2 == 0;
  if (!Whole) {
    return Refuse(Out, DialectFault::BadField, Address.Offset + Address.Length);
  }
  if (!Separated) {
    return PutParameter(Out, Address);
  }
  // Each step takes a byte's two digits and passes over the separator: "00-1A" becomes "001A".
  for (uint64_t Index = 0; Index < Address.Length; Index += 3) {
    if (!PutChars(Out, &Address.Text[Index], 2)) {
      return false;
    }
  }
  return true;
}
