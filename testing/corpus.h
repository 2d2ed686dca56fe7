// Where the committed inputs shared by tests, fuzz targets and benchmarks live: the corpus of
// real machines' device paths and the fuzz targets' corpora.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_corpus {

// The root of the source tree this build was configured from.
std::filesystem::path SourceDir();

// tests/data/device_paths.txt: whole device paths of the kinds real machines hold, in their
// full text form, one per line without the comment lines. Empty when the file cannot be read,
// so callers check the count they rely on.
std::vector<std::string> DevicePathTexts();
std::vector<std::u16string> DevicePathTexts16();

// fuzz/corpus/<Target>: a fuzz target's committed inputs (seeds and finding reproducers).
std::filesystem::path FuzzCorpusDir(std::string_view Target);

} // namespace testing_corpus
