#!/usr/bin/env bash
# Static analysis: clang-format, clang-tidy (Linux and Windows sources) and
# cppcheck must report nothing. Needs the fuzz and windows builds
# configured, for their compile_commands.json.
set -euo pipefail
cd "$(dirname "$0")/.."

sources=$(git ls-files '*.cpp' '*.hpp')
posix_sources=$(git ls-files 'console/*.cpp' 'fieldbus/*.cpp' 'simmodule/*.cpp' 'tests/incomplete/*.cpp' 'fuzz/*.cpp' | grep -v '_windows\.cpp$')
windows_sources=$(git ls-files '*_windows.cpp')

echo "--- clang-format"
clang-format --dry-run --Werror $sources

echo "--- clang-tidy (Linux)"
clang-tidy --quiet -p build/fuzz $posix_sources 2> /dev/null

echo "--- clang-tidy (Windows)"
# The MinGW-w64 C++ and Windows headers, without GCC's own intrinsics headers,
# which clang replaces with its own.
mingw_includes=()
while read -r folder; do
  case "$folder" in
    */include/c++* | */x86_64-w64-mingw32/include) mingw_includes+=("--extra-arg=-isystem$folder") ;;
  esac
done < <(echo | x86_64-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 |
  sed -n '/#include <...> search starts here/,/End of search/p' | sed -n 's/^ //p')
clang-tidy --quiet -p build/windows --extra-arg=--target=x86_64-w64-mingw32 \
  --extra-arg=-nostdinc++ "${mingw_includes[@]}" $windows_sources 2> /dev/null

echo "--- cppcheck"
cppcheck --std=c++17 --enable=warning,style,performance,portability --error-exitcode=1 \
  --inline-suppr --quiet -I . -I console console fieldbus simmodule tests/incomplete \
  $(test -d fuzz && echo fuzz)

echo "static analysis: nothing to report"
