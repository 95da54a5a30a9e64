# SPDX-License-Identifier: MIT
"""The gap at each join between two items, each with its own length and floor.

Floors: digital zero; a fade of the item before into a noise floor; low dubbing noise left
by an earlier lossy copy; 16-bit dither; the item before smeared into the gap; or no gap
at all (a hard cut). The channel's mix of these is drawn once per recording."""
import numpy as np

from mixing import db, highpass, lowpass, pink, reverb

FLOORS = ["zero", "noise-fade", "dubbing-noise", "dither", "smear"]


class JoinMaker:
    def __init__(self, rng, rate, cut_share, floor_weights, length_scale):
        self.rng = rng
        self.rate = rate
        self.cut_share = cut_share
        self.floor_weights = np.asarray(floor_weights, float) / np.sum(floor_weights)
        self.length_scale = length_scale

    def draw_length(self):
        choice = self.rng.random()
        if choice < 0.55:
            seconds = self.rng.uniform(0.01, 0.2)
        elif choice < 0.85:
            seconds = self.rng.uniform(0.2, 0.5)
        else:
            seconds = self.rng.uniform(0.5, 0.8)
        return float(min(0.8, seconds * self.length_scale))

    def join(self, before, after, cut_share=None):
        """Returns (before, gap, after, description); before/after may get fades or tails."""
        share = self.cut_share if cut_share is None else cut_share
        if self.rng.random() < share:
            return before, np.zeros((0, 2), np.float32), after, {"floor": "cut", "seconds": 0.0}
        seconds = self.draw_length()
        n = max(1, int(seconds * self.rate))
        floor = str(self.rng.choice(FLOORS, p=self.floor_weights))
        gap = np.zeros((n, 2), np.float32)
        level = None
        if floor == "noise-fade":
            level = float(self.rng.uniform(-80, -50))
            fade_n = min(len(before), int(self.rng.uniform(0.08, 0.4) * self.rate))
            noise = lowpass(pink(self.rng, n + fade_n), self.rate, self.rng.uniform(3000, 15000))
            noise *= db(level) / max(1e-9, float(np.sqrt(np.mean(noise ** 2))))
            before = before.copy()
            before[len(before) - fade_n:] *= np.linspace(1, 0, fade_n, dtype=np.float32)[:, None]
            before[len(before) - fade_n:] += noise[:fade_n] * np.linspace(0, 1, fade_n, dtype=np.float32)[:, None]
            gap = noise[fade_n:].copy()
        elif floor == "dubbing-noise":
            level = float(self.rng.uniform(-96, -80))
            noise = highpass(self.rng.standard_normal((n, 2)).astype(np.float32), self.rate, 4000)
            wander = np.interp(np.arange(n), [0, n], self.rng.uniform(-4, 4, 2))
            gap = noise * (db(level) / max(1e-9, float(np.sqrt(np.mean(noise ** 2))))) * db(wander)[:, None]
        elif floor == "dither":
            level = -101.0
            lsb = 1 / 32768
            gap = ((self.rng.random((n, 2)) - self.rng.random((n, 2))) * lsb).astype(np.float32)
        elif floor == "smear":
            tail = before[-int(0.1 * self.rate):].mean(axis=1)
            decay = reverb(tail, self.rng, self.rate, self.rng.uniform(0.3, 1.0), 0)[len(tail):]
            decay = decay[:n] * db(self.rng.uniform(-25, -12))
            gap[: len(decay)] += decay
            # The next item's attack leaks a little ahead of it (a codec's pre-echo).
            lead = min(n, int(0.02 * self.rate))
            envelope = np.abs(after[:lead]).mean() if len(after) else 0.0
            gap[n - lead:] += (self.rng.standard_normal((lead, 2)) * envelope * db(-30)).astype(np.float32)
            level = round(float(20 * np.log10(max(1e-9, np.sqrt(np.mean(gap ** 2))))), 1)
        description = {"floor": floor, "seconds": round(n / self.rate, 4)}
        if level is not None:
            description["levelDb"] = round(level, 1)
        return before, gap, after, description
