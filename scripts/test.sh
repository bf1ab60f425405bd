#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
# Again as our users run them: Italian locale, comma decimals, Italian buttons.
LANG=it_IT.UTF-8 LC_ALL=it_IT.UTF-8 ctest --test-dir build --output-on-failure --parallel "$(nproc)"
