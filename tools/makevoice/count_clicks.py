#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Counts clicks where one unit cuts the previous one short in a rendered sentence.

    count_clicks.py PARLATORE VOICE_FOLDER SPEED TEXT

Renders TEXT with `parlatore render`, rebuilds the unit schedule from the pauses (file size of
each sized unit, 0.2 s for the rest), and at every join where the previous recording was still
sounding compares the largest sample-to-sample step of the output at the join with the steps
the two recordings make there by themselves: the old one around the point where it is cut, the
new one at its start. A recording stopped mid-wave steps by its whole amplitude, far more.
"""
import array, os, subprocess, sys, tempfile, wave

RATE = 11025
SIZED = set('a b c d e f g h i x l m n o p q r s t u v z ci gi gl gn sc aa ee ii oo uu ei'.split())
NEAR = 16  # samples either side of the cut that show how steep a recording is there


def samples(path):
    with wave.open(path) as w:
        return array.array('h', w.readframes(w.getnframes()))


def steepest(x, start, end):
    start, end = max(start, 1), min(end, len(x))
    return max((abs(x[i] - x[i - 1]) for i in range(start, end)), default=0)


def main():
    exe, folder, speed, text = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    units = subprocess.run([exe, 'units', '--folder', folder, text], capture_output=True,
                           text=True, check=True).stdout.split('\n')[:-1]
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'out.wav')
        subprocess.run([exe, 'render', '--folder', folder, '--speed', str(speed), '-o', out, text],
                       capture_output=True, check=True)
        x = samples(out)
    t = 0.0
    previous = None  # (samples, first sample) of the recording still sounding
    joins = cuts = clicks = 0
    for u in units:
        path = os.path.join(folder, 'wav', u + '.wav')
        has_file = os.path.exists(path)
        n = int(round(t * RATE))
        if has_file:
            new = samples(path)
            joins += 1
            if previous and n < previous[1] + len(previous[0]):
                cuts += 1
                old, begun = previous
                at = n - begun
                own = steepest(old, at - NEAR, at + NEAR) + steepest(new, 1, NEAR)
                if steepest(x, n - 1, n + 3) > 1.2 * own + 50:
                    clicks += 1
            previous = (new, n)
        size = os.path.getsize(path) if has_file else 0
        pause = size / 60 / ((speed - 120) * 10) if u in SIZED and has_file else 0.2
        t += pause
    print('speed %d: %.3f s, %d joins, %d cut short, %d clicks' %
          (speed, len(x) / RATE, joins, cuts, clicks))


main()
