// What ClassifyBootBytes takes an input for, and the fault message cut to a small buffer; the
// reader's fields and messages are checked through host::DecodeLoadOption (tests/bootvar).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dialect/load_option_reading.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sixteen bytes in all, so a ListLength of 16 given to Option fits this list exactly and 17 claims
// one byte too many.
const Bytes Path = {0x02, 0x01, 0x0C, 0x00, 0xD0, 0x41, 0x03, 0x0A,
                    0x00, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00};

// Attributes and ListLength go in low byte first, then the description "x" as two-byte characters
// with its two-byte terminator. ListLength is not checked against Path, so a caller can build a
// damaged option.
Bytes Option(uint32_t Attributes, uint16_t ListLength) {
  Bytes Out = {static_cast<uint8_t>(Attributes),
               static_cast<uint8_t>(Attributes >> 8),
               static_cast<uint8_t>(Attributes >> 16),
               static_cast<uint8_t>(Attributes >> 24),
               static_cast<uint8_t>(ListLength),
               static_cast<uint8_t>(ListLength >> 8),
               'x',
               0,
               0,
               0};
  Out.insert(Out.end(), Path.begin(), Path.end());
  return Out;
}

// Puts Word, low byte first, in front of Data, the way efivarfs puts a variable's attributes
// before its contents.
Bytes Variable(uint32_t Word, const Bytes& Data) {
  Bytes Out = {static_cast<uint8_t>(Word), static_cast<uint8_t>(Word >> 8),
               static_cast<uint8_t>(Word >> 16), static_cast<uint8_t>(Word >> 24)};
  Out.insert(Out.end(), Data.begin(), Data.end());
  return Out;
}

TEST(LoadOptionReadingTest, ClassifiesAnInputByWhatReadsItWhole) {
  struct Case {
    const char* Name;
    Bytes Input;
    BootBytesKind Kind;
  };
  // DevicePath is also the answer when nothing else fits, as for empty input. 0x107 differs from
  // the accepted 7 only in bit 8, outside the 0xFF of the row above it.
  const Case Cases[] = {
      {"an efivarfs file", Variable(7, Option(1, 16)), BootBytesKind::VariableFile},
      {"every named variable attribute", Variable(0xFF, Option(1, 16)),
       BootBytesKind::VariableFile},
      {"an attribute word with an unnamed bit", Variable(0x107, Option(1, 16)),
       BootBytesKind::DevicePath},
      {"an attribute word of 0 before a load option", Variable(0, Option(1, 16)),
       BootBytesKind::DevicePath},
      {"a damaged efivarfs file", Variable(7, Option(1, 17)), BootBytesKind::DevicePath},
      {"a load option", Option(1, 16), BootBytesKind::LoadOption},
      {"a load option of attributes 0", Option(0, 16), BootBytesKind::LoadOption},
      {"a device path", Path, BootBytesKind::DevicePath},
      {"nothing", Bytes{}, BootBytesKind::DevicePath},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ClassifyBootBytes(C.Input.data(), C.Input.size()), C.Kind);
  }
}

TEST(LoadOptionReadingTest, MessageIsCutToItsBufferAndEnded) {
  // The list claims 0x400 bytes but only Path's 16 follow the description, hence the 0x10 in the
  // message.
  Bytes Short = Option(1, 0x400);
  OptionFaultAt Fault = ReadLoadOption(Short.data(), Short.size()).Fault;
  ASSERT_EQ(Fault.Kind, OptionFault::ListLengthPastData);
  char Whole[128];
  size_t Length = WriteOptionFaultMessage(Fault, Short.size(), Whole, sizeof(Whole));
  EXPECT_STREQ(Whole, "FilePathListLength 0x400 runs past the data: 0x10 bytes follow the "
                      "description");
  EXPECT_EQ(Length, std::strlen(Whole));
  char Cut[8];
  // Eight bytes hold seven characters and the terminator. The result counts the characters
  // written, not the full message's length as snprintf would.
  EXPECT_EQ(WriteOptionFaultMessage(Fault, Short.size(), Cut, sizeof(Cut)), 7u);
  EXPECT_STREQ(Cut, "FilePat");
}

} // namespace
