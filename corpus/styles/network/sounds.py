# SPDX-License-Identifier: MIT
"""Sound sources and signal helpers for the network style.

Everything works on float32 arrays at 48 kHz: mono arrays are (n,), stereo
arrays are (n, 2). Real material (orchestral and game music, MIDI rendered
with a General MIDI bank, sound effects, telephone prompts) is decoded with
ffmpeg; voices come from espeak-ng; crowds, applause, laughter, room tone and
reverb are synthesised here.
"""
import glob
import os
import subprocess

import numpy as np
from scipy import signal

SR = 48000

MUSIC_FILES = sorted(f for f in glob.glob("/usr/share/games/wesnoth/1.16/data/core/music/*.ogg")
                     if not f.endswith("/silence.ogg")) + sorted(
    glob.glob("/usr/share/games/warzone2100/music/albums/*/*.opus"))
MIDI_FILES = sorted(glob.glob("/usr/share/games/openttd/baseset/openmsx/*.mid"))
SOUNDFONTS = [f for f in ("/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2")
              if os.path.exists(f)]
SFX_FILES = sorted(glob.glob("/usr/share/sounds/freedesktop/stereo/*.oga"))
PHONE_FILES = sorted(glob.glob("/usr/share/asterisk/sounds/en_US_f_Allison/**/*.wav", recursive=True))

VARIANTS = ["m1", "m2", "m3", "m4", "m5", "m6", "m7", "Andy", "Alex", "Mike", "Paul", "Rob", "Gene",
            "Ed", "Max", "Storm", "klatt", "klatt2", "klatt3", "f1", "f2", "f3", "f4", "f5", "Linda",
            "Steph", "Annie", "Belinda", "Alicia", "Andrea", "anika", "shelby"]
FEMALE = {"f1", "f2", "f3", "f4", "f5", "Linda", "Steph", "Annie", "Belinda", "Alicia", "Andrea",
          "anika", "shelby"}
LANGS = ["en-us", "en-us", "en-us", "en-us", "en", "en-029", "en-gb-x-rp"]


def check_material():
    missing = []
    for label, files in (("music", MUSIC_FILES), ("MIDI", MIDI_FILES), ("soundfont", SOUNDFONTS),
                         ("sound effects", SFX_FILES), ("telephone prompts", PHONE_FILES)):
        if not files:
            missing.append(label)
    for tool in ("ffmpeg", "espeak-ng", "fluidsynth"):
        if subprocess.run(["which", tool], capture_output=True).returncode != 0:
            missing.append(tool)
    if missing:
        raise RuntimeError("missing material or tools: " + ", ".join(missing))


def db(x):
    return 10.0 ** (x / 20.0)


def decode(path, start=0.0, seconds=None, channels=2):
    cmd = ["ffmpeg", "-v", "error", "-nostdin"]
    if start > 0:
        cmd += ["-ss", "%.3f" % start]
    cmd += ["-i", path]
    if seconds is not None:
        cmd += ["-t", "%.3f" % seconds]
    cmd += ["-f", "f32le", "-ac", str(channels), "-ar", str(SR), "pipe:1"]
    out = subprocess.run(cmd, capture_output=True, check=True).stdout
    data = np.frombuffer(out, dtype=np.float32).copy()
    return data.reshape(-1, channels) if channels > 1 else data


def fit(x, n):
    """x made exactly n samples long, looping it if it is short."""
    if len(x) == 0:
        return np.zeros((n,) + x.shape[1:], np.float32)
    if len(x) >= n:
        return x[:n]
    reps = int(np.ceil(n / len(x)))
    return np.concatenate([x] * reps)[:n]


def stereo(x):
    return x if x.ndim == 2 else np.stack([x, x], axis=1)


def mono(x):
    return x if x.ndim == 1 else x.mean(axis=1)


