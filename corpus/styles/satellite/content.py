# SPDX-License-Identifier: MIT
"""Programme parts and break items of one satellite channel. A Channel holds
what stays the same over a recording (presenters, cast, jingles, idents,
loudness habits); its methods render audio of an exact number of samples."""
import numpy as np

import dsp
import sources
import texts

SPOT_LENGTHS = [10, 15, 20, 25, 30, 45, 60]
SPOT_WEIGHTS = [0.12, 0.2, 0.16, 0.06, 0.32, 0.08, 0.06]
FRAME = 0.04


class Channel:
    def __init__(self, sr, rng, mat, genre, prog_offset):
        self.sr, self.rng, self.mat, self.genre = sr, rng, mat, genre
        self.name = texts.pick(rng, texts.CHANNELS)
        # programme loudness relative to the -23 LUFS spots
        self.prog_loud = -23.0 + prog_offset
        self.presenters = [sources.Voice(rng) for _ in range(int(rng.integers(1, 3)))]
        self.cast = [sources.Voice(rng) for _ in range(int(rng.integers(3, 6)))]
        self.guests = [sources.Voice(rng) for _ in range(3)]
        self.theme = sources.jingle(sr, rng, rng.uniform(4, 9), rng.uniform(-2, 3))
        self.stings = [sources.jingle(sr, rng, rng.uniform(1.5, 4)) for _ in range(2)]
        self.room = rng.uniform(-62, -48)
        self.spot_cache = []
        self.ad_voices = [sources.Voice(rng, fast=True) for _ in range(4)]
        self.ad_voices.append(sources.Voice(rng, foreign=True, fast=True))
        self.promo_voice = sources.Voice(rng)
        self.idents = [self._ident() for _ in range(2)]

    # ============================================================ helpers
    def n(self, seconds):
        return int(round(seconds * self.sr))

    def room_tone(self, n, level=None):
        return dsp.noise_floor(n, self.sr, self.rng, self.room if level is None else level, "room")

    def speech(self, voice, lines, pause=(0.15, 0.6), floor=None):
        """Lines from one voice, separated by pauses; floor is room tone
        level (dBFS) under the pauses or None for digital zero."""
        rng, parts = self.rng, []
        for line in lines:
            x = sources.trim_silence(voice.say(self.mat, rng, line))
            parts.append(x)
            parts.append(np.zeros((self.n(rng.uniform(*pause)), 2), np.float32))
        x = np.concatenate(parts) if parts else np.zeros((1, 2), np.float32)
        if floor is not None:
            x += self.room_tone(len(x), floor)
        return x

    def norm(self, x, offset=0.0):
        return dsp.normalise(x, self.sr, self.prog_loud + offset)

    # ============================================================ programmes
    def programme(self, seconds, opening, closing):
        """A programme part of exactly `seconds`. opening: the part starts
        with the show's theme; closing: 'fade', 'cut' or 'natural'."""
        n = self.n(seconds)
        make = getattr(self, "_seg_" + self.genre)
        segs, total = [], 0
        if opening:
            theme = self.norm(self.theme.copy(), self.rng.uniform(-1, 2))
            segs.append(theme)
            total += len(theme)
        while total < n:
            seg = make()
            segs.append(seg)
            total += len(seg)
        x = np.concatenate(segs)[:n].copy()
        if closing == "fade":
            dsp.fade(x, 0, self.rng.uniform(0.3, 2.0), self.sr)
        elif closing == "natural":
            dsp.fade(x, 0, self.rng.uniform(0.02, 0.2), self.sr)
        if opening:
            dsp.fade(x, self.rng.uniform(0.0, 0.3), 0, self.sr)
        return x

    def _seg_music(self):
        """A song ending in silence, then presenters between songs."""
        rng, sr = self.rng, self.sr
        song, at_end = self.mat.music(rng, rng.uniform(100, 230), rng.choice(["orchestral", "album", "midi"]))
        song = dsp.colour(song, sr, rng, (20, 60), (12000, 18000), (-2, 2))
        dsp.fade(song, rng.uniform(0, 1.5), 0.01 if at_end else rng.uniform(2, 8), sr, "exp")
        song = self.norm(song, rng.uniform(-2.5, 2.5))
        parts = [song, np.zeros((self.n(rng.uniform(0.4, 3.0)), 2), np.float32)]
        if rng.random() < 0.35:
            parts.append(self.norm(sources.crowd(sr, rng, rng.uniform(3, 9)), rng.uniform(-6, 0)))
        talk = []
        for _ in range(int(rng.integers(1, 5))):
            voice = self.presenters[rng.integers(len(self.presenters))]
            talk.append(self.speech(voice, texts.chat(rng, int(rng.integers(1, 4))), (0.2, 0.9)))
        talk = np.concatenate(talk)
        if rng.random() < 0.4:
            bed, _ = self.mat.music(rng, len(talk) / sr + 0.5)
            talk = sources.under(talk, dsp.fade(bed, 0.5, 1.0, sr), rng.uniform(10, 20))
        talk += self.room_tone(len(talk))
        parts.append(self.norm(talk, rng.uniform(-3, 0.5)))
        if rng.random() < 0.5:
            parts.append(np.zeros((self.n(rng.uniform(0.1, 1.0)), 2), np.float32))
        return np.concatenate(parts)

    def _seg_news(self):
        rng, sr = self.rng, self.sr
        parts = []
        if rng.random() < 0.6:
            parts.append(self.norm(self.stings[rng.integers(2)].copy(), rng.uniform(-1, 2)))
            parts.append(np.zeros((self.n(rng.uniform(0.05, 0.5)), 2), np.float32))
        anchor = self.presenters[rng.integers(len(self.presenters))]
        parts.append(self.norm(self.speech(anchor, texts.news(rng, int(rng.integers(2, 6))),
                                           (0.15, 0.5), self.room), rng.uniform(-1, 1)))
        kind = rng.choice(["report", "phone", "weather", "interview"], p=[0.45, 0.15, 0.15, 0.25])
        parts.append(np.zeros((self.n(rng.uniform(0.1, 0.7)), 2), np.float32))
        if kind == "report":
            reporter = self.guests[rng.integers(len(self.guests))]
            v = self.speech(reporter, texts.news(rng, int(rng.integers(3, 8))), (0.2, 0.6))
            amb = sources.ambience(sr, rng, len(v) / sr + 0.1)
            v = dsp.fit(v, len(amb)) + amb * np.float32(dsp.db(dsp.rms_db(v) - rng.uniform(10, 20)))
            parts.append(self.norm(dsp.fade(v, 0.1, 0.2, sr), rng.uniform(-2, 1)))
        elif kind == "phone":
            clips = []
            for _ in range(int(rng.integers(2, 6))):
                clips.append(dsp.stereo(self.mat.prompt(rng)))
                clips.append(np.zeros((self.n(rng.uniform(0.1, 0.4)), 2), np.float32))
            v = dsp.telephone(np.concatenate(clips), sr)
            v += dsp.noise_floor(len(v), sr, rng, -50, "hiss")
            parts.append(self.norm(v, rng.uniform(-3, 0)))
        elif kind == "weather":
            v = self.speech(anchor, [texts.pick(rng, texts.WEATHER) for _ in range(int(rng.integers(2, 5)))], (0.2, 0.5))
            bed = sources.music_bed(self.mat, rng, len(v) / sr + 1, "midi")
            parts.append(self.norm(dsp.fade(sources.under(v, bed, rng.uniform(8, 16)), 0.3, 0.8, sr)))
        else:
            guest = self.guests[rng.integers(len(self.guests))]
            qa = []
            for _ in range(int(rng.integers(1, 4))):
                qa.append(self.speech(anchor, [texts.pick(rng, texts.QUESTIONS)], (0.3, 0.8)))
                qa.append(self.speech(guest, [texts.pick(rng, texts.ANSWERS) for _ in range(2)], (0.3, 0.9)))
            v = np.concatenate(qa)
            v += self.room_tone(len(v))
            parts.append(self.norm(v, rng.uniform(-2, 0.5)))
        parts.append(np.zeros((self.n(rng.uniform(0.1, 0.8)), 2), np.float32))
        return np.concatenate(parts)

    def _seg_magazine(self):
        rng, sr = self.rng, self.sr
        parts = []
        narrator = self.presenters[0]
        kind = rng.choice(["narration", "interview", "scene", "sting"], p=[0.45, 0.25, 0.2, 0.1])
        if kind == "narration":
            v = self.speech(narrator, texts.documentary(rng, int(rng.integers(2, 6))), (0.4, 1.5))
            bed = sources.music_bed(self.mat, rng, len(v) / sr + 1)
            x = sources.under(v, bed, rng.uniform(9, 20))
            if rng.random() < 0.5:
                x += dsp.fit(sources.ambience(sr, rng, len(x) / sr + 0.01), len(x)) * np.float32(dsp.db(rng.uniform(-48, -32)))
            parts.append(self.norm(dsp.fade(x, 0.5, 1.0, sr), rng.uniform(-2, 1)))
        elif kind == "interview":
            guest = self.guests[rng.integers(len(self.guests))]
            v = self.speech(guest, [texts.pick(rng, texts.ANSWERS) for _ in range(int(rng.integers(2, 5)))],
                            (0.3, 1.2), rng.uniform(-58, -42))
            v = dsp.reverb(v, sr, rng, rng.uniform(0.2, 0.6), rng.uniform(0.05, 0.2))
            parts.append(self.norm(v, rng.uniform(-3, 0)))
        elif kind == "scene":
            x = sources.ambience(sr, rng, rng.uniform(5, 20))
            if rng.random() < 0.5:
                music, _ = self.mat.music(rng, len(x) / sr, "orchestral")
                x = dsp.fit(music, len(x)) + x * np.float32(0.05)
            parts.append(self.norm(dsp.fade(x, 0.8, 1.2, sr), rng.uniform(-6, 0)))
        else:
            parts.append(self.norm(self.stings[rng.integers(2)].copy(), rng.uniform(-2, 2)))
        parts.append(np.zeros((self.n(rng.uniform(0.0, 1.2)), 2), np.float32))
        return np.concatenate(parts)

    def _scene(self, zero_pauses):
        """A dialogue scene: two or three of the cast in one room."""
        rng, sr = self.rng, self.sr
        who = rng.choice(len(self.cast), size=min(len(self.cast), int(rng.integers(2, 4))), replace=False)
        lines = []
        for _ in range(int(rng.integers(4, 18))):
            voice = self.cast[who[rng.integers(len(who))]]
            lines.append(sources.trim_silence(voice.say(self.mat, rng, texts.drama(rng))))
            lines.append(np.zeros((self.n(rng.exponential(0.6) + 0.15), 2), np.float32))
        x = np.concatenate(lines)
        x = dsp.reverb(x, sr, rng, rng.uniform(0.15, 0.9), rng.uniform(0.05, 0.3))
        if not zero_pauses or rng.random() < 0.4:
            amb = sources.ambience(sr, rng, len(x) / sr)[: len(x)]
            x = dsp.fit(x, len(amb)) + amb * np.float32(dsp.db(rng.uniform(-50, -28)))
        if rng.random() < 0.3:
            bed, _ = self.mat.music(rng, len(x) / sr, "orchestral")
            x = sources.under(x, dsp.fade(bed, 1.0, 2.0, sr), rng.uniform(12, 22))
        return dsp.fade(x, 0.05, 0.1, sr)

    def _seg_film(self):
        rng, sr = self.rng, self.sr
        kind = rng.choice(["dialogue", "score", "action", "quiet"], p=[0.55, 0.2, 0.15, 0.1])
        if kind == "dialogue":
            x = self.norm(self._scene(False), rng.uniform(-6, 1))
        elif kind == "score":
            x, _ = self.mat.music(rng, rng.uniform(15, 90), "orchestral")
            dsp.fade(x, rng.uniform(0.5, 4), rng.uniform(1, 5), sr)
            x = self.norm(x, rng.uniform(-8, 2))
        elif kind == "action":
            sec = rng.uniform(10, 45)
            music, _ = self.mat.music(rng, sec, rng.choice(["orchestral", "album"]))
            x = dsp.fit(music, self.n(sec)) * np.float32(0.5)
            for _ in range(int(sec * rng.uniform(0.3, 1.2))):
                e = sources.impact(sr, rng, rng.uniform(0.5, 2.5)) if rng.random() < 0.6 else sources.whoosh(sr, rng, rng.uniform(0.3, 1.5))
                s = int(rng.integers(0, max(1, len(x) - len(e))))
                x[s: s + len(e)] += e[: len(x) - s] * np.float32(rng.uniform(0.3, 1.5))
            x = self.norm(dsp.fade(x, 0.3, 1.0, sr), rng.uniform(-1, 4))
        else:
            x = sources.ambience(sr, rng, rng.uniform(4, 20)) * np.float32(dsp.db(rng.uniform(-55, -40)))
            x = dsp.fade(x, 1.0, 1.0, sr)
        gap = np.zeros((self.n(rng.uniform(0, 1.5) if rng.random() < 0.5 else 0.0), 2), np.float32)
        return np.concatenate([x, gap])

    def _seg_drama(self):
        rng, sr = self.rng, self.sr
        parts = [self.norm(self._scene(True), rng.uniform(-4, 1))]
        r = rng.random()
        if r < 0.25:
            parts.append(self.norm(self.stings[rng.integers(2)].copy(), rng.uniform(-4, 1)))
        elif r < 0.45:
            cue, _ = self.mat.music(rng, rng.uniform(6, 30))
            parts.append(self.norm(dsp.fade(cue, 0.5, 2, sr), rng.uniform(-6, 0)))
        parts.append(np.zeros((self.n(rng.uniform(0.2, 1.5)), 2), np.float32))
        return np.concatenate(parts)

    # ============================================================ break items
    def _ident(self):
        rng, sr = self.rng, self.sr
        sec = rng.uniform(2, 8)
        x = sources.jingle(sr, rng, sec, rng.uniform(0, 4))
        if rng.random() < 0.6:
            v = sources.trim_silence(self.ad_voices[0].say(self.mat, rng, texts.ident(rng, self.name)))
            x = dsp.fit(x, max(len(x), len(v) + self.n(0.3)))
            s = int(rng.integers(0, max(1, len(x) - len(v))))
            x[s: s + len(v)] += v * np.float32(2.0)
        return x

    def finish(self, x, n, target, squash):
        """Common mastering of an item: colour, compression, loudness, length."""
        rng, sr = self.rng, self.sr
        x = dsp.fit(x, n)
        x = dsp.colour(x, sr, rng, (30, 150), (9000, 17000), (-3, 5))
        x = dsp.pan_width(x, rng.uniform(0.3, 1.4), rng.uniform(-0.1, 0.1))
        if squash:
            pre = dsp.rms_db(x)
            x = dsp.compress(x, sr, pre + rng.uniform(-4, 2), rng.uniform(3, 10), 0.003, rng.uniform(0.05, 0.25))
        x = dsp.normalise(x, sr, target)
        x = dsp.limit(x, sr, rng.uniform(-2, -0.3))
        dsp.fade(x, rng.uniform(0, 0.04), rng.uniform(0.01, 0.3), sr)
        return x

    def spot_target(self):
        rng = self.rng
        if rng.random() < 0.65:
            return -23.0 + rng.uniform(-0.7, 0.7)
        return -23.0 + rng.uniform(-3.5, 3.0)

    def spot(self, n):
        rng, sr = self.rng, self.sr
        if self.spot_cache and rng.random() < 0.15:
            for cached in self.spot_cache:
                if abs(len(cached) - n) < self.n(0.2):
                    return dsp.fit(cached.copy(), n)
        sec = n / sr
        voice = self.ad_voices[rng.integers(len(self.ad_voices))]
        brand, lines = texts.advert(rng)
        style = rng.choice(["vo_bed", "sketch", "music", "effects", "shout", "phone"],
                           p=[0.35, 0.15, 0.15, 0.12, 0.15, 0.08])
        if style == "sketch":
            a, b = self.guests[rng.integers(3)], self.cast[rng.integers(len(self.cast))]
            talk = [sources.trim_silence((a if i % 2 == 0 else b).say(self.mat, rng, texts.drama(rng)))
                    for i in range(int(rng.integers(2, 6)))]
            talk = np.concatenate([np.concatenate([t, np.zeros((self.n(rng.uniform(0.1, 0.4)), 2), np.float32)]) for t in talk])
            talk = dsp.reverb(talk, sr, rng, rng.uniform(0.2, 0.6), 0.15)
            tag = self.speech(voice, lines[-2:], (0.1, 0.3))
            jing = sources.jingle(sr, rng, max(1.5, len(tag) / sr + 0.5))
            tail = sources.under(tag, jing, rng.uniform(3, 8))
            body = dsp.fit(talk, max(0, n - len(tail)))
            x = np.concatenate([body, tail])
        else:
            v = self.speech(voice, lines, (0.08, 0.35))
            if style == "phone":
                v = np.concatenate([dsp.telephone(dsp.stereo(self.mat.prompt(rng)), sr) * np.float32(2), v])
            if style == "shout":
                bed = sources.music_bed(self.mat, rng, sec, "midi") * np.float32(0.3)
                x = sources.under(v, bed, rng.uniform(14, 24))
            elif style == "music":
                bed = sources.music_bed(self.mat, rng, sec)
                x = sources.under(v, bed, rng.uniform(-6, 2))
            else:
                bed = sources.music_bed(self.mat, rng, sec)
                x = sources.under(v, bed, rng.uniform(5, 14))
                if style == "effects":
                    for _ in range(int(rng.integers(2, 7))):
                        e = sources.whoosh(sr, rng, rng.uniform(0.3, 1.2)) if rng.random() < 0.5 else dsp.fit(self.mat.effect(rng), self.n(rng.uniform(0.5, 2)))
                        s = int(rng.integers(0, max(1, len(x) - len(e))))
                        x[s: s + len(e)] += e[: max(0, len(x) - s)] * np.float32(rng.uniform(0.3, 1.0))
            start = self.n(rng.uniform(0, 0.3))
            x = np.concatenate([np.zeros((start, 2), np.float32), x]) if start else x
        x = self.finish(x, n, self.spot_target(), True)
        if len(self.spot_cache) < 12:
            self.spot_cache.append(x)
        return x

    def promo(self, n):
        rng, sr = self.rng, self.sr
        sec = n / sr
        music, _ = self.mat.music(rng, sec, rng.choice(["orchestral", "album"]))
        x = dsp.fit(music, n)
        pos = self.n(rng.uniform(0.2, 1.5))
        while pos < n - self.n(1.0):
            r = rng.random()
            if r < 0.4:
                clip = self.norm(self._scene(False)[: self.n(rng.uniform(2, 6))].copy(), 3)
            elif r < 0.7:
                clip = self.speech(self.promo_voice, texts.promo(rng)[: int(rng.integers(1, 3))], (0.1, 0.3))
                clip *= np.float32(2)
            else:
                clip = sources.whoosh(sr, rng, rng.uniform(0.4, 1.2)) if rng.random() < 0.5 else sources.impact(sr, rng, 1.5)
            m = min(len(clip), n - pos)
            x[pos: pos + m] += clip[:m]
            pos += m + self.n(rng.uniform(0.1, 1.2))
        return self.finish(x, n, -23.0 + rng.uniform(-1.5, 1.5), rng.random() < 0.7)

    def billboard(self, n):
        rng, sr = self.rng, self.sr
        v = self.speech(self.promo_voice, [texts.billboard(rng)], (0.1, 0.2))
        bed = sources.jingle(sr, rng, n / sr, rng.uniform(0, 3))
        return self.finish(sources.under(v, bed, rng.uniform(4, 12)), n, -23.0 + rng.uniform(-2, 1.5), True)

    def ident(self):
        rng = self.rng
        x = self.idents[rng.integers(len(self.idents))].copy()
        return self.finish(x, len(x), -23.0 + rng.uniform(-2, 2), rng.random() < 0.5)
