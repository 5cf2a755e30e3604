# Run by cpack once a package's files are in place and before it is made
# (CPACK_PRE_BUILD_SCRIPTS): Debian packages hold their manual pages, their
# changelog and their README compressed, as gzip -9n leaves them (no name,
# no time); the copyright file stays as it is.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB_RECURSE pages LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*.[1-9]")
  list(FILTER pages INCLUDE REGEX "/share/man/man[1-9]/[^/]+\\.[1-9]$")
  file(GLOB_RECURSE documents LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(FILTER documents INCLUDE REGEX "/share/doc/[^/]+/(changelog|README)$")
  foreach(file IN LISTS pages documents)
    execute_process(COMMAND gzip -9n "${file}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "rioconsole: gzip -9n ${file} failed (${result})")
    endif()
  endforeach()
endif()
