# Cross-builds the 32-bit Windows program (x86) with Debian's MinGW-w64. Wine
# here runs 64-bit programs only, so no emulator is set: its tests look at
# the built files.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(RIOCONSOLE_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
