// GUID, time and status-name texts ("%g", "%t", "%r").
#include <gtest/gtest.h>

#include "base/uefi/efi_types.h"
#include "format_test_support.h"
#include "print/status_names.h"

namespace {

using format_test::Case;
using format_test::ExpectCases;
using format_test::With;

// The first three fields print as numbers and the last eight bytes in array order, so AA 0D
// becomes the fourth group and 00 E0 98 03 2B 8C the fifth.
constexpr EFI_GUID GlobalVariable = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
// Each field needs leading zeros here: 0x1 must fill eight digits and 0x4 two, so a dropped zero
// would shorten the text.
constexpr EFI_GUID SmallFields = {0x1, 0x2, 0x3, {0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB}};
// Every digit in the fields, and in the bytes in both orders: the digits are made eight at a time.
constexpr EFI_GUID EveryDigit = {
    0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
// Set top bits would expose a field that is sign-extended on its way to the digits.
constexpr EFI_GUID AllOnes = {
    0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

TEST(FormatRecords, Guids) {
  // A GUID text has 36 characters, so width 40 adds four spaces, before the text or after it with
  // "-". Precision 8 keeps just the first group.
  ExpectCases({
      {"registry form, upper case", "%g", With(&GlobalVariable),
       u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {"every field zero-filled", "%g", With(&SmallFields),
       u"00000001-0002-0003-0405-060708090A0B"},
      {"every digit in every field", "%g", With(&EveryDigit),
       u"01234567-89AB-CDEF-FEDC-BA9876543210"},
      {"all bits set", "%g", With(&AllOnes), u"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
      {"absent GUID", "%g", With(static_cast<const EFI_GUID*>(nullptr)), u"<null guid>"},
      {"width 40", "%40g", With(&GlobalVariable), u"    8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {"left aligned width 40", "%-40g|", With(&GlobalVariable),
       u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C    |"},
      {"precision 8", "%.8g", With(&GlobalVariable), u"8BE4DF61"},
      {"between text", "Vendor(%g)", With(&SmallFields),
       u"Vendor(00000001-0002-0003-0405-060708090A0B)"},
  });
}

// Builds a time whose fields outside the "%t" text are all nonzero, so that one of them leaking
// into the output changes it.
EFI_TIME TimeOf(uint16_t Year, uint8_t Month, uint8_t Day, uint8_t Hour, uint8_t Minute) {
  EFI_TIME Time{};
  Time.Year = Year;
  Time.Month = Month;
  Time.Day = Day;
  Time.Hour = Hour;
  Time.Minute = Minute;
  // With 59 seconds and nearly a full further one, 09:05 must still print as 09:05: the minute is
  // cut, not rounded.
  Time.Second = 59;
  Time.Nanosecond = 999999999;
  // The expected hours equal the stored ones, so neither the zone nor the daylight flag may shift
  // them.
  Time.TimeZone = -60;
  Time.Daylight = 1;
  return Time;
}

TEST(FormatRecords, Times) {
  static const EFI_TIME March = TimeOf(2024, 3, 7, 9, 5);
  static const EFI_TIME EarlyYear = TimeOf(5, 12, 31, 23, 59);
  // Four digits are a minimum for the year, not a limit; 12345 still fits the 16-bit field.
  static const EFI_TIME WideYear = TimeOf(12345, 1, 1, 0, 0);
  ExpectCases({
      {"month/day/year, two spaces, hour:minute", "%t", With(&March), u"03/07/2024  09:05"},
      {"year zero-filled to four digits", "%t", With(&EarlyYear), u"12/31/0005  23:59"},
      {"a fifth year digit is kept", "%t", With(&WideYear), u"01/01/12345  00:00"},
      {"absent time", "%t", With(static_cast<const EFI_TIME*>(nullptr)), u"<null time>"},
      {"time precision", "%.10t", With(&March), u"03/07/2024"},
  });
}

// Entry = 5 + error code for errors; the status itself for success and the warnings.
constexpr const char* ExpectedNames[] = {
    "Success",
    "Warning Unknown Glyph",
    "Warning Delete Failure",
    "Warning Write Failure",
    "Warning Buffer Too Small",
    "Warning Stale Data",
    "Load Error",
    "Invalid Parameter",
    "Unsupported",
    "Bad Buffer Size",
    "Buffer Too Small",
    "Not Ready",
    "Device Error",
    "Write Protected",
    "Out of Resources",
    "Volume Corrupt",
    "Volume Full",
    "No Media",
    "Media changed",
    "Not Found",
    "Access Denied",
    "No Response",
    "No mapping",
    "Time out",
    "Not started",
    "Already started",
    "Aborted",
    "ICMP Error",
    "TFTP Error",
    "Protocol Error",
    "Incompatible Version",
    "Security Violation",
    "CRC Error",
    "End of Media",
    "Reserved (29)",
    "Reserved (30)",
    "End of File",
    "Invalid Language",
    "Compromised Data",
};
// The loop in EveryStatusName indexes both tables up to StatusNameCount, so a differing length
// must stop the build: 1 success, 5 warnings and 33 errors make 39.
static_assert(std::size(ExpectedNames) == StatusNameCount);

// Widens char by char without decoding, which is enough for the ASCII names above.
std::u16string Widened(const char* Text) {
  return std::u16string(Text, Text + std::char_traits<char>::length(Text));
}

TEST(FormatRecords, EveryStatusName) {
  for (uint64_t Entry = 0; Entry < StatusNameCount; ++Entry) {
    SCOPED_TRACE(ExpectedNames[Entry]);
    const EFI_STATUS Status = Entry <= 5 ? Entry : EfiError(Entry - 5);
    EXPECT_STREQ(StatusName(Status), ExpectedNames[Entry]);
    format_test::ExpectFormats(With(Status), "%r", Widened(ExpectedNames[Entry]));
  }
}

TEST(FormatRecords, StatusNamesAndFallbacks) {
  // A status without a name prints its low 32 bits as eight hex digits, so error 34 gives 00000022
  // and loses its error bit. The lookup itself must use the whole value: 0x123400000005 ends in 5
  // yet must not print as warning 5, and the error bit alone must not print as Success. Width and
  // precision apply to names and fallback digits alike.
  ExpectCases({
      {"success", "%r", With(EFI_SUCCESS), u"Success"},
      {"error 14", "%r", With(EFI_NOT_FOUND), u"Not Found"},
      {"error 33", "%r", With(EFI_COMPROMISED_DATA), u"Compromised Data"},
      {"warning 6 has no name", "%r", With(EFI_STATUS{6}), u"00000006"},
      {"error 34 has no name", "%r", With(EfiError(34)), u"00000022"},
      {"the error bit alone", "%r", With(EfiErrorBit), u"00000000"},
      {"high bits are not shown", "%r", With(EFI_STATUS{0x123400000005}), u"00000005"},
      {"largest code", "%r", With(EFI_STATUS{UINT64_MAX}), u"FFFFFFFF"},
      {"fallback under a width", "%12r", With(EfiError(34)), u"    00000022"},
      {"name under a precision", "%.3r", With(EFI_SUCCESS), u"Suc"},
      {"name left aligned", "%-12r|", With(EFI_UNSUPPORTED), u"Unsupported |"},
  });
}

} // namespace
