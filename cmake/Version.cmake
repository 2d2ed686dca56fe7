# PROCSSDT_VERSION_TEXT: what --version prints after the tool's name. The project's version, and,
# when built from a git checkout, what `git describe` says of the commit: "0.1.0 (git 5cb9571)",
# or "0.1.0 (git v0.1.0-3-g5cb9571)" past a tag. Without git or outside a checkout (a source
# archive), the project's version alone. Read at configure time; configure runs again when the
# checkout moves to another commit.
set(PROCSSDT_VERSION_TEXT "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --always
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    RESULT_VARIABLE DescribeResult OUTPUT_VARIABLE Described ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(DescribeResult EQUAL 0 AND Described)
    set(PROCSSDT_VERSION_TEXT "${PROJECT_VERSION} (git ${Described})")
  endif()
  # The reflog of HEAD changes with every commit and checkout.
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --absolute-git-dir
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    RESULT_VARIABLE GitDirResult OUTPUT_VARIABLE GitDir ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(GitDirResult EQUAL 0 AND EXISTS "${GitDir}/logs/HEAD")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${GitDir}/logs/HEAD")
  endif()
endif()
message(STATUS "Version: ${PROCSSDT_VERSION_TEXT}")
