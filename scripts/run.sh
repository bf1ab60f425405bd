#!/usr/bin/env bash
# Builds and starts the program from the program folder staged in the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/programma/vocimbox
