# SPDX-License-Identifier: MIT
"""Gain-riding primitives shared by the item masters and the station processor.

Whole recordings pass through these, so they work a chunk at a time and change the
audio in place where they can."""
import numpy as np
from scipy import ndimage

CHUNK = 1 << 21  # samples per step (about 44 s at 48 kHz)


def block_levels_db(audio, block):
    """RMS level in dBFS of each block of `block` samples (both channels pooled)."""
    frames = len(audio) // block
    if frames == 0:
        return np.array([-120.0])
    levels = []
    step = max(1, CHUNK // block)
    for first in range(0, frames, step):
        last = min(frames, first + step)
        body = audio[first * block: last * block].astype(np.float64)
        levels.append(np.mean(body.reshape(last - first, block, -1) ** 2, axis=(1, 2)))
    power = np.concatenate(levels)
    return 10 * np.log10(np.maximum(power, 1e-12))


def smooth_gain(target_db, attack_blocks, release_blocks):
    """One-pole smoothing of a gain curve: falls with the attack, rises with the release."""
    out = np.empty_like(target_db)
    fall = 1.0 / max(attack_blocks, 1.0)
    rise = 1.0 / max(release_blocks, 1.0)
    current = 0.0 if len(target_db) == 0 else target_db[0]
    for i, wanted in enumerate(target_db):
        current += (wanted - current) * (fall if wanted < current else rise)
        out[i] = current
    return out


def apply_block_gain(audio, gain_db, block):
    """Applies a gain given per block, interpolated linearly between block centres (in place)."""
    centres = (np.arange(len(gain_db)) + 0.5) * block
    for start in range(0, len(audio), CHUNK):
        index = np.arange(start, min(len(audio), start + CHUNK))
        gain = np.interp(index, centres, gain_db)
        audio[start: start + len(index)] *= (10 ** (gain / 20)).astype(np.float32)[:, None]
    return audio


def compress(audio, sample_rate, threshold_db, ratio, attack_s, release_s, knee_db=6.0, block_s=0.005):
    """Feed-forward RMS compressor with a soft knee; makeup is left to the caller."""
    block = max(1, int(block_s * sample_rate))
    level = block_levels_db(audio, block)
    over = level - threshold_db
    knee = np.where(over <= -knee_db / 2, 0.0,
                    np.where(over >= knee_db / 2, over, (over + knee_db / 2) ** 2 / (2 * knee_db)))
    reduction = -knee * (1 - 1 / ratio)
    gain = smooth_gain(reduction, attack_s / block_s, release_s / block_s)
    return apply_block_gain(np.ascontiguousarray(audio, np.float32), gain, block)


def limit(audio, sample_rate, ceiling_db, lookahead_s=0.002, release_s=0.05):
    """Peak limiter: the gain each sample needs, held over the look-ahead, released smoothly.

    The gain is aligned with the peaks it answers, so the audio is not delayed."""
    audio = np.ascontiguousarray(audio, np.float32)
    ceiling = 10 ** (ceiling_db / 20)
    span = max(1, int(lookahead_s * sample_rate))
    rise = min(1.0, span / (release_s * sample_rate))
    current = 1.0
    for start in range(0, len(audio), CHUNK):
        end = min(len(audio), start + CHUNK)
        low, high = max(0, start - span), min(len(audio), end + span)
        peak = np.max(np.abs(audio[low:high]), axis=1)
        needed = np.minimum(1.0, ceiling / np.maximum(peak, 1e-9))
        held = ndimage.minimum_filter1d(needed, size=2 * span + 1)[start - low: start - low + end - start]
        # Release: recovery over release_s, followed on a curve decimated by the look-ahead.
        coarse = held[::span]
        recovered = np.empty_like(coarse)
        for i, wanted in enumerate(coarse):
            current = wanted if wanted < current else current + (wanted - current) * rise
            recovered[i] = current
        gain = np.minimum(held, np.repeat(recovered, span)[: len(held)]).astype(np.float32)
        piece = audio[start:end]
        piece *= gain[:, None]
        np.clip(piece, -ceiling, ceiling, out=piece)
    return audio
