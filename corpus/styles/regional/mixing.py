# SPDX-License-Identifier: MIT
"""Small mixing tools: panning, fades, placing sounds on a canvas, noise beds, room reverb."""
import numpy as np
from scipy import signal


def db(value):
    return 10 ** (value / 20)


def pan(mono, position):
    """Constant-power pan; position -1 (left) .. +1 (right)."""
    angle = (position + 1) * np.pi / 4
    return np.stack([mono * np.cos(angle), mono * np.sin(angle)], axis=1).astype(np.float32)


def fade(audio, sample_rate, in_s=0.0, out_s=0.0):
    audio = audio.copy()
    n_in = min(len(audio), int(in_s * sample_rate))
    n_out = min(len(audio), int(out_s * sample_rate))
    shape = (slice(None),) + (None,) * (audio.ndim - 1)
    if n_in:
        audio[:n_in] *= np.linspace(0, 1, n_in, dtype=np.float32)[shape]
    if n_out:
        audio[len(audio) - n_out:] *= np.linspace(1, 0, n_out, dtype=np.float32)[shape]
    return audio


def place(canvas, audio, at, gain=1.0):
    """Adds audio into canvas from sample `at`, cutting what runs past the end."""
    if at >= len(canvas) or len(audio) == 0:
        return
    end = min(len(canvas), at + len(audio))
    canvas[at:end] += audio[: end - at] * gain


def pink(rng, count, channels=2):
    """Pink-ish noise (Paul Kellet's filter approximated by one IIR), unit RMS."""
    white = rng.standard_normal((count, channels)).astype(np.float32)
    b = [0.049922035, -0.095993537, 0.050612699, -0.004408786]
    a = [1, -2.494956002, 2.017265875, -0.522189400]
    noise = signal.lfilter(b, a, white, axis=0).astype(np.float32)
    return noise / max(1e-9, float(np.sqrt(np.mean(noise ** 2))))


def room_tone(rng, sample_rate, count, level_db, hum_db=None):
    """Air-conditioning hiss, low-passed pink noise, optionally with mains hum."""
    noise = pink(rng, count)
    cutoff = rng.uniform(2500, 9000)
    sos = signal.butter(2, cutoff / (sample_rate / 2), output="sos")
    noise = signal.sosfilt(sos, noise, axis=0).astype(np.float32)
    noise *= db(level_db) / max(1e-9, float(np.sqrt(np.mean(noise ** 2))))
    if hum_db is not None:
        t = np.arange(count) / sample_rate
        mains = rng.choice([50.0, 60.0])
        hum = (np.sin(2 * np.pi * mains * t) + 0.4 * np.sin(2 * np.pi * 3 * mains * t)) * db(hum_db)
        noise += hum[:, None].astype(np.float32)
    return noise


def reverb(mono, rng, sample_rate, rt60, wet_db):
    """Exponentially decaying noise tail, different per channel; returns stereo."""
    length = int(rt60 * sample_rate)
    if length < 16:
        return pan(mono, 0)
    decay = np.exp(-6.9 * np.arange(length) / length).astype(np.float32)
    out = []
    for _ in range(2):
        tail = rng.standard_normal(length).astype(np.float32) * decay
        tail /= np.sqrt(np.sum(tail ** 2))
        wet = signal.fftconvolve(mono, tail)[: len(mono) + length // 2]
        dry = np.concatenate([mono, np.zeros(len(wet) - len(mono), np.float32)])
        out.append(dry * 0.707 + wet * db(wet_db))
    return np.stack(out, axis=1).astype(np.float32)


def highpass(audio, sample_rate, cutoff, order=2):
    sos = signal.butter(order, cutoff / (sample_rate / 2), "highpass", output="sos")
    return signal.sosfilt(sos, audio, axis=0).astype(np.float32)


def lowpass(audio, sample_rate, cutoff, order=2):
    sos = signal.butter(order, min(0.99, cutoff / (sample_rate / 2)), output="sos")
    return signal.sosfilt(sos, audio, axis=0).astype(np.float32)


def rms_db(audio):
    return 10 * np.log10(max(1e-20, float(np.mean(np.asarray(audio, np.float64) ** 2))))
