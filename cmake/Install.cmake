# cmake --install: the tools, the driver's .efi image, the host libraries (core, dialect, driver,
# hostfacts, host_support, volume, firmware, pe, bootvar, disk, pathtext, machine, and hostfw for
# all of the host side) with their
# public headers under include/procssdt (so "devicepath/path/device_path_to_text.h" keeps its
# path), and the CMake package ProcessorSsdt, whose targets are ProcessorSsdt::<library>. The
# library files carry the project prefix (libprocssdt_core.a, ...), so that they cannot clash with
# others in a shared lib folder. What a user runs is the component "runtime", what a developer
# builds with "dev": the two Debian packages (cmake/Package.cmake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PROCSSDT_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/procssdt")
set(PROCSSDT_INSTALL_EFIDIR "${CMAKE_INSTALL_LIBDIR}/procssdt")
set(PROCSSDT_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ProcessorSsdt")

target_include_directories(procssdt_core PUBLIC $<INSTALL_INTERFACE:${PROCSSDT_INSTALL_INCLUDEDIR}>)
if(PROCSSDT_SANITIZE)
  # Instrumented libraries need the sanitizer runtimes in whatever links them.
  target_link_options(procssdt_core INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()

install(TARGETS procssdt_core procssdt_dialect procssdt_driver procssdt_hostfacts
                procssdt_host_support procssdt_volume procssdt_firmware procssdt_pe
                procssdt_bootvar procssdt_disk procssdt_pathtext procssdt_machine procssdt_hostfw
  EXPORT ProcessorSsdtTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
if(PROCSSDT_TOOLS)
  install(TARGETS ssdt-publish devpath RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()

# The public headers: what a user of the installed libraries includes, and every header of the
# project that those include in turn (found by following their #include "..." lines), since a
# header is only usable with what it includes. Nothing else of the tree is installed.
set(PROCSSDT_PUBLIC_HEADERS
  # core
  base/uefi/*.h
  base/saved_tables.h
  base/memory.h
  base/pool.h
  base/number_text.h
  base/address_text.h
  base/byte_text.h
  print/format.h
  devicepath/model/*.h
  devicepath/totext/device_node_to_text.h
  devicepath/fromtext/text_to_device_node.h
  devicepath/path/device_path_to_text.h
  devicepath/path/text_to_device_path.h
  # driver
  driver/driver_entry.h
  driver/publish_processor_table.h
  driver/processor_info_area.h
  # host firmware substitute, volume format, PE loader and disk reader
  host/firmware/firmware.h
  host/firmware/acpi_table_recorder.h
  host/volume/volume_image.h
  host/volume/volume_writer.h
  host/volume/driver_sections.h
  host/firmware/dependency_evaluator.h
  host/pe/pe_image.h
  host/pe/volume_dispatch.h
  host/disk/disk_device.h
  host/disk/disk_partition.h
  host/pathtext/*.h
  host/machine/*.h
  host/support/text_encoding.h
  # host boot variables
  host/bootvar/*.h
  host/support/output_file.h
  hostfacts/host_processor_facts.h
)

# procssdt_header_closure(<out list> header...): the headers named (globs allowed, relative to
# the source root) and all project headers they include, directly or not, relative paths sorted.
function(procssdt_header_closure Out)
  set(Pending)
  foreach(Pattern IN LISTS ARGN)
    file(GLOB Matches RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/${Pattern}")
    if(NOT Matches)
      message(FATAL_ERROR "public header ${Pattern}: no such file")
    endif()
    list(APPEND Pending ${Matches})
  endforeach()
  set(Seen)
  while(Pending)
    list(POP_FRONT Pending Header)
    if(Header IN_LIST Seen)
      continue()
    endif()
    list(APPEND Seen "${Header}")
    file(STRINGS "${PROJECT_SOURCE_DIR}/${Header}" Lines REGEX "^#include \"[^\"]+\"")
    foreach(Line IN LISTS Lines)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" Included "${Line}")
      if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${Included}")
        message(FATAL_ERROR "${Header} includes \"${Included}\", which is not under the source root")
      endif()
      list(APPEND Pending "${Included}")
    endforeach()
  endwhile()
  list(SORT Seen)
  set(${Out} "${Seen}" PARENT_SCOPE)
endfunction()

procssdt_header_closure(PROCSSDT_INSTALLED_HEADERS ${PROCSSDT_PUBLIC_HEADERS})
foreach(Header IN LISTS PROCSSDT_INSTALLED_HEADERS)
  get_filename_component(Folder "${Header}" DIRECTORY)
  install(FILES "${PROJECT_SOURCE_DIR}/${Header}"
    DESTINATION "${PROCSSDT_INSTALL_INCLUDEDIR}/${Folder}" COMPONENT dev)
endforeach()
# The install test compiles each installed header on its own.
file(WRITE "${PROJECT_BINARY_DIR}/procssdt_installed_headers.txt"
  "${PROCSSDT_INSTALLED_HEADERS}")
if(PROCSSDT_EFI_IMAGES)
  # The image target is made once the whole project is configured; the generator expression
  # is read after that.
  install(FILES "$<TARGET_PROPERTY:ProcessorSsdtDxe,EFI_IMAGE_FILE>"
    DESTINATION "${PROCSSDT_INSTALL_EFIDIR}" COMPONENT runtime)
endif()

install(EXPORT ProcessorSsdtTargets NAMESPACE ProcessorSsdt::
  DESTINATION "${PROCSSDT_INSTALL_CMAKEDIR}" COMPONENT dev)
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/ProcessorSsdtConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/ProcessorSsdtConfig.cmake"
  INSTALL_DESTINATION "${PROCSSDT_INSTALL_CMAKEDIR}"
  PATH_VARS PROCSSDT_INSTALL_INCLUDEDIR PROCSSDT_INSTALL_EFIDIR)
# Before 1.0 a minor version may change the interfaces.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/ProcessorSsdtConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ProcessorSsdtConfig.cmake"
              "${PROJECT_BINARY_DIR}/ProcessorSsdtConfigVersion.cmake"
  DESTINATION "${PROCSSDT_INSTALL_CMAKEDIR}" COMPONENT dev)

# procssdt.pc, for builds that find libraries with pkg-config: every library in link order, the
# headers' root and C++20, liblzma through its own .pc file.
# Instrumented libraries need the sanitizer runtimes in whatever links them, as above.
set(PROCSSDT_PC_LINK_OPTIONS "")
if(PROCSSDT_SANITIZE)
  set(PROCSSDT_PC_LINK_OPTIONS "-fsanitize=address,undefined")
endif()
file(RELATIVE_PATH PROCSSDT_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file("${PROJECT_SOURCE_DIR}/cmake/procssdt.pc.in" "${PROJECT_BINARY_DIR}/procssdt.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/procssdt.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT dev)
