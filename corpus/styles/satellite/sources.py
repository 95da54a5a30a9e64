# SPDX-License-Identifier: MIT
"""Raw material for the satellite style: recorded and MIDI music, synthetic
and recorded speech, sound effects and synthesised jingles. Every function
takes the sample rate and a numpy Generator and returns float32 (n, 2)."""
import glob
import json
import os
import subprocess

import numpy as np
import scipy.io.wavfile as wavfile
from scipy import signal

import dsp
import texts

ORCHESTRAL = sorted(glob.glob("/usr/share/games/wesnoth/1.16/data/core/music/*.ogg"))
ALBUMS = sorted(glob.glob("/usr/share/games/warzone2100/music/albums/*/*.opus"))
MIDI = sorted(glob.glob("/usr/share/games/openttd/baseset/openmsx/*.mid"))
FONTS = ["/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"]
PROMPTS = sorted(glob.glob("/usr/share/asterisk/sounds/en_US_f_Allison/**/*.wav", recursive=True))
EFFECTS = sorted(glob.glob("/usr/share/sounds/freedesktop/stereo/*.oga"))

VARIANTS = ["m1", "m2", "m3", "m4", "m5", "m6", "m7", "f1", "f2", "f3", "f4", "f5",
            "Andy", "Annie", "Alex", "Mike", "Michael", "linda", "steph", "paul",
            "robert", "john", "david", "edward", "belinda", "aunty", "quincy", "max"]
ACCENTS = ["en", "en-us", "en-gb-x-rp", "en-gb-scotland", "en-029", "en-gb-x-gbclan", "en-gb-x-gbcwmd"]
FOREIGN = ["de", "fr", "es", "it", "nl"]


