# Cross-builds the Windows program (x86-64) with Debian's MinGW-w64 and runs
# its tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RIOCONSOLE_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

find_program(RIOCONSOLE_WINE NAMES wine wine64)
if(RIOCONSOLE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RIOCONSOLE_WINE})
endif()
