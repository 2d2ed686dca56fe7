// The nodes current efibootmgr spells apart from the canonical text: File, FvVol, SCSI, its
// IPv4 and IPv6 forms with ports, and BBS with decimal types.
#include "base/address_text.h"
#include "base/char_class.h"
#include "dialect/dialect_nodes.h"

namespace {

// The checks come first in the && chain, so "Fv(" is put only once the single GUID has been read,
// and a refusal before that adds nothing to Out. The canonical name of the node is Fv, while its
// GUID is carried over as ReadGuidText gives it.
bool ReadFvVol(const DialectNode& Node, CanonicalOut* Out) {
  DialectParameter Guid;
  return AtMost(Node, 1, Out) && Need(Node, 0, Out) && ReadGuidText(Node.Items[0], &Guid, Out) &&
         Put(Out, u"Fv(") && PutParameter(Out, Guid) && Put(Out, u")");
}

// Both fields are decimal here and hexadecimal in the canonical text, so they are converted and
// not copied: target 10 goes out as hexadecimal A. Each must fit in 16 bits, and both are read
// before any text is put.
bool ReadScsi(const DialectNode& Node, CanonicalOut* Out) {
  uint64_t Target = 0;
  uint64_t Lun = 0;
  return AtMost(Node, 2, Out) && Need(Node, 0, Out) && Need(Node, 1, Out) &&
         ReadDecimal(Node.Items[0], 0xFFFF, &Target, Out) &&
         ReadDecimal(Node.Items[1], 0xFFFF, &Lun, Out) && Put(Out, u"Scsi(") &&
         PutHex(Out, Target) && Put(Out, u",") && PutHex(Out, Lun) && Put(Out, u")");
}

// "address:port" or "[address]:port": the address and the port, which must be 0 or empty, as
// the canonical text has no place for a port.
bool SplitEndpoint(const DialectParameter& Endpoint, bool Bracketed, DialectParameter* Address,
                   CanonicalOut* Out) {
  // The endpoint's length stands for "no colon found", as no real index can equal it.
  uint64_t Colon = Endpoint.Length;
  if (Bracketed) {
    // The shortest text that gets through is "[]:", whose empty address CheckAddress refuses
    // later. Testing the length first also keeps Text[0] inside the parameter.
    if (Endpoint.Length < 3 || Endpoint.Text[0] != u'[') {
      return Refuse(Out, DialectFault::BadField, Endpoint.Offset);
    }
    uint64_t Close = 1;
    while (Close < Endpoint.Length && Endpoint.Text[Close] != u']') {
      ++Close;
    }
    // A missing "]" ends up here too, since Close then equals the length. In "[::1]:0" Close is 4,
    // the address is the 3 characters from index 1, and Colon becomes 5.
    if (Close + 1 >= Endpoint.Length || Endpoint.Text[Close + 1] != u':') {
      return Refuse(Out, DialectFault::BadField, Endpoint.Offset + Close);
    }
    *Address = {Endpoint.Text + 1, Close - 1, Endpoint.Offset + 1};
    Colon = Close + 1;
  } else {
    // The loop runs on to the last colon. An earlier one stays in the address, where CheckAddress
    // refuses it as a character that IPv4 does not use.
    for (uint64_t Index = 0; Index < Endpoint.Length; ++Index) {
      if (Endpoint.Text[Index] == u':') {
        Colon = Index;
      }
    }
    // The colon is required even when no port follows it.
    if (Colon == Endpoint.Length) {
      return Refuse(Out, DialectFault::MissingField, Endpoint.Offset + Endpoint.Length);
    }
    *Address = {Endpoint.Text, Colon, Endpoint.Offset};
  }
  DialectParameter Port = {Endpoint.Text + Colon + 1, Endpoint.Length - Colon - 1,
                           Endpoint.Offset + Colon + 1};
  uint64_t Value = 0;
  // An empty port skips the number reader and leaves Value at 0, so it counts the same as ":0".
  if (Port.Length != 0 && !ReadDecimal(Port, 0xFFFF, &Value, Out)) {
    return false;
  }
  return Value == 0 || Refuse(Out, DialectFault::NoCanonicalText, Port.Offset);
}

// Eight groups, or fewer with one "::" for the zeros left out. The conversion stops after eight
// groups, so more would be lost.
bool IsWholeIpv6Address(const DialectParameter& Address, CanonicalOut* Out) {
  unsigned Groups = 0;
  unsigned Elisions = 0;
  uint64_t Digits = 0; // of the group being read; the conversion refused groups of more than 4
  // The index runs one past the last character so that the end of the text closes the last group
  // just as a colon does.
  for (uint64_t Index = 0; Index <= Address.Length; ++Index) {
    if (Index < Address.Length && Address.Text[Index] != u':') {
      ++Digits;
      continue;
    }
    Groups += Digits != 0 ? 1 : 0;
    // A colon directly followed by another is one "::". In ":::" two colons qualify, which makes
    // two elisions and refuses the address.
    Elisions += Index + 1 < Address.Length && Address.Text[Index + 1] == u':' ? 1 : 0;
    Digits = 0;
  }
  // "fe80::1" has 2 groups and 1 elision and passes. Eight groups together with a "::" are
  // refused, as nothing would be left out.
  const bool Whole = Elisions == 0 ? Groups == 8 : Elisions == 1 && Groups < 8;
  return Whole || Refuse(Out, DialectFault::BadField, Address.Offset);
}

// The address must be all of the parameter: the core's conversion does not look past its end.
bool CheckAddress(const DialectParameter& Address, bool Ipv6, CanonicalOut* Out) {
  // The parameter is a slice of a longer text with no terminator of its own, so it is copied for
  // the conversion. The buffer holds 47 characters and the 0; a full IPv6 address of eight groups
  // takes 39.
  char16_t Copy[48];
  if (Address.Length == 0 || Address.Length >= 48) {
    return Refuse(Out, DialectFault::BadField, Address.Offset);
  }
  for (uint64_t Index = 0; Index < Address.Length; ++Index) {
    char16_t Char = Address.Text[Index];
    // This keeps out a "/" prefix length, and in IPv6 a dotted IPv4 tail as well.
    bool Fits = Ipv6 ? (IsHexDigit(Char) || Char == u':') : (IsDecimalDigit(Char) || Char == u'.');
    if (!Fits) {
      return Refuse(Out, DialectFault::BadField, Address.Offset + Index);
    }
    Copy[Index] = Char;
  }
  Copy[Address.Length] = 0;
  // The converted bytes are not used: the conversion serves only as a check, and the callers put
  // the address as it was written.
  uint8_t Bytes[16];
  EFI_STATUS Status = Ipv6 ? Ipv6TextToAddress(Copy, Bytes) : Ipv4TextToAddress(Copy, Bytes);
  if (EFI_ERROR(Status)) {
    return Refuse(Out, DialectFault::BadField, Address.Offset);
  }
  if (Ipv6) {
    return IsWholeIpv6Address(Address, Out);
  }
  {
    // Four numbers and three dots, no prefix: what the conversion took is the whole text.
    unsigned Dots = 0;
    for (uint64_t Index = 0; Index < Address.Length; ++Index) {
      Dots += Address.Text[Index] == u'.' ? 1 : 0;
    }
    // "10.0.0" fails on its two dots, and "10.0.0." on the dot at its end.
    if (Dots != 3 || Address.Text[Address.Length - 1] == u'.') {
      return Refuse(Out, DialectFault::BadField, Address.Offset);
    }
  }
  return true;
}

// "local<->remote": the two endpoints.
bool SplitEndpoints(const DialectParameter& Both, DialectParameter* Local, DialectParameter* Remote,
                    CanonicalOut* Out) {
  // Adding 3 to the index, instead of taking 3 from the unsigned length, keeps texts shorter than
  // "<->" from wrapping.
  for (uint64_t Index = 0; Index + 3 <= Both.Length; ++Index) {
    if (Both.Text[Index] == u'<' && Both.Text[Index + 1] == u'-' && Both.Text[Index + 2] == u'>') {
      *Local = {Both.Text, Index, Both.Offset};
      *Remote = {Both.Text + Index + 3, Both.Length - Index - 3, Both.Offset + Index + 3};
      return true;
    }
  }
  return Refuse(Out, DialectFault::BadField, Both.Offset);
}

// The words TCP and UDP pass through as they are; a number is read as decimal and put as
// hexadecimal, so 17 becomes hexadecimal 11.
bool PutProtocol(const DialectParameter& Protocol, CanonicalOut* Out) {
  if (IsWord(Protocol, u"TCP") || IsWord(Protocol, u"UDP")) {
    return PutParameter(Out, Protocol);
  }
  uint64_t Value = 0;
  return ReadDecimal(Protocol, 0xFFFF, &Value, Out) && PutHex(Out, Value);
}

// Whether an IPv4 or IPv6 node is written as efibootmgr does, with "<->" between the endpoints.
bool HasEndpoints(const DialectNode& Node) {
  // A node without separate items is searched through its whole inside, so Items[0] is not read
  // when Count is 0.
  const DialectParameter& First = Node.Count != 0 ? Node.Items[0] : Node.Inside;
  for (uint64_t Index = 0; Index + 3 <= First.Length; ++Index) {
    if (First.Text[Index] == u'<' && First.Text[Index + 1] == u'-' &&
        First.Text[Index + 2] == u'>') {
      return true;
    }
  }
  return false;
}

bool ReadIpv4(const DialectNode& Node, CanonicalOut* Out) {
  if (!HasEndpoints(Node)) {
    return PutCanonicalNode(Node, false, Out);
  }
  DialectParameter Local;
  DialectParameter Remote;
  DialectParameter LocalAddress;
  DialectParameter RemoteAddress;
  // The order matters: each split fills the parameters that the next step reads, and || stops at
  // the first refusal, before an unset one is used.
  if (!AtMost(Node, 3, Out) || !Need(Node, 0, Out) || !Need(Node, 1, Out) || !Need(Node, 2, Out) ||
      !SplitEndpoints(Node.Items[0], &Local, &Remote, Out) ||
      !SplitEndpoint(Local, false, &LocalAddress, Out) ||
      !SplitEndpoint(Remote, false, &RemoteAddress, Out) ||
      !CheckAddress(LocalAddress, false, Out) || !CheckAddress(RemoteAddress, false, Out)) {
    return false;
  }
  const DialectParameter& Static = Node.Items[2];
  const char16_t* Type = IsWord(Static, u"1") || IsWord(Static, u"Static") ? u"Static"
                         : IsWord(Static, u"0") || IsWord(Static, u"DHCP") ? u"DHCP"
                                                                           : nullptr;
  if (Type == nullptr) {
    return Refuse(Out, DialectFault::BadField, Static.Offset);
  }
  // The protocol is read while the text is being put, so a bad one returns false with the start of
  // the node already in Out.
  return Put(Out, u"IPv4(") && PutParameter(Out, RemoteAddress) && Put(Out, u",") &&
         PutProtocol(Node.Items[1], Out) && Put(Out, u",") && Put(Out, Type) && Put(Out, u",") &&
         PutParameter(Out, LocalAddress) && Put(Out, u")");
}

// This follows the same steps as ReadIpv4, but the endpoints need brackets, because the address
// has colons of its own, and the origin has three values instead of two.
bool ReadIpv6(const DialectNode& Node, CanonicalOut* Out) {
  if (!HasEndpoints(Node)) {
    return PutCanonicalNode(Node, false, Out);
  }
  DialectParameter Local;
  DialectParameter Remote;
  DialectParameter LocalAddress;
  DialectParameter RemoteAddress;
  if (!AtMost(Node, 3, Out) || !Need(Node, 0, Out) || !Need(Node, 1, Out) || !Need(Node, 2, Out) ||
      !SplitEndpoints(Node.Items[0], &Local, &Remote, Out) ||
      !SplitEndpoint(Local, true, &LocalAddress, Out) ||
      !SplitEndpoint(Remote, true, &RemoteAddress, Out) || !CheckAddress(LocalAddress, true, Out) ||
      !CheckAddress(RemoteAddress, true, Out)) {
    return false;
  }
  const DialectParameter& Origin = Node.Items[2];
  static const char16_t* const Origins[] = {u"Static", u"StatelessAutoConfigure",
                                            u"StatefulAutoConfigure"};
  const char16_t* Word = nullptr;
  // The index is both the digit efibootmgr writes and the place of the word, so "2" and
  // "StatefulAutoConfigure" select the same entry. Reordering Origins would change what the digits
  // mean.
  for (unsigned Index = 0; Index < 3; ++Index) {
    char16_t Digit[2] = {static_cast<char16_t>(u'0' + Index), 0};
    if (IsWord(Origin, Digit) || IsWord(Origin, Origins[Index])) {
      Word = Origins[Index];
    }
  }
  if (Word == nullptr) {
    return Refuse(Out, DialectFault::BadField, Origin.Offset);
  }
  return Put(Out, u"IPv6(") && PutParameter(Out, RemoteAddress) && Put(Out, u",") &&
         PutProtocol(Node.Items[1], Out) && Put(Out, u",") && Put(Out, Word) && Put(Out, u",") &&
         PutParameter(Out, LocalAddress) && Put(Out, u")");
}

} // namespace

