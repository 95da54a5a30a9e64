#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A week of one channel, where spots air again and programmes do not.

    make_recordings.py --seeds design|fresh OUT_DIR [--jobs N] [--days N]

Ten recordings (week-01 .. week-10, in airing order) of one channel: a daily
series opening with its title sequence and closing with its credits, then
the news with its jingles, its weather bumper and a station ident inside it;
four breaks a day. About forty spots air 3 to 9 times over the week, in
breaks and orders that change; some spots air once. The programme's words
and music are new every day; its titles, credits, jingles, bumper and ident
are the same every day. Each recording goes through the station's level and
compressor and one of MP2 in MPEG-TS (48 kHz), AC-3 in MPEG-TS (48 kHz) or
AAC in .m4a (44.1 kHz). OUT_DIR gets NAME.EXT and NAME.truth.json, whose
"recurringProgramme" lists where the programme's recurring material lies.
"""
import argparse
import glob
import json
import multiprocessing
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np
from scipy import signal

STYLE = "week"
SEEDS = {"design": 26100, "fresh": 48700}
WORK_RATE = 48000
# A clip starts up to 60 s in and lasts up to 45 s: shorter tracks (stings,
# and one of silence) would give a spot or a title without its music.
SHORTEST_TRACK_SECONDS = 110.0


def seconds_of(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                          "csv=p=0", path], check=True, capture_output=True, text=True).stdout
    return float(out.strip() or 0.0)


MUSIC = [path for path in sorted(glob.glob("/usr/share/games/wesnoth/1.16/data/core/music/*.ogg"))
         if seconds_of(path) >= SHORTEST_TRACK_SECONDS]
SYLLABLES = ["ka", "lo", "mi", "ten", "sa", "ro", "vi", "nel", "do", "ra", "po", "shi",
             "an", "ber", "cu", "fa", "gor", "hi", "jun", "ke", "lu", "mor", "ne", "ost"]
VOICES = ["en", "en-us", "en+f3", "en+m3", "en-gb-x-rp", "en+f2", "en+m7", "en-us+f4"]
CODECS = [("mp2", "ts", 48000, ["-c:a", "mp2", "-b:a", "192k"]),
          ("ac3", "ts", 48000, ["-c:a", "ac3", "-b:a", "256k"]),
          ("aac", "m4a", 44100, ["-c:a", "aac", "-b:a", "128k"])]


def db(x):
    return 10.0 ** (x / 20.0)


def rms(x):
    return float(np.sqrt(np.mean(np.square(x)) + 1e-20))


def normalised(x, dbfs):
    return x * (db(dbfs) / rms(x))


def fade(x, seconds):
    n = min(len(x) // 2, int(seconds * WORK_RATE))
    if n > 0:
        ramp = np.linspace(0.0, 1.0, n)[:, None]
        x = x.copy()
        x[:n] *= ramp
        x[-n:] *= ramp[::-1]
    return x


def fitted(x, seconds):
    n = int(round(seconds * WORK_RATE))
    if len(x) >= n:
        return x[:n]
    return np.concatenate([x, np.zeros((n - len(x), 2))])


def music_clip(path, start, seconds):
    """A stretch of a recorded music file, stereo at the working rate."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-ss", "%.2f" % start, "-t", "%.2f" % seconds,
                          "-i", path, "-f", "f32le", "-ac", "2", "-ar", str(WORK_RATE), "-"],
                         check=True, capture_output=True).stdout
    x = np.frombuffer(raw, np.float32).reshape(-1, 2).astype(np.float64)
    return fitted(x, seconds)


def words(rng, count):
    return " ".join("".join(rng.choice(SYLLABLES, size=int(rng.integers(1, 4))))
                    for _ in range(count))


def speech(rng, text, scratch, voice=None):
    """espeak-ng reading `text`, stereo at the working rate."""
    out = os.path.join(scratch, "speech-%d.wav" % int(rng.integers(1 << 40)))
    voice = voice or str(rng.choice(VOICES))
    subprocess.run(["espeak-ng", "-v", voice, "-s", str(int(rng.integers(140, 190))),
                    "-p", str(int(rng.integers(30, 70))), "-w", out, text], check=True,
                   capture_output=True)
    with wave.open(out) as w:
        rate = w.getframerate()
        x = np.frombuffer(w.readframes(w.getnframes()), np.int16).astype(np.float64) / 32768.0
    os.remove(out)
    x = signal.resample_poly(x, WORK_RATE, rate)
    return np.stack([x, x], axis=1)