def pan(x, position):
    """Mono to stereo, constant-power; position -1 (left) .. 1 (right)."""
    angle = (position + 1) * np.pi / 4
    return np.stack([x * np.cos(angle), x * np.sin(angle)], axis=1).astype(np.float32) * np.sqrt(2)


def rms_db(x):
    value = np.sqrt(np.mean(np.square(x, dtype=np.float64))) if len(x) else 0.0
    return 20 * np.log10(max(value, 1e-12))


def fade(x, fade_in, fade_out, shape="lin"):
    x = x.copy()
    n = len(x)
    for length, at_start in ((fade_in, True), (fade_out, False)):
        k = min(int(length * SR), n)
        if k <= 1:
            continue
        ramp = np.linspace(0, 1, k, dtype=np.float32)
        if shape == "cos":
            ramp = 0.5 - 0.5 * np.cos(np.pi * ramp)
        elif shape == "exp":
            ramp = ramp ** 2
        if x.ndim == 2:
            ramp = ramp[:, None]
        if at_start:
            x[:k] *= ramp
        else:
            x[n - k:] *= ramp[::-1]
    return x


def filt(x, kind, freq, order=2):
    nyq = SR / 2
    if kind in ("highpass", "lowpass"):
        f = min(max(freq, 10.0), nyq * 0.95)
    else:
        f = [max(freq[0], 10.0), min(freq[1], nyq * 0.95)]
    sos = signal.butter(order, np.array(f) / nyq, btype=kind, output="sos")
    return signal.sosfilt(sos, x, axis=0).astype(np.float32)


def shelf_eq(x, rng, strength=1.0):
    """A random tonal balance: band limits plus a tilt between low and high."""
    y = x
    if rng.random() < 0.8:
        y = filt(y, "highpass", rng.uniform(40, 220) * (1 + strength * 0.3))
    if rng.random() < 0.7:
        y = filt(y, "lowpass", rng.uniform(6500, 18000))
    tilt = rng.uniform(-4, 4) * strength
    if abs(tilt) > 0.5:
        high = filt(y, "highpass", rng.uniform(1500, 4000), 1)
        y = y + high * (db(tilt) - 1)
    return y.astype(np.float32)


def white(rng, n, channels=1):
    shape = (n,) if channels == 1 else (n, channels)
    return rng.standard_normal(shape).astype(np.float32)


PINK_B = [0.049922035, -0.095993537, 0.050612699, -0.004408786]
PINK_A = [1, -2.494956002, 2.017265875, -0.522189400]


def pink(rng, n, channels=1):
    y = signal.lfilter(PINK_B, PINK_A, white(rng, n + 2000, channels), axis=0)[2000:]
    return (y / (np.std(y) + 1e-9)).astype(np.float32)


def smooth_walk(rng, n, step_seconds, depth_db):
    """A slowly wandering gain curve in dB, one new value every step_seconds."""
    steps = max(2, int(n / (step_seconds * SR)) + 2)
    points = np.cumsum(rng.normal(0, depth_db / 2, steps))
    points -= points.mean()
    points = np.clip(points, -depth_db, depth_db)
    curve = np.interp(np.arange(n), np.linspace(0, n, steps), points)
    return curve.astype(np.float32)


def reverb_ir(rng, rt60, seconds=None, predelay=0.0, bright=6000.0):
    seconds = seconds or min(rt60 * 1.2, 3.0)
    n = max(int(seconds * SR), 64)
    t = np.arange(n) / SR
    env = np.exp(-6.9 * t / max(rt60, 0.05))
    ir = white(rng, n, 2) * env[:, None]
    ir = filt(ir, "lowpass", bright)
    ir /= np.sqrt(np.sum(ir ** 2, axis=0, keepdims=True)) + 1e-9
    pre = int(predelay * SR)
    if pre:
        ir = np.concatenate([np.zeros((pre, 2), np.float32), ir])
    return ir.astype(np.float32)


