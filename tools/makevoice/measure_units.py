#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the features the voice tests check, for every unit of a voice folder.

    measure_units.py WAV_DIR [UNIT...]

5 ms frames; "noisy" = high-band share (energy of the first difference over energy) above 0.5.
"""
import array, math, os, sys, wave

RATE = 11025
FRAME = RATE // 200

def load(path):
    with wave.open(path) as w:
        return array.array('h', w.readframes(w.getnframes()))

def db(v):
    return 10 * math.log10(v) if v > 0 else -99.0

def frames(x):
    out = []
    for i in range(0, len(x) - FRAME + 1, FRAME):
        e = sum(v * v for v in x[i:i + FRAME]) / FRAME / 32768.0 ** 2
        d = sum((x[j] - x[j - 1]) ** 2 for j in range(max(i, 1), i + FRAME)) / FRAME / 32768.0 ** 2
        out.append((e, d / e if e > 0 else 0.0))
    return out

def loudness(x):
    w = min(len(x), RATE * 30 // 1000)
    s = best = 0.0
    for i, v in enumerate(x):
        s += v * v
        if i >= w:
            s -= x[i - w] * x[i - w]
        best = max(best, s)
    return db(best / w / 32768.0 ** 2) if w else -99.0

def describe(name, x):
    f = frames(x)
    top = max(e for e, _ in f) if f else 0
    audible = [i for i, (e, _) in enumerate(f) if e > top * 1e-3]  # within 30 dB of the loudest
    start = audible[0] if audible else 0
    noisy = [i for i, (e, r) in enumerate(f) if e > top * 1e-2 and r > 0.5]
    onset = (noisy[0] - start) * 5 if noisy else None
    # voiced tail: frames after the last noisy frame that are loud and low-band
    tail = 0
    if noisy:
        tail = sum(5 for e, r in f[noisy[-1] + 1:] if e > top * 1e-2 and r < 0.5)
    return dict(ms=1000 * len(x) / RATE, loud=loudness(x), noise_onset=onset, voiced_tail=tail,
                last10=db(sum(v * v for v in x[-RATE // 100:]) / (RATE // 100) / 32768.0 ** 2))

def main():
    folder = sys.argv[1]
    names = sys.argv[2:] or sorted(n[:-4] for n in os.listdir(folder) if n.endswith('.wav'))
    vowels = []
    rows = []
    for n in names:
        d = describe(n, load(os.path.join(folder, n + '.wav')))
        rows.append((n, d))
        if n in ('a', 'e', 'i', 'o', 'u'):
            vowels.append(d['loud'])
    ref = sum(vowels) / len(vowels) if vowels else 0
    print('%-7s %6s %7s %7s %6s %6s %7s' % ('unit', 'ms', 'loud', 'vs.vow', 'onset', 'vtail', 'last10'))
    for n, d in rows:
        print('%-7s %6.1f %7.1f %7.1f %6s %6d %7.1f' % (n, d['ms'], d['loud'], d['loud'] - ref,
              '-' if d['noise_onset'] is None else d['noise_onset'], d['voiced_tail'], d['last10']))

main()
