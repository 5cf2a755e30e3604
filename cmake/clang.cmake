# The fuzz preset's compiler: the newest clang++-N on PATH whose libFuzzer
# runtime is installed (Debian's libclang-rt-N-dev), else the newest, else
# clang++; so that the preset names no version that one release of Debian has.
set(candidates "")
string(REPLACE ":" ";" path_folders "$ENV{PATH}")
foreach(folder IN LISTS path_folders)
  file(GLOB found LIST_DIRECTORIES false "${folder}/clang++-[0-9]*")
  list(APPEND candidates ${found})
endforeach()
list(FILTER candidates INCLUDE REGEX "/clang\\+\\+-[0-9]+$")
# Newest first: sorted by version as numbers, not as text.
list(SORT candidates COMPARE NATURAL ORDER DESCENDING)
set(chosen "")
foreach(candidate IN LISTS candidates)
  execute_process(COMMAND ${candidate} --print-runtime-dir OUTPUT_VARIABLE runtime
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE result)
  file(GLOB fuzzer "${runtime}/libclang_rt.fuzzer*.a")
  if(result EQUAL 0 AND fuzzer)
    set(chosen ${candidate})
    break()
  endif()
endforeach()
if(NOT chosen AND candidates)
  list(GET candidates 0 chosen)
endif()
if(NOT chosen)
  find_program(chosen NAMES clang++ REQUIRED)
endif()
set(CMAKE_CXX_COMPILER ${chosen} CACHE FILEPATH "The C++ compiler: the newest clang++ with libFuzzer")