def reverb(x, ir, wet):
    """Mono or stereo dry signal plus its reverb; output is stereo, longer by the tail."""
    xs = stereo(x)
    tail = len(ir)
    out = np.zeros((len(xs) + tail, 2), np.float32)
    out[:len(xs)] = xs
    for ch in range(2):
        conv = signal.fftconvolve(xs[:, ch], ir[:, ch])
        out[:len(conv), ch] += wet * conv.astype(np.float32)
    return out


def near_mono(x, rng, side_db):
    """Stereo whose channels are almost, never exactly, the same."""
    m = mono(x)
    side = signal.lfilter([0.0, 0.6, 0.3], [1.0, -0.4], m)
    side = np.roll(side, rng.integers(5, 40)) * db(side_db)
    return np.stack([m + side, m - side], axis=1).astype(np.float32)


def widen(x, rng, width):
    """Stereo with its side signal scaled; width 0 is mono, 1 unchanged."""
    xs = stereo(x)
    m = xs.mean(axis=1)
    s = (xs[:, 0] - xs[:, 1]) / 2 * width
    return np.stack([m + s, m - s], axis=1).astype(np.float32)


# ---------------------------------------------------------------- loudness
def _k_weight(x):
    b1, a1 = [1.53512485958697, -2.69169618940638, 1.19839281085285], [1.0, -1.69065929318241, 0.73248077421585]
    b2, a2 = [1.0, -2.0, 1.0], [1.0, -1.99004745483398, 0.99007225036621]
    return signal.lfilter(b2, a2, signal.lfilter(b1, a1, x, axis=0), axis=0)


def loudness(x):
    """Gated integrated loudness (BS.1770) of a stereo or mono item, in LUFS."""
    y = _k_weight(stereo(x).astype(np.float64))
    sub = SR // 10
    blocks = len(y) // sub
    if blocks < 4:
        return -70.0 if len(y) == 0 else -0.691 + 10 * np.log10(np.mean(np.sum(y ** 2, axis=1)) + 1e-12)
    e = np.sum(np.square(y[:blocks * sub]).reshape(blocks, sub, 2).mean(axis=1), axis=1)
    win = np.convolve(e, np.ones(4) / 4, mode="valid")
    lk = -0.691 + 10 * np.log10(win + 1e-12)
    gated = win[lk > -70]
    if len(gated) == 0:
        return -70.0
    rel = -0.691 + 10 * np.log10(gated.mean()) - 10
    gated = win[(lk > -70) & (lk > rel)]
    return float(-0.691 + 10 * np.log10(gated.mean() + 1e-12))


def normalise(x, target_lufs):
    return (x * db(target_lufs - loudness(x))).astype(np.float32)


def compress(x, threshold_db, ratio, attack=0.005, release=0.12, makeup_db=0.0, block=240):
    """Feed-forward compressor on block RMS, linked across channels."""
    xs = stereo(x)
    n = len(xs)
    nb = int(np.ceil(n / block))
    pad = np.zeros((nb * block, 2), np.float32)
    pad[:n] = xs
    level = 10 * np.log10(np.mean(np.square(pad).reshape(nb, block, 2), axis=(1, 2)) + 1e-12)
    over = np.maximum(level - threshold_db, 0)
    target = -over * (1 - 1 / ratio)
    a = np.exp(-block / (attack * SR))
    r = np.exp(-block / (release * SR))
    g = np.empty(nb, np.float32)
    cur = 0.0
    for i, t in enumerate(target.tolist()):
        coef = a if t < cur else r
        cur = t + coef * (cur - t)
        g[i] = cur
    gain = np.interp(np.arange(nb * block), np.arange(nb) * block + block / 2, g)[:n]
    y = xs * db(gain + makeup_db)[:, None].astype(np.float32)
    return y if x.ndim == 2 else y[:, 0]


def soft_clip(x, ceiling):
    return (np.tanh(x / ceiling) * ceiling).astype(np.float32)


