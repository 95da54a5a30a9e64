# SPDX-License-Identifier: MIT
"""Channel layout: items sent in near-mono keep a faint side signal, never identical channels."""
import numpy as np

from mixing import highpass


def near_mono(audio, rng, rate, side_db):
    """Folds to mono and adds back a side signal side_db under the mid (about -23 dB gives
    a correlation of 0.99); the side is a band-passed, slightly delayed copy of the mid plus
    what is left of the original side, so left and right always differ."""
    mid = (audio[:, 0] + audio[:, 1]) / 2
    delay = int(rng.integers(1, 4))
    delayed = np.concatenate([np.zeros(delay, np.float32), mid[:-delay]])
    side = highpass(delayed - mid, rate, 200.0) + (audio[:, 0] - audio[:, 1]) / 2 * 0.2
    mid_power = float(np.mean(mid.astype(np.float64) ** 2))
    side_power = float(np.mean(side.astype(np.float64) ** 2))
    if mid_power > 0 and side_power > 0:
        side = side * np.sqrt(mid_power / side_power * 10 ** (side_db / 10))
    return np.stack([mid + side, mid - side], axis=1).astype(np.float32)


def correlation(audio):
    left = audio[:, 0].astype(np.float64)
    right = audio[:, 1].astype(np.float64)
    denominator = np.sqrt(np.sum(left ** 2) * np.sum(right ** 2))
    return float(np.sum(left * right) / denominator) if denominator > 0 else 1.0
