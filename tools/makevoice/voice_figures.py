#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures how the built-in voice sounds in whole sentences, the figures makevoice is tuned by.

    voice_figures.py PARLATORE WAV_DIR [--espeak] [--festival] [--hard-cuts] [--joins-csv FILE]

Renders a fixed set of sentences with `parlatore render` from a program folder whose wav/ is
WAV_DIR, rebuilds the schedule of units from the pauses, and prints:

  ticks    at the joins where a unit cuts the one before it short (speeds 200-290), the share
           where the 3-5.5 kHz power of some 1 ms window within 2 ms of the join is 10 dB or
           more above each of three mean powers in that band: of the 20 ms before the join, of
           the 20 ms after it, and of the first 5 ms of the new recording on its own (so a burst
           or a vowel's start is not a tick); and of those, the ones the join itself adds:
           3 dB or more above the cut recording's own power there, played on its own;
  hiss     at speed 150, median level of voiced 10 ms frames (periodic) over noisy ones
           (aperiodic and bright), both within 40 dB of the loudest frame; --espeak and
           --festival measure espeak-ng's and Festival's own rendering of the same sentences
           the same way, at 11025 Hz;
  plosives per plosive recording, ms from audible start (first 1 ms within 30 dB of the
           loudest 5 ms) to the middle of the strongest 2-5 kHz 5 ms window, and the ms of
           voicing after that window (1 ms steps that are audible and periodic over the next
           10 ms).

--hard-cuts builds the renders itself with every cut a hard one, to show that the tick
measure finds real cuts. Needs python3-numpy and python3-scipy (and sox with espeak-ng for
--espeak, with festival and festvox-italp16k for --festival).
"""
import os, shutil, subprocess, sys, tempfile, wave

import numpy as np
from scipy import signal

RATE = 11025
SIZED = set('a b c d e f g h i x l m n o p q r s t u v z ci gi gl gn sc aa ee ii oo uu ei'.split())
PLOSIVES = ['b', 'd', 'g', 'gi', 'c', 'q', 'p', 't']
UNVOICED = ['c', 'p', 't', 'q']
SENTENCES = [
    "ciao bambini, oggi giochiamo con le lettere dell'alfabeto",
    "il gatto dorme sul divano vicino alla finestra",
    "la mamma prepara la torta di mele per la festa",
    "quattro piccoli pesci nuotano nel lago azzurro",
    "il cane corre veloce dietro alla palla rossa",
    "scrivi la parola sole con la lettera esse",
    "giovanni gioca a calcio con gli amici del parco",
    "la zebra e la giraffa vivono nella savana",
    "brava, hai trovato la lettera giusta",
    "prova ancora, sei quasi arrivato",
    "il treno parte alle nove e trenta dalla stazione",
    "una farfalla gialla vola sopra i fiori del prato",
]
JOIN_SPEEDS = [200, 230, 260, 290]


def load(path):
    with wave.open(path) as w:
        assert w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2
        return np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(float) / 32768


def ms(n):
    return int(round(n * RATE / 1000))


def db(p):
    return 10 * np.log10(np.maximum(p, 1e-12))


HIGH = signal.butter(6, 3000, 'highpass', fs=RATE, output='sos')
BAND = signal.butter(4, [2000, 5000], 'bandpass', fs=RATE, output='sos')


def window_power(x, width):
    """Mean square of the `width` samples starting at each index (zeros past the end)."""
    sq = np.concatenate([x * x, np.zeros(width)])
    c = np.concatenate([[0.0], np.cumsum(sq)])
    return (c[width:width + len(x)] - c[:len(x)]) / width


class Voice:
    def __init__(self, parlatore, wav_dir):
        self.exe = parlatore
        self.tmp = tempfile.mkdtemp(prefix='voice_figures.')
        os.symlink(os.path.abspath(wav_dir), os.path.join(self.tmp, 'wav'))
        self.recordings = {}

    def recording(self, unit):
        if unit not in self.recordings:
            path = os.path.join(self.tmp, 'wav', unit + '.wav')
            self.recordings[unit] = load(path) if os.path.exists(path) else None
        return self.recordings[unit]

    def schedule(self, text, speed):
        """(unit, start sample, recording or None) for each unit, as the engine times them."""
        units = subprocess.run([self.exe, 'units', '--folder', self.tmp, text], check=True,
                               capture_output=True, text=True).stdout.split('\n')[:-1]
        t, out = 0.0, []
        for u in units:
            rec = self.recording(u)
            out.append((u, int(round(t * RATE)), rec))
            size = 44 + 2 * len(rec) if rec is not None else 0
            t += size / 60 / ((speed - 120) * 10) if u in SIZED and rec is not None else 0.2
        return out

    def render(self, text, speed):
        out = os.path.join(self.tmp, 'out.wav')
        subprocess.run([self.exe, 'render', '--folder', self.tmp, '--speed', str(speed), '-o',
                        out, text], check=True, capture_output=True)
        return load(out)

    def close(self):
        shutil.rmtree(self.tmp)


def hard_render(schedule):
    end = max(s + len(r) for _, s, r in schedule if r is not None)
    x = np.zeros(end)
    for i, (_, s, r) in enumerate(schedule):
        if r is None:
            continue
        nxt = next((s2 for _, s2, r2 in schedule[i + 1:] if r2 is not None), end)
        n = min(len(r), nxt - s)
        x[s:s + n] = r[:n]
    return x


def ticks(voice, hard_cuts, joins_csv):
    cuts = found = added = 0
    rows = []
    for speed in JOIN_SPEEDS:
        for text in SENTENCES:
            sched = voice.schedule(text, speed)
            x = hard_render(sched) if hard_cuts else voice.render(text, speed)
            hp = signal.sosfiltfilt(HIGH, np.concatenate([x, np.zeros(ms(40))]))
            power = window_power(hp, ms(1))
            previous = None
            for unit, start, rec in sched:
                if rec is None:
                    continue
                if previous and start < previous[1] + len(previous[2]):
                    cuts += 1
                    near = power[max(start - ms(2) - ms(1) // 2, 0):start + ms(2) - ms(1) // 2 + 1]
                    before = np.mean(hp[max(start - ms(22), 0):start - ms(2)] ** 2)
                    after = np.mean(hp[start + ms(2):start + ms(22)] ** 2)
                    own_hp = signal.sosfiltfilt(HIGH, np.concatenate([rec, np.zeros(ms(40))]))
                    own = np.mean(own_hp[:ms(5)] ** 2)
                    excess = db(near.max()) - db(max(before, after, own))
                    tick = excess >= 10
                    found += tick
                    # What the cut recording has there by itself.
                    old, at = previous[2], start - previous[1]
                    old_hp = signal.sosfiltfilt(HIGH, np.concatenate([old, np.zeros(ms(40))]))
                    old_near = window_power(old_hp, ms(1))[max(at - ms(2) - ms(1) // 2, 0):
                                                           at + ms(2) - ms(1) // 2 + 1]
                    added += tick and db(near.max()) - db(old_near.max()) >= 3
                    rows.append((speed, previous[0], unit, round(float(excess), 1), int(tick)))
                previous = (unit, start, rec)
    if joins_csv:
        with open(joins_csv, 'w') as f:
            f.write('speed;old;new;excess_db;tick\n')
            for r in rows:
                f.write(';'.join(map(str, r)) + '\n')
    return cuts, found, added


def periodicity(f):
    """The highest normalised autocorrelation of f at a pitch period of 2.5 to 12.5 ms, or
    within what f holds."""
    f = f - f.mean()
    best = 0.0
    for lag in range(ms(2.5), min(ms(12.5), len(f) - ms(2.5))):
        den = np.sqrt(np.dot(f[:-lag], f[:-lag]) * np.dot(f[lag:], f[lag:]))
        if den > 0:
            best = max(best, np.dot(f[:-lag], f[lag:]) / den)
    return best


def frame_levels(x):
    """Level (dB), high-band share and periodicity (the highest normalised autocorrelation at a
    pitch period of 2.5-12.5 ms, over 30 ms around it) of each 10 ms frame."""
    n, w = ms(10), ms(30)
    out = []
    for i in range(0, len(x) - w + 1, n):
        f = x[i:i + w]
        c = f[(w - n) // 2:(w + n) // 2]
        e = np.mean(c * c)
        if e <= 0:
            continue
        out.append((db(e), np.mean(np.diff(c) ** 2) / e, periodicity(f)))
    return np.array(out).reshape(-1, 3)


def hiss_gap(renders):
    """Median level of voiced frames (periodicity above 0.7) over noisy ones (periodicity below
    0.4, high-band share above 0.8), both within 40 dB of the loudest frame."""
    f = np.concatenate([frame_levels(x) for x in renders])
    active = f[:, 0] > f[:, 0].max() - 40
    voiced = active & (f[:, 2] > 0.7)
    noisy = active & (f[:, 2] < 0.4) & (f[:, 1] > 0.8)
    gap = np.median(f[voiced, 0]) - np.median(f[noisy, 0])
    return float(gap), int(noisy.sum()), int(voiced.sum())


def reference_renders(which):
    """The same sentences from espeak-ng (the system voice's settings) or from Festival's own
    Italian voice (the diphones makevoice cuts), at 11025 Hz."""
    out = []
    with tempfile.TemporaryDirectory() as tmp:
        for i, text in enumerate(SENTENCES):
            raw, wav = os.path.join(tmp, '%d.wav' % i), os.path.join(tmp, '%d.11k.wav' % i)
            if which == 'espeak':
                subprocess.run(['espeak-ng', '-v', 'it+Annie', '-p', '60', '-s', '150', '-w',
                                raw, text], check=True, capture_output=True)
            else:
                subprocess.run(['text2wave', '-eval', '(voice_lp_diphone)', '-o', raw],
                               input=text.encode(), check=True, capture_output=True)
            subprocess.run(['sox', raw, '-r', str(RATE), wav], check=True, capture_output=True)
            out.append(load(wav))
    return out


def plosive(x):
    """(ms from audible start to the strongest 2-5 kHz window, ms of voicing after it)."""
    pad = np.concatenate([x, np.zeros(ms(40))])
    band = signal.sosfiltfilt(BAND, pad)[:len(x)]
    w5 = ms(5)
    loud = window_power(x, w5)[:max(len(x) - w5 + 1, 1)]
    audible = int(np.argmax(window_power(x, ms(1)) > loud.max() * 1e-3))
    bp = window_power(band, w5)[:max(len(x) - w5 + 1, 1)]
    peak = int(np.argmax(bp))
    cue = (peak + w5 / 2 - audible) * 1000 / RATE
    # Voiced: a 1 ms step whose 10 ms (two periods) from there are audible and periodic.
    voiced = 0
    padded = np.concatenate([x, np.zeros(ms(10))])
    for i in range(peak + w5, len(x) - ms(1), ms(1)):
        f = padded[i:i + ms(10)]
        if np.mean(f[:ms(1)] ** 2) > loud.max() * 1e-3 and periodicity(f) > 0.6:
            voiced += 1
    return cue, voiced


def main():
    args = sys.argv[1:]
    flags = {a for a in args if a.startswith('--')}
    joins_csv = None
    if '--joins-csv' in args:
        joins_csv = args[args.index('--joins-csv') + 1]
        args.remove(joins_csv)
    exe, wav_dir = [a for a in args if not a.startswith('--')][:2]
    voice = Voice(exe, wav_dir)
    try:
        cuts, found, added = ticks(voice, '--hard-cuts' in flags, joins_csv)
        print('ticks: %d of %d cut joins (%.1f %%), %d added by the join (%.1f %%)%s' %
              (found, cuts, 100 * found / max(cuts, 1), added, 100 * added / max(cuts, 1),
               ' [hard cuts]' if '--hard-cuts' in flags else ''))
        gap, nn, nv = hiss_gap([voice.render(t, 150) for t in SENTENCES])
        print('hiss: voiced frames %.1f dB above noisy ones (%d noisy, %d voiced frames)' %
              (gap, nn, nv))
        for which in ('espeak', 'festival'):
            if '--' + which in flags:
                gap, nn, nv = hiss_gap(reference_renders(which))
                print('hiss, %s: %.1f dB (%d noisy, %d voiced frames)' % (which, gap, nn, nv))
        for u in PLOSIVES:
            rec = voice.recording(u)
            if rec is not None:
                cue, voiced = plosive(rec)
                print('plosive %-2s: strongest 2-5 kHz at %4.1f ms, %2d ms voicing after it%s' %
                      (u, cue, voiced, '' if u in UNVOICED else ' (voiced plosive)'))
    finally:
        voice.close()


main()
