# SPDX-License-Identifier: MIT
"""Raw material for the continental style: synthetic voices, recorded
music, rendered MIDI, the recorded telephone voice and sound effects."""
import glob
import json
import os
import subprocess

import numpy as np
from scipy import signal
from scipy.io import wavfile

import dsp

RATE = dsp.RATE

MUSIC = sorted(glob.glob("/usr/share/games/wesnoth/1.16/data/core/music/*.ogg")
               + glob.glob("/usr/share/games/warzone2100/music/albums/*/*.opus"))
MIDI = sorted(glob.glob("/usr/share/games/openttd/baseset/openmsx/*.mid"))
PHONE = sorted(glob.glob("/usr/share/asterisk/sounds/en_US_f_Allison/**/*.wav", recursive=True))
SFX = sorted(glob.glob("/usr/share/sounds/freedesktop/stereo/*.oga"))
FONTS = [f for f in ("/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2")
         if os.path.exists(f)]

WORDS = {
    "de": ("heute abend wir sehen die stadt wetter morgen neue zeit haus familie jahre "
           "immer wieder nicht gut sehr schon aber dann noch einmal wirklich natürlich "
           "kommen gehen sagen wissen glauben brauchen finden arbeit polizei kinder "
           "angebot jetzt nur günstig qualität leben freunde sommer winter straße").split(),
    "fr": ("ce soir nous voyons la ville le temps demain nouveau maison famille années "
           "toujours encore pas bien très déjà mais puis vraiment naturellement venir "
           "aller dire savoir croire trouver travail enfants offre maintenant seulement "
           "qualité vie amis été hiver rue prix magasin voiture").split(),
    "nl": ("vanavond zien wij de stad weer morgen nieuwe tijd huis familie jaren altijd "
           "weer niet goed heel al maar dan nog echt natuurlijk komen gaan zeggen weten "
           "geloven vinden werk kinderen aanbieding nu alleen kwaliteit leven vrienden").split(),
    "it": ("stasera vediamo la città il tempo domani nuovo casa famiglia anni sempre "
           "ancora non bene molto già ma poi davvero naturalmente venire andare dire "
           "sapere credere trovare lavoro bambini offerta adesso solo qualità vita").split(),
    "en": ("tonight we see the city weather tomorrow new time house family years always "
           "again not good very already but then really of course come go say know "
           "believe find work children offer now only quality life friends summer").split(),
}
VOICE_LANG = {"de": "de", "fr": "fr-fr", "nl": "nl", "it": "it", "en": "en-gb"}
MALE = ["m1", "m2", "m3", "m4", "m5", "m6", "m7", "Michael", "Andy", "grandpa", "Mr_Serious", "norbert"]
FEMALE = ["f1", "f2", "f3", "f4", "f5", "Annie", "anika", "Andrea", "Linda", "Belinda"]


class Workspace:
    """Temporary folder and caches of one recording's generation."""

    def __init__(self, tmpdir):
        self.tmpdir = tmpdir
        self.counter = 0
        self.durations = {}
        self.midi = {}

    def path(self, ext):
        self.counter += 1
        return os.path.join(self.tmpdir, f"t{self.counter:05d}.{ext}")


def run(cmd, data=None):
    proc = subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if proc.returncode != 0:
        raise RuntimeError(f"{cmd[0]} failed: {proc.stderr.decode(errors='replace')[-600:]}")
    return proc


def decode(path, start=0.0, seconds=None):
    cmd = ["ffmpeg", "-v", "error", "-nostdin"]
    if start > 0:
        cmd += ["-ss", f"{start:.3f}"]
    if seconds is not None:
        cmd += ["-t", f"{seconds:.3f}"]
    cmd += ["-i", path, "-f", "f32le", "-ac", "2", "-ar", str(RATE), "-"]
    raw = run(cmd).stdout
    return np.frombuffer(raw, dtype=np.float32).reshape(-1, 2).copy()


def duration(ws, path):
    if path not in ws.durations:
        out = run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                   "-of", "json", path]).stdout
        ws.durations[path] = float(json.loads(out)["format"]["duration"])
    return ws.durations[path]


