// JSON documents of the tool tests kept for the schema check (json_capture.h).
#include "testing/json_capture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace testing_json {
namespace {

// The words of a shell word list, single quotes removed: enough to find a command's name.
std::vector<std::string> Words(const std::string& Arguments) {
  std::vector<std::string> Found;
  std::string Word;
  bool Quoted = false;
  bool Any = false;
  for (char Char : Arguments) {
    if (Char == '\'') {
      Quoted = !Quoted;
      Any = true;
    } else if (!Quoted && (Char == ' ' || Char == '\t' || Char == '\n')) {
      if (Any) {
        Found.push_back(Word);
      }
      Word.clear();
      Any = false;
    } else {
      Word += Char;
      Any = true;
    }
  }
  if (Any) {
    Found.push_back(Word);
  }
  return Found;
}

} // namespace

std::string SchemaOf(const std::string& Program, const std::string& Arguments) {
  std::vector<std::string> List = Words(Arguments);
  bool Json = false;
  for (const std::string& Word : List) {
    if (Word == "--") {
      break;
    }
    Json = Json || Word == "--json";
  }
  if (!Json) {
    return "";
  }
  std::string Tool = std::filesystem::path(Program).filename().string();
  if (Tool == "ssdt-publish") {
    return Tool;
  }
  if (Tool != "devpath") {
    // Other programs (sfdisk) are no part of the project.
    return "";
  }
  static const std::set<std::string> Commands = {"text",   "bytes",  "check",
                                                 "device", "locate", "boot"};
  static const std::set<std::string> BootCommands = {
      "make", "create", "delete", "order", "next", "timeout", "set", "export", "import", "check"};
  for (size_t Index = 0; Index < List.size(); ++Index) {
    if (Commands.count(List[Index]) == 0) {
      continue;
    }
    if (List[Index] != "boot") {
      return List[Index];
    }
    for (size_t Next = Index + 1; Next < List.size(); ++Next) {
      if (BootCommands.count(List[Next]) != 0) {
        return "boot-" + List[Next];
      }
    }
    return "boot";
  }
  // An option error before any command: the error document.
  return "error";
}

void Capture(const std::string& Schema, const std::string& Output) {
  if (Schema.empty() || Output.empty() || Output.front() != '{') {
    return;
  }
  static std::atomic<unsigned> Count{0};
  std::error_code Ignored;
  std::filesystem::create_directories(PROCSSDT_JSON_CAPTURE_DIR, Ignored);
  std::ostringstream Name;
  Name << PROCSSDT_JSON_CAPTURE_DIR << "/" << Schema << "." << getpid() << "." << Count++
       << ".json";
  std::ofstream(Name.str(), std::ios::binary) << Output;
}

} // namespace testing_json