def peak_limit(x, ceiling):
    peak = np.max(np.abs(x)) if len(x) else 0
    if peak > ceiling:
        x = compress(x, 20 * np.log10(ceiling) - 4, 20, attack=0.001, release=0.05)
        x = soft_clip(x, ceiling)
    return x


# ---------------------------------------------------------------- sources
class Library:
    """Decoded and rendered material for one recording, cached in a temporary folder."""

    def __init__(self, rng, tmp):
        self.rng = rng
        self.tmp = tmp
        self._midi = {}
        self._sfx = {}
        self._phone = {}
        self._durations = {}
        self.counter = 0

    def duration(self, path):
        if path not in self._durations:
            out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                  "csv=p=0", path], capture_output=True, text=True).stdout.strip()
            try:
                self._durations[path] = float(out)
            except ValueError:
                self._durations[path] = 60.0
        return self._durations[path]

    def music(self, seconds, path=None):
        """A stretch of recorded music, stereo."""
        path = path or MUSIC_FILES[self.rng.integers(len(MUSIC_FILES))]
        total = self.duration(path)
        start = self.rng.uniform(0, max(0.0, total - seconds - 1)) if total > seconds + 1 else 0.0
        x = decode(path, start, seconds + 3.05)
        # begin where the music is playing, not in a rest
        env = np.max(np.abs(x), axis=1) if len(x) else np.zeros(1)
        playing = np.nonzero(env > 0.1 * (env.max() + 1e-9))[0]
        if len(playing):
            x = x[min(playing[0], 3 * SR):]
        x = fit(x, int(seconds * SR))
        return x / (np.max(np.abs(x)) + 1e-6) * 0.5

    def midi(self, seconds, path=None):
        """A stretch of a MIDI piece rendered with a General MIDI bank, stereo."""
        path = path or MIDI_FILES[self.rng.integers(len(MIDI_FILES))]
        if path not in self._midi:
            font = SOUNDFONTS[self.rng.integers(len(SOUNDFONTS))]
            out = os.path.join(self.tmp, "midi%d.wav" % len(self._midi))
            subprocess.run(["fluidsynth", "-ni", "-F", out, "-r", str(SR), font, path],
                           capture_output=True, check=True)
            x = decode(out)
            os.remove(out)
            loud = np.nonzero(np.max(np.abs(x), axis=1) > 0.01)[0]
            if len(loud):
                x = x[loud[0]:loud[-1]]
            self._midi[path] = x / (np.max(np.abs(x)) + 1e-6) * 0.5
        x = self._midi[path]
        n = int(seconds * SR)
        start = int(self.rng.integers(0, max(1, len(x) - n)))
        env = np.max(np.abs(x[start:start + 3 * SR]), axis=1)
        playing = np.nonzero(env > 0.05)[0]
        if len(playing):
            start += int(playing[0])
        return fit(x[start:], n).copy()

    def any_music(self, seconds):
        return self.midi(seconds) if self.rng.random() < 0.4 else self.music(seconds)

    def sfx(self):
        path = SFX_FILES[self.rng.integers(len(SFX_FILES))]
        if path not in self._sfx:
            self._sfx[path] = decode(path)
        return self._sfx[path]

    def phone(self):
        """A telephone-band prompt of a real voice, mono at 48 kHz."""
        path = PHONE_FILES[self.rng.integers(len(PHONE_FILES))]
        if path not in self._phone:
            x = decode(path, channels=1)
            self._phone[path] = filt(x, "bandpass", (300, 3400), 3)
        return self._phone[path]

    def speak(self, text, voice):
        """Speech of one voice (a dict of espeak-ng settings), mono at 48 kHz."""
        cmd = ["espeak-ng", "-v", voice["name"], "-s", str(int(voice["speed"] * self.rng.uniform(0.93, 1.07))),
               "-p", str(int(np.clip(voice["pitch"] + self.rng.integers(-6, 7), 0, 99))),
               "-a", "120", "-g", str(voice.get("gap", 2)), "--stdout", text]
        raw = subprocess.run(cmd, capture_output=True, check=True).stdout
        # espeak-ng writes a WAV header of 44 bytes followed by 16-bit mono at 22050 Hz.
        pcm = np.frombuffer(raw[44:len(raw) - (len(raw) - 44) % 2], dtype=np.int16).astype(np.float32) / 32768
        y = signal.resample_poly(pcm, 320, 147).astype(np.float32)
        nz = np.nonzero(np.abs(y) > 0.003)[0]
        if len(nz):
            y = y[max(0, nz[0] - 200):nz[-1] + 2000]
        y = signal.sosfilt(voice["eq"], y).astype(np.float32)
        return y / (np.sqrt(np.mean(y ** 2)) + 1e-9) * 0.1


