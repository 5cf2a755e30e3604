# What every build shares of a release: the copyright line, the time that
# stands for the build wherever a package records one, and the hardening of
# the binaries.

# LICENSE is the one home of the copyright line; the packages and the
# Windows version resource take it from there.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE RIOCONSOLE_COPYRIGHT REGEX "^Copyright \\(c\\) "
     LIMIT_COUNT 1)
if(NOT RIOCONSOLE_COPYRIGHT)
  message(FATAL_ERROR "rioconsole: LICENSE has no line 'Copyright (c) YEAR HOLDER'")
endif()
string(REGEX REPLACE "^Copyright \\(c\\) ([0-9, -]+) (.+)$" "\\1" RIOCONSOLE_COPYRIGHT_YEARS
       "${RIOCONSOLE_COPYRIGHT}")
string(REGEX REPLACE "^Copyright \\(c\\) ([0-9, -]+) (.+)$" "\\2" RIOCONSOLE_AUTHORS
       "${RIOCONSOLE_COPYRIGHT}")

# The packages' times: SOURCE_DATE_EPOCH when it is set, else the time of the
# last commit, else the time of CHANGELOG.md in a tree without git, so that
# two builds of the same sources make the same packages.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(RIOCONSOLE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(RIOCONSOLE_SOURCE_DATE_EPOCH "")
  find_program(RIOCONSOLE_GIT git)
  if(RIOCONSOLE_GIT AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${RIOCONSOLE_GIT} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commit_time
                    RESULT_VARIABLE result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(result EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(RIOCONSOLE_SOURCE_DATE_EPOCH ${commit_time})
    endif()
  endif()
  if(NOT RIOCONSOLE_SOURCE_DATE_EPOCH)
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CHANGELOG.md RIOCONSOLE_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()

# Hardened as Debian builds its own packages. Not under the sanitizers or
# libFuzzer, which bring their own checks.
if(NOT RIOCONSOLE_SANITIZE AND NOT RIOCONSOLE_FUZZ)
  if(WIN32)
    # Address space layout randomisation (with the high addresses on 64-bit)
    # and no execution of data; no link time in the .exe.
    add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--no-insert-timestamp)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      add_link_options(LINKER:--high-entropy-va)
    endif()
  else()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    add_compile_options(-fstack-protector-strong)
    # The fortified functions need the optimiser.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(LINKER:-z,relro LINKER:-z,now)
  endif()
endif()

# No folder of this machine in a release's binaries.
add_compile_options("$<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=;-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")
