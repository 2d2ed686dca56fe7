// The one way the tools print a JSON document, and the one shape of a JSON error.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace tool {

using json = nlohmann::ordered_json;

// Prints Document on standard output, indented by two, and a line break; bytes that are no UTF-8
// become U+FFFD.
void PrintJson(const json& Document);

// {"error": {"message"}}: a failure that names no place in an input.
json ErrorDocument(const std::string& Message);
// {"error": {"input", "offset", "unit", "message"}}: a fault at Offset of Input, counted in Unit
// ("byte" or "character").
json ErrorDocument(const std::string& Input, uint64_t Offset, const char* Unit,
                   const std::string& Message);

} // namespace tool
