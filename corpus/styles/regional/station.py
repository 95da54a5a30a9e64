# SPDX-License-Identifier: MIT
"""The station's output processor, over programme and breaks alike.

A gated automatic gain control rides the short-term loudness toward a target within a
range of a few dB (it holds its gain through quiet passages, so pauses are not pumped up);
a heavy setting adds a wideband compressor; a peak limiter closes the chain."""
import numpy as np

from dynamics import apply_block_gain, compress, limit, smooth_gain
from loudness import block_powers, to_lufs


def agc(audio, rate, target_lufs, range_db, gate_lufs, rise_s, fall_s):
    hop_s = 0.1
    hop = int(round(hop_s * rate))
    window = 30  # 3 s of short-term loudness
    short_term = to_lufs(block_powers(audio, rate, window * hop_s, hop_s))
    blocks = int(np.ceil(len(audio) / hop))
    loudness = np.full(blocks, short_term[-1] if len(short_term) else -70.0)
    loudness[window // 2: window // 2 + len(short_term)] = short_term[: blocks - window // 2]
    if len(short_term):
        loudness[: window // 2] = short_term[0]
    wanted = np.clip(target_lufs - loudness, -range_db, range_db)
    # Gate: below it the gain stays where it was.
    held = wanted.copy()
    for i in range(1, blocks):
        if loudness[i] < gate_lufs:
            held[i] = held[i - 1]
    gain = smooth_gain(held, fall_s / hop_s, rise_s / hop_s)
    return apply_block_gain(audio, gain, hop)


def process(audio, rate, settings):
    if settings["mode"] == "off":
        return limit(audio, rate, -0.1)
    audio = agc(audio, rate, settings["target"], settings["range"], settings["gate"],
                settings["rise"], settings["fall"])
    if settings["mode"] == "heavy":
        audio = compress(audio, rate, settings["threshold"], settings["ratio"], 0.01, 0.3)
        audio = audio * np.float32(10 ** (settings["makeup"] / 20))
    return limit(audio, rate, settings["ceiling"])


def draw_settings(rng, mode):
    return {
        "mode": mode,
        "target": float(rng.uniform(-24, -20)),
        "range": float(rng.uniform(2, 4) if mode == "light" else rng.uniform(5, 10)),
        "gate": float(rng.uniform(-50, -40)),
        "rise": float(rng.uniform(2, 6)),
        "fall": float(rng.uniform(0.4, 1.5)),
        "threshold": float(rng.uniform(-26, -18)),
        "ratio": float(rng.uniform(2, 4)),
        "makeup": float(rng.uniform(0, 3)),
        "ceiling": float(rng.uniform(-1.5, -0.1)),
    }
