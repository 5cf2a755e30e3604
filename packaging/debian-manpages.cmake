# Run by cpack once a package's files are in place and before it is made
# (CPACK_PRE_BUILD_SCRIPTS): Debian packages hold their manual pages
# compressed, as gzip -9n leaves them.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB_RECURSE pages LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*.[1-9]")
  list(FILTER pages INCLUDE REGEX "/share/man/man[1-9]/[^/]+\\.[1-9]$")
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9n "${page}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "rioconsole: gzip -9n ${page} failed (${result})")
    endif()
  endforeach()
endif()
