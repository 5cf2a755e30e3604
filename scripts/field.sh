#!/usr/bin/env bash
# Builds the program preset as start.sh does (buildprogram.sh) and runs
# rioconsole-field, which presses the simulated inputs that start.sh's
# program reads, one key each. Arguments are rioconsole-field's
# (--file FILE for another inputs file).
set -euo pipefail
script=scripts/field.sh
source "$(dirname "$0")/buildprogram.sh"
exec "$program/simmodule/field/rioconsole-field" "$@"
