# Sourced by start.sh and field.sh: builds the program preset (the program,
# the simulated module and the press program, no tests) into build/program.
# The build's output goes to build/start.log, and to standard error when the
# build fails: standard output is the program's alone. Needs only g++, cmake
# and make. $script names the caller in its lines.
source="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$source/build/program"
mkdir -p "$source/build"
log="$source/build/start.log"
first=""
if [ ! -e "$program/app/rioconsole" ]; then
  first=1
  echo "$script: building the program preset into $program" >&2
fi
# Keeps the build's output in the log; on a terminal, a first build also
# shows how far it has come, on one line that it rewrites.
progress() {
  local line shown=""
  while IFS= read -r line; do
    printf '%s\n' "$line" >> "$log"
    if [ -n "$first" ] && [ -t 2 ] && [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      printf '\r%s: building, %3d%%' "$script" "${BASH_REMATCH[1]}" >&2
      shown=1
    fi
  done
  if [ -n "$shown" ]; then printf '\r\033[K' >&2; fi
}
: > "$log"
if ! (cd "$source" && cmake --preset program && cmake --build --preset program) 2>&1 | progress; then
  cat "$log" >&2
  echo "$script: the build failed; its output is above and in $log" >&2
  exit 1
fi
