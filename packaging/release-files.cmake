# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): the
# zip made again, its entries in a fixed order, and SHA256SUMS beside the
# packages, for sha256sum -c.

if(CPACK_GENERATOR STREQUAL "ZIP")
  # CPack adds a folder's files in the order the file system lists them; the
  # zip is made again from the same files, sorted by name. Its entries have
  # the time of SOURCE_DATE_EPOCH (cpack-options.cmake), in UTC.
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(folder "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
    get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}"
         "${CPACK_TEMPORARY_DIRECTORY}/*")
    list(SORT files)
    string(REPLACE ";" "\n" listing "${files}")
    file(WRITE "${folder}/${top}.files" "${listing}\n")
    file(REMOVE "${package}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${package}" --format=zip
                            "--files-from=${folder}/${top}.files"
                    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "rioconsole: making ${package} again failed (${result})")
    endif()
  endforeach()
endif()

set(sums "")
set(names "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  list(APPEND names "${name}")
endforeach()
list(SORT names)
foreach(name IN LISTS names)
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(this "${package}" NAME)
    if(this STREQUAL name)
      file(SHA256 "${package}" sum)
      string(APPEND sums "${sum}  ${name}\n")
    endif()
  endforeach()
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sums}")
