#!/usr/bin/env bash
# Builds rioconsole and the simulated module, without the tests
# (buildprogram.sh), and starts rioconsole against it. Arguments are passed
# on to rioconsole, which runs in the caller's folder: a relative path means
# what the caller typed. Unless RIOSIM_INPUTS or RIOSIM_INPUTS_FILE says
# otherwise, the simulated inputs start all off, in the file that
# scripts/field.sh presses; one line on standard error says where.
set -euo pipefail
script=scripts/start.sh
source "$(dirname "$0")/buildprogram.sh"
if [ -z "${RIOSIM_INPUTS:-}" ] && [ -z "${RIOSIM_INPUTS_FILE:-}" ]; then
  RIOSIM_INPUTS_FILE="$("$program/simmodule/field/rioconsole-field" --rest)"
  export RIOSIM_INPUTS_FILE
  echo "$script: the simulated inputs are all off, in $RIOSIM_INPUTS_FILE;" \
    "press them from another terminal with: bash scripts/field.sh" >&2
fi
exec "$program/app/rioconsole" "$@"
