// The identifier parameters of the ACPI nodes (HID and CID): the renderers write an identifier
// as an EISA text when it is one and as a number otherwise, and both read back here.
#pragma once

#include <stdint.h>

// The 32-bit identifier of Text. A number, "0x" or "0X" and hexadecimal digits or decimal digits
// only, is that number (its low 32 bits, as TextToNumber reads it); any other text is an EISA
// identifier, read by EisaIdTextToValue.
uint32_t AcpiIdTextToValue(const char16_t* Text);

// Whether AcpiIdTextToValue reads every character of Text: a number that fits in 32 bits, "0x"
// and at least one hexadecimal digit or decimal digits only; or an EISA identifier, three
// letters (A to Z, a to z, or the characters 0x40 to 0x5F that the renderers give the codes 0
// and 27 to 31) and four hexadecimal digits. Other texts lose characters in the conversion.
bool IsAcpiIdText(const char16_t* Text);
