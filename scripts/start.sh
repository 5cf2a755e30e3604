#!/usr/bin/env bash
# Builds rioconsole and starts it against the simulated module.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default > /dev/null
cmake --build --preset default
exec build/default/console/rioconsole
