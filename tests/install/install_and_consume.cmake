# Run with cmake -P: installs BUILD_DIR into WORK_DIR/prefix, checks what landed there, then
# configures, builds and runs the consumer project of CONSUMER_DIR against that prefix only.
foreach(Variable IN ITEMS BUILD_DIR WORK_DIR CONSUMER_DIR GENERATOR CXX_COMPILER)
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
  bin/devpath
  bin/ssdt-publish
  include/procssdt/base/uefi/efi_types.h
  include/procssdt/devicepath/path/device_path_to_text.h
  include/procssdt/devicepath/totext/device_node_to_text.h
  include/procssdt/host/firmware/firmware.h
  include/procssdt/print/format.h)
foreach(Library IN ITEMS procssdt_core procssdt_driver procssdt_hostfacts procssdt_host_support
                        procssdt_volume procssdt_firmware procssdt_pe)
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

set(ConsumerBuild "${WORK_DIR}/consumer")
run("configuring the consumer" "${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${ConsumerBuild}"
    -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${Prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DEXPECT_EFI_IMAGE=${EXPECT_EFI_IMAGE}")
run("building the consumer" "${CMAKE_COMMAND}" --build "${ConsumerBuild}")
run("running the consumer" "${ConsumerBuild}/consumer")
message(STATUS "${LastOutput}")
