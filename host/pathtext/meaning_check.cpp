// The meaning check over standard containers: dialect/meaning_check.h does the work, here its
// losses become strings.
#include "host/pathtext/meaning_check.h"

#include "base/saved_tables.h"
#include "dialect/meaning_check.h"
#include "host/support/text_encoding.h"

namespace host {

static_assert(MostLosses == MostParameterLosses, "the host's lists are the check's");

std::vector<ParameterLoss> TakeParameterLosses(std::u16string_view Text, ParameterLossList* List) {
  std::vector<ParameterLoss> Losses;
  for (uint32_t Index = 0; Index < List->Count; ++Index) {
    const ParameterLossAt& Loss = List->Losses[Index];
    std::optional<std::string> Became;
    // Null means the parameter was dropped and stays an absent value. A replacement that is merely
    // empty still becomes a present, empty string, and DescribeLoss keeps the two apart.
    if (Loss.Became != nullptr) {
      Became = Ucs2ToUtf8(std::u16string_view(Loss.Became, Loss.BecameLength));
    }
    // Name and written parameter are cut out of Text by offset, so Text must be the very text the
    // list was made from; an offset past its end would make substr throw.
    Losses.push_back({Loss.Node, Ucs2ToUtf8(Text.substr(Loss.NameOffset, Loss.NameLength)),
                      Loss.Parameter, Loss.Offset,
                      Ucs2ToUtf8(Text.substr(Loss.Offset, Loss.Length)), std::move(Became)});
  }
  // Only after the loop, because each Became is read from memory that the list holds.
  ReleaseParameterLosses(List);
  return Losses;
}

std::vector<ParameterLoss> NodeParameterLosses(std::u16string_view NodeText) {
  ParameterLossList List = {};
  FindNodeParameterLosses(NodeText.data(), NodeText.size(), &List);
  return TakeParameterLosses(NodeText, &List);
}

std::vector<ParameterLoss> PathParameterLosses(std::u16string_view Text) {
  ParameterLossList List = {};
  FindPathParameterLosses(Text.data(), Text.size(), &List);
  return TakeParameterLosses(Text, &List);
}

std::string DescribeLoss(const ParameterLoss& Loss) {
  // The fields as UCS-2 for the one describer; they came from UCS-2 texts.
  auto Wide = [](const std::string& Utf8) {
    // A field that does not convert shows as U+FFFD, so one bad string does not cost the whole
    // description.
    Result<std::u16string> Text = Utf8ToUcs2(Utf8);
    return Text ? *Text : std::u16string(u"\uFFFD");
  };
  const std::u16string Name = Wide(Loss.NodeName);
  const std::u16string Written = Wide(Loss.Written);
  const std::u16string Became = Loss.Became ? Wide(*Loss.Became) : std::u16string();
  // The pieces only point at characters, so Name, Written and Became are named locals that live
  // past the call below.
  const TextPiece BecamePiece = {Became.data(), Became.size()};
  TextBuffer Buffer = {};
  AppendLossDescription(&Buffer, Loss.Node, {Name.data(), Name.size()}, Loss.Parameter,
                        {Written.data(), Written.size()}, Loss.Became ? &BecamePiece : nullptr);
  // With no text in the buffer the description is empty, and there is nothing to free.
  std::string Description =
      Buffer.Text == nullptr ? std::string() : Ucs2ToUtf8({Buffer.Text, Buffer.TextLength});
  if (Buffer.Text != nullptr) {
    SavedBootServices->FreePool(Buffer.Text);
  }
  return Description;
}

} // namespace host