def tone_music(rng, seconds):
    """Synthesised music no other day has: chords with a pulse."""
    n = int(seconds * WORK_RATE)
    t = np.arange(n) / WORK_RATE
    out = np.zeros(n)
    beat = rng.uniform(0.4, 0.7)
    root = rng.uniform(110, 220)
    step = 0
    while step * beat * 4 < seconds:
        a, b = int(step * beat * 4 * WORK_RATE), min(n, int((step + 1) * beat * 4 * WORK_RATE))
        chord = root * np.array([1.0, rng.choice([1.25, 1.2]), 1.5, rng.choice([2.0, 1.78])])
        chord *= rng.choice([1.0, 1.12, 1.33, 0.89])
        for f in chord:
            out[a:b] += np.sin(2 * np.pi * f * t[a:b]) * 0.2
        step += 1
    pulse = 0.6 + 0.4 * (np.sin(2 * np.pi * t / beat) > 0)
    out *= pulse
    width = rng.uniform(0.0, 0.3)
    return np.stack([out * (1 - width), out * (1 + width) * 0.9], axis=1)


def room_tone(rng, n, level_db):
    x = signal.lfilter([1.0], [1.0, -0.95], rng.standard_normal((n, 2)), axis=0)
    return normalised(x, level_db)


def compressed(x, amount):
    """The soft limiting of a spot's own mastering."""
    peak = np.max(np.abs(x)) + 1e-12
    return np.tanh(x / peak * amount) / np.tanh(amount) * peak


class Library:
    """The week's recurring sound: spots, and the programme's own titles,
    credits, jingles, bumper and ident."""

    def __init__(self, rng, scratch):
        self.rng = rng
        self.scratch = scratch
        self.spots = [self.spot(i) for i in range(40)]
        self.title = self.sting(26.0, "music", "the harbour tonight")
        self.credits = self.sting(18.0, "music", None)
        self.jingle = self.sting(4.0, "tone", None)
        self.bumper = self.sting(8.0, "music", "and now the weather")
        self.ident = self.sting(5.0, "tone", "channel seven")

    def spot(self, index, rng=None):
        rng = rng or self.rng
        seconds = float(rng.choice([10, 15, 20, 20, 30, 30, 45]))
        bed = music_clip(str(rng.choice(MUSIC)), float(rng.uniform(5, 60)), seconds)
        voice = fitted(speech(rng, words(rng, int(seconds * 2.2)), self.scratch), seconds)
        mix = normalised(bed, -26) + normalised(voice, -20) * (np.abs(voice).sum() > 0)
        mix = normalised(compressed(mix, float(rng.uniform(1.5, 3.0))), -18)
        return {"name": "spot-%02d" % index, "audio": fade(mix, 0.03)}

    def sting(self, seconds, kind, said):
        rng = self.rng
        if kind == "music":
            x = normalised(music_clip(str(rng.choice(MUSIC)), float(rng.uniform(5, 40)), seconds), -20)
        else:
            x = normalised(tone_music(rng, seconds), -20)
        if said:
            x = x + normalised(fitted(speech(rng, said, self.scratch), seconds), -21)
        return fade(x, 0.05)


def programme(rng, seconds, scratch, with_music):
    """New programme: talk over room tone, now and then music of its own."""
    parts, total = [], 0.0
    while total < seconds:
        if with_music and rng.random() < 0.25:
            x = normalised(tone_music(rng, float(rng.uniform(15, 40))), -24)
        else:
            x = speech(rng, words(rng, int(rng.integers(25, 70))), scratch)
            x = normalised(x, -21) + room_tone(rng, len(x), -58)
        x = fade(x, 0.02)
        pause = np.zeros((int(rng.uniform(0.2, 0.9) * WORK_RATE), 2))
        parts += [x, pause]
        total += (len(x) + len(pause)) / WORK_RATE
    return fitted(np.concatenate(parts), seconds)


def plan_airings(rng, days, breaks_per_day):
    """Which spots air in each break: each of the forty 3 to 9 times over the
    week, in no fixed order, at most once a break."""
    breaks = [[] for _ in range(days * breaks_per_day)]
    for spot in range(40):
        count = int(rng.integers(3, 10))
        for b in rng.choice(len(breaks), size=min(count, len(breaks)), replace=False):
            breaks[b].append(spot)
    for b in breaks:
        rng.shuffle(b)
    return breaks


class Day:
    def __init__(self):
        self.parts = []  # (audio, kind, name)

    def add(self, audio, kind, name=""):
        self.parts.append((audio, kind, name))

    def gap(self, rng, longer=False):
        seconds = rng.uniform(0.4, 1.0) if longer else rng.uniform(0.12, 0.5)
        n = int(seconds * WORK_RATE)
        x = np.zeros((n, 2)) if rng.random() < 0.6 else room_tone(rng, n, -75)
        self.add(x, "gap")


