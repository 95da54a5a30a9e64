# SPDX-License-Identifier: MIT
"""The items a break is cut from: sold spots, promos and trailers, sponsor billboards, idents.

Each item is produced and mastered on its own, as the playout server receives it: its own
compressor, loudness normalisation and peak limit, its own head and tail."""
import numpy as np

import phrases
from dynamics import compress, limit
from loudness import normalise
from mixing import db, fade, pan, place, reverb, highpass, lowpass


class ItemMaker:
    def __init__(self, rng, rate, material, announcers, programme_maker, station_name):
        self.rng = rng
        self.rate = rate
        self.material = material
        self.announcers = announcers
        self.programme = programme_maker
        self.station_name = station_name
        self.station_track = material.random_track_path()
        self.products = list(rng.permutation(phrases.PRODUCTS))

    def _n(self, seconds):
        return int(round(seconds * self.rate))

    def _voice_over(self, seconds, fast):
        """Announcer lines, or a chain of recorded words, filling about `seconds`."""
        announcer = self.announcers[self.rng.integers(len(self.announcers))]
        product = self.products[self.rng.integers(len(self.products))]
        if self.rng.random() < 0.35 and self.material.word_paths:
            # A hard-sell chain of real spoken words, tight together.
            words, total = [], 0
            while total < seconds * self.rate * 0.7:
                word = self.material.word()
                words.append(word)
                words.append(np.zeros(self._n(self.rng.uniform(0.02, 0.15)), np.float32))
                total += len(word) + len(words[-1])
            return np.concatenate(words)
        speed = announcer.speed * (self.rng.uniform(1.15, 1.45) if fast else 1.0)
        return announcer.say(phrases.advert(self.rng, product), speed=speed)

    def _bed(self, seconds):
        if self.rng.random() < 0.15:
            return np.zeros((self._n(seconds), 2), np.float32)
        return self.material.music(seconds)

    def _master(self, audio, target_lufs, ratio, threshold_db, width):
        """Per-item chain: tone, width, compression, loudness, limiting, fades."""
        audio = highpass(audio, self.rate, self.rng.uniform(40, 160))
        audio = lowpass(audio, self.rate, self.rng.uniform(9000, 18000))
        mid = (audio[:, 0] + audio[:, 1]) / 2
        side = (audio[:, 0] - audio[:, 1]) / 2 * width
        audio = np.stack([mid + side, mid - side], axis=1).astype(np.float32)
        audio = compress(audio, self.rate, threshold_db, ratio, self.rng.uniform(0.002, 0.02),
                         self.rng.uniform(0.08, 0.4))
        audio = normalise(audio, self.rate, target_lufs)
        audio = limit(audio, self.rate, self.rng.uniform(-2.0, -0.5))
        audio = normalise(audio, self.rate, target_lufs)
        audio = limit(audio, self.rate, -0.3)
        return fade(audio, self.rate, self.rng.uniform(0.0, 0.02), self.rng.uniform(0.01, 0.4))

    def _spot_level(self):
        return -23 + self.rng.uniform(-0.5, 0.5) if self.rng.random() < 0.6 else self.rng.uniform(-26.5, -20)

    def spot(self, seconds):
        n = self._n(seconds)
        canvas = self._bed(seconds) * db(self.rng.uniform(-14, -4))
        at = self._n(self.rng.uniform(0.1, 0.6))
        while at < n - self._n(1.0):
            vo = self._voice_over(seconds / 2, fast=self.rng.random() < 0.5)
            place(canvas, pan(vo, self.rng.uniform(-0.1, 0.1)) * 1.41, at)
            at += len(vo) + self._n(self.rng.uniform(0.1, 1.2))
        if self.rng.random() < 0.5:
            sting = fade(self.material.music(1.5, self.station_track), self.rate, 0.005, 0.4)
            place(canvas, sting, max(0, n - len(sting) - self._n(0.3)), db(-3))
        return self._master(canvas, self._spot_level(), self.rng.uniform(4, 12),
                            self.rng.uniform(-30, -16), self.rng.uniform(0.2, 1.4))

    def promo(self, seconds):
        """Excerpt of a programme, then the announcer over the channel's music."""
        n = self._n(seconds)
        excerpt = min(n, self._n(seconds * self.rng.uniform(0.3, 0.7)))
        canvas = np.zeros((n, 2), np.float32)
        kind = self.rng.choice(["drama", "film", "music", "talk"])
        previous = self.programme.kind
        self.programme.kind = kind
        place(canvas, fade(self.programme.part(excerpt / self.rate), self.rate, 0.01, 0.3), 0, db(6))
        self.programme.kind = previous
        tail = n - excerpt
        if tail > self._n(1):
            bed = fade(self.material.music(tail / self.rate, self.station_track), self.rate, 0.2, 0.5)
            place(canvas, bed, excerpt, db(-10))
            vo = self._voice_over(tail / self.rate * 0.8, fast=False)
            place(canvas, pan(vo, 0) * 1.41, excerpt + self._n(0.2))
        return self._master(canvas, self.rng.uniform(-24.5, -21.0), self.rng.uniform(3, 8),
                            self.rng.uniform(-28, -18), self.rng.uniform(0.5, 1.2))

    def billboard(self, seconds):
        n = self._n(seconds)
        canvas = fade(self.material.music(seconds, self.station_track), self.rate, 0.05, 0.5) * db(-8)
        announcer = self.announcers[0]
        product = self.products[self.rng.integers(len(self.products))]
        vo = announcer.say(f"This programme is brought to you by {product}")[: n - self._n(0.4)]
        place(canvas, pan(vo, 0) * 1.41, self._n(0.3))
        return self._master(canvas, self.rng.uniform(-25, -21.5), self.rng.uniform(3, 6),
                            self.rng.uniform(-26, -18), self.rng.uniform(0.4, 1.0))

    def ident(self, seconds):
        """The station's sound logo: a rising arpeggio, its music, often its spoken name."""
        n = self._n(seconds)
        canvas = fade(self.material.music(seconds, self.station_track, from_start=True), self.rate, 0.01, 0.8)
        t = np.arange(self._n(0.18)) / self.rate
        for i, freq in enumerate([523.25, 659.25, 783.99, 1046.5]):
            note = (np.sin(2 * np.pi * freq * t) * np.exp(-t * 12) * 0.2).astype(np.float32)
            place(canvas, pan(note, -0.5 + i / 3), self._n(0.05 + i * 0.12))
        if self.rng.random() < 0.7 and seconds > 2.5:
            name = self.announcers[-1].say(self.station_name)
            voiced = reverb(name, self.rng, self.rate, 0.8, -10)[: max(0, n - self._n(0.9))]
            place(canvas, voiced, self._n(0.7), db(3))
        return self._master(canvas, self.rng.uniform(-25, -20.5), self.rng.uniform(2, 4),
                            self.rng.uniform(-24, -16), self.rng.uniform(0.6, 1.3))
