# SPDX-License-Identifier: MIT
"""What a break holds and in which order: item kinds and their exact lengths."""
import numpy as np

SOLD_LENGTHS = [10, 15, 20, 25, 30, 45, 60]
SOLD_WEIGHTS = [0.10, 0.22, 0.15, 0.08, 0.30, 0.08, 0.07]


class BreakPlanner:
    def __init__(self, rng, frame_rate, sponsored_share, promo_share):
        self.rng = rng
        self.frame = 1.0 / frame_rate
        self.sponsored_share = sponsored_share
        self.promo_share = promo_share

    def spot_length(self):
        nominal = float(self.rng.choice(SOLD_LENGTHS, p=SOLD_WEIGHTS))
        frames = 0
        if self.rng.random() < 0.6:
            frames = int(self.rng.choice([-4, -3, -2, -1, 1, 2, 3, 4]))
        return nominal, nominal + frames * self.frame

    def promo_length(self):
        if self.rng.random() < 0.15:
            return float(self.rng.uniform(60, 120))
        return float(np.clip(self.rng.lognormal(np.log(20), 0.5), 5, 120))

    def plan(self, target_seconds, style):
        """[(kind, seconds, nominal or None)] for a break of about target_seconds.

        style: "standard" (idents, billboards, spots and promos), "promos" (a break of
        promos and idents only) or "odd" (promos and spots far off the sold lengths)."""
        items = []
        sponsored = style == "standard" and self.rng.random() < self.sponsored_share
        opening_ident = self.rng.random() < 0.55
        closing_ident = self.rng.random() < 0.45
        if opening_ident:
            items.append(("ident", float(self.rng.uniform(2, 8)), None))
        if sponsored:
            items.append(("billboard", float(self.rng.uniform(5, 8)), None))
        body = []
        total = sum(s for _, s, _ in items)
        while total < target_seconds or not body:
            if style == "promos":
                kind = "promo" if self.rng.random() < 0.85 else "ident"
            elif style == "odd":
                kind = "promo" if self.rng.random() < 0.6 else "spot"
            else:
                kind = "promo" if self.rng.random() < self.promo_share else "spot"
            if kind == "spot":
                nominal, seconds = self.spot_length()
                if style == "odd":
                    seconds = nominal + float(self.rng.uniform(-3.5, 3.5))
                body.append(("spot", seconds, nominal))
            elif kind == "ident":
                body.append(("ident", float(self.rng.uniform(2, 8)), None))
            else:
                body.append(("promo", self.promo_length(), None))
            total += body[-1][1]
        items += body
        if sponsored:
            items.append(("billboard", float(self.rng.uniform(5, 8)), None))
        if closing_ident:
            items.append(("ident", float(self.rng.uniform(2, 8)), None))
        return items
