# SPDX-License-Identifier: MIT
"""Programme loudness after ITU-R BS.1770: K-weighting, 400 ms blocks, two gates."""
import numpy as np
from scipy import signal


def k_weighting(sample_rate):
    """The two BS.1770 biquads (shelf, then high-pass) for any sample rate."""
    k = np.tan(np.pi * 1681.974450955533 / sample_rate)
    q = 0.7071752369554196
    vh = 10 ** (3.999843853973347 / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf_b = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0]
    shelf_a = [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    k = np.tan(np.pi * 38.13547087602444 / sample_rate)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    pass_a = [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    return (shelf_b, shelf_a), ([1.0, -2.0, 1.0], pass_a)


def block_powers(audio, sample_rate, block_seconds=0.4, hop_seconds=0.1, chunk_seconds=60):
    """Mean K-weighted power (summed over channels) of overlapping blocks.

    Filtered a minute at a time with the filter state carried over, so that an hour of
    audio does not need an hour of float64 copies."""
    (sb, sa), (pb, pa) = k_weighting(sample_rate)
    hop = int(round(hop_seconds * sample_rate))
    chunk = max(1, int(chunk_seconds * sample_rate) // hop) * hop
    channels = audio.shape[1]
    shelf_state = np.zeros((2, channels))
    pass_state = np.zeros((2, channels))
    sums = []
    for start in range(0, len(audio), chunk):
        piece = audio[start: start + chunk].astype(np.float64)
        piece, shelf_state = signal.lfilter(sb, sa, piece, axis=0, zi=shelf_state)
        piece, pass_state = signal.lfilter(pb, pa, piece, axis=0, zi=pass_state)
        squared = np.sum(piece ** 2, axis=1)
        sums.append(np.add.reduceat(squared, np.arange(0, len(squared), hop)))
    if not sums:
        return np.array([0.0])
    per_hop = np.concatenate(sums) / hop
    span = int(round(block_seconds / hop_seconds))
    if len(per_hop) < span:
        return np.array([per_hop.mean()])
    kernel = np.ones(span) / span
    return np.convolve(per_hop, kernel, mode="valid")


def to_lufs(power):
    return -0.691 + 10 * np.log10(np.maximum(power, 1e-20))


def integrated(audio, sample_rate):
    """Gated integrated loudness in LUFS; -70 for audio that is all below the absolute gate."""
    powers = block_powers(audio, sample_rate)
    kept = powers[to_lufs(powers) > -70]
    if len(kept) == 0:
        return -70.0
    relative_gate = to_lufs(kept.mean()) - 10
    kept = kept[to_lufs(kept) > relative_gate]
    return float(to_lufs(kept.mean()))


def normalise(audio, sample_rate, target_lufs):
    """Scales audio linearly to target_lufs (no limiting here)."""
    level = integrated(audio, sample_rate)
    if level <= -69.9:
        return audio
    return (audio * 10 ** ((target_lufs - level) / 20)).astype(np.float32)
