// The tool tests keep every JSON document a tool printed, so that one test after them checks
// each against the schema of its command (docs/json/, tests/tools/check_json_schemas.py).
#pragma once

#include <string>

namespace testing_json {

// The schema a command line's --json document follows: "text", "boot", "boot-create"... for
// devpath, "ssdt-publish" for ssdt-publish; empty for another program or when Arguments (a shell
// word list) do not ask for --json.
std::string SchemaOf(const std::string& Program, const std::string& Arguments);

// Keeps Output, the standard output of a command whose document follows Schema, when it is a
// JSON object (it starts with "{"), in the capture folder, one file per document.
void Capture(const std::string& Schema, const std::string& Output);

} // namespace testing_json
