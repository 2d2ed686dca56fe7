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
      ->check(CLI::IsMember(devpath::DialectWordTexts()))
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

} // namespace devpath