class Material:
    """Per-process access to the installed material, with a scratch folder
    for renders and a cache of track lengths and MIDI renders."""

    def __init__(self, sr, scratch):
        self.sr = sr
        self.scratch = scratch
        self._lengths = {}
        self._midi = {}
        self._prompts = {}
        self._effects = {}
        self._count = 0

    def _tmp(self, ext):
        self._count += 1
        return os.path.join(self.scratch, "m%06d.%s" % (self._count, ext))

    # ------------------------------------------------------------ music
    def length(self, path):
        if path not in self._lengths:
            out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                                  "-of", "json", path], capture_output=True, text=True, check=True).stdout
            self._lengths[path] = float(json.loads(out)["format"]["duration"])
        return self._lengths[path]

    def decode(self, path, start, seconds):
        cmd = ["ffmpeg", "-v", "error", "-ss", "%.3f" % start, "-t", "%.3f" % seconds, "-i", path,
               "-f", "f32le", "-ac", "2", "-ar", str(self.sr), "-"]
        raw = subprocess.run(cmd, capture_output=True, check=True).stdout
        return np.frombuffer(raw, np.float32).reshape(-1, 2).copy()

    def midi_render(self, path, font):
        key = (path, font)
        if key not in self._midi:
            out = self._tmp("wav")
            subprocess.run(["fluidsynth", "-ni", "-g", "0.6", "-F", out, "-r", str(self.sr), font, path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            rate, data = wavfile.read(out)
            os.remove(out)
            data = data.astype(np.float32) / 32768.0
            # trim the render's silent head and tail
            env = np.abs(data).max(axis=1)
            idx = np.nonzero(env > 1e-3)[0]
            if len(idx):
                data = data[idx[0]: idx[-1] + 1]
            self._midi[key] = data
            if len(self._midi) > 6:
                self._midi.pop(next(iter(self._midi)))
        return self._midi[key]

    def music(self, rng, seconds, source=None, from_start=False):
        """An excerpt of recorded or MIDI music, about `seconds` long (shorter
        if the track is shorter). Returns (audio, reached_end_of_track)."""
        source = source or rng.choice(["orchestral", "album", "midi"], p=[0.45, 0.2, 0.35])
        if source == "midi":
            data = self.midi_render(MIDI[rng.integers(len(MIDI))], FONTS[rng.integers(len(FONTS))])
            n = int(seconds * self.sr)
            if len(data) <= n or from_start:
                return data[:n].copy(), len(data) <= n
            s = rng.integers(0, len(data) - n)
            return data[s: s + n].copy(), False
        path = (ORCHESTRAL if source == "orchestral" else ALBUMS)
        path = path[rng.integers(len(path))]
        total = self.length(path)
        if total <= seconds + 1 or from_start:
            start = 0.0
        else:
            start = rng.uniform(0, total - seconds)
        x = self.decode(path, start, seconds)
        return x, start + seconds >= total - 0.05

    # ------------------------------------------------------------ speech
    def speak(self, text, voice, speed, pitch, gap=None):
        """espeak-ng speech as mono float32 at the working rate."""
        out = self._tmp("wav")
        cmd = ["espeak-ng", "-v", voice, "-s", str(int(speed)), "-p", str(int(pitch)), "-w", out]
        if gap is not None:
            cmd += ["-g", str(int(gap))]
        subprocess.run(cmd + [text], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        rate, data = wavfile.read(out)
        os.remove(out)
        data = data.astype(np.float32) / 32768.0
        return resample(data, rate, self.sr)

    def prompt(self, rng):
        """A recorded telephone-band voice prompt."""
        path = PROMPTS[rng.integers(len(PROMPTS))]
        if path not in self._prompts:
            rate, data = wavfile.read(path)
            data = data.astype(np.float32) / (32768.0 if data.dtype == np.int16 else 1.0)
            if data.ndim > 1:
                data = data.mean(axis=1)
            self._prompts[path] = resample(data, rate, self.sr)
        return self._prompts[path]

    def effect(self, rng):
        path = EFFECTS[rng.integers(len(EFFECTS))]
        if path not in self._effects:
            self._effects[path] = self.decode(path, 0, 30)
        return self._effects[path].copy()


def resample(x, rate, sr):
    if rate == sr:
        return x.astype(np.float32)
    g = np.gcd(int(rate), int(sr))
    return signal.resample_poly(x, sr // g, rate // g).astype(np.float32)


class Voice:
    """One speaker: an espeak voice with its own speed, pitch, colour and
    microphone; the same speaker sounds the same wherever it appears."""

    def __init__(self, rng, foreign=False, fast=False):
        lang = rng.choice(FOREIGN) if foreign else rng.choice(ACCENTS)
        self.voice = "%s+%s" % (lang, rng.choice(VARIANTS))
        self.speed = rng.uniform(175, 215) if fast else rng.uniform(140, 185)
        self.pitch = rng.uniform(25, 75)
        self.low = rng.uniform(70, 160)
        self.high = rng.uniform(6000, 12000)
        self.tilt = rng.uniform(-3, 4)
        self.pos = rng.uniform(-0.25, 0.25)
        self.gain = rng.uniform(-2, 2)
        self.foreign = foreign

    def say(self, mat, rng, text, gap=None):
        mono = mat.speak(text, self.voice, self.speed * rng.uniform(0.95, 1.05),
                         self.pitch + rng.uniform(-6, 6), gap)
        x = dsp.place(mono, mat.sr, self.pos)
        x = dsp.highpass(x, mat.sr, self.low, 2)
        x = dsp.lowpass(x, mat.sr, self.high, 2)
        x = dsp.shelf_tilt(x, mat.sr, rng, self.tilt)
        return x * np.float32(dsp.db(self.gain))


def trim_silence(x, threshold=1e-4):
    env = np.abs(x).max(axis=1) if x.ndim == 2 else np.abs(x)
    idx = np.nonzero(env > threshold)[0]
    if len(idx) == 0:
        return x[:0]
    return x[idx[0]: idx[-1] + 1]


# ---------------------------------------------------------------- synthesis

SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10], "penta": [0, 2, 4, 7, 9]}


def tone(f, seconds, sr, rng, timbre):
    t = np.arange(int(seconds * sr)) / sr
    if timbre == "bell":
        partials = [(1, 1.0), (2.76, 0.5), (5.4, 0.25), (8.9, 0.12)]
        decay = rng.uniform(1.5, 4)
    elif timbre == "pluck":
        partials = [(k, 1.0 / k) for k in range(1, 8)]
        decay = rng.uniform(4, 9)
    elif timbre == "pad":
        partials = [(k, 0.7 / k) for k in range(1, 6)]
        decay = rng.uniform(0.2, 0.6)
    else:  # brass-like saw
        partials = [(k, 1.0 / k) for k in range(1, 12)]
        decay = rng.uniform(0.8, 2.0)
    y = np.zeros(len(t), np.float64)
    for mult, amp in partials:
        if f * mult < 0.45 * sr:
            y += amp * np.sin(2 * np.pi * f * mult * t * (1 + rng.uniform(-0.001, 0.001)))
    env = np.exp(-decay * t)
    att = min(len(t), int((0.08 if timbre == "pad" else 0.004) * sr))
    env[:att] *= np.linspace(0, 1, att)
    return (y * env).astype(np.float32)


def jingle(sr, rng, seconds, bright=None):
    """A short synthesised musical sting: arpeggio and chord with reverb."""
    n = int(seconds * sr)
    out = np.zeros((n + int(0.5 * sr), 2), np.float32)
    scale = SCALES[rng.choice(list(SCALES))]
    root = 110.0 * 2 ** (rng.integers(0, 12) / 12.0) * rng.choice([1, 2])
    timbre = rng.choice(["bell", "pluck", "pad", "brass"])
    notes = int(rng.integers(3, 9))
    step = seconds * rng.uniform(0.35, 0.6) / notes
    for i in range(notes):
        deg = int(rng.integers(0, len(scale) * 2))
        f = root * 2 ** ((scale[deg % len(scale)] + 12 * (deg // len(scale))) / 12.0)
        start = int(i * step * sr)
        note = tone(f, min(seconds - i * step, 2.5), sr, rng, timbre)
        pos = rng.uniform(-0.6, 0.6)
        out[start: start + len(note)] += dsp.place(note, sr, pos)[: len(out) - start]
    start = int(notes * step * sr)
    for deg in (0, 2, 4):
        f = root * 2 ** (scale[deg % len(scale)] / 12.0)
        note = tone(f, seconds - notes * step + 0.4, sr, rng, "pad" if timbre == "pad" else "brass")
        out[start: start + len(note)] += dsp.place(note, sr, rng.uniform(-0.5, 0.5))[: len(out) - start] * 0.6
    out = out[:n]
    out = dsp.reverb(out, sr, rng, rng.uniform(0.4, 1.8), rng.uniform(0.2, 0.5))
    if bright is not None:
        out = dsp.shelf_tilt(out, sr, rng, bright)
    return dsp.fade(out, 0.002, min(0.3, seconds / 4), sr)


def whoosh(sr, rng, seconds):
    n = int(seconds * sr)
    x = np.stack([dsp.pink(n, rng), dsp.pink(n, rng)], axis=1)
    x = dsp.bandpass(x, sr, rng.uniform(200, 800), rng.uniform(3000, 9000), 2)
    env = np.sin(np.linspace(0, np.pi, n)) ** rng.uniform(1, 4)
    return (x * env[:, None].astype(np.float32) * 0.3).astype(np.float32)


def impact(sr, rng, seconds):
    """A low thump with noise: an explosion, a door, a drum hit."""
    n = int(seconds * sr)
    t = np.arange(n) / sr
    body = np.sin(2 * np.pi * rng.uniform(40, 90) * t * (1 - 0.3 * t / seconds)) * np.exp(-t * rng.uniform(3, 12))
    noise = dsp.lowpass(dsp.stereo(dsp.pink(n, rng)), sr, rng.uniform(800, 5000), 2)[:, 0] * np.exp(-t * rng.uniform(2, 8))
    mono = (body + rng.uniform(0.3, 1.0) * noise).astype(np.float32)
    x = np.stack([mono, np.roll(mono, int(rng.integers(1, 40)))], axis=1)
    return dsp.reverb(x, sr, rng, rng.uniform(0.5, 2.0), 0.3)


def crowd(sr, rng, seconds, density=None):
    """Applause or audience: many short noise bursts with a slow swell."""
    n = int(seconds * sr)
    density = density or rng.uniform(200, 1200)
    out = np.zeros((n, 2), np.float32)
    for c in range(2):
        clicks = (rng.random(n) < density / sr).astype(np.float32) * rng.uniform(0.3, 1.0, n).astype(np.float32)
        burst = rng.standard_normal(int(0.008 * sr)).astype(np.float32) * np.exp(-np.arange(int(0.008 * sr)) / (0.002 * sr)).astype(np.float32)
        out[:, c] = signal.fftconvolve(clicks, burst)[:n]
    out = dsp.bandpass(out, sr, 300, 7000, 1)
    env = np.minimum(1.0, np.minimum(np.arange(n), n - np.arange(n)) / (0.4 * sr)).astype(np.float32)
    out *= env[:, None]
    out = dsp.reverb(out, sr, rng, rng.uniform(0.6, 1.5), 0.3)
    return out / (np.abs(out).max() + 1e-9) * 0.5


def ambience(sr, rng, seconds, kind=None):
    """A scene's background: street, wind, rain, birds, interior hum."""
    n = int(seconds * sr)
    kind = kind or rng.choice(["street", "wind", "rain", "birds", "interior", "crowd"])
    if kind == "street":
        x = dsp.lowpass(np.stack([dsp.brown(n, rng), dsp.brown(n, rng)], axis=1), sr, 1200, 1)
        cars = int(seconds / rng.uniform(4, 15)) + 1
        for _ in range(cars):
            c = int(rng.integers(0, n))
            w = int(rng.uniform(2, 6) * sr)
            env = np.zeros(n, np.float32)
            lo, hi = max(0, c - w // 2), min(n, c + w // 2)
            env[lo:hi] = np.hanning(hi - lo) if hi - lo > 2 else 0
            x += 1.5 * env[:, None] * x
    elif kind == "wind":
        x = np.stack([dsp.pink(n, rng), dsp.pink(n, rng)], axis=1)
        x = dsp.bandpass(x, sr, 150, 1500, 1)
        lfo = 0.6 + 0.4 * np.sin(2 * np.pi * rng.uniform(0.05, 0.3) * np.arange(n) / sr + rng.uniform(0, 6))
        x *= lfo[:, None].astype(np.float32)
    elif kind == "rain":
        x = dsp.highpass(np.stack([dsp.pink(n, rng), dsp.pink(n, rng)], axis=1), sr, 1500, 1)
    elif kind == "birds":
        x = 0.3 * dsp.lowpass(np.stack([dsp.pink(n, rng), dsp.pink(n, rng)], axis=1), sr, 800, 1)
        t = np.arange(int(0.15 * sr)) / sr
        for _ in range(int(seconds * rng.uniform(0.5, 3))):
            f0 = rng.uniform(2500, 6000)
            chirp = np.sin(2 * np.pi * (f0 * t + rng.uniform(-8000, 8000) * t * t)) * np.hanning(len(t))
            s = int(rng.integers(0, max(1, n - len(t))))
            x[s: s + len(t)] += dsp.place(chirp.astype(np.float32), sr, rng.uniform(-0.8, 0.8)) * rng.uniform(0.5, 2)
    elif kind == "crowd":
        x = crowd(sr, rng, seconds, rng.uniform(50, 200)) + 0.5 * dsp.lowpass(
            np.stack([dsp.pink(n, rng), dsp.pink(n, rng)], axis=1), sr, 900, 1)
    else:
        x = dsp.noise_floor(n, sr, rng, -30, "hum")
    x = x.astype(np.float32)
    return x / (np.sqrt((x.astype(np.float64) ** 2).mean()) + 1e-9)


def music_bed(mat, rng, seconds, source=None):
    """Music for under speech: an excerpt, looped if the track is short."""
    parts, total = [], 0
    n = int(seconds * mat.sr)
    while total < n:
        x, _ = mat.music(rng, seconds - total / mat.sr + 0.5, source)
        if len(x) < mat.sr:
            x = jingle(mat.sr, rng, 3.0)
        x = dsp.fade(x, 0.05, 0.05, mat.sr)
        parts.append(x)
        total += len(x)
    return dsp.fit(np.concatenate(parts), n)


def under(speech, bed, duck_db):
    """Speech over a bed at duck_db below the speech's RMS."""
    n = max(len(speech), len(bed))
    out = dsp.fit(speech.copy(), n)
    b = dsp.fit(bed, n)
    s_rms = np.sqrt(float((speech.astype(np.float64) ** 2).mean()) + 1e-12)
    b_rms = np.sqrt(float((b.astype(np.float64) ** 2).mean()) + 1e-12)
    out += b * np.float32(s_rms / b_rms * dsp.db(-duck_db))
    return out