// The BBS node as efibootmgr and the canonical text share it, with the device type as a word or
// a decimal number; the description may hold no character the node's 8-bit text cannot.
bool ReadBbsNode(const DialectNode& Node, CanonicalOut* Out) {
  static const char16_t* const Types[] = {u"Floppy", u"HD",  u"CDROM",
                                          u"PCMCIA", u"USB", u"Network"};
  if (!AtMost(Node, 3, Out) || !Need(Node, 0, Out)) {
    return false;
  }
  uint64_t Type = 0;
  // The type is the word's place plus one, so "HD" gives 2 and "Network" 6; 0 means that no word
  // has matched yet, and the field is then read as a number.
  for (unsigned Index = 0; Type == 0 && Index < 6; ++Index) {
    if (IsWord(Node.Items[0], Types[Index])) {
      Type = Index + 1;
    }
  }
  if (Type == 0 && !ReadDecimal(Node.Items[0], 0xFFFF, &Type, Out)) {
    return false;
  }
  uint64_t Flags = 0;
  // Flags that are absent or empty stay 0, and the canonical text still gets them written out.
  if (Node.Count > 2 && Node.Items[2].Length != 0 &&
      !ReadDecimal(Node.Items[2], 0xFFFF, &Flags, Out)) {
    return false;
  }
  // An absent description is read as an empty one, so BBS(HD) is accepted and keeps its place
  // between the commas.
  DialectParameter Description = Node.Count > 1 ? Node.Items[1] : DialectParameter{u"", 0, 0};
  for (uint64_t Index = 0; Index < Description.Length; ++Index) {
    if (Description.Text[Index] > 0xFF) {
      return Refuse(Out, DialectFault::NoCanonicalText, Description.Offset + Index);
    }
  }
  return Put(Out, u"BBS(") && PutHex(Out, Type) && Put(Out, u",") &&
         PutParameter(Out, Description) && Put(Out, u",") && PutHex(Out, Flags) && Put(Out, u")");
}

// The name is taken from Inside and not from the split items, so a comma in it reaches PutFileName
// as part of the name.
bool ReadFileNode(const DialectNode& Node, CanonicalOut* Out) {
  return PutFileName(Node.Inside, Out);
}

constexpr DialectNodeEntry EfibootmgrNodes[] = {
    {u"File", ReadFileNode}, {u"FvVol", ReadFvVol}, {u"SCSI", ReadScsi}, {u"IPv4", ReadIpv4},
    {u"IPv6", ReadIpv6},     {u"BBS", ReadBbsNode}, {nullptr, nullptr},
};
// This is computed from the table at compile time, so it follows when a row is added or removed.
constexpr uint64_t EfibootmgrNodeLetters = FirstLettersOf(EfibootmgrNodes);
