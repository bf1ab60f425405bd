#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the word list data/dizionario/parole.txt from which the word game's
# dictionary is built. Development-time tool: it needs hunspell and the
# Italian dictionary (Debian packages hunspell and hunspell-it).
#
# Usage: tools/dizionario/check_words.sh [WORD_LIST]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
list="${1:-$root/data/dizionario/parole.txt}"

min_per_length=250   # at least this many words of each length 5, 6, 7 and 8
min_game=1500        # at least this many words of 5 to 8 letters in all

fail=0
problem() { echo "ERROR: $*" >&2; fail=1; }

if [[ ! -f "$list" ]]; then
    echo "ERROR: word list not found: $list" >&2
    exit 1
fi

if ! command -v hunspell >/dev/null 2>&1; then
    echo "ERROR: hunspell is not installed. Install it with:" >&2
    echo "    sudo apt-get install hunspell hunspell-it" >&2
    exit 1
fi
if ! echo casa | hunspell -d it_IT -l >/dev/null 2>&1; then
    echo "ERROR: the Italian hunspell dictionary (it_IT) is missing. Install it with:" >&2
    echo "    sudo apt-get install hunspell-it" >&2
    exit 1
fi

export LC_ALL=C

# Line ends: LF only, and a final newline.
if grep -q $'\r' "$list"; then
    problem "CR characters found (use LF line ends), lines: $(grep -n $'\r' "$list" | cut -d: -f1 | head -10 | tr '\n' ' ')"
fi
if [[ -s "$list" && -n "$(tail -c 1 "$list")" ]]; then
    problem "the last line has no newline at the end"
fi

# Characters: capitals A-Z only, one word a line.
bad_chars="$(grep -n -v '^[A-Z]*$' "$list" | tr -d '\r' || true)"
if [[ -n "$bad_chars" ]]; then
    problem "lines with characters other than A-Z (line:word):"
    printf '    %s\n' $bad_chars | head -20 >&2
fi

# Lengths 3..10 (this also catches empty lines).
bad_len="$(tr -d '\r' < "$list" | awk 'length($0) < 3 || length($0) > 10 { printf "%d:%s (%d)\n", NR, $0, length($0) }')"
if [[ -n "$bad_len" ]]; then
    problem "words shorter than 3 or longer than 10 letters (line:word):"
    echo "$bad_len" | head -20 | sed 's/^/    /' >&2
fi

# Duplicates and order.
dups="$(tr -d '\r' < "$list" | sort | uniq -d)"
if [[ -n "$dups" ]]; then
    problem "duplicate words:"
    echo "$dups" | head -20 | sed 's/^/    /' >&2
fi
if ! tr -d '\r' < "$list" | sort -c 2>/dev/null; then
    first="$(tr -d '\r' < "$list" | sort -c 2>&1 | head -1 || true)"
    problem "the list is not sorted alphabetically (first out of order: ${first##*: })"
fi

# Spelling: hunspell lists the words it does not accept. Lower case, so that
# capitalised proper nouns are not accepted as ordinary words.
rejected="$(tr -d '\r' < "$list" | grep '^[A-Z]\+$' | tr 'A-Z' 'a-z' | hunspell -d it_IT -l || true)"
if [[ -n "$rejected" ]]; then
    problem "words the Italian spelling dictionary does not accept:"
    echo "$rejected" | tr 'a-z' 'A-Z' | sed 's/^/    /' >&2
fi

# Counts per length.
echo "Words per length in $list:"
declare -A count=()
while read -r n len; do
    count[$len]=$n
done < <(tr -d '\r' < "$list" | awk '{ print length($0) }' | sort -n | uniq -c)
total=0
game=0
for len in $(printf '%s\n' "${!count[@]}" | sort -n); do
    printf '  %2d letters: %5d\n' "$len" "${count[$len]}"
    total=$((total + count[$len]))
    if (( len >= 5 && len <= 8 )); then game=$((game + count[$len])); fi
done
printf '  5-8 letters: %4d\n' "$game"
printf '  all:         %4d\n' "$total"

for len in 5 6 7 8; do
    n="${count[$len]:-0}"
    if (( n < min_per_length )); then
        problem "only $n words of $len letters (at least $min_per_length needed)"
    fi
done
if (( game < min_game )); then
    problem "only $game words of 5 to 8 letters (at least $min_game needed)"
fi

if (( fail )); then
    echo "FAILED: $list has problems (see above)." >&2
    exit 1
fi
echo "OK"