def read_wav(path):
    rate, data = wavfile.read(path)
    data = data.astype(np.float32)
    if data.ndim > 1:
        data = data.mean(axis=1)
    data /= 32768.0
    if rate != RATE:
        g = np.gcd(rate, RATE)
        data = signal.resample_poly(data, RATE // g, rate // g).astype(np.float32)
    return data


# ---------------------------------------------------------------- voices
class Voice:
    def __init__(self, rng, lang=None, sex=None, fast=False):
        self.lang = lang or rng.choice(["de", "de", "fr", "nl", "it", "en"])
        sex = sex or rng.choice(["m", "f"])
        self.variant = rng.choice(MALE if sex == "m" else FEMALE)
        self.speed = int(rng.uniform(175, 215) if fast else rng.uniform(135, 180))
        self.pitch = int(rng.uniform(25, 75))
        self.tilt = rng.uniform(-4, 4)
        self.position = rng.uniform(-0.15, 0.15)
        self.highpass = rng.uniform(70, 160)

    def sentence(self, rng, words=None):
        pool = WORDS[self.lang]
        n = words or int(rng.integers(4, 14))
        text = " ".join(rng.choice(pool, n))
        return text[0].upper() + text[1:] + rng.choice([".", ".", ".", "?", "!", ","])

    def say(self, ws, rng, sentences=None, text=None):
        if text is None:
            k = sentences or int(rng.integers(1, 4))
            text = " ".join(self.sentence(rng) for _ in range(k))
        path = ws.path("wav")
        run(["espeak-ng", "-v", f"{VOICE_LANG[self.lang]}+{self.variant}", "-s", str(self.speed),
             "-p", str(self.pitch), "-g", str(int(rng.integers(2, 9))), "-w", path, text])
        mono = read_wav(path)
        os.remove(path)
        mono = dsp.butter(mono[:, None], "highpass", self.highpass)[:, 0]
        nz = np.nonzero(np.abs(mono) > 1e-4)[0]
        if len(nz):
            mono = mono[max(0, nz[0] - 200): nz[-1] + 400]
        x = dsp.pan(mono, self.position + rng.uniform(-0.05, 0.05))
        x = dsp.tilt(x, rng, self.tilt)
        return dsp.set_loudness(x, -23.0)


def phone_voice(rng, seconds):
    """A telephone caller: the recorded prompts, band-limited, with line hiss."""
    pieces, total = [], 0
    while total < seconds * RATE:
        clip = read_wav(str(rng.choice(PHONE)))
        pieces.append(clip)
        pieces.append(np.zeros(int(rng.uniform(0.1, 0.6) * RATE), np.float32))
        total += len(clip) + len(pieces[-1])
    mono = np.concatenate(pieces)[: dsp.samples(seconds)]
    mono = dsp.band(mono[:, None], 300, 3400, order=4)[:, 0]
    mono = mono + dsp.db(-50) * rng.standard_normal(len(mono)).astype(np.float32)
    x = dsp.pan(mono, rng.uniform(-0.1, 0.1))
    return dsp.set_loudness(x, -23.0)


# ---------------------------------------------------------------- music
def music(ws, rng, seconds, path=None):
    """A clip of recorded music, looped if the track is shorter."""
    path = path or str(rng.choice(MUSIC))
    total = duration(ws, path)
    start = rng.uniform(0, max(0.0, total - seconds - 1)) if total > seconds + 1 else 0.0
    clip = decode(path, start, seconds)
    need = dsp.samples(seconds)
    while len(clip) < need and len(clip) > RATE:
        clip = np.concatenate([clip, decode(path, 0.0, seconds)])
    clip = dsp.fit(clip, need)
    return dsp.set_loudness(clip, -23.0)


def midi(ws, rng, seconds):
    """A clip of a General MIDI tune rendered through a sound font."""
    path = str(rng.choice(MIDI))
    font = str(rng.choice(FONTS))
    key = (path, font)
    if key not in ws.midi:
        out = ws.path("wav")
        run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-F", out, "-r", str(RATE), font, path])
        ws.midi[key] = out
    rate, data = wavfile.read(ws.midi[key])
    data = data.astype(np.float32) / 32768.0
    nz = np.nonzero(np.abs(data).max(axis=1) > 1e-3)[0]
    if len(nz):
        data = data[nz[0]: nz[-1]]
    need = dsp.samples(seconds)
    if len(data) > need:
        start = int(rng.integers(0, len(data) - need))
        data = data[start: start + need]
    data = dsp.fit(data, need)
    return dsp.set_loudness(data, -23.0)


def beat(rng, seconds):
    """A synthetic pop backing: kick, snare, hats and a bass line."""
    n = dsp.samples(seconds)
    bpm = rng.uniform(90, 132)
    step = 60.0 / bpm / 4
    out = np.zeros((n, 2), dtype=np.float32)
    t_k = np.arange(int(0.25 * RATE)) / RATE
    kick = np.sin(2 * np.pi * (50 + 80 * np.exp(-t_k * 30)) * t_k) * np.exp(-t_k * 12)
    snare_n = int(0.18 * RATE)
    hat_n = int(0.04 * RATE)
    root = rng.uniform(40, 70)
    progression = rng.choice([[0, 5, 7, 5], [0, 3, 5, 7], [0, 7, 9, 5], [0, 0, 5, 7]])
    patterns = [[0, 8], [0, 6, 8], [0, 10], [0, 3, 8, 11]]
    pattern_k = patterns[int(rng.integers(len(patterns)))]
    i = 0
    while True:
        pos = int(i * step * RATE)
        if pos >= n:
            break
        s = i % 16
        if s in pattern_k:
            dsp.mix(out, dsp.stereo(kick), pos, 0.8)
        if s in (4, 12):
            sn = rng.standard_normal(snare_n) * np.exp(-np.arange(snare_n) / (0.04 * RATE))
            dsp.mix(out, dsp.pan(dsp.butter(sn[:, None], "highpass", 800)[:, 0], 0.05), pos, 0.35)
        if s % 2 == 0:
            h = rng.standard_normal(hat_n) * np.exp(-np.arange(hat_n) / (0.008 * RATE))
            dsp.mix(out, dsp.pan(dsp.butter(h[:, None], "highpass", 6000)[:, 0], 0.4), pos, 0.15)
        if s % 4 == 0:
            bar = (i // 16) % 4
            f = root * 2 ** (progression[bar] / 12)
            ln = int(step * 3.5 * RATE)
            tb = np.arange(ln) / RATE
            bass = np.tanh(2 * np.sin(2 * np.pi * f * tb)) * np.exp(-tb * 3)
            pad = sum(np.sin(2 * np.pi * f * 4 * 2 ** (iv / 12) * tb) for iv in (0, 4, 7))
            dsp.mix(out, dsp.stereo(bass), pos, 0.3)
            dsp.mix(out, dsp.pan(pad * 0.05 * np.hanning(ln), rng.uniform(-0.6, 0.6)), pos, 1.0)
        i += 1
    return dsp.set_loudness(out, -23.0)


def sting(rng, seconds):
    """A short synthetic logo: a bright chord with a swept shimmer."""
    n = dsp.samples(seconds)
    t = np.arange(n) / RATE
    f0 = rng.uniform(200, 500)
    chord = rng.choice([[0, 4, 7, 12], [0, 5, 9, 14], [0, 3, 7, 10], [0, 7, 12, 16]])
    out = np.zeros((n, 2), dtype=np.float32)
    for k, iv in enumerate(chord):
        f = f0 * 2 ** (iv / 12)
        onset = int(k * rng.uniform(0.02, 0.12) * RATE)
        tone = np.sin(2 * np.pi * f * t) + 0.3 * np.sin(2 * np.pi * 2 * f * t + 1)
        env = np.exp(-t * rng.uniform(0.8, 3.0))
        tone = np.concatenate([np.zeros(onset), (tone * env)[: n - onset]])
        out += dsp.pan(tone, rng.uniform(-0.7, 0.7))
    shimmer = dsp.pink(rng, n) * np.exp(-t * 4)[:, None] * 0.2
    out += dsp.butter(shimmer, "highpass", 5000)
    return dsp.set_loudness(dsp.fade(out, 0.005, min(0.5, seconds / 3)), -23.0)


def sfx(rng):
    clip = decode(str(rng.choice(SFX)))
    return dsp.set_loudness(clip, -23.0) if len(clip) > RATE // 2 else clip * dsp.db(-6)
