#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fills a seed corpus folder per fuzz target from the shipped files and the program's own writers.
# make_seeds.sh SEED_WRITER OUT_DIR
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
writer=$1
out=$2

# Files are overwritten, never the folders removed: a target already running may be reading them.
for t in settings letter_table dictionary metafile svg wav units text_file file_names progress; do
    mkdir -p "$out/fuzz_$t"
done
generated=$(mktemp -d)
trap 'rm -rf "$generated"' EXIT
"$writer" "$generated" "$src/data/dizionario/parole.txt"

cp "$generated"/settings/* "$out/fuzz_settings/"
cp "$generated"/letter_table/* "$out/fuzz_letter_table/"
cp "$generated"/dictionary/* "$out/fuzz_dictionary/"

cp "$src"/data/pictures/*.wmf "$out/fuzz_metafile/"
for f in "$src"/tests/picture/data/*.wmf "$src"/tests/picture/data/*.emf; do
    cp "$f" "$out/fuzz_metafile/test-$(basename "$f")"
done

# The SVG pictures we draw, and a few small ones of the shapes that cost most.
for f in "$src"/data/pictures/svg/*.svg "$src"/src/*/art/*.svg \
    "$src"/src/quirlano/manager_window/*.svg "$src"/tests/picture/data/*.svg; do
    cp "$f" "$out/fuzz_svg/$(basename "$(dirname "$f")")-$(basename "$f")"
done
svg_open='<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="300" viewBox="0 0 400 300">'
printf '%s<defs><rect id="r" width="400" height="300"/><g id="g"><use xlink:href="#r"/><use xlink:href="#r"/></g></defs><use href="#g"/></svg>' \
    "$svg_open" > "$out/fuzz_svg/use.svg"
printf '%s<g transform="scale(10) rotate(30)"><polyline fill="none" stroke="blue" stroke-width="40" points="0,0 400,10 0,20 400,30"/></g></svg>' \
    "$svg_open" > "$out/fuzz_svg/pen.svg"
printf '%s<style>text{font-size:90px}</style><text x="0" y="200">Quirlano <tspan>e</tspan> Vocimbo</text><path d="M10,10 c 10,20 30,40 50,0 s20,-30 40,10 q10,10 20,0 t10,10 a5,5 0 0110,10 z"/></svg>' \
    "$svg_open" > "$out/fuzz_svg/text.svg"

cp "$src"/data/wav/*.wav "$out/fuzz_wav/"

# Text to units: the first byte sets when the Romagna E option is on, the rest is the text.
units=(
    "Ciao, come stai?"
    "Gli gnomi scivolano sul ghiaccio: chi c'è?"
    "perché è così; caffè, città, più!"
    "Quirlano e Alessico sciano a Cesena."
    "x y z k j w h 0 1 2 3 4 5 6 7 8 9"
    "ÀÈÉÌÒÙ àèéìòù «» – “ ” ‘ ’"
)
i=0
for text in "${units[@]}"; do
    printf "$(printf '\\x%02x' $((i * 37 % 256)))%s" "$text" > "$out/fuzz_units/text$i"
    i=$((i + 1))
done
printf '\x00' > "$out/fuzz_units/empty"

cp "$generated"/letter_table/default.txt "$out/fuzz_text_file/letter_table_cp1252.txt"
cp "$generated"/settings/default.ini "$out/fuzz_text_file/settings.ini"
head -c 4096 "$src/data/dizionario/parole.txt" > "$out/fuzz_text_file/words_utf8.txt"
printf '\xef\xbb\xbfCittà con BOM\r\n' > "$out/fuzz_text_file/bom.txt"
printf 'Citt\xe0 in Windows-1252 \x80\r\n' > "$out/fuzz_text_file/cp1252.txt"

names=(
    'wav\A.WAV' 'WAV/a.wav' 'Wav\c.WAV' 'wav\B.WAV' 'dir\x\X\X\file.txt' 'DIR/X/Y/file.txt'
    'voce\a.wav' 'vocimbox.ini' 'cittÀ.txt' $'\xe0-cp1252.txt' '..\etc\passwd' 'wav\..\..\x'
    'wav\\\A.WAV' 'nuovo\file.txt'
)
i=0
for name in "${names[@]}"; do
    printf '%s' "$name" > "$out/fuzz_file_names/name$i"
    i=$((i + 1))
done

# Record files: one line of each kind, a line cut short, a newer version's columns and kinds.
{
    echo 'tipo;quando;lettera;tasto;esito;primo_tentativo;ms;parola;cella;mostrata;giusta_al_primo;confusioni;celle_parole;celle_sbagliate;parole_finite'
    echo 'lettera;2026-11-13T14:05:09;B;D;sbagliato;sì;1840;;;;;;;;'
    echo 'lettera;2026-12-13T14:05:10;B;U+003B;sbagliato;no;200;;;;;;;;;nuova'
    echo 'parola;2026-11-13T14:06:12;S;S;giusto;;;CASSETTA;3;;;;;;'
    echo 'giorno;2026-10-01;B;;;;1200;;;7;4;D=3 P=1;5;2;0'
    echo 'suono;2026-12-13T14:05:09;A'
    printf 'lettera;2026-12-13T14:07:00;A;A;giusto;sì;18'
} > "$out/fuzz_progress/records.csv"
printf '^nicol%%0000f2_d-^angelo.csv' > "$out/fuzz_progress/name.csv"
