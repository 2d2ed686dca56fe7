// Paths of the committed corpora, from the source root that the build was configured with.
#include "testing/corpus.h"

#include <fstream>

namespace testing_corpus {

std::filesystem::path SourceDir() {
  return PROCSSDT_SOURCE_DIR;
}

std::vector<std::string> DevicePathTexts() {
  std::ifstream File(SourceDir() / "tests/data/device_paths.txt");
  std::vector<std::string> Texts;
  for (std::string Line; std::getline(File, Line);) {
    if (!Line.empty() && Line[0] != '#') {
      Texts.push_back(Line);
    }
  }
  return Texts;
}

std::vector<std::u16string> DevicePathTexts16() {
  std::vector<std::u16string> Texts;
  for (const std::string& Text : DevicePathTexts()) {
    Texts.emplace_back(Text.begin(), Text.end());
  }
  return Texts;
}

std::filesystem::path FuzzCorpusDir(std::string_view Target) {
  return SourceDir() / "fuzz/corpus" / Target;
}

} // namespace testing_corpus
