#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install lays out a complete program folder, launchers on the PATH and the desktop
# files, and nothing that a run wrote into the staged folder; the installed tools then work in
# the user's own folder.   install_layout_test.sh BUILD PROGRAM_FOLDER
set -euo pipefail
build=$1
folder=$2
work=$(mktemp -d)
staged=$build/programma
stray=$staged/scritto-da-una-prova.txt
trap 'rm -rf "$work" "$stray"' EXIT
prefix=$work/prefix
status=0
fail() { echo "ERRORE: $*"; status=1; }

# A first start from the build tree finds the default letter table, as an installed one does.
[[ -f $staged/datiquirlano.txt ]] || fail "manca datiquirlano.txt nella cartella del programma"

# A run from the build tree leaves its files in the staged folder: they must not travel.
echo prova >"$stray"
cmake --install "$build" --prefix "$prefix" >/dev/null

cd "$prefix/$folder"
expected=$(printf '%s\n' .installato ALESSICO.DAT datiquirlano.txt alessico libquirlano_audio.so parlatore \
    quirlano quirlano.htm quirlano.jpg vocimbox {a..z}.wmf wav | sort)
found=$(ls -A | sort)
[[ "$found" == "$expected" ]] || fail "cartella installata: $(diff <(echo "$expected") <(echo "$found") | tr '\n' ' ')"
[[ $(ls wav/*.wav | wc -l) -eq $(ls "$staged"/wav/*.wav | wc -l) ]] || fail "wav incompleta"
cmp -s ALESSICO.DAT "$build/data/ALESSICO.DAT" || fail "ALESSICO.DAT non è quello costruito"

cd "$prefix"
for p in quirlano vocimbox parlatore alessico; do
    [[ -L bin/$p && -x bin/$p ]] || fail "bin/$p non porta al programma"
    [[ $(readlink -f "bin/$p") == "$(readlink -f "$folder/$p")" ]] || fail "bin/$p"
done
for f in share/applications/quirlano.desktop share/applications/vocimbox.desktop \
    share/icons/hicolor/scalable/apps/quirlano.svg share/icons/hicolor/scalable/apps/vocimbox.svg \
    share/icons/hicolor/48x48/apps/quirlano.png share/icons/hicolor/256x256/apps/vocimbox.png; do
    [[ -s $f ]] || fail "manca $f"
done
[[ $(ls share/metainfo/*.metainfo.xml | wc -l) -eq 1 ]] || fail "manca il metainfo"
# A manual page for each command, which man shows without a warning.
for p in quirlano vocimbox parlatore alessico; do
    page=share/man/man1/$p.1.gz
    [[ -s $page ]] || { fail "manca $page"; continue; }
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [[ -z $warnings ]] || fail "$page: $warnings"
done
head -c 24 share/icons/hicolor/16x16/apps/quirlano.png | od -An -tx1 | tr -d ' \n' |
    grep -q '^89504e47.*0000001000000010$' || fail "icona 16x16 non è un PNG di 16 x 16"

# Installed read-only, as a package is: the tools work in the user's folder, which they share.
chmod -R a-w "$prefix"
export HOME=$work/home XDG_DATA_HOME=
units=$("$prefix/bin/parlatore" units "ciao" | tr '\n' ' ')
[[ "$units" == "ci i a o " ]] || fail "parlatore installato: '$units'"
user=$HOME/.local/share/quirlano
for f in ALESSICO.DAT datiquirlano.txt; do
    [[ -f $user/$f && ! -L $user/$f ]] || fail "$f non copiato nella cartella utente"
done
[[ -L $user/wav ]] || fail "wav non collegata nella cartella utente"
printf 'QUIRLANO\r\n' >"$work/nuove.txt"
"$prefix/bin/alessico" import "$work/nuove.txt" >/dev/null || fail "alessico import"
"$prefix/bin/alessico" list 8 | grep -qx QUIRLANO || fail "parola non aggiunta"
cmp -s "$prefix/$folder/ALESSICO.DAT" "$build/data/ALESSICO.DAT" || fail "dizionario installato toccato"
chmod -R u+w "$prefix"
exit $status
