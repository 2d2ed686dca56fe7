// The round trips' exceptions: nodes whose text form cannot carry them exactly, each with the
// values that are lost, the reason and an example.
#include "devicepath/model/well_known_guids.h"
#include "roundtrip_support.h"
#include "testing/parse_samples.h"

namespace roundtrip {

using nodetest::NodeBuilder;

namespace {

// Collects the nodes that do not come back unchanged from a render and a parse, each as a text
// with the modes in which the loss shows. Rows for display forms alone take their text from the
// shared sample table by name; the other rows spell a text out or build node bytes and turn them
// into the generic form. The table is the counterpart of the value generators in the generated
// round trips: what a full text loses is listed here and kept out of the values drawn there, so a
// change to a text form usually touches both.
std::u16string SampleOf(const char16_t* Name) {
  // The search runs in table order and stops at the first match, so if several samples shared a
  // name, only the first of them could be reached from here. The loop variable is a reference, so
  // no sample is copied while searching.
  for (const parsetest::SampleText& Sample : parsetest::SampleTexts) {
    // One side is built into a std::u16string so that == compares characters. Name is a bare
    // pointer, and comparing it with another pointer would compare addresses, which can differ for
    // equal texts. The match is exact and case-sensitive: "Ata" does not find "ATA".
    if (std::u16string(Sample.Name) == Name) {
      return Sample.Text;
    }
  }
  // A name without a sample is a mistake in the table below, for instance after a sample was
  // renamed. ADD_FAILURE marks the running test as failed but lets it go on, so the remaining rows
  // are still built. The fatal ASSERT macros cannot be used here, because they need a function
  // that returns void.
  ADD_FAILURE() << "no sample";
  // ADD_FAILURE does not leave the function, so a value must still be returned; running off the
  // end of a function with a result would be undefined behaviour.
  return u"";
}

} // namespace

// A row holds the kind, the values that are lost, the reason, the text that yields the node, and
// the modes concerned, joined with | when there are several. The kind is no unique key: Uart has a
// row for each lossy field. A text in the kind's own form is used where that form can still
// express the value, as in Uart(0,8,N,1). Where it cannot, as with a Reserved field, the generic
// form Path(type,subtype,bytes) has to carry the raw bytes, because parsing the kind's own text
// could never produce such a node.
std::vector<RoundTripException> RoundTripExceptions() {
  // Used by the HD row whose last two bytes are 1 and 2, PartitionFormat and then SignatureType.
  // The text says GPT for signature type 2, and the parser derives format 2 from that, so the 1 is
  // lost. The row for large partition numbers needs the same kind of GUID as text and takes
  // SampleGuidText instead.
  const EFI_GUID Guid = parsetest::SampleGuid;
  // The Zeros counts place one byte at its offset, counted after the 4-byte header. In the IPv6
  // origin row, 32 address bytes, 4 port bytes and 2 protocol bytes make 38, so U8(3) lands on
  // IpAddressOrigin, and 17 more bytes complete the node. Multi-byte fields in the Path texts are
  // little-endian: in the iSCSI row 00000018... the first two bytes are the protocol, 0, and the
  // next two, 00 18, are LoginOption 0x1800, bits 11 and 12 together. A miscounted run would test
  // another field than the row names.
  return {
      // Display forms.
      {"Ata", "controller and drive", "the display form writes only the Lun", SampleOf(u"Ata"),
       DisplayOnly},
      {"IPv4", "all but the remote address", "the display form writes only the remote address",
       SampleOf(u"IPv4"), DisplayOnly},
      {"IPv6", "all but the remote address", "the display form writes only the remote address",
       SampleOf(u"IPv6"), DisplayOnly},
      {"CDROM", "partition start and size", "the display form writes only the boot entry",
       SampleOf(u"CDROM"), DisplayOnly},
      {"BBS", "StatusFlag", "the display form leaves out the status flag", SampleOf(u"BBS"),
       DisplayOnly},
      {"AcpiEx", "the expanded node", "the display form of a CID 0x0A08 is PcieRoot, an Acpi node",
       SampleOf(u"AcpiEx"), DisplayOnly},
      {"AcpiExp", "the expanded node", "the display form of a CID 0x0A08 is PcieRoot(UIDSTR)",
       SampleOf(u"AcpiExp"), DisplayOnly},
      // Full texts.
      {"IPv6", "IpAddressOrigin above 2", "every value above 1 is written StatefulAutoConfigure",
       GenericText(NodeBuilder(3, 13).Zeros(38).U8(3).Zeros(17).End()), FullText},
      {"IPv6", "LocalPort, RemotePort", "the text has no ports",
       GenericText(NodeBuilder(3, 13).Zeros(32).U16(80).Zeros(22).End()), FullText},
      {"IPv4", "LocalPort, RemotePort", "the text has no ports",
       GenericText(NodeBuilder(3, 12).Zeros(8).U16(0).U16(443).Zeros(11).End()), FullText},
      {"IPv4", "StaticIpAddress above 1", "every non-zero value is written Static",
       GenericText(NodeBuilder(3, 12).Zeros(14).U8(2).Zeros(8).End()), FullText},
      {"AcpiEx", "bit 15 of HID or CID", "the three-letter EISA text has no bit 15",
       GenericText(NodeBuilder(2, 2).U32(0x0A03C1D0).U32(0).U32(0).Zeros(3).End()), FullText},
      {"AcpiEx", "UID with only UIDSTR",
       "that node is written in the AcpiExp form, which has no UID",
       GenericText(
           NodeBuilder(2, 2).U32(0x0A0341D0).U32(5).U32(0).Zeros(1).Asciiz("U").Zeros(1).End()),
       FullText},
      {"AcpiEx", "a string with a comma", "the comma splits the parameter",
       GenericText(NodeBuilder(2, 2)
                       .U32(0x0A0341D0)
                       .U32(0)
                       .U32(0)
                       .Asciiz("A,B")
                       .Asciiz("U")
                       .Asciiz("C")
                       .End()),
       FullText},
      {"AcpiAdr", "a Length that is no multiple of 4", "only whole addresses are written",
       u"Path(2,3,01000000FF)", FullText},
      {"Ata", "PrimarySecondary or SlaveMaster above 1", "only 1 is written Secondary or Slave",
       u"Ata(2,3,0)", FullText},
      {"Fibre", "Reserved", "the text has no reserved field",
       GenericText(NodeBuilder(3, 3).U32(1).U64(2).U64(3).End()), FullText},
      {"FibreEx", "Reserved", "the text has no reserved field",
       GenericText(NodeBuilder(3, 21).U32(1).U64(2).U64(3).End()), FullText},
      {"I1394", "Reserved", "the text has no reserved field",
       GenericText(NodeBuilder(3, 4).U32(1).U64(2).End()), FullText},
      {"SasEx", "topology bits with a zero low nibble", "written NoTopology", u"SasEx(0,0,0,0x10)",
       FullText},
      {"SasEx", "the drive bay byte with low nibble 1", "written as drive bay 0",
       u"SasEx(0,0,0,0x0111)", FullText},
      {"SAS", "topology bits with a zero low nibble", "written NoTopology", u"SAS(0,0,0,0x50)",
       FullShortcuts},
      {"SAS", "bytes past the 44 of the SAS form", "the SAS form has no data",
       GenericText(NodeBuilder(3, 10).Guid(SasDeviceGuid).Zeros(24).U8(9).End()), FullShortcuts},
      {"UsbWwid", "a serial number with a comma", "the comma splits the parameter",
       GenericText(NodeBuilder(3, 16).U16(1).U16(2).U16(3).Ucs2(u"a,b").End()), FullText},
      {"UsbWwid", "a serial number with a 0 character", "the serial number is written up to its 0",
       GenericText(NodeBuilder(3, 16).U16(1).U16(2).U16(3).Ucs2(u"A").U16(0).Ucs2(u"B").End()),
       FullText},
      {"MAC", "address bytes past the sixth for IfType 0 and 1",
       "only six bytes are written for those types",
       GenericText(NodeBuilder(3, 11).Zeros(6).U8(0xEE).Zeros(25).U8(1).End()), FullText},
      {"Uart", "BaudRate 0", "written DEFAULT, which the parser reads as 115200", u"Uart(0,8,N,1)",
       FullText},
      {"Uart", "DataBits 0", "written DEFAULT, which the parser reads as 8", u"Uart(9600,0,N,1)",
       FullText},
      {"Uart", "Parity above 5", "written x, which reads as 0", u"Uart(9600,8,6,1)", FullText},
      {"Uart", "StopBits above 3", "written x, which reads as 0", u"Uart(9600,8,N,4)", FullText},
      {"Uart", "BaudRate of 2^63 and above", "written as a negative decimal number",
       u"Uart(0x8000000000000000,8,N,1)", FullText},
      {"Uart", "Reserved", "the text has no reserved field",
       GenericText(NodeBuilder(3, 14).U32(1).U64(9600).U8(8).U8(1).U8(1).End()), FullText},
      {"VenPcAnsi", "data after a terminal GUID", "the keyword form has no data",
       GenericText(NodeBuilder(3, 10).Guid(PcAnsiGuid).U8(1).End()), FullShortcuts},
      {"UartFlowCtrl", "FlowControlMap with both low bits set", "nothing at all is written",
       u"Path(3,10,9D9A49372F54894CA02635DA142094E403000000)", FullShortcuts},
      {"UartFlowCtrl", "FlowControlMap bits above bit 1", "only the two low bits are written",
       u"Path(3,10,9D9A49372F54894CA02635DA142094E406000000)", FullShortcuts},
      {"iSCSI", "LoginOption bits other than 1, 3, 11 and 12", "the text has no words for them",
       u"Path(3,19,00000100000000000000000000006100)", FullText},
      {"iSCSI", "both authentication bits", "written None, which sets bit 11 alone",
       u"Path(3,19,00000018000000000000000000006100)", FullText},
      {"iSCSI", "NetworkProtocol above 1", "written reserved, which reads as 1",
       u"Path(3,19,02000000000000000000000000006100)", FullText},
      {"iSCSI", "a target name with a comma", "the comma splits the parameter",
       GenericText(NodeBuilder(3, 19).U16(0).U16(0).Zeros(8).U16(0).Asciiz("a,b").End()), FullText},
      {"Dns", "IsIPv6 above 1", "written as IPv6; the parser finds 1 from the first colon",
       GenericText(NodeBuilder(3, 31).U8(2).Zeros(16).End()), FullText},
      {"Dns", "IPv4 slot bytes past the fourth", "an IPv4 address is written from four bytes",
       GenericText(NodeBuilder(3, 31).U8(0).Raw({1, 2, 3, 4, 5}).Zeros(11).End()), FullText},
      {"Dns", "no server", "written Dns(), which makes no node", u"Path(3,31,00)", FullText},
      {"Uri", "a comma", "the comma ends the parameter",
       GenericText(NodeBuilder(3, 24).Ascii("a,b").End()), FullText},
      {"Uri", "a 0 byte", "the text ends at the 0 byte", u"Path(3,24,610062)", FullText},
      {"Wi-Fi", "bytes after a 0 byte", "the name is written up to its first 0 byte",
       GenericText(NodeBuilder(3, 28).Ascii("a").Zeros(1).Ascii("b").Zeros(29).End()), FullText},
      {"Wi-Fi", "a comma", "the comma ends the parameter",
       GenericText(NodeBuilder(3, 28).Ascii("a,b").Zeros(29).End()), FullText},
      {"HD", "MBR signature bytes past the fourth", "an MBR signature is written from four bytes",
       GenericText(NodeBuilder(4, 1).U32(1).U64(0).U64(0).U32(7).U8(1).Zeros(11).U8(1).U8(1).End()),
       FullText},
      {"HD", "a PartitionFormat that its SignatureType does not imply",
       "the text has no partition format; MBR gives 1, GPT 2, any other type 0",
       GenericText(NodeBuilder(4, 1).U32(1).U64(0).U64(0).Guid(Guid).U8(1).U8(2).End()), FullText},
      {"HD", "a signature with another SignatureType", "only MBR and GPT signatures are written",
       GenericText(NodeBuilder(4, 1).U32(1).U64(0).U64(0).U8(5).Zeros(15).U8(0).U8(3).End()),
       FullText},
      {"HD", "PartitionNumber of 2^31 and above", "written as a negative decimal number",
       u"HD(0x80000000,GPT," + std::u16string(parsetest::SampleGuidText) + u",0,0)", FullText},
      {"Offset", "Reserved", "the text has no reserved field",
       GenericText(NodeBuilder(4, 8).U32(1).U64(2).U64(3).End()), FullText},
      {"BBS", "a description with a comma", "the comma splits the parameter",
       GenericText(NodeBuilder(5, 1).U16(2).U16(0).Asciiz("a,b").End()), FullText},
      {"Pci", "bytes past the kind's length", "a text carries only the kind's fields",
       u"Path(1,1,010203)", FullText},
      {"file path", "the whole node", "its text is the path name itself, which no parser reads",
       u"Path(4,4,5C000000)", FullText | DisplayOnly},
      {"end of instance", "the whole node", "its text is \",\", which no parser reads",
       u"Path(0x7F,1)", FullText | DisplayOnly},
  };
}

} // namespace roundtrip
