#!/usr/bin/env bash
# Static analysis: clang-format, clang-tidy (Linux and Windows sources) and
# cppcheck must report nothing. Needs the fuzz, windows and windows32
# builds configured, for their compile_commands.json.
set -euo pipefail
cd "$(dirname "$0")/.."

# The newest clang-format-N and clang-tidy-N on PATH, else the plain names:
# the machine's version, whichever it is.
newest() {
  local tool=$1 best="" version=-1 name
  while read -r name; do
    if [[ $name =~ ^$tool-([0-9]+)$ ]] && ((BASH_REMATCH[1] > version)); then
      version=${BASH_REMATCH[1]}
      best=$name
    fi
  done < <(compgen -c "$tool-" | sort -u)
  echo "${best:-$tool}"
}
clang_format=$(newest clang-format)
clang_tidy=$(newest clang-tidy)

sources=$(git ls-files '*.cpp' '*.hpp')
folders=(app bench check commandline commands fieldbus inputs menu platform requests scan session simmodule timeline watch)
# The 32-bit call routine and the test libraries that only Windows builds
# are analysed with the Windows sources.
windows_only='platform/windows/|_i386\.cpp$|tests/libraries/depend'
posix_sources=$(git ls-files "${folders[@]/%//*.cpp}" 'tests/libraries/*.cpp' 'fuzz/*.cpp' | grep -Ev "$windows_only")
windows_sources=$(git ls-files 'platform/windows/*.cpp' 'fieldbus/librarysearch.cpp')
windows32_sources=$(git ls-files '*_i386.cpp')

echo "--- $clang_format"
"$clang_format" --dry-run --Werror $sources

echo "--- clang-tidy (Linux)"
"$clang_tidy" --quiet -p build/fuzz $posix_sources 2> /dev/null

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
"$clang_tidy" --quiet -p build/windows --extra-arg=--target=x86_64-w64-mingw32 \
  --extra-arg=-nostdinc++ "${mingw_includes[@]}" $windows_sources 2> /dev/null

echo "--- clang-tidy (32-bit Windows)"
mingw32_includes=()
for include in "${mingw_includes[@]}"; do
  mingw32_includes+=("${include//x86_64-w64-mingw32/i686-w64-mingw32}")
done
"$clang_tidy" --quiet -p build/windows32 --extra-arg=--target=i686-w64-mingw32 \
  --extra-arg=-nostdinc++ "${mingw32_includes[@]}" $windows32_sources 2> /dev/null

echo "--- cppcheck"
cppcheck --std=c++17 --enable=warning,style,performance,portability --error-exitcode=1 \
  --inline-suppr --quiet -I . "${folders[@]}" tests/libraries tests/callroutine \
  $(test -d fuzz && echo fuzz)

echo "static analysis: nothing to report"
