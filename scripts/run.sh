#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and starts quirlano, the alphabet game, from the program folder staged in the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/programma/quirlano
