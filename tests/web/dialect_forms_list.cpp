// Prints the dialect table (testing/dialect_forms.h) for the page's browser test, one JSON
// object a line: {"name": ..., "dialect": ..., "text": ...}.
#include <cstdio>

#include "testing/dialect_forms.h"

namespace {

void PrintJsonString(const char* Text) {
  std::putchar('"');
  for (const char* At = Text; *At != 0; ++At) {
    unsigned char Char = static_cast<unsigned char>(*At);
    if (Char == '"' || Char == '\\') {
      std::printf("\\%c", Char);
    } else if (Char < 0x20) {
      std::printf("\\u%04X", Char);
    } else {
      std::putchar(Char);
    }
  }
  std::putchar('"');
}

} // namespace

int main() {
  for (const testing_dialect::Form& Row : testing_dialect::kForms) {
    std::printf("{\"name\": ");
    PrintJsonString(Row.Name);
    std::printf(", \"dialect\": \"%s\", \"text\": ", DialectName(Row.Which));
    PrintJsonString(Row.Text);
    std::printf("}\n");
  }
  return 0;
}
