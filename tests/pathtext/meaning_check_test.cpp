// The comparison of written path texts with their canonical texts, parameter by parameter:
// spellings of one value pass, parameters the parse does not keep are named with what they
// became, and every path of the real-path corpus passes as it is.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/pathtext/meaning_check.h"
#include "host/pathtext/parameter_spelling.h"
#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "testing/corpus.h"
#include "testing/firmware_test.h"
#include "testing/parse_samples.h"

namespace {

using host::ParameterLoss;

std::u16string Wide(const std::string& Text) {
  return std::u16string(Text.begin(), Text.end());
}

TEST(ParameterSpellingTest, SpellingsOfOneValue) {
  struct Case {
    const char* Name;
    std::u16string Written;
    std::u16string Canonical;
    bool Same;
  } const Cases[] = {
      {"the same text", u"PNP0A03", u"PNP0A03", true},
      {"decimal for hexadecimal", u"31", u"0x1F", true},
      {"hexadecimal for decimal", u"0x10", u"16", true},
      {"leading zeros of a hexadecimal number", u"0x001F", u"0x1F", true},
      {"leading zeros of a decimal number", u"007", u"0x7", true},
      {"an upper-case X", u"0X1f", u"0x1F", true},
      {"spaces around a number", u" 2 ", u"0x2", true},
      {"lower-case GUID", u"3e2b1c4d-5a6f-4b8c-9d0e-1f2a3b4c5d6e",
       u"3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E", true},
      {"groups without their leading zeros", u"1-2-3-4-5-6-7-8", u"01-02-03-04-05-06-07-08", true},
      {"hexadecimal digits after 0x", u"0x123", u"0000000000000123", true},
      {"quotes left out", u"4C53", u"\"4C53\"", true},
      {"a shortened IPv6 address", u"2001:db8::1", u"2001:0DB8:0000:0000:0000:0000:0000:0001",
       true},
      // A different number.
      {"another number", u"0x100", u"0x0", false},
      // Past 64 bits the conversion gives all ones, which the text did not say.
      {"a number past 64 bits", u"18446744073709551616", u"0xFFFFFFFFFFFFFFFF", false},
      // A digit the decimal conversion stops at.
      {"hexadecimal digits without 0x", u"1F", u"0x1", false},
      // Six groups of a MAC address against the twelve digits they became.
      {"MAC address with colons", u"00:11:22:33:44:55", u"000000000000", false},
      // Braces are no part of a GUID's text.
      {"GUID in braces", u"{3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E}",
       u"00000000-0000-0000-0000-000000000000", false},
      // The same digits joined by other separators.
      {"other separators", u"01.02", u"01-02", false},
      // A word and a number need a parse to compare.
      {"keyword and number", u"6", u"TCP", false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(host::SameSpelling(C.Written, C.Canonical), C.Same);
  }
}

class MeaningCheckTest : public FirmwareTest {};

TEST_F(MeaningCheckTest, RespellingsOfTheSameValuesPass) {
  struct Case {
    const char* Name;
    std::u16string Text;
  } const Cases[] = {
      {"decimal numbers", u"PciRoot(0)/Pci(31,2)/Sata(0,65535,0)"},
      {"leading zeros and an upper-case X", u"Pci(0x01F,0X002)"},
      {"lower-case hexadecimal digits", u"Pci(0x1f,0x2)/NVMe(0x1,00-25-38-5b-71-b0-3a-9c)"},
      {"lower-case GUID", u"HD(1,GPT,3e2b1c4d-5a6f-4b8c-9d0e-1f2a3b4c5d6e,0x800,0x100000)"},
      {"number for a keyword", u"IPv4(192.168.0.1,6,DHCP)"},
      {"number for a keyword of IPv6", u"IPv6(2001::1,17,Static)"},
      {"number for the BBS device type", u"BBS(2,Legacy disk,0)"},
      {"numbers for the iSCSI keywords", u"iSCSI(t,1,1,0,0,0,0)"},
      {"optional parameters left out", u"HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E)"},
      {"the display form of Sata", u"Sata(1)"},
      {"the display form of IPv4", u"IPv4(192.168.0.1)"},
      {"the display form of CDROM", u"CDROM(1)"},
      {"an empty parameter takes its default", u"Pci(,1)"},
      {"an empty parameter past the last", u"Pci(0x1,0x0,)"},
      {"the quotes of a serial number left out", u"UsbWwid(0x781,0x5583,0,4C530001230915115093)"},
      {"a shortened IPv6 address", u"Dns(2001:db8::53)"},
      {"an IPv6 gateway before the prefix length", u"IPv6(2001::1,TCP,Static,2001::2,2001::FE,64)"},
      {"an IPv6 prefix length before the gateway, as rendered",
       u"IPv6(2001::1,TCP,Static,2001::2,0x40,2001::FE)"},
      {"a fixed ACPI identifier", u"Acpi(PNP0A03,0)/Acpi(pnp0604,1)"},
      {"ACPI identifiers as numbers",
       u"Acpi(0x000222F0,0x0)/Acpi(0,0)/AcpiEx(0x1,17,0)/AcpiExp(PNP0A03,0x0A0841D0,U)"},
      {"a USB class with a name of its own", u"UsbClass(0x46D,0xC31C,3,1,1)"},
      {"the generic form", u"Path(1,1,0001)/HardwarePath(1,0102)"},
      {"a shortcut form", u"UartFlowCtrl(XonXoff)/VenUtf8()/DebugPort()"},
      {"a RAM disk of a type that has a name of its own",
       u"RamDisk(1,2,3,77AB535A-45FC-624B-5560-F7B281D1F96E)"},
      {"the generic form of a file path node", u"Path(4,4,5C0041000000)"},
      {"the SAS shortcut form", u"SAS(0x5000C500A1B2C3D4,0x1,0x2,SATA,External,Expanded,0x3,0x0)"},
      {"64-bit numbers in decimal", u"Fibre(18446744073709551615,1)"},
      {"a hexadecimal field without 0x", u"I1394(123)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<ParameterLoss> Losses = host::PathParameterLosses(C.Text);
    EXPECT_TRUE(Losses.empty()) << host::DescribeLoss(Losses.front());
  }
}

TEST_F(MeaningCheckTest, LostParametersAreNamedWithWhatTheyBecame) {
  struct Case {
    const char* Name;
    std::u16string Text;
    size_t Node;
    const char* NodeName;
    size_t Parameter;
    uint64_t Offset;
    std::optional<std::string> Became; // absent: dropped
  } const Cases[] = {
      // The MAC parser reads hexadecimal digits only: the colons make it all zeros.
      {"MAC address with colons", u"MAC(00:11:22:33:44:55,0x1)", 0, "MAC", 0, 4, "000000000000"},
      // Braces around the GUID: the GUID conversion refuses it and leaves zeros.
      {"GUID in braces", u"HD(1,GPT,{3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E},0x800,0x100000)", 0,
       "HD", 2, 9, "00000000-0000-0000-0000-000000000000"},
      // A GUID without its dashes: the same.
      {"GUID without dashes", u"PciRoot(0)/HD(1,GPT,3E2B1C4D5A6F4B8C9D0E1F2A3B4C5D6E,1,2)", 1, "HD",
       2, 20, "00000000-0000-0000-0000-000000000000"},
      // Vendor data is digit pairs, not a number: the "x" makes it zeros.
      {"vendor data as a number", u"VenHw(99E275E7-75A0-4B37-A2E6-C5385E6C00CB,0xABCD)", 0, "VenHw",
       1, 43, "000000"},
      // The device number is 8 bits wide.
      {"a number past its field", u"Pci(0x100,2)", 0, "Pci", 0, 4, "0x0"},
      // A 32-bit field and a 33-bit number.
      {"a number past a 32-bit field", u"Ctrl(0x100000000)", 0, "Ctrl", 0, 5, "0x0"},
      // The URI is the first parameter only.
      {"a URI cut at its comma", u"Uri(http://h/a,b.efi)", 0, "Uri", 1, 15, std::nullopt},
      // Wi-Fi takes one parameter.
      {"an extra parameter", u"Pci(0,0)/Wi-Fi(a,b)", 1, "Wi-Fi", 1, 17, std::nullopt},
      // Keywords are case-sensitive: "tcp" reads as the number 0.
      {"a keyword in the wrong case", u"IPv4(1.2.3.4,tcp)", 0, "IPv4", 1, 13, "0x0"},
      // 0x10006 keeps only its low 16 bits, which say TCP.
      {"a number that truncates to a keyword", u"IPv4(1.2.3.4,0x10006)", 0, "IPv4", 1, 13, "TCP"},
      // "1" is no keyword of the address origin, which reads anything but Static as DHCP.
      {"a number the keyword parser does not take", u"IPv4(1.2.3.4,TCP,1)", 0, "IPv4", 2, 17,
       "DHCP"},
      // The generic data drops a lone last digit.
      {"an odd digit of generic data", u"Path(1,1,001)", 0, "Path", 2, 9, "00"},
      // The HD node reads the signature as a GUID after the keyword GPT only.
      {"a GUID after a numbered signature type", u"HD(1,2,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E)", 0,
       "HD", 2, 7, "00000000-0000-0000-0000-000000000000"},
      // The IPv6 parser takes the gateway only with a prefix length after it.
      {"an IPv6 gateway without a prefix length", u"IPv6(2001::1,TCP,Static,2001::2,2001::FE)", 0,
       "IPv6", 4, 32, "0000:0000:0000:0000:0000:0000:0000:0000"},
      // A prefix length with no gateway after it is not taken either.
      {"an IPv6 prefix length without a gateway", u"IPv6(2001::1,TCP,Static,2001::2,64)", 0, "IPv6",
       4, 32, "0x0"},
      // Neither a number nor an EISA identifier: the conversion drops the tail.
      {"an EISA identifier with a tail", u"Acpi(PNP0A03FF,0)", 0, "Acpi", 0, 5, "PNP03FF"},
      {"an ACPI identifier of four letters", u"AcpiEx(ACPI0007,0,0)", 0, "AcpiEx", 0, 7, "ACP0000"},
      {"a CID number past 32 bits", u"AcpiExp(PNP0A03,0x100000000,U)", 0, "AcpiExp", 1, 16, "0"},
      // A decimal number past 64 bits.
      {"a number past 64 bits", u"Fibre(18446744073709551616,1)", 0, "Fibre", 0, 6,
       "0xFFFFFFFFFFFFFFFF"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<ParameterLoss> Losses = host::PathParameterLosses(C.Text);
    ASSERT_FALSE(Losses.empty());
    const ParameterLoss& Loss = Losses.front();
    EXPECT_EQ(Loss.Node, C.Node);
    EXPECT_EQ(Loss.NodeName, C.NodeName);
    EXPECT_EQ(Loss.Parameter, C.Parameter);
    EXPECT_EQ(Loss.Offset, C.Offset);
    EXPECT_EQ(Loss.Became, C.Became);
    EXPECT_EQ(Wide(Loss.Written), C.Text.substr(C.Offset, Loss.Written.size()));
  }
}

TEST_F(MeaningCheckTest, EveryCorpusPathAndSampleTextPassesAsItIs) {
  std::vector<std::u16string> Corpus = testing_corpus::DevicePathTexts16();
  ASSERT_GE(Corpus.size(), 15u) << "corpus file not found";
  for (const std::u16string& Text : Corpus) {
    SCOPED_TRACE(host::Ucs2ToUtf8(Text));
    std::vector<ParameterLoss> Losses = host::PathParameterLosses(Text);
    EXPECT_TRUE(Losses.empty()) << host::DescribeLoss(Losses.front());
  }
  // One text per registered node name, every parameter given.
  for (const parsetest::SampleText& Sample : parsetest::SampleTexts) {
    SCOPED_TRACE(host::Ucs2ToUtf8(Sample.Text));
    std::vector<ParameterLoss> Losses = host::PathParameterLosses(Sample.Text);
    EXPECT_TRUE(Losses.empty()) << host::DescribeLoss(Losses.front());
  }
}

TEST_F(MeaningCheckTest, FilePathsAndEveryLossOfAPathAreSeen) {
  // File path nodes keep their text; every lost parameter is listed, in order.
  std::vector<ParameterLoss> Losses =
      host::PathParameterLosses(u"\\EFI\\a.efi/Pci(0x100,0x200),MAC(00:11,0x1)");
  ASSERT_EQ(Losses.size(), 3u);
  EXPECT_EQ(Losses[0].Node, 1u);
  EXPECT_EQ(Losses[0].Offset, 15u);
  EXPECT_EQ(Losses[1].Offset, 21u);
  EXPECT_EQ(Losses[2].Node, 2u) << "nodes counted on across instances";
  EXPECT_EQ(Losses[2].Offset, 32u);
  EXPECT_EQ(host::DescribeLoss(Losses[0]), "node 2 Pci, parameter 1 \"0x100\" is read as \"0x0\"");
  EXPECT_EQ(host::DescribeLoss(ParameterLoss{0, "Uri", 1, 15, "b.efi", std::nullopt}),
            "node 1 Uri, parameter 2 \"b.efi\" is dropped: the node takes no more parameters");
}

TEST_F(MeaningCheckTest, MangledCorpusTextsGiveLossesThatLieInTheText) {
  // Characters that move parameters, nodes and number forms about.
  const std::u16string Alphabet = u",()/0x:-{}Ff19 \"";
  std::vector<std::u16string> Corpus = testing_corpus::DevicePathTexts16();
  ASSERT_GE(Corpus.size(), 15u) << "corpus file not found";
  std::mt19937 Random(20261225);
  for (int Round = 0; Round < 2000; ++Round) {
    std::u16string Text = Corpus[Random() % Corpus.size()];
    for (int Change = 0, Changes = 1 + Random() % 4; Change < Changes; ++Change) {
      Text[Random() % Text.size()] = Alphabet[Random() % Alphabet.size()];
    }
    if (!host::PathTextToBytes(Text)) {
      continue;
    }
    SCOPED_TRACE(host::Ucs2ToUtf8(Text));
    std::vector<ParameterLoss> Losses = host::PathParameterLosses(Text);
    EXPECT_LE(Losses.size(), host::MostLosses);
    for (const ParameterLoss& Loss : Losses) {
      ASSERT_LE(Loss.Offset + Loss.Written.size(), Text.size());
      EXPECT_EQ(Wide(Loss.Written), Text.substr(Loss.Offset, Loss.Written.size()));
    }
  }
}

} // namespace
