#!/usr/bin/env bash
# Builds rioconsole and the simulated module, without the tests, and starts
# rioconsole against it. Arguments are passed on to rioconsole.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset program > /dev/null
cmake --build --preset program
exec build/program/app/rioconsole "$@"
