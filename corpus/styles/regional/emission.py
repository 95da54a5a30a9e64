# SPDX-License-Identifier: MIT
"""Emission: 16-bit PCM through one of FFmpeg's broadcast encoders, and where the decode puts it.

The decoded start is measured, not assumed: the decode is cross-correlated with the
encoder's input, and the lag found shifts every truth time."""
import subprocess

import numpy as np
from scipy import signal

CODECS = {
    "mp2": {"encoder": "mp2", "suffix": ".mp2.ts", "format": "mpegts", "rates": [192, 224, 256]},
    "ac3": {"encoder": "ac3", "suffix": ".ac3.ts", "format": "mpegts", "rates": [192, 256, 320, 384]},
    "aac-ts": {"encoder": "aac", "suffix": ".aac.ts", "format": "mpegts", "rates": [96, 112, 128]},
    "aac-m4a": {"encoder": "aac", "suffix": ".m4a", "format": "ipod", "rates": [96, 112, 128]},
}


def to_pcm16(audio, rng, dither):
    if dither:
        audio = audio + (rng.random(audio.shape) - rng.random(audio.shape)).astype(np.float32) / 32768
    return np.clip(np.round(audio * 32768), -32768, 32767).astype("<i2")


def encode(pcm, rate, codec, kbps, path):
    spec = CODECS[codec]
    command = ["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "s16le", "-ar", str(rate), "-ac", "2",
               "-i", "-", "-c:a", spec["encoder"], "-b:a", f"{kbps}k", "-f", spec["format"], path]
    subprocess.run(command, input=pcm.tobytes(), check=True)


def decode(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-f", "s16le", "-ac", "2", "-"],
                         check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<i2").reshape(-1, 2)


def measure_lag(reference, decoded, rate, seconds=120, max_lag=4096):
    """Samples by which `decoded` runs late against `reference`, and the match's correlation."""
    n = min(len(reference), len(decoded), int(seconds * rate))
    a = reference[:n].astype(np.float64).sum(axis=1)
    b = decoded[:n].astype(np.float64).sum(axis=1)
    full = signal.fftconvolve(b, a[::-1], mode="full")
    centre = n - 1
    window = full[centre - max_lag: centre + max_lag + 1]
    lag = int(np.argmax(window)) - max_lag
    shifted_a = a[max(0, -lag): n - max(0, lag)]
    shifted_b = b[max(0, lag): n - max(0, -lag)]
    quality = float(np.dot(shifted_a, shifted_b) /
                    max(1e-9, np.sqrt(np.dot(shifted_a, shifted_a) * np.dot(shifted_b, shifted_b))))
    return lag, quality
