# PE32+ UEFI images for x86-64, compiled by clang++ and linked by lld-link, whatever compiler
# builds the host side. add_efi_image() makes one image; with CORE it also takes every source of
# the freestanding core (the global property PROCSSDT_CORE_SOURCES), read once the whole project
# has been configured so that a core source added anywhere is in the image.
#
# Sets PROCSSDT_EFI_TOOLCHAIN to ON when clang++ and lld-link were found, and PROCSSDT_EFI_IMAGES
# to ON when the driver image is built as well: also in the sanitizer configuration, where the
# image stays uninstrumented and the tests that load and run it exercise the instrumented host
# loader and tools. Small test images are built with the toolchain alone.

find_program(PROCSSDT_EFI_CXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15
                                    clang++-14 DOC "clang++ that compiles the UEFI image")
find_program(PROCSSDT_EFI_LINKER NAMES lld-link lld-link-19 lld-link-18 lld-link-17 lld-link-16
                                       lld-link-15 lld-link-14 DOC "lld-link that links the UEFI image")

set(PROCSSDT_EFI_TOOLCHAIN OFF)
set(PROCSSDT_EFI_IMAGES OFF)
if(NOT PROCSSDT_EFI_CXX OR NOT PROCSSDT_EFI_LINKER)
  message(STATUS "UEFI image: skipped, clang++ and lld-link are needed "
                 "(clang++: ${PROCSSDT_EFI_CXX}, lld-link: ${PROCSSDT_EFI_LINKER}); "
                 "install the Debian packages clang and lld")
else()
  set(PROCSSDT_EFI_TOOLCHAIN ON)
  set(PROCSSDT_EFI_IMAGES ON)
  message(STATUS "UEFI image: ${PROCSSDT_EFI_CXX} and ${PROCSSDT_EFI_LINKER}")
endif()

# What the images are built for. speed: -O2 for the code whose speed callers wait for, -Os or
# the size options for the rest of the driver image (below). size: everything -Oz without jump
# tables (a switch's table and its relocations outweigh its compares), each function in its own
# section so that the linker folds identical ones. PROCSSDT_EFI_IMAGE_BUDGET is the driver image's size that
# the test efi_image_size_budget holds it to.
set(PROCSSDT_EFI_OPTIMIZE speed CACHE STRING "UEFI images built for speed (-O2) or size (-Oz)")
set_property(CACHE PROCSSDT_EFI_OPTIMIZE PROPERTY STRINGS speed size)
set(PROCSSDT_EFI_SIZE_OPTIONS -Oz -fno-jump-tables -ffunction-sections -fdata-sections)
if(PROCSSDT_EFI_OPTIMIZE STREQUAL "speed")
  set(PROCSSDT_EFI_OPTIMIZE_OPTIONS -O2)
  set(PROCSSDT_EFI_LINK_OPTIMIZE /opt:noref)
  # 50 KiB: the engine, the flow and the text block for speed (the block writes the renderers'
  # common directives itself), renderers -Os with 8-bit formats and words; the parser names one
  # 8-bit text without pointers, which keeps the relocations within one 512-byte block of the
  # file; one small walk over AnyOutput for both format widths; number and GUID texts read in one
  # loop; the parsers of fixed-length nodes constant forms that one loop reads
  set(PROCSSDT_EFI_IMAGE_BUDGET 51200)
elseif(PROCSSDT_EFI_OPTIMIZE STREQUAL "size")
  set(PROCSSDT_EFI_OPTIMIZE_OPTIONS ${PROCSSDT_EFI_SIZE_OPTIONS})
  set(PROCSSDT_EFI_LINK_OPTIMIZE /opt:noref,icf)
  # 39 KiB: every format pair takes the one small walk of both widths and every piece of rendered
  # text goes to the engine; renderers' formats and words 8-bit; the parser names one 8-bit text
  # without pointers; the region search, checksum, GUID texts, number texts and status names a
  # byte or a name at a time (print/, base/, driver/: their __OPTIMIZE_SIZE__ branches); the
  # parsers' node forms
  set(PROCSSDT_EFI_IMAGE_BUDGET 39936)
