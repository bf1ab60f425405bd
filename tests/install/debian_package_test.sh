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
# Upstream version and package revision: quirlano_0.1.0-1_amd64.deb.
[[ $(basename "$deb") =~ ^quirlano_[0-9.]+-[0-9]+_[a-z0-9]+\.deb$ ]] || fail "nome del pacchetto: $deb"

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
    ./usr/share/metainfo/$id.metainfo.xml \
    ./usr/share/doc/quirlano/copyright ./usr/share/doc/quirlano/changelog.Debian.gz \
    ./usr/share/doc/quirlano/changelog.gz ./usr/share/lintian/overrides/quirlano; do
    grep -qxF "$f" <<<"$contents" || fail "manca $f"
done
grep -Ei 'vocimbox\.ini|\.nuovo|_test|bench|fuzz' <<<"$contents" && fail "file di troppo"
# Stripped: no debugging sections in what users download.
dpkg-deb -x "$deb" "$work/tree"
readelf -S "$work/tree/usr/$folder/quirlano" | grep -q '\.debug_info' && fail "programma non ridotto"

# The documents of a free package. The changelogs are compressed as Debian keeps them: gzip at
# its best (-9: extra flags 02), with no file name and no time in the header (-n).
doc=$work/tree/usr/share/doc/quirlano
version=$(field Version)
for log in changelog.Debian.gz changelog.gz; do
    [[ -s $doc/$log ]] || continue
    gzip -t "$doc/$log" || { fail "$log non è un gzip"; continue; }
    [[ $(od -An -tx1 -j3 -N6 "$doc/$log" | tr -d ' \n') == 000000000002 ]] ||
        fail "$log non compresso con gzip -9n"
done
# The package's changelog in Debian's format, its latest entry the version packaged, signed by the
# package's maintainer; the upstream one names the upstream version.
if [[ -s $doc/changelog.Debian.gz ]]; then
    zcat "$doc/changelog.Debian.gz" >"$work/changelog"
    [[ $(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) == "$version" ]] ||
        fail "changelog.Debian: la prima voce non è la versione $version"
    [[ $(dpkg-parsechangelog -l "$work/changelog" -S Maintainer 2>&1) == "$(field Maintainer)" ]] ||
        fail "changelog.Debian: non firmato da $(field Maintainer)"
    [[ $(dpkg-parsechangelog -l "$work/changelog" -S Changes | grep -c '^  \* ') -ge 1 ]] ||
        fail "changelog.Debian: voce vuota"
fi
if [[ -s $doc/changelog.gz ]]; then
    zgrep -qF "${version%-*}" "$doc/changelog.gz" || fail "changelog: manca la versione ${version%-*}"
fi
# The copyright file in the machine-readable format: a header paragraph, then paragraphs of
# fields ("Name: value", continued on lines that start with a space). Every Files paragraph has
# its Copyright and License; every licence it names has a paragraph with the licence's text;
# all files not named otherwise are under the project's licence.
if [[ -s $doc/copyright ]]; then
    awk '
        function problem(what) { print "copyright: " what; bad = 1 }
        function close_paragraph(   i, n, names) {
            if (!fields) return
            paragraphs++
            if (paragraphs == 1) {
                if (!("Format" in value)) problem("manca Format nella prima sezione")
            } else if ("Files" in value) {
                if (!("Copyright" in value) || value["Copyright"] == "" && lines["Copyright"] == 0)
                    problem("Files: " value["Files"] " senza Copyright")
                if (!("License" in value) || value["License"] == "")
                    problem("Files: " value["Files"] " senza License")
                n = split(value["License"], names, / (and|or) /)
                for (i = 1; i <= n; i++) if (lines["License"] == 0) used[names[i]] = 1
                if (value["Files"] == "*" && value["License"] == "GPL-3.0-or-later") everything = 1
            } else if ("License" in value) {
                if (lines["License"] == 0) problem("License: " value["License"] " senza testo")
                given[value["License"]] = 1
            } else {
                problem("sezione " paragraphs " senza Files né License")
            }
            delete value; delete lines; fields = 0; current = ""
        }
        NR == 1 && $0 != "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" {
            problem("la prima riga non è Format: del formato 1.0")
        }
        /^[ 	]*$/ { close_paragraph(); next }
        /^[ 	]/ {
            if (current == "") problem("riga " NR " continua un campo che non c è")
            else lines[current]++
            next
        }
        /^[A-Za-z][A-Za-z0-9-]*:/ {
            current = substr($0, 1, index($0, ":") - 1)
            if (current in value) problem("campo " current " ripetuto alla riga " NR)
            value[current] = substr($0, index($0, ":") + 1); sub(/^[ 	]+/, "", value[current])
            sub(/[ 	]+$/, "", value[current])
            lines[current] = 0; fields++
            next
        }
        { problem("riga " NR " non è un campo: " $0) }
        END {
            close_paragraph()
            if (!everything) problem("manca Files: * con License: GPL-3.0-or-later")
            for (name in used) if (!(name in given)) problem("manca il testo della licenza " name)
            exit bad
        }' "$doc/copyright" || fail "copyright non nel formato leggibile dalle macchine"
fi
exit $status
