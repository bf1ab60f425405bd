#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The menu entries and the software centre's description pass the validators without a remark
# worse than a hint.   desktop_files_test.sh DESKTOP_FOLDER METAINFO
set -euo pipefail
folder=$1
metainfo=$2
status=0

for entry in "$folder"/quirlano.desktop "$folder"/vocimbox.desktop; do
    out=$(desktop-file-validate "$entry" 2>&1) || { echo "$out"; status=1; }
    if grep -E ': (error|warning):' <<<"$out"; then status=1; fi
    # Italian names and comments, the categories the menus sort by, a command on the PATH.
    for key in Name Comment GenericName Keywords Icon; do
        grep -q "^$key=." "$entry" || { echo "$entry: manca $key"; status=1; }
    done
    grep -q '^Categories=.*Education;.*Game;' "$entry" || { echo "$entry: categorie"; status=1; }
    grep -Eq '^Exec=(quirlano|vocimbox)$' "$entry" || { echo "$entry: Exec"; status=1; }
done

appstreamcli validate --no-net "$metainfo" || status=1
# Suitable for small children: no attribute of the content rating above "none".
if grep -q '<content_attribute' "$metainfo" && grep '<content_attribute' "$metainfo" | grep -v '>none<'; then
    status=1
fi
grep -q '<content_rating type="oars-1.1"' "$metainfo" || { echo "manca la classificazione OARS"; status=1; }
[[ $(grep -c '<caption>' "$metainfo") -ge 2 ]] || { echo "mancano le didascalie"; status=1; }
exit $status
