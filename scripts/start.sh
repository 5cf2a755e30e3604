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
if [ ! -e "$source/build/program/app/rioconsole" ]; then
  echo "scripts/start.sh: building the program preset into $source/build/program" >&2
fi
if ! (cd "$source" && cmake --preset program && cmake --build --preset program) > "$log" 2>&1; then
  cat "$log" >&2
  echo "scripts/start.sh: the build failed; its output is above and in $log" >&2
  exit 1
fi
exec "$source/build/program/app/rioconsole" "$@"