def make_voice(rng, female=None, fast=False):
    pool = [v for v in VARIANTS if female is None or (v in FEMALE) == female]
    variant = pool[rng.integers(len(pool))]
    lang = LANGS[rng.integers(len(LANGS))]
    low = rng.uniform(60, 200)
    high = rng.uniform(5000, 11000)
    return {"name": "%s+%s" % (lang, variant),
            "speed": int(rng.uniform(175, 215) if fast else rng.uniform(140, 185)),
            "pitch": int(rng.uniform(25, 75)),
            "gap": int(rng.integers(1, 4)),
            "eq": signal.butter(2, [low / (SR / 2), high / (SR / 2)], btype="bandpass", output="sos")}


def crowd(rng, n, state=None):
    """Stadium or arena crowd: broadband murmur that swells and falls, decorrelated stereo."""
    base = pink(rng, n, 2)
    base = filt(base, "bandpass", (rng.uniform(150, 300), rng.uniform(3000, 6000)))
    murmur = smooth_walk(rng, n, rng.uniform(0.8, 3.0), 4)
    fast = smooth_walk(rng, n, 0.15, 1.5)
    y = base * db(murmur + fast)[:, None]
    return y.astype(np.float32)


def crowd_roar(rng, seconds):
    """A cheer: the crowd rising and falling over a few seconds."""
    n = int(seconds * SR)
    x = filt(pink(rng, n, 2), "bandpass", (rng.uniform(300, 600), rng.uniform(4000, 7000)))
    t = np.linspace(0, 1, n)
    peak = rng.uniform(0.15, 0.4)
    env = np.where(t < peak, t / peak, np.exp(-(t - peak) * rng.uniform(2, 5)))
    return (x * env[:, None] * db(smooth_walk(rng, n, 0.1, 2))[:, None]).astype(np.float32)


def applause(rng, seconds, density=None):
    """Hand claps: many short noise bursts from many hands, swelling then dying."""
    n = int(seconds * SR)
    density = density or rng.uniform(300, 1500)
    out = np.zeros((n, 2), np.float32)
    kernel_n = int(0.012 * SR)
    kernel = white(rng, kernel_n) * np.exp(-np.arange(kernel_n) / (0.0025 * SR))
    for ch in range(2):
        clicks = (rng.random(n) < density / SR).astype(np.float32) * rng.uniform(0.3, 1.0, n).astype(np.float32)
        out[:, ch] = signal.fftconvolve(clicks, kernel)[:n]
    out = filt(out, "bandpass", (rng.uniform(500, 900), rng.uniform(6000, 10000)))
    t = np.linspace(0, seconds, n)
    rise = rng.uniform(0.15, 0.6)
    decay = rng.uniform(0.6, 2.0)
    env = np.minimum(1, t / rise) * np.minimum(1, np.maximum(0, (seconds - t) / decay))
    return (out * env[:, None] / (np.std(out) + 1e-9) * 0.1).astype(np.float32)


