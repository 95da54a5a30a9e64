# SPDX-License-Identifier: MIT
"""Programme parts of each kind the channel airs, as stereo float32 audio of a given length.

Each maker fills its length scene by scene; levels inside a part move from scene to scene
and are levelled as a whole by the caller."""
import numpy as np

import phrases
from mixing import db, fade, pan, pink, place, reverb, room_tone, highpass, lowpass


class Speaker:
    """A voice with a pool of rendered lines (rendered once, then reused)."""

    def __init__(self, voice, rng, line_maker, pool_size=18):
        self.voice = voice
        self.rng = rng
        self.line_maker = line_maker
        self.pool_size = pool_size
        self.lines = []
        self.position = rng.uniform(-0.35, 0.35)

    def line(self):
        if len(self.lines) < self.pool_size:
            self.lines.append(self.voice.say(self.line_maker(self.rng)))
            return self.lines[-1]
        return self.lines[self.rng.integers(len(self.lines))]


class ProgrammeMaker:
    def __init__(self, kind, rng, rate, material, voices):
        self.kind = kind
        self.rng = rng
        self.rate = rate
        self.material = material
        maker = phrases.commentary if kind == "sports" else phrases.sentence
        self.speakers = [Speaker(v, rng, maker) for v in voices]
        self.room_db = rng.uniform(-64, -46)
        self.hum_db = rng.uniform(-78, -62) if rng.random() < 0.3 else None
        self.rt60 = rng.uniform(0.15, 0.6)
        self.crowd_db = rng.uniform(-32, -22)
        self.theme = material.random_track_path()
        self.events = []  # (start sample, end sample, what) of the last part made

    def _log(self, start, end, what):
        self.events.append((int(start), int(end), what))

    def part(self, seconds):
        n = int(seconds * self.rate)
        maker = getattr(self, "_" + self.kind)
        canvas = np.zeros((n, 2), np.float32)
        self.events = []
        maker(canvas)
        return canvas

    # Shared pieces -------------------------------------------------------------------
    def _seconds(self, count):
        return int(count * self.rate)

    def _dialogue(self, canvas, start, end, speakers, pause, wet_db=-16, gain_db=0.0):
        """Lines from `speakers` placed one after another, with pauses drawn by `pause()`."""
        at = start
        while at < end:
            speaker = speakers[self.rng.integers(len(speakers))]
            line = speaker.line()
            if at + len(line) > end:
                break
            voiced = reverb(line, self.rng, self.rate, self.rt60, wet_db)
            stereo = voiced * np.array([np.cos((speaker.position + 1) * np.pi / 4),
                                        np.sin((speaker.position + 1) * np.pi / 4)], np.float32) * 1.41
            place(canvas, stereo, at, db(gain_db + self.rng.uniform(-2, 2)))
            at += len(line) + self._seconds(pause())

    def _music_bed(self, canvas, start, end, gain_db, fade_s=1.0, path=None):
        if end - start < self.rate:
            return
        bed = self.material.music((end - start) / self.rate, path)[: end - start]
        place(canvas, fade(bed, self.rate, fade_s, fade_s), start, db(gain_db))

    def _jingle(self, seconds):
        sting = self.material.music(seconds, self.theme, from_start=True)
        return fade(sting, self.rate, 0.01, min(1.0, seconds / 3))

    # Kinds ---------------------------------------------------------------------------
    def _talk(self, canvas):
        """Host and guests over continuous room tone, hundreds of pauses, some applause."""
        canvas += room_tone(self.rng, self.rate, len(canvas), self.room_db, self.hum_db)
        at = 0
        while at < len(canvas):
            segment = self._seconds(self.rng.uniform(30, 150))
            end = min(len(canvas), at + segment)
            self._dialogue(canvas, at, end, self.speakers,
                           lambda: self.rng.lognormal(np.log(0.45), 0.7), gain_db=self.rng.uniform(-3, 3))
            self._log(at, end, "conversation over room tone")
            if self.rng.random() < 0.25:
                clap = self.material.applause_clip()
                place(canvas, fade(clap, self.rate, 0.05, 0.6), max(0, end - len(clap)), db(self.rng.uniform(-8, 0)))
                self._log(max(0, end - len(clap)), end, "applause")
            pause_end = end + self._seconds(self.rng.uniform(1.5, 5.0))  # a long pause on room tone
            self._log(end, pause_end, "room tone alone")
            at = pause_end

    def _drama(self, canvas):
        """Scenes; some over ambience, some with pauses at digital zero; music cues between."""
        at = 0
        while at < len(canvas):
            scene = min(len(canvas) - at, self._seconds(self.rng.uniform(30, 120)))
            piece = np.zeros((scene, 2), np.float32)
            ambient = self.rng.random() < 0.5
            if ambient:
                piece += room_tone(self.rng, self.rate, scene, self.room_db + self.rng.uniform(-6, 6))
            cast = [self.speakers[i] for i in self.rng.choice(len(self.speakers), min(2, len(self.speakers)), replace=False)]
            self._dialogue(piece, self._seconds(0.5), scene - self._seconds(1.5), cast,
                           lambda: self.rng.uniform(0.3, 1.8) if self.rng.random() > 0.15 else self.rng.uniform(1.5, 4.0),
                           wet_db=-12)
            scored = self.rng.random() < 0.4
            if scored:
                self._music_bed(piece, 0, scene, self.rng.uniform(-16, -8), 2.0)
            self._log(at, at + scene, "dialogue scene, " + ("over ambience" if ambient else "pauses at digital zero")
                      + (", underscore" if scored else ""))
            if self.rng.random() < 0.5:
                sfx = self.material.effect()
                place(piece, pan(sfx, self.rng.uniform(-0.8, 0.8)), int(self.rng.integers(max(1, scene - len(sfx)))))
            piece = fade(piece, self.rate, self.rng.uniform(0.05, 0.8), self.rng.uniform(0.2, 1.5))
            place(canvas, piece * db(self.rng.uniform(-3, 3)), at)
            at += scene + self._seconds(self.rng.uniform(0.1, 1.0))  # black between scenes
            if self.rng.random() < 0.3 and at < len(canvas):
                cue = self._jingle(self.rng.uniform(3, 9))
                place(canvas, cue, at, db(self.rng.uniform(-6, 0)))
                self._log(at, at + len(cue), "music cue")
                at += len(cue) + self._seconds(self.rng.uniform(0.0, 0.5))

    def _sports(self, canvas):
        """Commentary over continuous crowd noise that swells; applause and whistles."""
        n = len(canvas)
        crowd = pink(self.rng, n)
        crowd = lowpass(highpass(crowd, self.rate, 180), self.rate, 3500)
        swell_points = np.cumsum(self.rng.uniform(2, 12, size=n // self.rate + 2)) * self.rate
        swell = np.interp(np.arange(n), swell_points, self.rng.uniform(-6, 4, size=len(swell_points)))
        crowd *= (db(self.crowd_db) / max(1e-9, float(np.sqrt(np.mean(crowd ** 2))))) * db(swell)[:, None]
        canvas += crowd.astype(np.float32)
        clap = self.material.applause_clip()
        for at in np.cumsum(self.rng.exponential(20, size=n // (20 * self.rate) + 2)) * self.rate:
            place(canvas, fade(clap, self.rate, 0.2, 0.8), int(at), db(self.crowd_db + 18 + self.rng.uniform(-4, 4)))
        for at in np.cumsum(self.rng.exponential(90, size=n // (90 * self.rate) + 2)) * self.rate:
            t = np.arange(self._seconds(self.rng.uniform(0.3, 1.2))) / self.rate
            whistle = (np.sin(2 * np.pi * 2900 * t) * (1 + 0.5 * np.sin(2 * np.pi * 35 * t)) * 0.05).astype(np.float32)
            place(canvas, pan(fade(whistle, self.rate, 0.01, 0.05), 0.2), int(at))
        self._dialogue(canvas, 0, n, self.speakers,
                       lambda: self.rng.uniform(0.1, 2.5), wet_db=-30, gain_db=2)
        self._log(0, n, "commentary over continuous crowd, applause every ~20 s")

    def _music(self, canvas):
        """Songs that end in silence, a presenter between them."""
        at = 0
        while at < len(canvas):
            song_s = self.rng.uniform(90, 240)
            song = self.material.music(song_s, from_start=self.rng.random() < 0.5)
            song = fade(song, self.rate, self.rng.uniform(0.0, 2.0), self.rng.uniform(2.0, 8.0))
            place(canvas, song * db(self.rng.uniform(-3, 3)), at)
            self._log(at, at + len(song), "song, fading out")
            at += len(song)
            if self.rng.random() < 0.3:
                clap = self.material.applause_clip()
                place(canvas, fade(clap, self.rate, 0.1, 0.8), at, db(self.rng.uniform(-6, 0)))
                self._log(at, at + len(clap), "applause")
                at += len(clap)
            silence = self._seconds(self.rng.uniform(0.4, 3.0))  # digital zero after the song
            self._log(at, at + silence, "digital zero")
            at += silence
            talk = self._seconds(self.rng.uniform(8, 40))
            end = min(len(canvas), at + talk)
            if end <= at:
                break
            segment = np.zeros((end - at, 2), np.float32)
            if self.rng.random() < 0.5:
                segment += room_tone(self.rng, self.rate, len(segment), self.room_db)
                self._log(at, end, "presenters over room tone")
            else:
                self._music_bed(segment, 0, len(segment), self.rng.uniform(-20, -12), 0.5)
                self._log(at, end, "presenters over a music bed")
            self._dialogue(segment, self._seconds(0.3), len(segment), self.speakers[:2],
                           lambda: self.rng.uniform(0.2, 0.9))
            place(canvas, fade(segment, self.rate, 0.05, 0.3), at)
            at = end + self._seconds(self.rng.uniform(0.2, 1.5))

    def _news(self, canvas):
        """Stories read over studio tone, reports over street sound, jingles between items."""
        at = 0
        anchor = self.speakers[:1]
        while at < len(canvas):
            if self.rng.random() < 0.6:
                jingle = self._jingle(self.rng.uniform(2, 5))
                place(canvas, jingle, at, db(self.rng.uniform(-4, 2)))
                self._log(at, at + len(jingle), "news jingle")
                at += len(jingle) + self._seconds(self.rng.uniform(0.1, 0.8))
            story = self._seconds(self.rng.uniform(20, 90))
            end = min(len(canvas), at + story)
            if end <= at:
                break
            segment = np.zeros((end - at, 2), np.float32)
            if self.rng.random() < 0.4:
                street = lowpass(pink(self.rng, len(segment)), self.rate, 6000)
                segment += street * db(self.rng.uniform(-42, -30))
                self._log(at, end, "report over street sound")
                self._dialogue(segment, 0, len(segment), self.speakers[1:] or anchor,
                               lambda: self.rng.uniform(0.2, 0.7), wet_db=-24)
            else:
                segment += room_tone(self.rng, self.rate, len(segment), self.room_db - 6)
                self._log(at, end, "story read over studio tone, short pauses")
                self._dialogue(segment, self._seconds(0.2), len(segment), anchor,
                               lambda: self.rng.uniform(0.15, 0.6), wet_db=-22)
            place(canvas, fade(segment, self.rate, 0.02, 0.1), at)
            at = end + self._seconds(self.rng.uniform(0.1, 0.8))  # short silence between items

    def _film(self, canvas):
        """Dialogue with score, action with music and impacts, quiet ambience, fades to black."""
        at = 0
        while at < len(canvas):
            scene = min(len(canvas) - at, self._seconds(self.rng.uniform(40, 150)))
            piece = np.zeros((scene, 2), np.float32)
            choice = self.rng.random()
            if choice < 0.55:
                piece += room_tone(self.rng, self.rate, scene, self.room_db + self.rng.uniform(-4, 8))
                self._dialogue(piece, self._seconds(1.0), scene - self._seconds(1.0), self.speakers,
                               lambda: self.rng.uniform(0.3, 3.0), wet_db=-10)
                scored = self.rng.random() < 0.6
                if scored:
                    self._music_bed(piece, 0, scene, self.rng.uniform(-18, -8), 3.0)
                self._log(at, at + scene, "dialogue scene" + (" with score" if scored else ""))
            elif choice < 0.8:
                self._music_bed(piece, 0, scene, self.rng.uniform(-4, 3), 1.0)
                self._log(at, at + scene, "action: loud music with impacts")
                for hit in np.cumsum(self.rng.exponential(3.0, size=int(scene / self.rate / 3) + 2)) * self.rate:
                    sfx = self.material.effect()
                    place(piece, pan(sfx, self.rng.uniform(-1, 1)), int(hit), db(self.rng.uniform(-2, 6)))
            else:
                piece += room_tone(self.rng, self.rate, scene, self.rng.uniform(-58, -42))
                self._log(at, at + scene, "quiet ambience alone")
            piece = fade(piece, self.rate, self.rng.uniform(0.5, 3.0), self.rng.uniform(0.5, 3.0))
            place(canvas, piece * db(self.rng.uniform(-4, 3)), at)
            at += scene + self._seconds(self.rng.uniform(0.0, 1.5))
