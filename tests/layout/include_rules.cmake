# Run with cmake -P -DSOURCE_DIR=<root> -DRULE=<rule>: fails, naming each file and line, when a
# source breaks the include rule of its library (docs/architecture.md):
#   core    base/, print/, devicepath/ include only each other and the compiler's freestanding C
#           headers; driver/ also itself, and efi/ (what only the image needs) the driver too.
#           These files build the UEFI image, which has no other header (-nostdlibinc
#           -nostdinc++). dialect/ (the dialect reader, beside the core but not in the image)
#           includes the core and itself, freestanding as the core. web/module/ (the
#           WebAssembly module's pool and exports) includes the core, dialect/ and itself.
#   host    host/ includes no driver/, testing/ or tools/ header: the substitute is the driver's
#           platform, not a user of it. Nor {fmt}, CLI11 or nlohmann-json: the host libraries
#           (disk/ among them) are installed for other programs, print nothing and leave
#           messages, options and JSON to the tools.
#   tools   tools/common/ but its CLI11 glue (command_line.*) includes no CLI11: the output
#           library is for any program, whatever reads its command line.
#   tests   tests/, fuzz/ and bench/ include libraries, not the tools' internals: of tools/ only the
#           public headers of tools/common/ and the commands' interfaces the tool tests call
#           (ToolInterfaces below); everything else of a tool is tested by running it.
#   shared  fuzz/ and bench/ include headers of the source root or of their own folder, never
#           one of tests/, whose support is the tests' own (shared code lives in testing/).
cmake_minimum_required(VERSION 3.25)
foreach(Variable IN ITEMS SOURCE_DIR RULE)
  if(NOT DEFINED ${Variable})
    message(FATAL_ERROR "${Variable} is not set")
  endif()
endforeach()

# The headers a freestanding C implementation provides, which clang has for the image.
set(Freestanding float.h iso646.h limits.h stdalign.h stdarg.h stdbool.h stddef.h stdint.h
                 stdnoreturn.h)

set(Broken "")
# check(<folder> <allowed quoted prefixes> <allow standard headers: ON|OFF|FREESTANDING>
#       [<forbidden <...> prefixes>])
function(check Folder Prefixes Standard)
  set(ForbiddenSystem "${ARGV3}")
  file(GLOB_RECURSE Files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${Folder}/*.h"
       "${SOURCE_DIR}/${Folder}/*.cpp" "${SOURCE_DIR}/${Folder}/*.def")
  foreach(File IN LISTS Files)
    file(STRINGS "${SOURCE_DIR}/${File}" Lines REGEX "^[ \t]*#[ \t]*include")
    foreach(Line IN LISTS Lines)
      if(Line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(Header "${CMAKE_MATCH_1}")
        if(Standard STREQUAL "FREESTANDING" AND NOT Header IN_LIST Freestanding)
          string(APPEND Broken "  ${File}: <${Header}> is not a freestanding header\n")
        endif()
        foreach(Prefix IN LISTS ForbiddenSystem)
          if(Header MATCHES "^${Prefix}")
            string(APPEND Broken "  ${File}: <${Header}>\n")
          endif()
        endforeach()
      elseif(Line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(Header "${CMAKE_MATCH_1}")
        set(Allowed OFF)
        foreach(Prefix IN LISTS Prefixes)
          if(Prefix STREQUAL "<any>")
            set(Allowed ON)
          elseif(Prefix STREQUAL "<resolvable>")
            get_filename_component(Here "${SOURCE_DIR}/${File}" DIRECTORY)
            if(NOT Header MATCHES "^tests/" AND (EXISTS "${SOURCE_DIR}/${Header}" OR
                                                EXISTS "${Here}/${Header}"))
              set(Allowed ON)
            endif()
          elseif(Prefix MATCHES "^!")
            string(SUBSTRING "${Prefix}" 1 -1 Forbidden)
            if(NOT Header MATCHES "^${Forbidden}")
              set(Allowed ON)
            else()
              set(Allowed OFF)
              break()
            endif()
          elseif(Header MATCHES "^${Prefix}")
            set(Allowed ON)
          endif()
        endforeach()
        if(NOT Allowed)
          string(APPEND Broken "  ${File}: \"${Header}\"\n")
        endif()
      endif()
    endforeach()
  endforeach()
  set(Broken "${Broken}" PARENT_SCOPE)
endfunction()

if(RULE STREQUAL "core")
  foreach(Folder IN ITEMS base print devicepath)
    check(${Folder} "base/;print/;devicepath/" FREESTANDING)
  endforeach()
  check(dialect "base/;print/;devicepath/;dialect/" FREESTANDING)
  check(driver "base/;print/;devicepath/;driver/" FREESTANDING)
  check(efi "base/;print/;devicepath/;driver/;efi/" FREESTANDING)
  check(web/module "base/;print/;devicepath/;dialect/;web/module/" FREESTANDING)
elseif(RULE STREQUAL "host")
  check(host "!driver/;!testing/;!tools/;!fmt/;!CLI/;!nlohmann/" ON "fmt/;CLI/;nlohmann/")
elseif(RULE STREQUAL "tools")
  file(GLOB Glue RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/tools/common/command_line.*")
  set(Broken "")
  check(tools/common "<any>" ON "CLI/")
  foreach(File IN LISTS Glue)
    string(REGEX REPLACE "  ${File}: <CLI/[^>]*>\n" "" Broken "${Broken}")
  endforeach()
elseif(RULE STREQUAL "tests")
  # The commands as data (option structs and Run functions) and ssdt-publish's support library,
  # which the tool tests call without a process.
  set(ToolInterfaces tools/devpath/commands.h tools/devpath/boot_change_commands.h
      tools/publish/aml_volume.h tools/publish/fail_option.h tools/publish/pack.h
      tools/publish/processor_options.h tools/publish/run_record_wire.h tools/publish/status_names.h
      tools/publish/table_report.h)
  foreach(Folder IN ITEMS tests fuzz bench)
    file(GLOB_RECURSE Files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${Folder}/*.h"
         "${SOURCE_DIR}/${Folder}/*.cpp")
    foreach(File IN LISTS Files)
      file(STRINGS "${SOURCE_DIR}/${File}" Lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"tools/")
      foreach(Line IN LISTS Lines)
        string(REGEX MATCH "\"(tools/[^\"]+)\"" Quoted "${Line}")
        set(Header "${CMAKE_MATCH_1}")
        if(NOT Header MATCHES "^tools/common/[^/]+\\.h$" AND NOT Header IN_LIST ToolInterfaces)
          string(APPEND Broken "  ${File}: \"${Header}\" is a tool's internal header\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
elseif(RULE STREQUAL "shared")
  check(fuzz "<resolvable>" ON)
  check(bench "<resolvable>" ON)
else()
  message(FATAL_ERROR "unknown RULE ${RULE}")
endif()

if(Broken)
  message(FATAL_ERROR "includes that break the ${RULE} rule:\n${Broken}")
endif()
