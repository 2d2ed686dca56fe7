// Text from firmware variables as a terminal shows it: characters that would move the cursor,
// recolour the screen or reorder the line are written as escapes, so that what a person reads
// is what the variable holds.
#pragma once

#include <string>
#include <string_view>

namespace tool {

// The escapes, for the help texts that state them.
constexpr const char* ShownTextRule =
    R"(Descriptions, optional-data text and paths are shown with their control
characters escaped: \t, \n and \r; other characters below U+0020 and U+007F as
\xHH (ESC is \x1B); U+0080 to U+009F, the line and paragraph separators
U+2028 and U+2029, the bidirectional controls and UCS-2 code units that are
half a surrogate pair as \uHHHH (U+0085 is \u0085). In descriptions and
optional-data text a backslash is shown as \\; in paths it is the path's own.
--json gives every text unescaped.)";

// Whether a backslash stands for itself (a path's separators) or is escaped as "\\".
enum class Backslash { Kept, Escaped };

// Text in UCS-2, each code unit one character, to UTF-8 with the escapes above.
std::string ShownText(std::u16string_view Text, Backslash Slash);
// Text in UTF-8 to UTF-8 with the escapes above; a byte that is no part of a well-formed
// sequence is shown as \xHH.
std::string ShownText(std::string_view Utf8, Backslash Slash);

} // namespace tool
