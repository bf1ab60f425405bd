#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The programs start without the sound libraries: SDL and espeak-ng come with the audio module,
# which they load once their window shows. Neither may be among the libraries a program's file
# needs, while the module's file must need both (so the names looked for are the right ones).
#   start_libraries_test.sh MODULE PROGRAM...
set -u
sound='^lib(SDL2|espeak-ng)[-.]'

needed() {
    readelf -d --wide "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
}

status=0
module=$1
shift
if [ "$(needed "$module" | grep -cE "$sound")" -ne 2 ]; then
    echo "$module: does not need both SDL2 and espeak-ng" >&2
    status=1
fi
for program in "$@"; do
    if ! readelf -d "$program" >/dev/null; then
        status=1
        continue
    fi
    if found=$(needed "$program" | grep -E "$sound"); then
        echo "$program needs at start: $found" >&2
        status=1
    fi
done
exit $status
