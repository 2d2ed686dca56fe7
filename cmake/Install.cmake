# cmake --install: the tools, the driver's .efi image, the host libraries (core, driver, hostfw)
# with the headers of base/, print/, devicepath/, driver/ and host/ under include/procssdt (so
# "devicepath/path/device_path_to_text.h" keeps its path), and the CMake package ProcessorSsdt,
# whose targets are ProcessorSsdt::core, ProcessorSsdt::driver and ProcessorSsdt::hostfw.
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

install(TARGETS procssdt_core procssdt_driver procssdt_hostfw EXPORT ProcessorSsdtTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS ssdt-publish devpath RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(Folder IN ITEMS base print devicepath driver host)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/${Folder}/"
    DESTINATION "${PROCSSDT_INSTALL_INCLUDEDIR}/${Folder}"
    FILES_MATCHING PATTERN "*.h" PATTERN "*.def")
endforeach()
if(PROCSSDT_EFI_IMAGES)
  # The image target is made once the whole project is configured; the generator expression
  # is read after that.
  install(FILES "$<TARGET_PROPERTY:ProcessorSsdtDxe,EFI_IMAGE_FILE>"
    DESTINATION "${PROCSSDT_INSTALL_EFIDIR}")
endif()

install(EXPORT ProcessorSsdtTargets NAMESPACE ProcessorSsdt::
  DESTINATION "${PROCSSDT_INSTALL_CMAKEDIR}")
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/ProcessorSsdtConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/ProcessorSsdtConfig.cmake"
  INSTALL_DESTINATION "${PROCSSDT_INSTALL_CMAKEDIR}"
  PATH_VARS PROCSSDT_INSTALL_INCLUDEDIR PROCSSDT_INSTALL_EFIDIR)
# Before 1.0 a minor version may change the interfaces.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/ProcessorSsdtConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ProcessorSsdtConfig.cmake"
              "${PROJECT_BINARY_DIR}/ProcessorSsdtConfigVersion.cmake"
  DESTINATION "${PROCSSDT_INSTALL_CMAKEDIR}")
