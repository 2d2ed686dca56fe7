// A fuzz target without libFuzzer: feeds LLVMFuzzerTestOneInput every file of the target's
// committed corpus (fuzz/corpus/<target>), then any files or folders named after it, so that the
// seeds and the reproducers of past findings run in every test run, with whatever compiler and
// sanitizers the build uses. A finding aborts, as under libFuzzer; the last name printed is the
// input that caused it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
// Only some targets have one; libFuzzer calls it once before the first input.
extern "C" int LLVMFuzzerInitialize(int* Count, char*** Arguments) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

// Path itself when it is a file, else the regular files below it, in name order.
std::vector<fs::path> InputsOf(const fs::path& Path) {
  if (!fs::is_directory(Path)) {
    return {Path};
  }
  std::vector<fs::path> Files;
  for (const auto& Entry : fs::recursive_directory_iterator(Path)) {
    if (Entry.is_regular_file()) {
      Files.push_back(Entry.path());
    }
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

} // namespace

int main(int Count, char** Arguments) {
  if (Count < 2) {
    std::fprintf(stderr, "usage: %s <target> [file or folder...]\n", Arguments[0]);
    return 2;
  }
  if (LLVMFuzzerInitialize != nullptr) {
    LLVMFuzzerInitialize(&Count, &Arguments);
  }
  const fs::path Corpus = testing_corpus::FuzzCorpusDir(Arguments[1]);
  std::vector<fs::path> Inputs = InputsOf(Corpus);
  if (!fs::is_directory(Corpus) || Inputs.empty()) {
    std::fprintf(stderr, "%s: no committed corpus\n", Corpus.c_str());
    return 1;
  }
  for (int Index = 2; Index < Count; ++Index) {
    std::vector<fs::path> More = InputsOf(Arguments[Index]);
    Inputs.insert(Inputs.end(), More.begin(), More.end());
  }
  for (const fs::path& Input : Inputs) {
    std::ifstream File(Input, std::ios::binary);
    if (!File) {
      std::fprintf(stderr, "%s: cannot be read\n", Input.c_str());
      return 1;
    }
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(File)),
                                  std::istreambuf_iterator<char>());
    std::printf("%s\n", Input.c_str());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
  }
  std::printf("%zu inputs, no finding\n", Inputs.size());
  return 0;
}
