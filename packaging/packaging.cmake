# What `cmake --install` puts where, and the packages that cpack makes of it:
# on Windows the release zip, on Linux the Debian packages rioconsole and
# rioconsole-simulator.

set(RIOCONSOLE_DEB_MAINTAINER "" CACHE STRING
    "The Maintainer field of the Debian packages, as 'Name <address>'")
set(RIOCONSOLE_PLACEHOLDER_MAINTAINER "rioconsole maintainers <rioconsole@example.invalid>")

# The packages' times (cpack-options.cmake), the zip's order and the
# checksums (release-files.cmake).
set(RIOCONSOLE_CPACK_CONFIG ${PROJECT_BINARY_DIR}/packaging/cpack-options.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-options.cmake.in ${RIOCONSOLE_CPACK_CONFIG} @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${RIOCONSOLE_CPACK_CONFIG})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/release-files.cmake)

if(WIN32)
  # The release zip: one folder with the program, its guide and the licence,
  # both texts with Windows line ends. The simulated APPLICOM.dll must never
  # travel with it, where it would hide the real library.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/LEGGIMI.txt.in ${PROJECT_BINARY_DIR}/packaging/LEGGIMI.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS rioconsole RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/LEGGIMI.txt ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${RIOCONSOLE_RELEASE})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)

# The simulated module, in a folder of its own that only rioconsole-sim names:
# it never takes the place of a real libapplicom.so on the system's paths.
set(RIOCONSOLE_SIMULATOR_DIR lib/rioconsole/simulator)

# The Debian copyright file: the copyright line and the licence's text of
# LICENSE, in Debian's machine-readable format (a blank line of the text is
# " ." there).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n+" "" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " RIOCONSOLE_LICENSE_PARAGRAPH " ${licence}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)

# Each package's doc folder: a short README for its user, the copyright and
# the changelog, in Debian's format, made from CHANGELOG.md (README and
# changelog compressed in the packages, debian-compress.cmake).
function(rioconsole_documents component folder readme)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/${readme} DESTINATION ${folder} RENAME README
          COMPONENT ${component})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${folder}
          COMPONENT ${component})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog DESTINATION ${folder}
          COMPONENT ${component})
endfunction()

# Component program: the program, its manual page, README, bash completion.
# Installed, the program has no RUNPATH: it loses the one it was built with
# (app/CMakeLists.txt).
install(TARGETS rioconsole RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/rioconsole")
install(CODE "file(RPATH_REMOVE FILE \"${installed}\")" COMPONENT program)
configure_file(${CMAKE_CURRENT_LIST_DIR}/rioconsole.1.in ${PROJECT_BINARY_DIR}/packaging/rioconsole.1
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/rioconsole.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)
rioconsole_documents(program ${CMAKE_INSTALL_DATAROOTDIR}/doc/rioconsole README.program)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/rioconsole.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
        RENAME rioconsole COMPONENT program)

# Component simulator: the simulated library, rioconsole-sim, which runs
# rioconsole against it (its manual page and completion are rioconsole's),
# and rioconsole-field, which presses its inputs from a second terminal.
file(RELATIVE_PATH RIOCONSOLE_SIMULATOR_FROM_BIN
     /${CMAKE_INSTALL_BINDIR} /${RIOCONSOLE_SIMULATOR_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/rioconsole-sim.in
               ${PROJECT_BINARY_DIR}/packaging/rioconsole-sim @ONLY)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging/completions)
file(CREATE_LINK rioconsole ${PROJECT_BINARY_DIR}/packaging/completions/rioconsole-sim SYMBOLIC)
install(TARGETS applicom LIBRARY DESTINATION ${RIOCONSOLE_SIMULATOR_DIR} COMPONENT simulator)
install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/rioconsole-sim DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT simulator)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/rioconsole-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT simulator)
install(TARGETS rioconsole-field RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT simulator)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/rioconsole-field.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT simulator)
install(FILES ${PROJECT_BINARY_DIR}/packaging/completions/rioconsole-sim
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT simulator)
rioconsole_documents(simulator ${CMAKE_INSTALL_DATAROOTDIR}/doc/rioconsole-simulator
                     README.simulator)

# The Debian packages, one for each component.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program simulator)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(RIOCONSOLE_DEB_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RIOCONSOLE_DEB_MAINTAINER}")
else()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RIOCONSOLE_PLACEHOLDER_MAINTAINER}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                                                              ${PROJECT_SOURCE_DIR}/LICENSE)
rioconsole_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/packaging/changelog
                            rioconsole "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
# Both packages come from the one source, whose changelog they hold.
set(CPACK_DEBIAN_PACKAGE_SOURCE rioconsole)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME rioconsole)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS rioconsole-simulator)
# The completion is a script for bash-completion, which loads it.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
"operator console for the SAIA RIO 16I DP PROFIBUS input module
rioconsole reads and writes the SAIA RIO 16I DP input module (16 inputs) at
PROFIBUS address 20 through the applicom communication library
(libapplicom.so), which it loads when it starts. With no arguments it is
the operator's menu, in Italian; with arguments it runs one command for
scripts and commissioning: read, write, watch (a live panel of the
inputs, and a CSV log) and check (a guided wiring check of the 16 inputs,
with a report).")
set(CPACK_DEBIAN_SIMULATOR_PACKAGE_NAME rioconsole-simulator)
set(CPACK_DEBIAN_SIMULATOR_DESCRIPTION
"simulated SAIA RIO 16I DP module, to try rioconsole without hardware
For trying rioconsole, learning it and training on it without the module
or the applicom software: a simulated applicom library that models the
module's two input bytes and 16-bit output image, and rioconsole-sim, which
runs rioconsole against it, and rioconsole-field, which presses the simulated
inputs from a second terminal, one key each. Environment variables set the
simulated inputs,
the status of each library call, a delay and a log of every call. The
library stays in a folder of its own: it never takes the place of a real
applicom library.")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-compress.cmake)
include(CPack)
cpack_add_component(program DISPLAY_NAME rioconsole)
cpack_add_component(simulator DISPLAY_NAME rioconsole-simulator DEPENDS program)
