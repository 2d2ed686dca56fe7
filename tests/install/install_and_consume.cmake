# Run with cmake -P: installs BUILD_DIR into WORK_DIR/prefix and checks what landed there (only
# prefixed library files, only the public headers, each of which compiles on its own), then
# configures, builds and runs against that prefix only the consumer project of CONSUMER_DIR and
# the consumer that docs/library.md shows, taken from it as it is written there.
foreach(Variable IN ITEMS BUILD_DIR WORK_DIR CONSUMER_DIR EXAMPLE_DOC GENERATOR CXX_COMPILER)
  if(NOT DEFINED ${Variable})
    message(FATAL_ERROR "${Variable} is not set")
  endif()
endforeach()

function(run Step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE Result OUTPUT_VARIABLE Output
                  ERROR_VARIABLE Output)
  if(NOT Result EQUAL 0)
    message(FATAL_ERROR "${Step} failed (${Result}):\n${Output}")
  endif()
  set(LastOutput "${Output}" PARENT_SCOPE)
endfunction()

set(Prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${Prefix}")

set(Expected
  include/procssdt/base/uefi/efi_types.h
  include/procssdt/devicepath/path/device_path_to_text.h
  include/procssdt/devicepath/totext/device_node_to_text.h
  include/procssdt/host/firmware/firmware.h
  include/procssdt/print/format.h)
if(EXPECT_TOOLS)
  list(APPEND Expected bin/devpath bin/ssdt-publish)
endif()
foreach(Library IN ITEMS procssdt_core procssdt_dialect procssdt_driver procssdt_hostfacts
                        procssdt_host_support procssdt_volume procssdt_firmware procssdt_pe
                        procssdt_pathtext procssdt_machine)
  file(GLOB_RECURSE Found "${Prefix}/*/lib${Library}.a")
  if(NOT Found)
    message(FATAL_ERROR "lib${Library}.a not installed under ${Prefix}")
  endif()
endforeach()
file(GLOB_RECURSE Config "${Prefix}/*/cmake/ProcessorSsdt/ProcessorSsdtConfig.cmake")
file(GLOB_RECURSE ConfigVersion "${Prefix}/*/cmake/ProcessorSsdt/ProcessorSsdtConfigVersion.cmake")
if(NOT Config OR NOT ConfigVersion)
  message(FATAL_ERROR "the package configuration is not installed under ${Prefix}")
endif()
if(EXPECT_EFI_IMAGE)
  file(GLOB_RECURSE Image "${Prefix}/*/procssdt/ProcessorSsdtDxe.efi")
  if(NOT Image)
    message(FATAL_ERROR "ProcessorSsdtDxe.efi not installed under ${Prefix}")
  endif()
endif()
foreach(File IN LISTS Expected)
  if(NOT EXISTS "${Prefix}/${File}")
    message(FATAL_ERROR "${File} not installed under ${Prefix}")
  endif()
endforeach()
file(GLOB_RECURSE Sources "${Prefix}/*.cpp")
if(Sources)
  message(FATAL_ERROR "sources installed: ${Sources}")
endif()


# Everything in the library folder carries the project's name, so that nothing clashes with
# another package's files in a shared prefix such as /usr/local.
file(GLOB LibraryFiles RELATIVE "${Prefix}/lib" "${Prefix}/lib/*")
file(GLOB Lib64Files RELATIVE "${Prefix}/lib64" "${Prefix}/lib64/*")
foreach(File IN LISTS LibraryFiles Lib64Files)
  if(NOT File MATCHES "^(libprocssdt_.*\\.a|procssdt|cmake|pkgconfig)$")
    message(FATAL_ERROR "lib/${File}: an installed library file without the project prefix")
  endif()
endforeach()
file(GLOB PkgConfigFiles RELATIVE "${Prefix}" "${Prefix}/lib*/pkgconfig/*")
foreach(File IN LISTS PkgConfigFiles)
  if(NOT File MATCHES "/pkgconfig/procssdt\\.pc$")
    message(FATAL_ERROR "${File}: an installed pkg-config file of another name")
  endif()
endforeach()
file(GLOB CMakeFolders RELATIVE "${Prefix}" "${Prefix}/lib*/cmake/*")
foreach(Folder IN LISTS CMakeFolders)
  if(NOT Folder MATCHES "/cmake/ProcessorSsdt$")
    message(FATAL_ERROR "${Folder}: an installed CMake package of another name")
  endif()
endforeach()

# Exactly the public headers and what they include, each usable on its own with the installed
# package: a header that needs one not installed fails to compile here.
file(READ "${BUILD_DIR}/procssdt_installed_headers.txt" PublicHeaders)
file(GLOB_RECURSE InstalledHeaders RELATIVE "${Prefix}/include/procssdt"
     "${Prefix}/include/procssdt/*")
list(SORT InstalledHeaders)
if(NOT InstalledHeaders STREQUAL PublicHeaders)
  message(FATAL_ERROR "installed headers:\n  ${InstalledHeaders}\nare not the public ones:\n  "
                      "${PublicHeaders}")
endif()
set(HeadersDir "${WORK_DIR}/headers")
set(HeaderSources)
foreach(Header IN LISTS PublicHeaders)
  string(MAKE_C_IDENTIFIER "${Header}" Name)
  # Twice: the second include must be a no-op.
  file(WRITE "${HeadersDir}/${Name}.cpp" "#include \"${Header}\"\n#include \"${Header}\"\n")
  list(APPEND HeaderSources "${Name}.cpp")
endforeach()
file(WRITE "${HeadersDir}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(ProcessorSsdtHeaders LANGUAGES CXX)
find_package(ProcessorSsdt 0.1 REQUIRED)
add_library(headers OBJECT ${HeaderSources})
target_compile_options(headers PRIVATE -Wall -Wextra -Werror)
target_link_libraries(headers PRIVATE ProcessorSsdt::driver ProcessorSsdt::hostfw)
")
run("configuring the header check" "${CMAKE_COMMAND}" -S "${HeadersDir}" -B "${HeadersDir}/build"
    -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${Prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run("compiling each installed header" "${CMAKE_COMMAND}" --build "${HeadersDir}/build")

set(ConsumerBuild "${WORK_DIR}/consumer")
run("configuring the consumer" "${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${ConsumerBuild}"
    -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${Prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DEXPECT_EFI_IMAGE=${EXPECT_EFI_IMAGE}")
run("building the consumer" "${CMAKE_COMMAND}" --build "${ConsumerBuild}")
run("running the consumer" "${ConsumerBuild}/consumer")
message(STATUS "${LastOutput}")

# The documented consumer: each file is the fenced block after the line
# "<!-- install test: <file> -->", built with nothing added, in the compiler's default standard.
file(READ "${EXAMPLE_DOC}" ExampleText)
set(ExampleDir "${WORK_DIR}/documented_consumer")
foreach(File IN ITEMS CMakeLists.txt main.cpp)
  string(FIND "${ExampleText}" "<!-- install test: ${File} -->\n```" Start)
  if(Start EQUAL -1)
    message(FATAL_ERROR "${EXAMPLE_DOC} has no block marked <!-- install test: ${File} -->")
  endif()
  string(SUBSTRING "${ExampleText}" ${Start} -1 Block)
  string(FIND "${Block}" "\n" FenceLine)        # the marker line
  math(EXPR FenceLine "${FenceLine} + 1")
  string(SUBSTRING "${Block}" ${FenceLine} -1 Block)
  string(FIND "${Block}" "\n" BodyStart)        # the opening fence line
  math(EXPR BodyStart "${BodyStart} + 1")
  string(SUBSTRING "${Block}" ${BodyStart} -1 Block)
  string(FIND "${Block}" "\n```" BodyEnd)
  if(BodyEnd EQUAL -1)
    message(FATAL_ERROR "${EXAMPLE_DOC}: the block of ${File} is not closed")
  endif()
  math(EXPR BodyEnd "${BodyEnd} + 1")
  string(SUBSTRING "${Block}" 0 ${BodyEnd} Body)
  file(WRITE "${ExampleDir}/${File}" "${Body}")
endforeach()
run("configuring the documented consumer" "${CMAKE_COMMAND}" -S "${ExampleDir}"
    -B "${ExampleDir}/build" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_PREFIX_PATH=${Prefix}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run("building the documented consumer" "${CMAKE_COMMAND}" --build "${ExampleDir}/build")
# The example names its program show_path.
run("running the documented consumer" "${ExampleDir}/build/show_path")
message(STATUS "documented consumer: ${LastOutput}")