else()
  message(FATAL_ERROR "PROCSSDT_EFI_OPTIMIZE is speed or size, not \"${PROCSSDT_EFI_OPTIMIZE}\"")
endif()

# In the speed build, the driver image's sources are built three ways (paths relative to the
# project). For speed: the format engine and the text measure it calls, the text block and the
# lookup every rendered node goes through, and the publication flow with its vectorized region
# scan and checksum. -Os: the node renderers and the whole-path walks, which hand their fields to
# the engine (0.9 to 1.1 times the time of -O2 per node kind, and smaller than -Oz for them). For
# size, the rest: parsers and text-to-value conversions (run when a text is typed, 1.2 to 1.3
# times -O2), pool and memory helpers (8-byte steps as written), compiler_support (it forwards to
# them), the path fault texts, and the engine's walk for the format pairs no caller makes.
set(PROCSSDT_EFI_SMALL_SOURCES "^(print/format_any_output|devicepath/path/path_fault)[.]cpp$")
set(PROCSSDT_EFI_SPEED_SOURCES
    "^(print/|base/text_length[.]cpp$|devicepath/totext/(text_buffer|device_node_to_text)[.]cpp$|driver/|efi/running_processor_facts[.]cpp$)")
set(PROCSSDT_EFI_BALANCED_SOURCES "^devicepath/(totext|path)/")
set(PROCSSDT_EFI_BALANCED_OPTIONS -Os -ffunction-sections -fdata-sections)

# Freestanding x86-64 UEFI code: no exceptions, RTTI or stack probes, no red zone (firmware
# interrupt handlers use the stack below RSP), and no header from the host: only the compiler's
# own <stdint.h>, <stddef.h> and <stdarg.h>.
set(PROCSSDT_EFI_COMPILE_OPTIONS
  --target=x86_64-unknown-windows -std=c++20 -ffreestanding -fno-exceptions -fno-rtti
  -fno-stack-protector -mno-red-zone -mno-stack-arg-probe -nostdlibinc -nostdinc++ -Wall -Wextra)
if(PROCSSDT_WERROR)
  list(APPEND PROCSSDT_EFI_COMPILE_OPTIONS -Werror)
endif()

# add_efi_image(Name ENTRY Symbol [SUBSYSTEM Subsystem] [CORE] SOURCES file...)
# Builds <binary dir>/<Name>.efi and its linker map <Name>.map, as part of the default build.
# The custom target <Name> carries their paths in the properties EFI_IMAGE_FILE and EFI_MAP_FILE.
# SUBSYSTEM is an lld-link /subsystem value (default efi_boot_service_driver). Sources see the
# project's source directory as their include root.
function(add_efi_image Name)
  cmake_parse_arguments(PARSE_ARGV 1 Image "CORE" "ENTRY;SUBSYSTEM" "SOURCES")
  if(NOT PROCSSDT_EFI_TOOLCHAIN)
    return()
  endif()
  if(NOT Image_ENTRY)
    message(FATAL_ERROR "add_efi_image(${Name}): ENTRY is required")
  endif()
  if(NOT Image_SUBSYSTEM)
    set(Image_SUBSYSTEM efi_boot_service_driver)
  endif()
  set(Sources)
  foreach(Source IN LISTS Image_SOURCES)
    get_filename_component(Path "${Source}" ABSOLUTE)
    list(APPEND Sources "${Path}")
  endforeach()
  set(Arguments "${Name}" "${CMAKE_CURRENT_BINARY_DIR}" "${Image_ENTRY}" "${Image_SUBSYSTEM}"
                "${Image_CORE}" ${Sources})
  if(Image_CORE)
    # Core folders may be added after this one: wait until the top level is done. A deferred
    # call expands its arguments when it runs, so they are written out here, quoted.
    set(Quoted)
    foreach(Argument IN LISTS Arguments)
      string(APPEND Quoted " [==[${Argument}]==]")
    endforeach()
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [==[${PROJECT_SOURCE_DIR}]==] \
                   CALL _procssdt_efi_image_rules ${Quoted})")
  else()
    _procssdt_efi_image_rules(${Arguments})
  endif()
