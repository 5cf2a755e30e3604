#!/usr/bin/env bash
# Builds and runs every test: the Linux program, the same under AddressSanitizer
# and UndefinedBehaviorSanitizer, the 64-bit Windows program under Wine, the
# 32-bit Windows program's files, a bounded fuzzing run (clang, libFuzzer),
# then the static analysers.
# Installs what is missing with apt-get first. Everything it creates, the
# Wine prefix and what the browser and the tests keep of their own included,
# stays under build/: they run with a home folder of their own there, and the
# caller's home is checked at the end to be as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build

# Runs one set-up step with its output in build/<name>.log; on failure says
# which step failed and shows the end of its output on standard error.
setup() {
  local name=$1 description=$2
  shift 2
  local log="build/$name.log"
  if ! "$@" < /dev/null > "$log" 2>&1; then
    echo "scripts/test.sh: $description failed ($*):" >&2
    tail -n 20 "$log" >&2
    echo "scripts/test.sh: the whole output is in $log" >&2
    exit 1
  fi
}

mapfile -t packages < scripts/packages.txt
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  setup apt-update "updating the package lists" "${sudo[@]}" apt-get update
  setup apt-install "installing ${missing[*]}" \
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The caller's home, as it is now: nothing below is to add to it.
callerhome=${HOME:-}
homelisting() {
  [ -n "$callerhome" ] && [ -d "$callerhome" ] || return 0
  find "$callerhome" -mindepth 1 -maxdepth 3 \( -path "$PWD" -prune \) -o -print 2>/dev/null | LC_ALL=C sort
}
homebefore="$(homelisting)"
export HOME="$PWD/build/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" \
  XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$HOME"

# The tests' own Wine prefix, made on the first run and reused after; the
# user's ~/.wine is never touched.
export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# One Wine server, with its services, for all the Windows runs. Started apart
# from any test's output, so that no service that a test's run would start
# holds that test's pipes open after it ends.
setup wineserver "starting the Wine server for $WINEPREFIX" wineserver -p
trap 'wineserver -k > /dev/null 2>&1 || true' EXIT
setup wineboot "preparing the Wine prefix $WINEPREFIX" wineboot --init

for preset in default debug windows windows32 fuzz; do
  echo "=== $preset"
  cmake --workflow --preset "$preset"
done

echo "=== static analysis"
bash scripts/analyse.sh

homeafter="$(homelisting)"
added="$(LC_ALL=C comm -13 <(printf '%s\n' "$homebefore") <(printf '%s\n' "$homeafter") | sed '/^$/d')"
if [ -n "$added" ]; then
  echo "scripts/test.sh: the run added to $callerhome, which it must leave as it was:" >&2
  printf '%s\n' "$added" | head -n 20 >&2
  exit 1
fi
