// The options several devpath commands share (shared_options.h).
#include "tools/devpath/shared_options.h"

#include "host/pathtext/dialect_choice.h"

namespace devpath {

void AddDialectOption(CLI::App* Command, std::string* Dialect, const char* What) {
  Command
      ->add_option("--dialect", *Dialect,
                   std::string("how ") + What +
                       " is written: canonical, efibootmgr (as efibootmgr -v prints it), legacy "
                       "(efibootmgr before 0.11), shell (older UEFI shells), or auto: canonical, "
                       "and a dialect only where the canonical reading fails")
      ->check(CLI::IsMember(host::DialectWordTexts()))
      ->capture_default_str();
}

void AddRenderFlags(CLI::App* Command, bool* DisplayOnly, bool* Shortcuts) {
  Command->add_flag("--display-only", *DisplayOnly,
                    "the shorter display form of some nodes (DisplayOnly); not always parseable");
  Command->add_flag("--shortcuts", *Shortcuts,
                    "well-known vendor nodes by their own names, VenUtf8() (AllowShortcuts)");
}

void AddLenientFlag(CLI::App* Command, bool* Lenient) {
  Command->add_flag("--lenient", *Lenient,
                    "take a path text whose parameters the parse does not keep as written, "
                    "with a warning on standard error");
}

void AddDataOptions(CLI::App* Command, OptionalDataOptions* Data) {
  auto* Text = Command->add_option("--data-text", Data->Text,
                                   "optional data: this text's bytes (UTF-8), as efibootmgr "
                                   "passes a loader's arguments");
  auto* Ucs2 = Command->add_option("--data-ucs2", Data->Ucs2,
                                   "optional data: this text in UCS-2 (efibootmgr -u)");
  auto* File = Command->add_option("--data-file", Data->File,
                                   "optional data: this file's bytes (- for standard input)");
  auto* Hex = Command->add_option("--data-hex", Data->Hex, "optional data: hexadecimal bytes");
  Text->excludes(Ucs2)->excludes(File)->excludes(Hex);
  Ucs2->excludes(File)->excludes(Hex);
  File->excludes(Hex);
}

} // namespace devpath
