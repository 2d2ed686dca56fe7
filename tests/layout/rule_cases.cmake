# Run with cmake -P -DRULES=<include_rules.cmake> -DWORK_DIR=<folder>: each row puts one source
# with one include line into an otherwise empty tree and runs a rule over it; the rule must fail
# on the rows marked refused, naming the file, and pass on the others.
cmake_minimum_required(VERSION 3.25)
foreach(Variable IN ITEMS RULES WORK_DIR)
  if(NOT DEFINED ${Variable})
    message(FATAL_ERROR "${Variable} is not set")
  endif()
endforeach()

# Rows of <name>|<rule>|<file>|<include line>|<refused or allowed>.
set(Cases
  # The disk library is a host library like the others: no tool code, no output libraries.
  "disk includes a tool header|host|host/disk/gpt_partition.cpp|#include \"tools/devpath/command_files.h\"|refused"
  "disk includes fmt|host|host/disk/disk_device.cpp|#include <fmt/format.h>|refused"
  "disk includes CLI11|host|host/disk/disk_partition.h|#include <CLI/CLI.hpp>|refused"
  "disk includes nlohmann-json|host|host/disk/disk_partition.cpp|#include <nlohmann/json.hpp>|refused"
  "disk includes fmt in quotes|host|host/disk/disk_device.cpp|#include \"fmt/core.h\"|refused"
  "disk includes the test support|host|host/disk/disk_device.cpp|#include \"testing/sfdisk_image.h\"|refused"
  "volume includes fmt|host|host/volume/volume_reader.cpp|#include <fmt/format.h>|refused"
  "pathtext includes a tool header|host|host/pathtext/path_text.cpp|#include \"tools/devpath/commands.h\"|refused"
  "pathtext includes nlohmann-json|host|host/pathtext/meaning_check.h|#include <nlohmann/json.hpp>|refused"
  "bootvar includes a tool header|host|host/bootvar/variable_store.cpp|#include \"tools/devpath/commands.h\"|refused"
  "bootvar includes fmt|host|host/bootvar/load_option.cpp|#include <fmt/format.h>|refused"
  "bootvar includes CLI11|host|host/bootvar/change_plan.h|#include <CLI/CLI.hpp>|refused"
  "bootvar includes nlohmann-json|host|host/bootvar/boot_entries.h|#include <nlohmann/json.hpp>|refused"
  "support includes fmt|host|host/support/output_file.cpp|#include <fmt/format.h>|refused"
  # The tools' output library is for any program: CLI11 only in its command-line glue.
  "tool output includes CLI11|tools|tools/common/reporter.cpp|#include <CLI/CLI.hpp>|refused"
  "tool output header includes CLI11|tools|tools/common/run_main.h|#include <CLI/App.hpp>|refused"
  "tool glue includes CLI11|tools|tools/common/command_line.h|#include <CLI/CLI.hpp>|allowed"
  # Tests, fuzz targets and benchmarks include libraries, not a tool's internals.
  "test includes a tool printer|tests|tests/tools/listing_test.cpp|#include \"tools/devpath/boot_report.h\"|refused"
  "fuzz target includes a tool file|tests|fuzz/load_option_fuzzer.cpp|#include \"tools/devpath/command_files.h\"|refused"
  "benchmark includes a tool file|tests|bench/devicepath/dialect_bench.cpp|#include \"tools/publish/run_report.h\"|refused"
  "test includes the tool output library|tests|tests/tools/shown_test.cpp|#include \"tools/common/shown_text.h\"|allowed"
  "test includes the commands|tests|tests/tools/boot_test.cpp|#include \"tools/devpath/boot_change_commands.h\"|allowed"
  # What a host library may include.
  "disk includes host support|host|host/disk/gpt_partition.cpp|#include \"host/support/byte_reader.h\"|allowed"
  "disk includes liblzma|host|host/disk/gpt_partition.cpp|#include <lzma.h>|allowed"
  "disk includes the core|host|host/disk/disk_partition.h|#include \"base/uefi/efi_types.h\"|allowed"
)

set(Failed "")
set(Index 0)
foreach(Case IN LISTS Cases)
  string(REPLACE "|" ";" Fields "${Case}")
  list(GET Fields 0 Name)
  list(GET Fields 1 Rule)
  list(GET Fields 2 File)
  list(GET Fields 3 Line)
  list(GET Fields 4 Expected)
  set(Tree "${WORK_DIR}/case${Index}")
  math(EXPR Index "${Index} + 1")
  file(REMOVE_RECURSE "${Tree}")
  file(WRITE "${Tree}/${File}" "// One include.\n${Line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${Tree} -DRULE=${Rule} -P ${RULES}
                  RESULT_VARIABLE Exit OUTPUT_VARIABLE Output ERROR_VARIABLE Output)
  if(Expected STREQUAL "refused")
    if(Exit EQUAL 0)
      string(APPEND Failed "  ${Name}: the ${Rule} rule let ${File} through\n")
    elseif(NOT Output MATCHES "${File}")
      string(APPEND Failed "  ${Name}: the ${Rule} rule failed without naming ${File}:\n${Output}\n")
    endif()
  elseif(NOT Exit EQUAL 0)
    string(APPEND Failed "  ${Name}: the ${Rule} rule refused ${File}:\n${Output}\n")
  endif()
  file(REMOVE_RECURSE "${Tree}")
endforeach()

if(Failed)
  message(FATAL_ERROR "include rules that do not hold:\n${Failed}")
endif()
