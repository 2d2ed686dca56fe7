// A driver run as one JSON document for a script: what the text report says, as values, with
// the report's warnings and result line (docs/json/ssdt-publish.schema.json).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tools/publish/publish_run.h"
#include "tools/publish/run_report.h"

namespace publish {

using json = nlohmann::ordered_json;

// Command is "publish" for the plain command, "run" for a dispatch; Running says what ran
// ("DriverEntry", "x.efi, loaded at 0x..."). Record is null when the run ended without a record
// (Ended says how): the document then holds the volumes, the result and nulls.
json DescribeRun(const std::string& Command, const std::string& Running, const RunOptions& Options,
                 const RunRecord* Record, const RunReport* Report, const std::string& Ended = "");

} // namespace publish
