#!/usr/bin/env bash
# Builds rioconsole and the simulated module, without the tests, and starts
# rioconsole against it. Arguments are passed on to rioconsole, which runs in
# the caller's folder: a relative path means what the caller typed. Needs
# only g++, cmake and make. The build's output goes to build/start.log, and
# to standard error when the build fails: standard output is the program's
# alone.
set -euo pipefail
source="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$source/build"
log="$source/build/start.log"
first=""
if [ ! -e "$source/build/program/app/rioconsole" ]; then
  first=1
  echo "scripts/start.sh: building the program preset into $source/build/program" >&2
fi
# Keeps the build's output in the log; on a terminal, a first build also
# shows how far it has come, on one line that it rewrites.
progress() {
  local line shown=""
  while IFS= read -r line; do
    printf '%s\n' "$line" >> "$log"
    if [ -n "$first" ] && [ -t 2 ] && [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      printf '\rscripts/start.sh: building, %3d%%' "${BASH_REMATCH[1]}" >&2
      shown=1
    fi
  done
  if [ -n "$shown" ]; then printf '\r\033[K' >&2; fi
}
: > "$log"
if ! (cd "$source" && cmake --preset program && cmake --build --preset program) 2>&1 | progress; then
  cat "$log" >&2
  echo "scripts/start.sh: the build failed; its output is above and in $log" >&2
  exit 1
fi
exec "$source/build/program/app/rioconsole" "$@"
