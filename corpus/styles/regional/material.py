# SPDX-License-Identifier: MIT
"""Real recorded material from Debian packages, and espeak-ng speech, as float32 arrays.

Everything comes back at the recording's sample rate: music stereo (n, 2), speech and
effects mono (n,)."""
import glob
import os
import subprocess

import numpy as np
from scipy import signal

from mixing import highpass

# Tracker modules and game soundtracks: the recorded music the channel plays.
MUSIC_GLOBS = [
    "/usr/share/games/pingus/data/music/*.it",
    "/usr/share/games/pingus/data/music/*.s3m",
    "/usr/share/games/frozen-bubble/snd/*zik*.ogg",
    "/usr/share/games/wesnoth/1.16/data/core/music/*.ogg",
]
# Modules that use the tracker's random volume and pan swing render differently on
# every decode; left out so that a seed set always makes the same audio.
UNREPEATABLE_MUSIC = {"pingus-3.it", "pingus-5.it", "sorcerer.it"}
# Single spoken words by human speakers in many languages (a children's game's voice set).
WORD_DIR = "/usr/share/ktuberling/sounds"
APPLAUSE = "/usr/share/games/frozen-bubble/snd/applause.ogg"
EFFECT_GLOBS = [
    "/usr/share/games/frozen-bubble/snd/*.ogg",
    "/usr/share/games/pingus/data/sounds/*.wav",
    "/usr/share/sounds/freedesktop/stereo/*.oga",
]


def decode(path, sample_rate, channels, seconds=None, offset=0.0):
    command = ["ffmpeg", "-v", "error", "-nostdin"]
    if offset > 0:
        command += ["-ss", f"{offset:.3f}"]
    command += ["-i", path]
    if seconds is not None:
        command += ["-t", f"{seconds:.3f}"]
    command += ["-f", "f32le", "-ac", str(channels), "-ar", str(sample_rate), "-"]
    raw = subprocess.run(command, check=True, capture_output=True).stdout
    audio = np.frombuffer(raw, dtype=np.float32).copy()
    return audio.reshape(-1, channels) if channels > 1 else audio


def trim_silence(audio, threshold=1e-3):
    level = np.abs(audio) if audio.ndim == 1 else np.max(np.abs(audio), axis=1)
    loud = np.flatnonzero(level > threshold)
    return audio[loud[0]: loud[-1] + 1] if len(loud) else audio[:0]


class Material:
    """Per-recording source of music, voices and effects; decodes lazily and caches."""

    def __init__(self, rng, sample_rate, languages):
        self.rng = rng
        self.rate = sample_rate
        self.music_paths = sorted(p for g in MUSIC_GLOBS for p in glob.glob(g)
                                  if "silence" not in os.path.basename(p)
                                  and os.path.basename(p) not in UNREPEATABLE_MUSIC)
        self.effect_paths = sorted(p for g in EFFECT_GLOBS for p in glob.glob(g)
                                   if "zik" not in p and "applause" not in p)
        self.word_paths = sorted(p for lang in languages
                                 for p in glob.glob(os.path.join(WORD_DIR, lang, "*.ogg")))
        self._music = {}
        self._words = {}
        self._effects = {}
        self._applause = None

    # Music -------------------------------------------------------------------------
    def track(self, path):
        if path not in self._music:
            # Some tracker modules carry an offset of their own; take it out as mastering would.
            audio = highpass(trim_silence(decode(path, self.rate, 2)), self.rate, 20.0)
            if len(audio) < self.rate:
                audio = np.zeros((self.rate, 2), np.float32) + 1e-4
            self._music[path] = audio / max(1e-6, float(np.sqrt(np.mean(audio ** 2)))) * 0.1
        return self._music[path]

    def music(self, seconds, path=None, from_start=False):
        """A stretch of one track (looped when short), at about -20 dBFS RMS."""
        path = path or self.music_paths[self.rng.integers(len(self.music_paths))]
        audio = self.track(path)
        need = int(seconds * self.rate)
        start = 0 if from_start or len(audio) <= need else int(self.rng.integers(len(audio) - need))
        if len(audio) - start < need:
            audio = np.concatenate([audio] * (need // len(audio) + 2))
        return audio[start: start + need].copy()

    def random_track_path(self):
        return self.music_paths[self.rng.integers(len(self.music_paths))]

    # Recorded words ----------------------------------------------------------------
    def word(self):
        path = self.word_paths[self.rng.integers(len(self.word_paths))]
        if path not in self._words:
            audio = highpass(trim_silence(decode(path, self.rate, 1), 3e-3), self.rate, 40.0)
            self._words[path] = audio / max(1e-6, float(np.sqrt(np.mean(audio ** 2)))) * 0.1
        return self._words[path]

    # Effects -----------------------------------------------------------------------
    def effect(self):
        path = self.effect_paths[self.rng.integers(len(self.effect_paths))]
        if path not in self._effects:
            audio = trim_silence(decode(path, self.rate, 1))
            self._effects[path] = audio / max(1e-6, float(np.max(np.abs(audio)))) * 0.3
        return self._effects[path]

    def applause_clip(self):
        if self._applause is None:
            self._applause = decode(APPLAUSE, self.rate, 2)
        return self._applause


class Voice:
    """One espeak-ng speaker: language, variant, speed and pitch fixed for the recording."""

    def __init__(self, rng, sample_rate, language, variant, speed, pitch):
        self.rng = rng
        self.rate = sample_rate
        self.name = f"{language}+{variant}"
        self.speed = speed
        self.pitch = pitch
        self.tilt = rng.uniform(-0.5, 0.5)

    def say(self, text, speed=None):
        command = ["espeak-ng", "-v", self.name, "-s", str(int(speed or self.speed)),
                   "-p", str(int(self.pitch)), "--stdout", text]
        raw = subprocess.run(command, check=True, capture_output=True).stdout
        # espeak-ng writes a WAV header with an open-ended size to a pipe: read the
        # format from it and take the samples that follow.
        rate = int.from_bytes(raw[24:28], "little")
        data = raw.find(b"data") + 8
        audio = np.frombuffer(raw[data: data + (len(raw) - data) // 2 * 2], "<i2").astype(np.float32) / 32768.0
        audio = signal.resample_poly(audio, self.rate // 50, rate // 50).astype(np.float32)
        if self.tilt:
            # A one-pole tilt so that voices differ in brightness.
            audio = signal.lfilter([1.0, -self.tilt * 0.6], [1.0], audio).astype(np.float32)
        audio = trim_silence(audio, 2e-3)
        return audio / max(1e-6, float(np.sqrt(np.mean(audio ** 2)))) * 0.1
