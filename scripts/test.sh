#!/usr/bin/env bash
# Builds and runs every test: the Linux program, the same under AddressSanitizer
# and UndefinedBehaviorSanitizer, the Windows program under Wine, a bounded
# fuzzing run (clang, libFuzzer), then the static analysers.
# Installs what is missing with apt-get first.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++ libgtest-dev python3 g++-mingw-w64-x86-64-posix wine wine64
  clang-14 libclang-rt-14-dev clang-tidy clang-format cppcheck git)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

export WINEDEBUG=-all
# One Wine server, with its services, for all the Windows runs. Started apart
# from any test's output, so that no service that a test's run would start
# holds that test's pipes open after it ends.
wineserver -p < /dev/null > /dev/null 2>&1
trap 'wineserver -k > /dev/null 2>&1 || true' EXIT
wineboot --init < /dev/null > /dev/null 2>&1

for preset in default debug windows fuzz; do
  echo "=== $preset"
  cmake --workflow --preset "$preset"
done

echo "=== static analysis"
bash scripts/analyse.sh
