# One list of core sources, built twice: into the host libraries (`core` for base, print and
# devicepath, `driver` for the driver) and into the target image. Each core folder calls
# core_sources(<target> file...).
define_property(GLOBAL PROPERTY PROCSSDT_CORE_SOURCES
  BRIEF_DOCS "Freestanding core sources"
  FULL_DOCS "Sources of the freestanding core, as absolute paths.")

function(core_sources Target)
  foreach(Source IN LISTS ARGN)
    get_filename_component(Path "${Source}" ABSOLUTE)
    target_sources(${Target} PRIVATE "${Path}")
    set_property(GLOBAL APPEND PROPERTY PROCSSDT_CORE_SOURCES "${Path}")
  endforeach()
endfunction()
