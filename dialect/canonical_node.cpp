// A node the dialect spells as the canonical text does, with the slips mended.
#include "base/char_class.h"
#include "devicepath/fromtext/node_parser.h"
#include "dialect/dialect_nodes.h"

namespace {

// The Length characters at Name are Word.
template <uint64_t Size>
bool NameIs(const char16_t* Name, uint64_t Length, const char16_t (&Word)[Size]) {
  if (Length != Size - 1) {
    return false;
  }
  for (uint64_t Index = 0; Index < Length; ++Index) {
    if (Name[Index] != Word[Index]) {
      return false;
    }
  }
  return true;
}

// Which parameter of a canonical node, named by the Length characters at Name, holds a GUID, or
// MaxDialectParameters for none. Told apart by length first: most names are of none of them.
unsigned GuidParameterOf(const char16_t* Name, uint64_t Length, const DialectNode& Node) {
  switch (Length) {
  case 2:
    if (NameIs(Name, Length, u"Fv")) {
      return 0;
    }
    if (NameIs(Name, Length, u"HD") && Node.Count > 1 && IsWord(Node.Items[1], u"GPT")) {
      return 2;
    }
    break;
  case 5:
    if (NameIs(Name, Length, u"VenHw") || NameIs(Name, Length, u"Media")) {
      return 0;
    }
    break;
  case 6:
    if (NameIs(Name, Length, u"VenMsg") || NameIs(Name, Length, u"FvFile")) {
      return 0;
    }
    break;
  case 7:
    if (NameIs(Name, Length, u"RamDisk")) {
      return 3;
    }
    break;
  case 8:
    if (NameIs(Name, Length, u"VenMedia")) {
      return 0;
    }
    break;
  default:
    break;
  }
  return MaxDialectParameters;
}

// A MAC address of hexadecimal digits only, two a byte: what PutMacAddress writes as it is.
bool IsPlainMacAddress(const DialectParameter& Address) {
  if (Address.Length == 0 || Address.Length % 2 != 0) {
    return false;
  }
  for (uint64_t Index = 0; Index < Address.Length; ++Index) {
    if (!IsHexDigit(Address.Text[Index])) {
      return false;
    }
  }
  return true;
}

// The registry's spelling of the node's name, in any case when AnyCase holds, widened into
// Spelling (the registry keeps its names as 8-bit text); nullptr when it has no such name. Apart,
// so that a node written as the canonical text writes it sets up no room for a spelling.
[[gnu::noinline]] const char16_t* RegistrySpelling(const DialectNode& Node, bool AnyCase,
                                                   char16_t (&Spelling)[256]) {
  const char* RowName = NodeParsers.NameText;
  for (unsigned Row = 0; Row < NodeParserCount; RowName += NodeParsers.NameLengths[Row++] + 1) {
    if (NodeParsers.NameLengths[Row] != Node.NameLength) {
      continue;
    }
    for (unsigned Index = 0; Index <= NodeParsers.NameLengths[Row]; ++Index) {
      Spelling[Index] = static_cast<char16_t>(RowName[Index]);
    }
    if (SameName(Node.Name, Node.NameLength, Spelling, AnyCase)) {
      return Spelling;
    }
  }
  return nullptr;
}

// The node's canonical text with its slips mended, its name spelled as Name.
[[gnu::noinline]] bool PutMendedNode(const DialectNode& Node, const char16_t* Name, bool Mac,
                                     CanonicalOut* Out) {
  if (!PutChars(Out, Name, Node.NameLength) || !Put(Out, u"(")) {
    return false;
  }
  for (unsigned Index = 0; Index < Node.Count; ++Index) {
    DialectParameter Item = Node.Items[Index];
    if (Index != 0 && !Put(Out, u",")) {
      return false;
    }
    // The canonical parsers read a malformed GUID as zeros: where a GUID stands, it must be one.
    if (Item.Length == 38 && IsGuidText(Item)) {
      Item = {Item.Text + 1, 36, Item.Offset + 1};
    }
    if (!(Mac && Index == 0 ? PutMacAddress(Item, Out) : PutParameter(Out, Item))) {
      return false;
    }
  }
  return Put(Out, u")");
}

// The node spelled as Name, AsWritten when that is its name as written: a GUID where one stands,
// then the node as written when nothing needs mending.
bool PutNamedNode(const DialectNode& Node, const char16_t* Name, bool AsWritten,
                  CanonicalOut* Out) {
  const bool Mac = NameIs(Name, Node.NameLength, u"MAC");
  const unsigned GuidAt = GuidParameterOf(Name, Node.NameLength, Node);
  if (GuidAt < Node.Count && !IsGuidText(Node.Items[GuidAt])) {
    return Refuse(Out, DialectFault::BadField, Node.Items[GuidAt].Offset);
  }
  if (AsWritten && !Node.Slip && (!Mac || Node.Count == 0 || IsPlainMacAddress(Node.Items[0]))) {
    return PutWrittenNode(Out, Node.Name, Node.NameLength + Node.Inside.Length + 2, false);
  }
  return PutMendedNode(Node, Name, Mac, Out);
}

} // namespace

bool PutCanonicalNode(const DialectNode& Node, bool AnyCase, CanonicalOut* Out) {
  // Written in its own case, the name is the registry's or unknown, which the canonical reader
  // then says at this node; in any case, the registry's spelling is looked up.
  if (!AnyCase && Node.NameLength < 32) {
    return PutNamedNode(Node, Node.Name, true, Out);
  }
  char16_t Spelling[256];
  const char16_t* Name = RegistrySpelling(Node, AnyCase, Spelling);
  if (Name == nullptr) {
    return Refuse(Out, DialectFault::UnknownNode, Node.Offset);
  }
  return PutNamedNode(Node, Name, false, Out);
}
