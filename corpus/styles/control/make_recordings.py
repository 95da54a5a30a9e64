#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Control channel style: labelled TV recordings that each change one property.

    make_recordings.py --seeds design|fresh OUT_DIR [--jobs N] [--only NAME]

Every recording is a drama of about 20 minutes (dialogue over a music bed,
scenes, a few dramatic pauses) with two commercial breaks of standard spots
separated by 0.5 s of digital zero. Each group changes one thing only:

    uniform     nothing
    floors      each gap has its own floor (digital zero, a fade into noise,
                codec noise)
    gaplengths  gaps from 0.04 to 0.8 s, half of them under 0.2 s
    items       promos, sponsor billboards, station idents, spots a few
                frames off their nominal length
    hardcuts    a fifth of the gaps are hard cuts

The uniform recordings also get copies that score against the same truth:
6 dB quieter, with a DC offset, and MP2, AC-3 and AAC encodings.
"""
import argparse
import glob
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ProcessPoolExecutor

import numpy as np
from scipy.signal import butter, lfilter, resample_poly, sosfilt

RATE = 48000
STYLE = "control"
GROUPS = ["uniform", "floors", "gaplengths", "items", "hardcuts"]
PER_GROUP = 2
# Seed ranges of the two sets never meet.
SEED_BASE = {"design": 41000, "fresh": 73000}
FRAME = 1 / 25
STANDARD_SPOTS = [10, 15, 20, 30, 45, 60]
STANDARD_WEIGHTS = [0.12, 0.22, 0.22, 0.28, 0.08, 0.08]
PROGRAMME_SECONDS = 1200.0

MUSIC = sorted(glob.glob("/usr/share/games/wesnoth/1.16/data/core/music/*.ogg")
               + glob.glob("/usr/share/games/warzone2100/music/albums/*/*.opus"))
PROMPTS = sorted(glob.glob("/usr/share/asterisk/sounds/en_US_f_Allison/*.wav"))
ESPEAK_VOICES = ["en-gb", "en-us", "en-gb-scotland", "en-gb-x-rp", "en-gb-x-gbclan",
                 "en-gb-x-gbcwmd", "en-029", "en-us-nyc"]
ESPEAK_VARIANTS = ["m1", "m2", "m3", "m4", "m5", "m7", "f1", "f2", "f3", "f4", "f5",
                   "adam", "andy", "annie", "belinda", "david", "edward", "grandma",
                   "grandpa", "john", "linda", "max", "michel", "norbert", "paul",
                   "quincy", "rob", "robert", "steph", "travis", "victor", "zac"]

DRAMA_WORDS = {
    "who": ["Margaret", "the inspector", "your brother", "the doctor", "Thomas", "nobody",
            "the old man", "Helen", "the captain", "my father", "the girl from the farm"],
    "did": ["saw", "lied to", "found", "waited for", "never trusted", "followed", "warned",
            "buried", "remembered", "called"],
    "what": ["the letter", "the key", "the boat", "the money", "that night", "the house",
             "the car by the river", "the photograph", "the truth", "the last train"],
    "tail": ["before the storm", "at the harbour", "in the morning", "after the funeral",
             "without a word", "for twenty years", "when the lights went out", "again"],
    "lines": ["I don't believe you.", "Where were you on Tuesday?", "Keep your voice down.",
              "You knew all along, didn't you?", "It's too late for that now.",
              "Sit down. Please.", "What happened to her?", "We have to leave tonight.",
              "Tell me the truth.", "I never wanted any of this.", "Listen to me.",
              "He's not coming back.", "Then who was it?", "Give me the key."],
}
ADVERT_WORDS = {
    "product": ["Brightwell tea", "the new Corvan estate", "Polaris broadband", "Meadow milk",
                "Sunline holidays", "Orchard savings", "Kestrel insurance", "Fennick cereal",
                "Halden furniture", "Greystone pizza", "Arbor toothpaste", "Velo bikes"],
    "claim": ["now with twice the flavour", "from only nine ninety nine", "for the whole family",
              "with free delivery", "because you deserve it", "the way it should be",
              "in stores now", "this weekend only", "made the old fashioned way",
              "with nothing to pay for a year"],
    "call": ["Call now.", "Visit your local store.", "Book today.", "Don't miss out.",
             "Terms and conditions apply.", "Find out more online.", "Try it today."],
}
CHANNELS = ["Channel Nine", "Tessaly One", "Northern Vision", "Studio Four"]
SPONSORS = ["Orchard savings", "Kestrel insurance", "Sunline holidays", "Halden furniture"]


class Failure(Exception):
    pass


def run(cmd, **kw):
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    if done.returncode != 0:
        raise Failure(f"{cmd[0]} failed ({done.returncode}): {done.stderr.decode(errors='replace')[-600:]}")
    return done.stdout


def db(value):
    return 10.0 ** (value / 20.0)


def rms(x):
    return float(np.sqrt(np.mean(np.square(x, dtype=np.float64)))) if x.size else 0.0


def read_wav_mono(path):
    with wave.open(path, "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        data = w.readframes(w.getnframes())
    if width != 2:
        raise Failure(f"{path}: {8 * width}-bit audio, expected 16-bit")
    x = np.frombuffer(data, dtype="<i2").astype(np.float32) / 32768.0
    x = x.reshape(-1, channels).mean(axis=1)
    if rate != RATE:
        g = math.gcd(rate, RATE)
        x = resample_poly(x, RATE // g, rate // g).astype(np.float32)
    return x


CHUNK = 1 << 20


def write_wav(path, parts, transform=None):
    """Writes float stereo pieces as one 16-bit WAV, a chunk at a time so
    that no second copy of a whole recording is held in memory."""
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        for part in parts:
            for at in range(0, len(part), CHUNK):
                piece = part[at:at + CHUNK]
                if transform is not None:
                    piece = transform(piece)
                w.writeframes(np.clip(np.round(piece * 32768.0), -32768, 32767).astype("<i2").tobytes())


def write_float_wav_for_ffmpeg(path, stereo):
    stereo.astype("<f4").tofile(path)


def ffmpeg_filter(stereo, chain, tmp):
    """Runs a stereo float signal through an ffmpeg filter chain, same length back."""
    src = os.path.join(tmp, "filter-in.f32")
    write_float_wav_for_ffmpeg(src, stereo)
    out = run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "f32le", "-ar", str(RATE), "-ac", "2",
               "-i", src, "-af", chain + f",aresample={RATE}", "-f", "f32le", "-ar", str(RATE),
               "-ac", "2", "-"])
    y = np.frombuffer(out, dtype="<f4").reshape(-1, 2).copy()
    return fit(y, len(stereo))


def fit(x, n):
    if len(x) >= n:
        return x[:n]
    pad = np.zeros((n - len(x),) + x.shape[1:], dtype=x.dtype)
    return np.concatenate([x, pad])


def fade_edges(x, fade_in, fade_out):
    n = len(x)
    a, b = min(int(fade_in * RATE), n // 2), min(int(fade_out * RATE), n // 2)
    if a > 0:
        x[:a] *= (0.5 - 0.5 * np.cos(np.linspace(0, np.pi, a, dtype=np.float32)))[:, None]
    if b > 0:
        x[n - b:] *= (0.5 + 0.5 * np.cos(np.linspace(0, np.pi, b, dtype=np.float32)))[:, None]
    return x


class Material:
    """Decoded music and synthesised speech, cached per recording."""

    def __init__(self, rng, tmp):
        self.rng, self.tmp = rng, tmp
        self.durations = {}
        self.count = 0

    def track_duration(self, path):
        if path not in self.durations:
            out = run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                       "-of", "default=nw=1:nk=1", path])
            self.durations[path] = float(out.decode().strip())
        return self.durations[path]

    def music(self, seconds):
        """A stretch of a random track, stereo, normalised to -20 dBFS RMS,
        that keeps sounding throughout: a stretch with quiet passages more
        than 30 dB under its level is drawn again."""
        for _ in range(12):
            y = self._music_once(seconds)
            frames = y[: len(y) // 4800 * 4800].reshape(-1, 4800, 2)
            levels = np.sqrt(np.mean(np.square(frames, dtype=np.float64), axis=(1, 2)) + 1e-20)
            if levels.size and np.mean(levels < db(-50)) <= 0.01:
                return y
        return y

    def _music_once(self, seconds):
        path = MUSIC[self.rng.integers(len(MUSIC))]
        total = self.track_duration(path)
        pieces, need = [], seconds
        offset = self.rng.uniform(2.0, total - seconds - 2.0) if total > seconds + 4 else 0.0
        while need > 0.05:
            take = min(need + 4.0, total - offset)
            out = run(["ffmpeg", "-nostdin", "-loglevel", "error", "-ss", f"{offset:.3f}", "-t",
                       f"{take:.3f}", "-i", path, "-f", "f32le", "-ar", str(RATE), "-ac", "2", "-"])
            y = np.frombuffer(out, dtype="<f4").reshape(-1, 2)
            # A track's silent lead-in and run-out are left out, so that a
            # looped bed has no hole.
            sounding = np.nonzero(np.abs(y).max(axis=1) > 0.003)[0]
            if sounding.size < RATE // 10:
                break
            y = y[sounding[0]:sounding[-1] + 1][: int(need * RATE) + 1]
            pieces.append(y)
            need -= len(y) / RATE
            offset = 0.0
        y = fit(np.concatenate(pieces) if pieces else np.zeros((0, 2), np.float32), int(seconds * RATE))
        level = rms(y[np.abs(y).max(axis=1) > 1e-4]) if len(y) else 0.0
        if level < 1e-5:
            return y.astype(np.float32)
        return (y * (db(-20) / level)).astype(np.float32)

    def _file(self, suffix):
        self.count += 1
        return os.path.join(self.tmp, f"speech{self.count}{suffix}")

    def espeak(self, text, voice=None):
        rng = self.rng
        voice = voice or (ESPEAK_VOICES[rng.integers(len(ESPEAK_VOICES))] + "+"
                          + ESPEAK_VARIANTS[rng.integers(len(ESPEAK_VARIANTS))])
        path = self._file(".wav")
        run(["espeak-ng", "-v", voice, "-s", str(int(rng.uniform(135, 185))),
             "-p", str(int(rng.uniform(30, 70))), "-w", path, text])
        return read_wav_mono(path)

    def festival(self, text):
        path, src = self._file(".wav"), self._file(".txt")
        with open(src, "w", encoding="utf-8") as f:
            f.write(text)
        run(["text2wave", src, "-o", path])
        return read_wav_mono(path)

    def prompt(self):
        return read_wav_mono(PROMPTS[self.rng.integers(len(PROMPTS))])

    def voice_clip(self, text, voice=None):
        """Speech trimmed of its leading and trailing silence, -20 dBFS RMS."""
        pick = self.rng.random()
        if voice is None and pick < 0.15:
            x = self.festival(text)
        elif voice is None and pick < 0.27:
            x = self.prompt()
        else:
            x = self.espeak(text, voice)
        active = np.nonzero(np.abs(x) > 0.01)[0]
        if active.size == 0:
            return np.zeros(RATE // 2, np.float32)
        x = x[max(0, active[0] - 200): active[-1] + 200]
        level = rms(x)
        return (x * (db(-20) / level)).astype(np.float32) if level > 0 else x


def pick(rng, items):
    return items[rng.integers(len(items))]


def drama_line(rng):
    if rng.random() < 0.45:
        return pick(rng, DRAMA_WORDS["lines"])
    w = DRAMA_WORDS
    return f"{pick(rng, w['who']).capitalize()} {pick(rng, w['did'])} {pick(rng, w['what'])} {pick(rng, w['tail'])}."


def advert_line(rng):
    w = ADVERT_WORDS
    if rng.random() < 0.3:
        return pick(rng, w["call"])
    return f"{pick(rng, w['product'])}, {pick(rng, w['claim'])}."


def pan(mono, position):
    """Constant-power pan, position -1 (left) to 1 (right)."""
    angle = (position + 1) * np.pi / 4
    return np.stack([mono * np.cos(angle), mono * np.sin(angle)], axis=1).astype(np.float32)


def lay_speech(rng, mat, out, start, end, line, voices, spacing, level_db):
    """Places utterances one after another between start and end (samples)."""
    t = start + int(rng.uniform(0.2, 1.0) * RATE)
    while t < end - RATE:
        who = rng.integers(len(voices))
        clip = mat.voice_clip(line(rng), voices[who][0])
        n = min(len(clip), end - t)
        out[t:t + n] += pan(clip[:n] * db(level_db + rng.uniform(-2, 2)), voices[who][1])
        t += n + int(rng.uniform(*spacing) * RATE)


def make_programme(rng, mat, seconds):
    """The drama: scenes of dialogue over a music bed, and a few dramatic pauses.

    Returns the signal and the scene boundaries (seconds) at which a break may
    be inserted.
    """
    n = int(seconds * RATE)
    out = np.zeros((n, 2), np.float32)
    cast = []
    for _ in range(4):
        voice = pick(rng, ESPEAK_VOICES) + "+" + pick(rng, ESPEAK_VARIANTS)
        cast.append((voice if rng.random() < 0.8 else None, rng.uniform(-0.4, 0.4)))
    boundaries, t = [], 0.0
    while t < seconds:
        length = min(rng.uniform(45, 110), seconds - t)
        if seconds - t - length < 30:
            length = seconds - t
        a, b = int(t * RATE), int((t + length) * RATE)
        overlap = int(rng.uniform(0.6, 2.0) * RATE)
        lo, hi = max(0, a - overlap // 2), min(n, b + overlap // 2)
        bed = mat.music((hi - lo) / RATE + 0.1)[: hi - lo]
        bed = fade_edges(bed.copy(), overlap / RATE, overlap / RATE) * db(rng.uniform(-12, -6))
        out[lo:hi] += bed
        scene_cast = [cast[i] for i in rng.choice(len(cast), size=rng.integers(2, 4), replace=False)]
        lay_speech(rng, mat, out, a, b - overlap // 2, drama_line, scene_cast, (0.25, 1.3), -1.0)
        if t > 0:
            boundaries.append(t)
        t += length
    # Dramatic pauses: dialogue and music hold back to a quiet room tone.
    room_rng = np.random.default_rng(int(rng.integers(1 << 31)))
    sos = butter(2, [80, 3000], btype="band", fs=RATE, output="sos")
    for _ in range(rng.integers(3, 6)):
        length = rng.uniform(0.8, 3.0)
        at = rng.uniform(20, seconds - 20)
        a, b = int(at * RATE), int((at + length) * RATE)
        ramp = int(0.15 * RATE)
        gain = np.ones(b - a + 2 * ramp, np.float32)
        level = db(rng.uniform(-58, -46))
        gain[:ramp] = np.linspace(1, 0, ramp)
        gain[-ramp:] = np.linspace(0, 1, ramp)
        gain[ramp:-ramp] = 0
        seg = out[a - ramp:b + ramp]
        tone = sosfilt(sos, room_rng.standard_normal((b - a + 2 * ramp, 2)), axis=0).astype(np.float32)
        tone *= level / max(rms(tone), 1e-9)
        seg *= gain[:, None]
        seg += tone * (1 - gain[:, None]) + tone * 0.05
    fill_holes(out, room_rng, sos)
    return out, boundaries


def fill_holes(out, rng, sos):
    """Puts room tone under any stretch of 20 ms or more where the drama
    would fall to digital silence (between lines over a quiet bed)."""
    quiet = np.concatenate([np.abs(out[at:at + CHUNK]).max(axis=1) < 2.0 / 32768
                            for at in range(0, len(out), CHUNK)])
    edges = np.diff(np.concatenate([[0], quiet.astype(np.int8), [0]]))
    starts, ends = np.nonzero(edges == 1)[0], np.nonzero(edges == -1)[0]
    level = db(rng.uniform(-66, -58))
    for a, b in zip(starts, ends):
        if b - a < RATE // 50:
            continue
        ramp = min(int(0.05 * RATE), a, len(out) - b)
        lo, hi = a - ramp, b + ramp
        tone = sosfilt(sos, rng.standard_normal((hi - lo, 2)), axis=0).astype(np.float32)
        tone *= level / max(rms(tone), 1e-9)
        out[lo:hi] += fade_edges(tone, ramp / RATE, ramp / RATE)


def make_advert(rng, mat, seconds, kind):
    """A spot, promo, billboard or ident: voice over music, compressed and
    loudness-normalised as a playout chain would."""
    n = int(round(seconds * RATE))
    extra = int(0.5 * RATE)
    out = np.zeros((n + extra, 2), np.float32)
    out += mat.music((n + extra) / RATE + 0.1)[: n + extra] * db(rng.uniform(-10, -4))
    voices = [(pick(rng, ESPEAK_VOICES) + "+" + pick(rng, ESPEAK_VARIANTS) if rng.random() < 0.75 else None,
               rng.uniform(-0.1, 0.1)) for _ in range(2)]
    if kind == "ident":
        clip = mat.voice_clip(f"You're watching {pick(rng, CHANNELS)}.", voices[0][0])
        at = int(rng.uniform(0.3, 0.5) * n)
        k = min(len(clip), n - at)
        out[at:at + k] += pan(clip[:k], 0)
    elif kind == "billboard":
        clip = mat.voice_clip(f"{pick(rng, CHANNELS)} drama is sponsored by {pick(rng, SPONSORS)}.",
                              voices[0][0])
        k = min(len(clip), n - int(0.5 * RATE))
        out[int(0.4 * RATE):int(0.4 * RATE) + k] += pan(clip[:k], 0)
    elif kind == "promo":
        mid = int(n * rng.uniform(0.3, 0.6))
        lay_speech(rng, mat, out, 0, mid, drama_line, voices, (0.2, 0.8), -1.0)
        lay_speech(rng, mat, out, mid, n, lambda r: f"Next on {pick(r, CHANNELS)}. " + drama_line(r),
                   voices[:1], (0.15, 0.5), 0.0)
    else:
        lay_speech(rng, mat, out, 0, n, advert_line, voices, (0.1, 0.6), 0.0)
    target = rng.uniform(-23, -18)
    ratio = rng.uniform(2.5, 6)
    chain = (f"acompressor=threshold={rng.uniform(-24, -16):.1f}dB:ratio={ratio:.1f}:attack=5:release=120,"
             f"loudnorm=I={target:.1f}:TP=-1.5:LRA={rng.uniform(5, 9):.1f}")
    return ffmpeg_filter(out, chain, mat.tmp)[:n].copy()


def noise(rng, n, level_db, coloured):
    x = rng.standard_normal((n, 2)).astype(np.float32)
    if coloured:
        # Codec noise: high-passed, with a slowly wandering level.
        b, a = butter(2, 2000, btype="high", fs=RATE)
        x = lfilter(b, a, x, axis=0).astype(np.float32)
        env = np.repeat(rng.uniform(0.3, 1.0, n // 1024 + 1), 1024)[:n].astype(np.float32)
        x *= env[:, None]
    return x * (db(level_db) / max(rms(x), 1e-9))


def gap_plan(rng, group, count):
    """Length (s) and floor of each gap of a recording."""
    gaps = []
    for _ in range(count):
        length, floor = 0.5, ("zero",)
        if group == "floors":
            kind = pick(rng, ["zero", "fade", "codec"])
            if kind == "fade":
                floor = ("fade", rng.uniform(-80, -50))
            elif kind == "codec":
                floor = ("codec", rng.uniform(-90, -76))
        elif group == "gaplengths":
            length = rng.uniform(0.04, 0.2) if rng.random() < 0.5 else rng.uniform(0.2, 0.8)
        gaps.append([length, floor])
    if group == "hardcuts":
        for i in rng.choice(count, size=max(1, int(round(0.2 * count))), replace=False):
            gaps[i] = [0.0, ("cut",)]
    return gaps


def break_items(rng, group):
    """(kind, nominal seconds, actual seconds) of the items of one break."""
    if group != "items":
        return [("spot", s, float(s)) for s in
                rng.choice(STANDARD_SPOTS, size=rng.integers(4, 9), p=STANDARD_WEIGHTS)]
    items = []
    if rng.random() < 0.6:
        items.append(("billboard", None, rng.uniform(5, 8)))
    if rng.random() < 0.5:
        items.append(("ident", None, rng.uniform(3, 10)))
    for _ in range(rng.integers(3, 7)):
        r = rng.random()
        if r < 0.5:
            s = float(rng.choice(STANDARD_SPOTS, p=STANDARD_WEIGHTS))
            off = int(rng.integers(1, 5)) * (1 if rng.random() < 0.5 else -1)
            items.append(("spot", s, s + off * FRAME))
        elif r < 0.8:
            items.append(("promo", None, rng.uniform(7, 40)))
        else:
            items.append(("ident", None, rng.uniform(3, 10)))
    if rng.random() < 0.5:
        items.append(("ident", None, rng.uniform(3, 10)))
    if rng.random() < 0.4:
        items.append(("billboard", None, rng.uniform(5, 8)))
    return items


DESCRIPTIONS = {
    "uniform": "drama with two breaks of standard spots, every gap 0.5 s of digital zero",
    "floors": "as uniform, but each gap has its own floor: digital zero, a fade into noise "
              "(-80 to -50 dBFS) or codec noise (-90 to -76 dBFS)",
    "gaplengths": "as uniform, but gaps of 0.04 to 0.8 s, half of them under 0.2 s",
    "items": "as uniform, but breaks also carry promos (7-40 s), sponsor billboards (5-8 s), "
             "station idents, and spots a few frames off their nominal length",
    "hardcuts": "as uniform, but a fifth of the gaps are hard cuts",
}


def build(name, group, seed, out_dir):
    rng = np.random.default_rng(seed)
    with tempfile.TemporaryDirectory(prefix=f"control-{name}-") as tmp:
        mat = Material(rng, tmp)
        programme, boundaries = make_programme(rng, mat, PROGRAMME_SECONDS)
        # One break in each third of the drama, at a scene change.
        cuts = []
        for low, high in ((240, 520), (700, 1000)):
            choices = [b for b in boundaries if low <= b <= high] or [rng.uniform(low, high)]
            cuts.append(float(pick(rng, choices)))
        plans = [break_items(rng, group) for _ in cuts]
        gaps = gap_plan(rng, group, sum(len(p) + 1 for p in plans))
        parts, truth_breaks, items = [], [], []
        pos, prog_at, g = 0, 0, 0
        noise_rng = np.random.default_rng(seed ^ 0x5EED)

        def add_gap(prev):
            nonlocal pos, g
            length, floor = gaps[g]
            g += 1
            k = int(round(length * RATE))
            seg = np.zeros((k, 2), np.float32)
            if floor[0] in ("fade", "codec"):
                seg = noise(noise_rng, k, floor[1], floor[0] == "codec")
                if floor[0] == "fade" and prev is not None:
                    # The item before fades down into the noise floor.
                    tail = min(len(prev), int(0.3 * RATE))
                    prev[-tail:] = fade_edges(prev[-tail:].copy(), 0, tail / RATE)
                    prev[-tail:] += noise(noise_rng, tail, floor[1], False)
            parts.append(seg)
            middle = pos + k / 2
            pos += k
            return middle, floor[0] == "cut"

        for cut, plan in zip(cuts, plans):
            c = int(cut * RATE)
            piece = programme[prog_at:c]
            first_cut = gaps[g][1][0] == "cut"
            if not first_cut:
                piece = fade_edges(piece, 0, rng.uniform(0.1, 0.5))
            parts.append(piece)
            pos += len(piece)
            start, _ = add_gap(piece)
            for kind, nominal, seconds in plan:
                ad = make_advert(rng, mat, seconds, kind)
                # Items start and end on their own short fades, unless cut hard.
                fade_edges(ad, 0 if gaps[g - 1][1][0] == "cut" else rng.uniform(0.004, 0.02),
                           0 if gaps[g][1][0] == "cut" else rng.uniform(0.01, 0.08))
                parts.append(ad)
                item = {"kind": kind, "start": pos / RATE, "end": (pos + len(ad)) / RATE}
                if nominal is not None:
                    item["nominalSeconds"] = float(nominal)
                items.append(item)
                pos += len(ad)
                end, _ = add_gap(ad)
            truth_breaks.append({"start": start / RATE, "end": end / RATE, "spots": len(plan)})
            prog_at = c
            if gaps[g - 1][1][0] != "cut":
                fin = int(rng.uniform(0.05, 0.4) * RATE)
                programme[c:c + fin] = fade_edges(programme[c:c + fin].copy(), fin / RATE, 0)
        parts.append(programme[prog_at:])
        pos += len(programme) - prog_at
        peak = max(float(np.abs(p[at:at + CHUNK]).max()) for p in parts if len(p)
                   for at in range(0, len(p), CHUNK))
        if peak > 0.98:
            gain = np.float32(0.98 / peak)
            for p in parts:
                p *= gain
        wav = os.path.join(out_dir, f"{name}.wav")
        write_wav(wav + ".part", parts)
        os.replace(wav + ".part", wav)
        truth = {"name": name, "style": STYLE, "description": DESCRIPTIONS[group],
                 "sampleRate": RATE, "durationSeconds": pos / RATE,
                 "breaks": truth_breaks, "items": items, "group": group}
        copies = []
        if group == "uniform":
            copies = make_copies(name, parts, out_dir, tmp)
            truth["copies"] = copies
        with open(os.path.join(out_dir, f"{name}.truth.json"), "w", encoding="utf-8") as f:
            json.dump(truth, f, indent=1)
            f.write("\n")
    return name, pos / RATE, copies


CODEC_COPIES = [
    ("mp2.ts", ["-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"]),
    ("ac3.ts", ["-c:a", "ac3", "-b:a", "192k", "-f", "mpegts"]),
    ("aac.m4a", ["-c:a", "aac", "-b:a", "128k", "-f", "mp4"]),
]


def decoded_head(path, seconds):
    out = run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-t", str(seconds),
               "-f", "f32le", "-ac", "1", "-ar", str(RATE), "-"])
    return np.frombuffer(out, dtype="<f4")


def origin_shift(reference, copy):
    """Lag (s) of copy against reference, by cross-correlation; positive: copy late."""
    n = min(len(reference), len(copy))
    a, b = reference[:n].astype(np.float64), copy[:n].astype(np.float64)
    size = 1 << int(math.ceil(math.log2(2 * n)))
    corr = np.fft.irfft(np.fft.rfft(b, size) * np.conj(np.fft.rfft(a, size)), size)
    limit = int(0.5 * RATE)
    lags = np.concatenate([corr[:limit], corr[-limit:]])
    best = int(np.argmax(lags))
    return (best if best < limit else best - 2 * limit) / RATE


def first_samples(parts, n):
    out, have = [], 0
    for p in parts:
        if have >= n:
            break
        out.append(p[: n - have])
        have += len(out[-1])
    return np.concatenate(out)


def make_copies(name, parts, out_dir, tmp):
    wav = os.path.join(out_dir, f"{name}.wav")
    write_wav(os.path.join(out_dir, f"{name}.quiet.wav"), parts, lambda x: x * np.float32(db(-6)))
    write_wav(os.path.join(out_dir, f"{name}.dc.wav"), parts,
              lambda x: np.clip(x + np.float32(0.01), -1.0, 32767 / 32768))
    copies = [f"{name}.quiet.wav", f"{name}.dc.wav"]
    # The time origin is checked on the first minute, decoded against the WAV.
    head = 60.0
    reference = first_samples(parts, int(head * RATE))
    reference = reference[:, 0] * 0.5 + reference[:, 1] * 0.5
    for suffix, args in CODEC_COPIES:
        target = os.path.join(out_dir, f"{name}.{suffix}")
        run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav] + args + [target + ".part"])
        os.replace(target + ".part", target)
        shift = origin_shift(reference, decoded_head(target, head))
        if abs(shift) > 0.030:
            raise Failure(f"{target}: decoded audio starts {shift * 1000:+.1f} ms off the WAV's origin")
        copies.append({"file": f"{name}.{suffix}", "originShiftSeconds": shift})
    return copies


def recording_list(seeds):
    base = SEED_BASE[seeds]
    out = []
    for gi, group in enumerate(GROUPS):
        for k in range(PER_GROUP):
            out.append((f"ctl-{group}-{k + 1}", group, base + 10 * gi + k))
    return out


def check_material():
    missing = [tool for tool in ("ffmpeg", "ffprobe", "espeak-ng", "text2wave") if not shutil.which(tool)]
    if missing:
        raise Failure("missing tools: " + ", ".join(missing))
    if len(MUSIC) < 10 or len(PROMPTS) < 10:
        raise Failure("music or recorded prompts not found (wesnoth, warzone2100 music, asterisk sounds)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seeds", required=True, choices=sorted(SEED_BASE))
    parser.add_argument("out_dir")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--only", action="append", default=[])
    args = parser.parse_args()
    try:
        check_material()
        todo = recording_list(args.seeds)
        if args.only:
            unknown = set(args.only) - {n for n, _, _ in todo}
            if unknown:
                raise Failure("no such recording: " + ", ".join(sorted(unknown)))
            todo = [t for t in todo if t[0] in args.only]
        os.makedirs(args.out_dir, exist_ok=True)
        with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [pool.submit(build, name, group, seed, args.out_dir) for name, group, seed in todo]
            for f in futures:
                name, seconds, copies = f.result()
                shifts = ", ".join(f"{c['file'].split('.', 1)[1]} {c['originShiftSeconds'] * 1000:+.1f} ms"
                                   for c in copies if isinstance(c, dict))
                print(f"{name}: {seconds:.1f} s" + (f"; copies decoded at {shifts}" if shifts else ""),
                      flush=True)
    except Failure as e:
        print(f"make_recordings.py: {e}", file=sys.stderr)
        return 1
    except (OSError, ValueError, RuntimeError) as e:
        print(f"make_recordings.py: {type(e).__name__}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
