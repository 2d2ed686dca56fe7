// The outputs of a command checked against its inputs and each other before anything runs: an
// output that is an input file, or another output, would be replaced by it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace publish {

// A file a command line names, with the option that names it ("--table-out", "volume").
struct NamedFile {
  std::string Option;
  std::string Path;
};

// The refusal of the first output that is the same file as an input or an earlier output,
// "--table-out v.fv: the same file as volume v.fv; writing it would replace that", or nothing.
// Files compare by device and inode, through any path or symbolic link; outputs that do not
// exist yet by their absolute paths (an input that does not exist is left to its reading). Empty
// paths are options not given; devices and FIFOs (/dev/null twice) never clash.
std::optional<std::string> OutputClash(const std::vector<NamedFile>& Inputs,
                                       const std::vector<NamedFile>& Outputs);

} // namespace publish
