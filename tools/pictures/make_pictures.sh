#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Converts the alphabet game's pictures, data/pictures/svg/NAME.svg, to the
# metafiles the game shows, data/pictures/NAME.wmf, then checks them with
# check_pictures.py. The metafiles are committed: inkscape (1.2) is needed only
# to remake the pictures, never to build or run the game.
#
# Usage: tools/pictures/make_pictures.sh [--verify] [--previews DIR | --no-previews]
#   --verify        convert into a temporary folder and compare with the
#                   committed files instead of replacing them
#   --previews DIR  where to put the PNG previews (default: a new folder under
#                   /tmp, named at the end): NAME.svg.png from the source,
#                   NAME.wmf.png from the metafile as inkscape reads it back,
#                   NAME.png the two side by side (needs ImageMagick's montage),
#                   icon-NAME-32.png and -64.png for the button icons
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
pictures="$root/data/pictures"

verify=0
previews=""
make_previews=1
while [[ $# -gt 0 ]]; do
    case "$1" in
        --verify) verify=1; shift ;;
        --previews) previews="${2:?--previews needs a folder}"; shift 2 ;;
        --no-previews) make_previews=0; shift ;;
        *) echo "usage: $0 [--verify] [--previews DIR | --no-previews]" >&2; exit 2 ;;
    esac
done

if ! command -v inkscape >/dev/null 2>&1; then
    echo "ERROR: inkscape is not installed (sudo apt-get install inkscape)" >&2
    exit 1
fi

# Inkscape writes its preferences on first start; keep that out of the way.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

out="$pictures"
if [[ $verify -eq 1 ]]; then
    out="$work/wmf"
    mkdir -p "$out"
fi

shopt -s nullglob
sources=()
for svg in "$pictures"/svg/*.svg; do
    # parole.svg becomes a JPEG (make_jpeg.sh), not a metafile.
    [[ "$(basename "$svg")" == parole.svg ]] || sources+=("$svg")
done
if [[ ${#sources[@]} -eq 0 ]]; then
    echo "ERROR: no pictures in $pictures/svg" >&2
    exit 1
fi

for svg in "${sources[@]}"; do
    name="$(basename "$svg" .svg)"
    inkscape "$svg" --export-type=wmf --export-filename="$out/$name.wmf" 2>"$work/log" || {
        cat "$work/log" >&2
        echo "ERROR: inkscape could not convert $svg" >&2
        exit 1
    }
done

status=0
if [[ $verify -eq 1 ]]; then
    for svg in "${sources[@]}"; do
        name="$(basename "$svg" .svg)"
        if ! cmp -s "$out/$name.wmf" "$pictures/$name.wmf"; then
            echo "ERROR: $name.wmf differs from what inkscape makes of svg/$name.svg" >&2
            status=1
        fi
    done
    [[ $status -eq 0 ]] && echo "All ${#sources[@]} metafiles match their sources."
fi

if [[ $make_previews -eq 1 ]]; then
    if [[ -z "$previews" ]]; then
        previews="$(mktemp -d "${TMPDIR:-/tmp}/quirlano-pictures.XXXXXX")"
    fi
    mkdir -p "$previews"
    for svg in "${sources[@]}"; do
        name="$(basename "$svg" .svg)"
        inkscape "$svg" --export-type=png --export-background=white --export-background-opacity=1 \
            --export-filename="$previews/$name.svg.png" 2>/dev/null
        inkscape "$out/$name.wmf" --export-type=png --export-background=white --export-background-opacity=1 \
            --export-filename="$previews/$name.wmf.png" 2>/dev/null
        if command -v montage >/dev/null 2>&1; then
            montage "$previews/$name.svg.png" "$previews/$name.wmf.png" -tile 2x1 -geometry +4+4 \
                -background '#b0b0b0' "$previews/$name.png"
        fi
    done
    for svg in "$root"/src/quirlano/art/*.svg; do
        name="$(basename "$svg" .svg)"
        for px in 32 64; do
            inkscape "$svg" --export-type=png -w $px -h $px --export-background=white \
                --export-background-opacity=1 --export-filename="$previews/icon-$name-$px.png" 2>/dev/null
        done
    done
    echo "Previews in $previews (NAME.png: left the SVG, right the WMF as read back; icon-*: the button icons)."
fi

python3 "$here/check_pictures.py" --pictures "$pictures" || status=1
exit $status