endfunction()

function(_procssdt_efi_image_rules Name OutputDir Entry Subsystem WithCore)
  set(Sources ${ARGN})
  if(WithCore)
    get_property(CoreSources GLOBAL PROPERTY PROCSSDT_CORE_SOURCES)
    list(APPEND Sources ${CoreSources})
  endif()
  list(REMOVE_DUPLICATES Sources)

  set(ObjectDir "${OutputDir}/${Name}.objects")
  set(Objects)
  foreach(Source IN LISTS Sources)
    file(RELATIVE_PATH Relative "${PROJECT_SOURCE_DIR}" "${Source}")
    string(REPLACE "../" "__/" Relative "${Relative}")
    set(Object "${ObjectDir}/${Relative}.obj")
    set(Optimize ${PROCSSDT_EFI_OPTIMIZE_OPTIONS})
    if(WithCore AND PROCSSDT_EFI_OPTIMIZE STREQUAL "speed")
      if(Relative MATCHES "${PROCSSDT_EFI_SMALL_SOURCES}")
        set(Optimize ${PROCSSDT_EFI_SIZE_OPTIONS})
      elseif(Relative MATCHES "${PROCSSDT_EFI_SPEED_SOURCES}")
        set(Optimize -O2)
      elseif(Relative MATCHES "${PROCSSDT_EFI_BALANCED_SOURCES}")
        set(Optimize ${PROCSSDT_EFI_BALANCED_OPTIONS})
      else()
        set(Optimize ${PROCSSDT_EFI_SIZE_OPTIONS})
      endif()
    endif()
    add_custom_command(
      OUTPUT "${Object}"
      COMMAND "${PROCSSDT_EFI_CXX}" ${PROCSSDT_EFI_COMPILE_OPTIONS} ${Optimize} "-I${PROJECT_SOURCE_DIR}"
              -MD -MF "${Object}.d" -MT "${Object}" -c "${Source}" -o "${Object}"
      DEPENDS "${Source}"
      DEPFILE "${Object}.d"
      COMMENT "Compiling ${Relative} for the UEFI image ${Name}"
      VERBATIM)
    list(APPEND Objects "${Object}")
  endforeach()

  set(ImageFile "${OutputDir}/${Name}.efi")
  set(MapFile "${OutputDir}/${Name}.map")
  # /opt:noref keeps the library that the entry point does not reach: the image carries it.
  # (For size, and for the driver image, icf beside it folds functions of identical code into one;
  # the test images keep each function at its own address.)
  set(LinkOptimize ${PROCSSDT_EFI_LINK_OPTIMIZE})
  if(WithCore)
    set(LinkOptimize /opt:noref,icf)
  endif()
  # lld-link writes base relocations for every absolute address, and no import table with
  # /nodefaultlib and no import libraries.
  add_custom_command(
    OUTPUT "${ImageFile}" "${MapFile}"
    COMMAND "${PROCSSDT_EFI_LINKER}" /nologo /machine:x64 "/subsystem:${Subsystem}"
            "/entry:${Entry}" /nodefaultlib ${LinkOptimize} /Brepro "/out:${ImageFile}"
            "/map:${MapFile}" ${Objects}
    DEPENDS ${Objects}
    COMMENT "Linking the UEFI image ${Name}.efi"
    VERBATIM)
  add_custom_target(${Name} ALL DEPENDS "${ImageFile}")
  set_target_properties(${Name} PROPERTIES EFI_IMAGE_FILE "${ImageFile}" EFI_MAP_FILE "${MapFile}")
endfunction()