def _laugher(rng, seconds):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    f0 = rng.uniform(110, 360) * (1 + 0.15 * np.sin(2 * np.pi * rng.uniform(3, 6) * t))
    f0 *= np.linspace(1.1, 0.85, n)
    phase = np.cumsum(f0) / SR
    buzz = (2 * (phase % 1.0) - 1).astype(np.float32)
    buzz = buzz + 0.4 * white(rng, n)
    rate = rng.uniform(3.5, 6.0)
    syll = np.maximum(0, np.sin(np.pi * ((t * rate) % 1.0))) ** 2
    env = syll * np.exp(-t / (seconds * rng.uniform(0.5, 1.0)))
    vowel = rng.uniform(600, 900)
    y = filt(buzz, "bandpass", (vowel * 0.7, vowel * 1.6)) + 0.5 * filt(buzz, "bandpass", (1100, 2600))
    return (y * env).astype(np.float32)


def laughter(rng, seconds, people=None):
    """An audience laughing: many voiced 'ha' trains from different throats, with room."""
    n = int(seconds * SR)
    out = np.zeros((n, 2), np.float32)
    for _ in range(people or int(rng.integers(12, 35))):
        start = int(rng.uniform(0, 0.35) * n)
        length = int(rng.uniform(0.4, 1.0) * (n - start))
        if length < SR // 5:
            continue
        v = _laugher(rng, length / SR)
        out[start:start + len(v)] += pan(v, rng.uniform(-0.9, 0.9))[:n - start] * rng.uniform(0.3, 1.0)
    out = reverb(out, reverb_ir(rng, rng.uniform(0.6, 1.4)), 0.4)[:n]
    out += applause(rng, seconds, rng.uniform(50, 200)) * rng.uniform(0.0, 0.4)
    return fade(out / (np.std(out) + 1e-9) * 0.1, 0.05, min(0.6, seconds / 3))


def whistle(rng, seconds):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    f = rng.uniform(2600, 3600) + 150 * np.sin(2 * np.pi * rng.uniform(20, 40) * t)
    y = np.sin(2 * np.pi * np.cumsum(f) / SR) + 0.2 * white(rng, n)
    return fade(y.astype(np.float32) * 0.2, 0.01, 0.05)


def chime(rng, seconds, notes=None):
    """A sound logo: a few bright bell-like notes."""
    n = int(seconds * SR)
    out = np.zeros(n, np.float32)
    base = rng.uniform(300, 700)
    steps = notes or [0, 4, 7, 12][: int(rng.integers(2, 5))]
    at = 0
    for k, s in enumerate(steps):
        f = base * 2 ** (s / 12)
        m = n - at
        t = np.arange(m) / SR
        tone = (np.sin(2 * np.pi * f * t) + 0.4 * np.sin(2 * np.pi * 2.01 * f * t) + 0.15 * np.sin(2 * np.pi * 3.02 * f * t))
        out[at:] += (tone * np.exp(-t * rng.uniform(2, 5))).astype(np.float32) * 0.2
        at += int(rng.uniform(0.08, 0.25) * SR)
        if at >= n:
            break
    return fade(out, 0.002, 0.05)


def whoosh(rng, seconds):
    n = int(seconds * SR)
    x = pink(rng, n)
    lo = np.geomspace(rng.uniform(200, 500), rng.uniform(2000, 6000), n)
    y = np.zeros(n, np.float32)
    seg = n // 8 + 1
    for i in range(0, n, seg):
        f = lo[i]
        y[i:i + seg] = filt(x[i:i + seg], "bandpass", (f * 0.6, f * 1.6))
    env = np.sin(np.pi * np.linspace(0, 1, n)) ** 2
    return pan(y * env * 0.2, rng.uniform(-0.5, 0.5))


def room_tone(rng, n, level_db):
    y = filt(pink(rng, n, 2), "lowpass", rng.uniform(1500, 6000))
    if rng.random() < 0.3:
        t = np.arange(n) / SR
        hum = np.sin(2 * np.pi * 60 * t) * 0.3 + np.sin(2 * np.pi * 120 * t) * 0.15
        y = y + hum[:, None]
    return (y * db(level_db) / (np.std(y) + 1e-9)).astype(np.float32)
