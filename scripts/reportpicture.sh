#!/usr/bin/env bash
# Makes the README's picture of the wiring check's page again: the sample
# page of 16 inputs, as headless Chromium shows it. Needs the default build
# and Debian's chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default > /dev/null
cmake --build --preset default --target samplepage > /dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
build/default/tests/samplepage sample > "$folder/verifica.html"
python3 - "$folder/verifica.html" tests/report/verifica.png <<'PYTHON'
import os, sys
sys.path.insert(0, "tests/report")
from browser import chromium
# An A4 sheet's width at 96 dots per inch, and its height.
chromium(sys.argv[1], "--window-size=794,1123", "--screenshot=" + os.path.abspath(sys.argv[2]))
PYTHON
echo "tests/report/verifica.png"
