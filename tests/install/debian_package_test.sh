#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cpack -G DEB makes a package with the libraries' dependencies computed, the data packages
# named, and the installed tree under /usr.   debian_package_test.sh BUILD PROGRAM_FOLDER APP_ID
set -euo pipefail
build=$1
folder=$2
id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "ERRORE: $*"; status=1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb)
[[ $(basename "$deb") =~ ^quirlano_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "nome del pacchetto: $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quirlano ]] || fail "Package"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture"
[[ $(field Section) == education ]] || fail "Section"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
# Debian's line limit for the long description.
[[ $(field Description | awk 'NR > 1 && length > 80' | wc -l) -eq 0 ]] || fail "Description"
depends=$(field Depends)
names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for p in libc6 libstdc++6 libqt6widgets6 libqt6svg6 libsdl2-2.0-0 libespeak-ng1 espeak-ng-data \
    fonts-wine fonts-ecolier-court fonts-liberation2 fonts-dejavu-core qt6-translations-l10n; do
    grep -qxF "$p" <<<"$names" || fail "Depends senza $p: $depends"
done
grep -q 'libasan\|libubsan' <<<"$depends" && fail "Depends con i sanitizer: $depends"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 ($7 ? " " $7 " " $8 : "") }')
for f in "./usr/bin/quirlano -> ../$folder/quirlano" "./usr/bin/vocimbox -> ../$folder/vocimbox" \
    "./usr/bin/parlatore -> ../$folder/parlatore" "./usr/bin/alessico -> ../$folder/alessico" \
    ./usr/$folder/quirlano ./usr/$folder/libquirlano_audio.so ./usr/$folder/.installato \
    ./usr/$folder/wav/a.wav ./usr/$folder/a.wmf ./usr/$folder/ALESSICO.DAT \
    ./usr/$folder/datiquirlano.txt \
    ./usr/$folder/quirlano.htm ./usr/$folder/quirlano.jpg \
    ./usr/share/applications/quirlano.desktop ./usr/share/applications/vocimbox.desktop \
    ./usr/share/icons/hicolor/scalable/apps/quirlano.svg \
    ./usr/share/icons/hicolor/32x32/apps/vocimbox.png \
    ./usr/share/man/man1/quirlano.1.gz ./usr/share/man/man1/alessico.1.gz \
    ./usr/share/metainfo/$id.metainfo.xml; do
    grep -qxF "$f" <<<"$contents" || fail "manca $f"
done
grep -Ei 'vocimbox\.ini|\.nuovo|_test|bench|fuzz' <<<"$contents" && fail "file di troppo"
# Stripped: no debugging sections in what users download.
dpkg-deb -x "$deb" "$work/tree"
readelf -S "$work/tree/usr/$folder/quirlano" | grep -q '\.debug_info' && fail "programma non ridotto"
exit $status
