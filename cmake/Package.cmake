# cmake --build build --target package: two Debian packages made by CPack from the install
# components. procssdt holds what a user runs (runtime: the tools, their manual pages and bash
# completion, the driver's .efi image under /usr/lib/procssdt); procssdt-dev what a developer
# builds with (dev: the static libraries, their headers, the CMake package and procssdt.pc).
# Dependencies are read from what the tools link (dpkg-shlibdeps).
set(PROCSSDT_PACKAGE_CONTACT "procssdt maintainers <procssdt@example.org>")
set(PROCSSDT_PACKAGE_RELEASE 1)
# Each package carries its copyright, the project's changelog (CHANGELOG.md) and the packaging's
# own, in Debian's form, for the one release the build packs; both compressed as Debian keeps
# them. The date is SOURCE_DATE_EPOCH's when it is set, so that a rebuild makes the same files.
set(PackagingDir "${PROJECT_BINARY_DIR}/packaging")
string(TIMESTAMP PackageDate "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${PackagingDir}/changelog.Debian" "\
procssdt (${PROJECT_VERSION}-${PROCSSDT_PACKAGE_RELEASE}) unstable; urgency=medium

  * Packaged by CPack from the project's sources; their changes are in
    changelog.gz beside this file.

 -- ${PROCSSDT_PACKAGE_CONTACT}  ${PackageDate}
")
set(Changelogs "${PackagingDir}/changelog.gz" "${PackagingDir}/changelog.Debian.gz")
add_custom_command(OUTPUT ${Changelogs}
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2/changelog.gz\" && gzip -9nc \"$2/changelog.Debian\" > \"$2/changelog.Debian.gz\""
          sh "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PackagingDir}"
  DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PackagingDir}/changelog.Debian"
  COMMENT "Compressing the changelogs for the packages"
  VERBATIM)
add_custom_target(package_changelogs ALL DEPENDS ${Changelogs})
foreach(Package IN ITEMS procssdt procssdt-dev)
  if(Package STREQUAL procssdt)
    set(Component runtime)
  else()
    set(Component dev)
  endif()
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" ${Changelogs}
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${Package}" COMPONENT ${Component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME procssdt)
set(CPACK_PACKAGE_VENDOR "the procssdt authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${PROCSSDT_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PROCSSDT_PACKAGE_RELEASE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME procssdt)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION admin)
# CPack indents each line of a description and writes a blank line between paragraphs as
# Debian's " .".
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "UEFI device paths, boot entries and a processor SSDT driver
devpath converts UEFI device paths between their bytes and their text,
in the canonical form and in the forms efibootmgr and UEFI shells print,
and lists and changes the firmware's boot entries through efivarfs, each
change ordered so that no boot order ever names a missing entry.

ssdt-publish runs a UEFI DXE driver that publishes a processor-information
SSDT against a firmware substitute on Linux, and reports what it did;
the driver's image is installed under /usr/lib/procssdt.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME procssdt-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The CMake package names the driver's image of procssdt; the volume library needs liblzma.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "procssdt (= ${PROJECT_VERSION}), liblzma-dev")
set(CPACK_DEBIAN_DEV_DESCRIPTION "UEFI device-path text library and host firmware substitute (development)
Static C++20 libraries, their headers, the CMake package ProcessorSsdt
and the pkg-config file procssdt.pc: the device-path text library, the
processor SSDT driver's flow, the host firmware substitute with its
firmware-volume format and PE32+ loader, boot variables and disk
reading.")
include(CPack)
