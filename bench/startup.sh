#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up benchmark: how long a program takes to put its first window on screen, and how much
# memory it holds 2 s after start; our program side by side with two alphabet programs that
# Debian ships (tuxtype and klettres), in one run under one Xvfb.
#
# Usage:
#   bench/startup.sh [-n RUNS] [-w WARMUPS] [-d DISPLAY] [-t SECONDS] PROGRAM
#
#   PROGRAM     our program, e.g. build/programma/quirlano (build/programma/vocimbox works too)
#   -n RUNS     measured runs of each program (default 5)
#   -w WARMUPS  unmeasured runs of each program first, so that every program starts with its
#               files in the page cache (default 1)
#   -d DISPLAY  the Xvfb display to start for the run (default :77; it must be free)
#   -t SECONDS  how long to wait for a first window before giving a run up (default 30)
#   -s          PROGRAM alone, without the two programs it is compared with
#
# It prints, per program, the median and the minimum of both figures and their ratios to
# PROGRAM's medians (above 1: more time or memory than ours). tuxtype and klettres are only
# for comparing: the script measures those of them that are installed
# (apt-get install -y --no-install-recommends tuxtype klettres), and neither is ever linked or
# shipped. Needs Xvfb (xvfb), xev and xprop (x11-utils) and python3.
#
# What is measured:
# - time to first window: from just before the program is started to the X server's MapNotify
#   for the first top-level window it maps. Nothing else maps windows on the display, so the
#   first map is the program's. The map is seen through xev's event stream and stamped on a
#   monotonic clock as it arrives, so the figure is not rounded up to a polling step. There is
#   no window manager: a window counts as shown when it is mapped, whatever it is (vocimbox,
#   for one, shows its information dialog before its main window).
# - memory: VmRSS 2 s after start, summed over the program and every process it started
#   (its descendants and whatever stays in the session it was started in).
#
# Every run gets a fresh HOME and XDG_RUNTIME_DIR and a cleared environment, so no program
# finds settings left by an earlier run. Sound is off for all: SDL_AUDIODRIVER=dummy,
# tuxtype's --nosound, no session bus and an unreachable PulseAudio server. tuxtype runs with
# --window, as it would otherwise take the whole screen. Runs take turns between the programs,
# so a slow spell of the machine does not fall on one program alone.
set -euo pipefail

usage() {
    echo "Uso: $0 [-n PROVE] [-w RISCALDAMENTO] [-d DISPLAY] [-t SECONDI] [-s] PROGRAMMA" >&2
    echo "  per esempio: $0 build/programma/quirlano" >&2
    exit 2
}

runs=5
warmups=1
display=:77
timeout=30
alone=
while getopts "n:w:d:t:sh" opt; do
    case $opt in
        n) runs=$OPTARG ;;
        w) warmups=$OPTARG ;;
        d) display=$OPTARG ;;
        t) timeout=$OPTARG ;;
        s) alone=1 ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[[ $# -eq 1 ]] || usage
[[ $runs =~ ^[1-9][0-9]*$ && $warmups =~ ^[0-9]+$ && $timeout =~ ^[1-9][0-9]*$ ]] || usage
[[ $display =~ ^:[0-9]+$ ]] || usage

ours=$(realpath -e -- "$1" 2>/dev/null) || { echo "Programma non trovato: $1" >&2; exit 1; }
[[ -x $ours && -f $ours ]] || { echo "Non è un programma eseguibile: $1" >&2; exit 1; }
ours_name=$(basename -- "$ours")
# The alphabet game asks about a missing letter table before its window: a normal start has one.
if [[ $ours_name == quirlano && ! -e $(dirname -- "$ours")/datiquirlano.txt ]]; then
    writer=$(dirname -- "$ours")/../bench/default_letter_table
    [[ -x $writer ]] || { echo "Manca datiquirlano.txt accanto a $ours: avviate quirlano una volta" >&2; exit 1; }
    "$writer" "$(dirname -- "$ours")/datiquirlano.txt"
fi

# The system's Python, not a per-user one that needs the environment cleared below.
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3 || true)
missing=()
for tool in Xvfb xev xprop; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -n $python ]] || missing+=(python3)
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Mancano: ${missing[*]} (pacchetti xvfb, x11-utils, python3)" >&2
    exit 1
fi

# The programs: a name and the command line, one array each (index i of every array).
names=("$ours_name")
commands=("$(printf '%q' "$ours")")
tuxtype=$(PATH=$PATH:/usr/games command -v tuxtype || true)
klettres=$(command -v klettres || true)
[[ -z $alone ]] || tuxtype='' klettres=''
if [[ -n $tuxtype ]]; then
    names+=(tuxtype)
    commands+=("$(printf '%q' "$tuxtype") --window --nosound")