def make_day(args):
    which, day, out_dir = args
    base = SEEDS[which]
    scratch = tempfile.mkdtemp(prefix="week-")
    library = Library(np.random.default_rng(base), scratch)
    airings = plan_airings(np.random.default_rng(base + 1), 10, 4)
    rng = np.random.default_rng(base + 100 + day)
    d = Day()

    def a_break(number):
        items = list(airings[day * 4 + number])
        for _ in range(int(rng.integers(0, 3))):  # spots that air this once
            items.insert(int(rng.integers(0, len(items) + 1)), -1)
        d.gap(rng, longer=True)
        for i, spot in enumerate(items):
            if spot < 0:
                one = library.spot(1000 + day * 10 + number, rng)
                d.add(one["audio"], "spot", "one-off")
            else:
                d.add(library.spots[spot]["audio"], "spot", library.spots[spot]["name"])
            d.gap(rng, longer=i == len(items) - 1)

    offset = float(rng.uniform(-6, 3))  # the programme against the spots
    d.add(normalised(programme(rng, float(rng.uniform(40, 80)), scratch, True), -21 + offset),
          "programme")
    a_break(0)
    d.add(library.title, "title", "series title")
    d.gap(rng)
    for part in range(2):
        d.add(normalised(programme(rng, float(rng.uniform(240, 330)), scratch, True), -21 + offset),
              "programme")
        if part == 0:
            a_break(1)
    d.gap(rng)
    d.add(library.credits, "credits", "series credits")
    a_break(2)
    d.add(library.jingle, "jingle", "news jingle")
    d.gap(rng)
    d.add(normalised(programme(rng, float(rng.uniform(150, 220)), scratch, False), -21 + offset),
          "programme")
    d.gap(rng)
    d.add(library.bumper, "bumper", "weather bumper")
    d.gap(rng)
    d.add(normalised(programme(rng, float(rng.uniform(60, 90)), scratch, True), -21 + offset),
          "programme")
    d.gap(rng)
    d.add(library.ident, "ident", "station ident")
    d.gap(rng)
    d.add(normalised(programme(rng, float(rng.uniform(120, 180)), scratch, False), -21 + offset),
          "programme")
    d.gap(rng)
    d.add(library.jingle, "jingle", "news jingle")
    a_break(3)
    d.add(normalised(programme(rng, float(rng.uniform(60, 120)), scratch, True), -21 + offset),
          "programme")

    audio = np.concatenate([p[0] for p in d.parts])
    codec = CODECS[day % 3]
    name = "week-%02d" % (day + 1)
    # The station's chain: its level, and on some days a compressor.
    chain = ["volume=%.1fdB" % rng.uniform(-5, 3)]
    if rng.random() < 0.5:
        chain.append("acompressor=threshold=0.1:ratio=3:attack=10:release=300")
    raw = os.path.join(scratch, "day.f32")
    np.clip(audio, -1, 1).astype(np.float32).tofile(raw)
    media = os.path.join(out_dir, "%s.%s" % (name, codec[1]))
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "f32le", "-ar", str(WORK_RATE), "-ac", "2",
                    "-i", raw, "-af", ",".join(chain), "-ar", str(codec[2])] + codec[3] + [media],
                   check=True)
    os.remove(raw)
    os.rmdir(scratch)

    at, items, breaks, recurring, current = 0.0, [], [], [], None
    for i, (x, kind, label) in enumerate(d.parts):
        length = len(x) / WORK_RATE
        if kind == "spot":
            if current is None:
                before = d.parts[i - 1]
                current = {"start": at - len(before[0]) / WORK_RATE / 2, "spots": 0}
            current["spots"] += 1
        elif kind != "gap" and current is not None:
            before = d.parts[i - 1]
            current["end"] = at - len(before[0]) / WORK_RATE / 2
            breaks.append({"start": round(current["start"], 4), "end": round(current["end"], 4),
                           "spots": current["spots"]})
            current = None
        if kind in ("title", "credits", "jingle", "bumper", "ident"):
            recurring.append({"start": round(at, 4), "end": round(at + length, 4), "kind": kind})
        if kind != "gap":
            items.append({"start": round(at, 4), "end": round(at + length, 4), "kind": kind,
                          "name": label})
        at += length
    truth = {"name": name, "style": STYLE, "day": day + 1, "sampleRate": codec[2],
             "description": "day %d of a week of one channel; %s; %s" % (day + 1, codec[0],
                                                                          ", ".join(chain)),
             "durationSeconds": round(at, 4), "breaks": breaks, "items": items,
             "recurringProgramme": recurring}
    with open(os.path.join(out_dir, name + ".truth.json"), "w", encoding="utf-8") as f:
        json.dump(truth, f, indent=1)
    return name, at, len(breaks)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seeds", choices=sorted(SEEDS), required=True)
    ap.add_argument("out_dir")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--days", type=int, default=10)
    args = ap.parse_args()
    if not MUSIC:
        sys.exit("make_recordings.py: needs wesnoth-1.16-music (recorded music for the spots)")
    os.makedirs(args.out_dir, exist_ok=True)
    with multiprocessing.Pool(args.jobs) as pool:
        for name, seconds, breaks in pool.imap(make_day, [(args.seeds, d, args.out_dir)
                                                          for d in range(args.days)]):
            print("%s: %.1f min, %d breaks" % (name, seconds / 60, breaks))


if __name__ == "__main__":
    main()
