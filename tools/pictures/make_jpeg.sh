#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the word game's picture, data/pictures/svg/parole.svg, into the JPEG
# the game shows, data/quirlano.jpg (415 x 243 px on the window's grey), with
# Qt's SVG renderer through svg_to_image.cpp. The JPEG is committed: this is
# needed only to remake it, and needs no inkscape.
#
# Usage: tools/pictures/make_jpeg.sh [--verify] [--previews DIR]
#   --verify        render into a temporary folder and compare with the
#                   committed file instead of replacing it
#   --previews DIR  also write parole-2x.png (the picture at twice its size) and
#                   icon-NAME-32.png / -64.png for every button icon
# Needs g++, pkg-config and Qt 6's SVG and GUI development files
# (qt6-svg-dev, qt6-base-dev).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
svg="$root/data/pictures/svg/parole.svg"
jpeg="$root/data/quirlano.jpg"
width=415
height=243
background='#c0c0c0' # the window's grey: a JPEG has no transparency
quality=90
max_bytes=61440

verify=0
previews=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --verify) verify=1; shift ;;
        --previews) previews="${2:?--previews needs a folder}"; shift 2 ;;
        *) echo "usage: $0 [--verify] [--previews DIR]" >&2; exit 2 ;;
    esac
done

for tool in g++ pkg-config; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "ERROR: $tool is not installed" >&2
        exit 1
    fi
done
if ! pkg-config --exists Qt6Svg Qt6Gui; then
    echo "ERROR: Qt 6 SVG development files missing (sudo apt-get install qt6-svg-dev)" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046 # pkg-config prints several flags
g++ -std=c++20 -O2 -Wall -Wextra -fPIC "$here/svg_to_image.cpp" -o "$work/svg_to_image" \
    $(pkg-config --cflags --libs Qt6Svg Qt6Gui)

# No display is needed; the runtime folder only silences Qt's warning.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
render() { "$work/svg_to_image" "$@"; }

out="$jpeg"
[[ $verify -eq 1 ]] && out="$work/quirlano.jpg"
render "$svg" "$out" "$width" "$height" "$background" "$quality"

status=0
size=$(stat -c %s "$out")
if [[ $size -gt $max_bytes ]]; then
    echo "ERROR: quirlano.jpg is $size bytes, more than $max_bytes" >&2
    status=1
fi
if [[ $verify -eq 1 ]]; then
    if cmp -s "$out" "$jpeg"; then
        echo "data/quirlano.jpg matches svg/parole.svg."
    else
        echo "ERROR: data/quirlano.jpg differs from what svg/parole.svg renders to" >&2
        status=1
    fi
else
    echo "Wrote data/quirlano.jpg ($width x $height px, $size bytes)."
fi

if [[ -n "$previews" ]]; then
    mkdir -p "$previews"
    render "$svg" "$previews/parole-2x.png" $((width * 2)) $((height * 2)) "$background"
    for icon in "$root"/src/quirlano/art/*.svg; do
        name="$(basename "$icon" .svg)"
        for px in 32 64; do
            render "$icon" "$previews/icon-$name-$px.png" $px $px '#ffffff'
        done
    done
    echo "Previews in $previews."
fi

python3 "$here/check_pictures.py" >/dev/null || status=1
exit $status