elif [[ -z $alone ]]; then
    echo "tuxtype non è installato: non lo misuro" >&2
fi
if [[ -n $klettres ]]; then
    names+=(klettres)
    commands+=("$(printf '%q' "$klettres")")
elif [[ -z $alone ]]; then
    echo "klettres non è installato: non lo misuro" >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/startup-bench.XXXXXX")
xvfb_pid=
xev_pid=
cleanup() {
    [[ -n $xev_pid ]] && kill "$xev_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && wait "$xvfb_pid" 2>/dev/null
    rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

number=${display#:}
if [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; then
    echo "Il display $display è già in uso: sceglietene un altro con -d" >&2
    exit 1
fi
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    xprop -display "$display" -root >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb non parte" >&2; exit 1; }
    sleep 0.1
done
xprop -display "$display" -root >/dev/null 2>&1 || { echo "Xvfb non risponde" >&2; exit 1; }

# One xev for the whole run reports the maps of the root's children. The FIFO stays open for
# reading and writing on fd 3, so xev never sees it closed between the measurements.
mkfifo "$work/events"
exec 3<>"$work/events"
xev -display "$display" -root -event substructure -event property >"$work/events" 2>/dev/null &
xev_pid=$!
# xev is listening once it reports a property change on the root.
ready=
for _ in $(seq 50); do
    xprop -display "$display" -root -f _BENCH_READY 8s -set _BENCH_READY 1
    if IFS= read -r -t 0.2 -u 3 line; then
        while [[ $line != *PropertyNotify* ]] && IFS= read -r -t 0.2 -u 3 line; do :; done
        [[ $line == *PropertyNotify* ]] && { ready=1; break; }
    fi
done
[[ -n $ready ]] || { echo "xev non riceve gli eventi del display $display" >&2; exit 1; }

# One run: starts the command in a session of its own, waits for the first MapNotify on fd 3,
# reads the session's VmRSS at 2 s, ends the session. Prints "map_ms rss_kib processes", or
# "FALLITO reason" and exits 1.
# shellcheck disable=SC2034 # used inside the eval below
read -r -d '' measure <<'PY' || true
import os, select, signal, subprocess, sys, time

timeout_s = float(sys.argv[1])
log = open(sys.argv[2], "ab")
command = sys.argv[3:]
events = 3
RSS_AT_NS = 2_000_000_000


def processes(leader):
    """The leader's descendants and every process still in its session."""
    parent, session = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        if fields[0] == b"Z":
            continue
        parent[int(entry)] = int(fields[1])
        session[int(entry)] = int(fields[3])
    found = {p for p, s in session.items() if s == leader}
    if leader in parent:
        found.add(leader)
    grew = True
    while grew:
        more = {p for p, pp in parent.items() if pp in found} - found
        found |= more
        grew = bool(more)
    return found


def rss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def end(proc):
    for sig, grace in ((signal.SIGTERM, 3.0), (signal.SIGKILL, 3.0)):
        for pid in processes(proc.pid):
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            continue
        if not processes(proc.pid) - {proc.pid}:
            return


# Events left from the previous run (its unmaps and destroys) are not this run's.
os.set_blocking(events, False)
try:
    while os.read(events, 65536):
        pass
except BlockingIOError:
    pass

t0 = time.monotonic_ns()
proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                        start_new_session=True)
mapped_ns = rss = count = None
tail = b""
rss_due = t0 + RSS_AT_NS
deadline = t0 + int(timeout_s * 1e9)
try:
    while True:
        now = time.monotonic_ns()
        if rss is None and now >= rss_due:
            pids = processes(proc.pid)
            rss, count = rss_kib(pids), len(pids)
        if mapped_ns is not None and rss is not None:
            break
        if mapped_ns is None and now >= deadline:
            print(f"FALLITO nessuna finestra in {timeout_s:g} s")
            sys.exit(1)
        if proc.poll() is not None:
            print(f"FALLITO terminato con codice {proc.returncode} prima di "
                  + ("mostrare una finestra" if mapped_ns is None else "2 s"))
            sys.exit(1)
        due = min(rss_due if rss is None else deadline, deadline if mapped_ns is None else rss_due)
        # Never longer than 50 ms, to notice a program that ends early.
        wait_s = max(0, min(due - now, 50_000_000)) / 1e9
        if mapped_ns is not None:
            time.sleep(wait_s)
            continue
        if not select.select([events], [], [], wait_s)[0]:
            continue
        arrived = time.monotonic_ns()
        try:
            data = os.read(events, 65536)
        except BlockingIOError:
            continue
        # The tail of the last read too, so that a word split between two reads is found.
        if b"MapNotify" in tail + data:
            mapped_ns = arrived
        tail = data[-16:]
finally:
    end(proc)
print(f"{(mapped_ns - t0) / 1e6:.1f} {rss} {count}")
PY

run_once() { # index, log file; prints the measure's line
    local i=$1 home
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -m 700 "$home/run"
    (
        cd "$home"
        # shellcheck disable=SC2086 # the command line is a quoted word list by construction
        eval "exec env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/games \
            HOME=$(printf '%q' "$home") XDG_RUNTIME_DIR=$(printf '%q' "$home/run") \
            USER=${USER:-$(id -un)} LANG=${LANG:-C.UTF-8} ${LC_ALL:+LC_ALL=$LC_ALL} \
            DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
            DBUS_SESSION_BUS_ADDRESS=disabled: PULSE_SERVER=$(printf '%q' "unix:$home/no-pulse") \
            $(printf '%q' "$python") -c \"\$measure\" $timeout $(printf '%q' "$2") ${commands[$i]}"
    )
    rm -rf -- "$home"
}

declare -A times memory
failures=0
total=$((warmups + runs))
for ((round = 1; round <= total; round++)); do
    for i in "${!names[@]}"; do
        name=${names[$i]}
        if ((round <= warmups)); then
            what="riscaldamento $round/$warmups"
        else
            what="prova $((round - warmups))/$runs"
        fi
        line=$(run_once "$i" "$work/$name.log") || true
        if [[ $line =~ ^([0-9.]+)\ ([0-9]+)\ ([0-9]+)$ ]]; then
            printf '%-10s %-18s %8s ms %8s KiB, processi: %s\n' "$name" "$what" \
                "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}" >&2
            if ((round > warmups)); then
                times[$name]+="${BASH_REMATCH[1]} "
                memory[$name]+="${BASH_REMATCH[2]} "
            fi
        else
            printf '%-10s %-18s %s\n' "$name" "$what" "${line:-FALLITO senza risposta}" >&2
            tail -n 5 "$work/$name.log" | sed 's/^/    /' >&2
            failures=$((failures + 1))
        fi
    done
done

# "median minimum" of a list of numbers; nothing for an empty list.
stats() {
    tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '
        { v[NR] = $1 }
        END { if (NR) printf "%.3f %.3f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1] }'
}

ratio() { # a b: a / b, or "-" without b
    awk -v a="$1" -v b="${2:-0}" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}

ours_time='' ours_memory=''
[[ -n ${times[$ours_name]:-} ]] && read -r ours_time _ < <(stats "${times[$ours_name]}")
[[ -n ${memory[$ours_name]:-} ]] && read -r ours_memory _ < <(stats "${memory[$ours_name]}")
echo
echo "Avvio fino alla prima finestra e memoria residente (VmRSS) a 2 s dall'avvio:"
echo "$runs prove per programma dopo $warmups di riscaldamento, Xvfb $display 1920x1080x24, $(nproc) CPU"
echo
printf '%-10s | %-33s | %-33s\n' "" "prima finestra (ms)" "memoria a 2 s (MiB)"
printf '%-10s | %9s %9s %13s | %9s %9s %13s\n' "programma" "mediana" "minima" "x $ours_name" \
    "mediana" "minima" "x $ours_name"
for name in "${names[@]}"; do
    if [[ -z ${times[$name]:-} ]]; then
        printf '%-10s | nessuna prova riuscita\n' "$name"
        continue
    fi
    read -r tmed tmin < <(stats "${times[$name]}")
    read -r mmed mmin < <(stats "${memory[$name]}")
    printf '%-10s | %9.1f %9.1f %13s | %9.1f %9.1f %13s\n' "$name" "$tmed" "$tmin" \
        "$(ratio "$tmed" "$ours_time")" "$(awk -v k="$mmed" 'BEGIN { print k / 1024 }')" \
        "$(awk -v k="$mmin" 'BEGIN { print k / 1024 }')" "$(ratio "$mmed" "$ours_memory")"
done
echo
echo "x $ours_name: la mediana divisa per quella di $ours_name (sopra 1: più tempo o più memoria)"
((failures == 0)) || { echo "$failures prove non riuscite" >&2; exit 1; }
