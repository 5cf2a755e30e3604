#!/usr/bin/env bash
# Builds and runs every test: the Linux program, the same under AddressSanitizer
# and UndefinedBehaviorSanitizer, the 64-bit Windows program under Wine, the
# 32-bit Windows program's files, a bounded fuzzing run (clang, libFuzzer),
# then the static analysers.
# Installs what is missing with apt-get first. Everything it creates, the
# Wine prefix included, stays under build/.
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
