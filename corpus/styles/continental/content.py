# SPDX-License-Identifier: MIT
"""Programme and break material of the continental style."""
import json
import re

import numpy as np

import dsp
import sources as src
from sources import Voice, run

RATE = dsp.RATE


def _place_turns(ws, rng, buf, voices, start, end, pause=(0.15, 1.2), overlap=0.1):
    """Lays dialogue turns into buf between sample offsets start and end."""
    pos = start
    turns = []
    while pos < end - RATE:
        v = voices[int(rng.integers(len(voices)))]
        line = v.say(ws, rng)
        line = line * dsp.db(rng.uniform(-3, 2))
        if pos + len(line) > end:
            break
        dsp.mix(buf, line, pos)
        turns.append((pos, pos + len(line)))
        gap = rng.uniform(*pause)
        if rng.random() < overlap:
            gap = -rng.uniform(0.05, 0.4)
        pos += len(line) + int(gap * RATE)
    return turns


def _ambience(rng, kind, seconds, level):
    return {"room": dsp.room_tone, "street": dsp.wind, "cafe": dsp.murmur,
            "water": dsp.water, "birds": dsp.birds, "wind": dsp.wind}[kind](rng, seconds, level)


class Programme:
    """Builds one recording's programme, scene by scene, at its own level."""

    def __init__(self, ws, rng, genre, lufs):
        self.ws, self.rng, self.genre, self.lufs = ws, rng, genre, lufs
        lang = rng.choice(["de", "de", "fr", "nl", "it"])
        self.cast = [Voice(rng, lang=lang, sex=s) for s in rng.choice(["m", "f"], int(rng.integers(3, 6)))]
        self.narrator = Voice(rng, lang=lang)
        self.host = Voice(rng, lang=lang)
        self.room_level = rng.uniform(-62, -48)
        self.theme = str(rng.choice(src.MUSIC))

    def part(self, seconds, opening=False):
        """Yields the audio chunks of one programme part of exactly `seconds`."""
        rng = self.rng
        part_lufs = self.lufs + rng.uniform(-1.5, 1.5)
        remaining = dsp.samples(seconds)
        first = True
        while remaining > 0:
            want = int(rng.uniform(25, 120) * RATE)
            if remaining - want < 15 * RATE:
                want = remaining
            scene = self.scene(want / RATE, first and opening)
            scene = dsp.fit(scene, want)
            scene = dsp.set_loudness(scene, part_lufs + rng.uniform(-2, 2))
            first = False
            remaining -= want
            yield scene

    # ------------------------------------------------------------ scenes
    def scene(self, seconds, opening):
        if opening and self.genre != "film":
            return self.titles(seconds)
        return getattr(self, "scene_" + self.genre)(seconds)

    def titles(self, seconds):
        rng = self.rng
        n = dsp.samples(seconds)
        buf = np.zeros((n, 2), np.float32)
        length = min(seconds, rng.uniform(8, 25))
        theme = src.music(self.ws, rng, length, self.theme)
        theme = dsp.fade(theme, 0.02, rng.uniform(0.5, 2.5))
        dsp.mix(buf, theme, 0, dsp.db(rng.uniform(2, 6)))
        rest = getattr(self, "scene_" + self.genre)(seconds - length)
        dsp.mix(buf, rest, int(length * RATE))
        return buf

    def _dialogue(self, seconds, ambience, rt, cast, score_prob=0.3, pause_prob=0.3):
        rng = self.rng
        n = dsp.samples(seconds)
        dry = np.zeros((n, 2), np.float32)
        _place_turns(self.ws, rng, dry, cast, int(rng.uniform(0.3, 2) * RATE), n - RATE // 2)
        wet = dsp.reverb(rng, dry, rt, rng.uniform(-16, -8), rng.uniform(0.3, 1.0))
        wet = dsp.set_loudness(wet, -23)
        bed = _ambience(rng, ambience, seconds, self.room_level + rng.uniform(-6, 6))
        out = wet + bed
        if rng.random() < score_prob:
            score = src.music(self.ws, rng, seconds)
            score = dsp.fade(score, rng.uniform(1, 4), rng.uniform(1, 4))
            out += dsp.duck(score, wet, 6, rng) * dsp.db(rng.uniform(-16, -8))
        for _ in range(int(rng.poisson(seconds / 60))):
            dsp.mix(out, src.sfx(rng), int(rng.integers(0, n)), dsp.db(rng.uniform(-12, -3)))
        if rng.random() < pause_prob and seconds > 20:
            # a held moment with the whole soundtrack cut to nothing
            at = int(rng.uniform(0.3, 0.8) * n)
            length = int(rng.uniform(0.4, 2.5) * RATE)
            out[max(0, at - 480): at] *= np.linspace(1, 0, min(480, at), dtype=np.float32)[:, None]
            out[at: at + length] = 0
        return out

    def _scene_end(self, out):
        rng = self.rng
        r = rng.random()
        if r < 0.35:
            out = dsp.fade(out, 0.0, rng.uniform(0.3, 1.5))
            black = int(rng.uniform(0.1, 1.0) * RATE)
            out[len(out) - black:] = 0
        elif r < 0.6:
            out = dsp.fade(out, 0.0, rng.uniform(0.05, 0.4))
        return out

    def scene_drama(self, seconds):
        rng = self.rng
        amb = rng.choice(["room", "room", "street", "cafe"])
        k = int(rng.integers(2, min(4, len(self.cast)) + 1))
        idx = rng.choice(len(self.cast), k, replace=False)
        out = self._dialogue(seconds, amb, rng.uniform(0.2, 0.7), [self.cast[i] for i in idx])
        if rng.random() < 0.35:
            cue = src.music(self.ws, rng, min(seconds / 3, rng.uniform(4, 15)))
            cue = dsp.fade(cue, rng.uniform(0.2, 1.5), rng.uniform(0.5, 2))
            dsp.mix(out, cue, len(out) - len(cue), dsp.db(rng.uniform(-6, 2)))
        return self._scene_end(out)

    def scene_film(self, seconds):
        rng = self.rng
        r = rng.random()
        n = dsp.samples(seconds)
        if r < 0.5:
            amb = rng.choice(["room", "street", "wind", "cafe"])
            k = int(rng.integers(1, min(3, len(self.cast)) + 1))
            idx = rng.choice(len(self.cast), k, replace=False)
            out = self._dialogue(seconds, amb, rng.uniform(0.3, 1.2), [self.cast[i] for i in idx],
                                 score_prob=0.6, pause_prob=0.4)
        elif r < 0.75:
            # action: score with hits and swooshes
            out = src.music(self.ws, rng, seconds) * dsp.db(rng.uniform(-2, 4))
            for _ in range(int(rng.poisson(seconds / 6)) + 1):
                f = dsp.impact if rng.random() < 0.6 else dsp.whoosh
                hit = f(rng, rng.uniform(0.4, 2.5), rng.uniform(-14, -4))
                dsp.mix(out, hit, int(rng.integers(0, n)))
            out = dsp.fade(out, rng.uniform(0.5, 3), rng.uniform(0.5, 3))
        else:
            # a quiet passage: low ambience, sparse score, nearly nothing
            out = _ambience(rng, rng.choice(["wind", "room", "birds"]), seconds, rng.uniform(-66, -50))
            if rng.random() < 0.6:
                score = src.music(self.ws, rng, seconds) * dsp.db(rng.uniform(-20, -10))
                out += dsp.fade(score, rng.uniform(2, 8), rng.uniform(2, 8))
        return self._scene_end(out)

    def scene_documentary(self, seconds):
        rng = self.rng
        n = dsp.samples(seconds)
        amb = _ambience(rng, rng.choice(["birds", "water", "wind", "street"]), seconds, rng.uniform(-48, -34))
        if rng.random() < 0.5:
            amb += _ambience(rng, "birds", seconds, rng.uniform(-55, -40))
        out = amb
        r = rng.random()
        if r < 0.65:
            voice = np.zeros((n, 2), np.float32)
            _place_turns(self.ws, rng, voice, [self.narrator], int(rng.uniform(1, 6) * RATE),
                         n - RATE, pause=(0.4, 2.5), overlap=0)
            bed = src.music(self.ws, rng, seconds)
            bed = dsp.fade(bed, rng.uniform(0.5, 4), rng.uniform(0.5, 4))
            out = out + voice + dsp.duck(bed, voice, rng.uniform(4, 10), rng) * dsp.db(rng.uniform(-12, -4))
        elif r < 0.85:
            # an interview on location
            k = int(rng.integers(1, 3))
            idx = rng.choice(len(self.cast), k, replace=False)
            talk = np.zeros((n, 2), np.float32)
            _place_turns(self.ws, rng, talk, [self.cast[i] for i in idx] + [self.narrator],
                         int(0.5 * RATE), n - RATE // 2)
            out = out + dsp.reverb(rng, talk, rng.uniform(0.15, 0.4), -18)
        else:
            # pictures and music alone
            bed = src.music(self.ws, rng, seconds) * dsp.db(rng.uniform(-4, 3))
            out = out + dsp.fade(bed, rng.uniform(0.5, 3), rng.uniform(0.5, 3))
        return self._scene_end(out)

    def scene_talk(self, seconds):
        rng = self.rng
        n = dsp.samples(seconds)
        tone = dsp.room_tone(rng, seconds, self.room_level + rng.uniform(-3, 3))
        voices = np.zeros((n, 2), np.float32)
        k = int(rng.integers(2, min(4, len(self.cast)) + 1))
        idx = rng.choice(len(self.cast), k, replace=False)
        people = [self.host] + [self.cast[i] for i in idx]
        pos = int(rng.uniform(0.2, 1.0) * RATE)
        if rng.random() < 0.2:
            # a caller on the telephone line
            call = src.phone_voice(rng, min(seconds * 0.5, rng.uniform(10, 40)))
            dsp.mix(voices, call * dsp.db(rng.uniform(-3, 1)), pos)
            pos += len(call) + int(rng.uniform(0.2, 1.0) * RATE)
        _place_turns(self.ws, rng, voices, people, pos, n - RATE // 3, pause=(0.1, 1.5), overlap=0.15)
        voices = dsp.reverb(rng, voices, rng.uniform(0.15, 0.35), rng.uniform(-22, -14))
        out = tone + voices
        if rng.random() < 0.4:
            at = int(rng.integers(0, max(1, n - 6 * RATE)))
            dsp.mix(out, dsp.applause(rng, rng.uniform(2, 6), -30 + rng.uniform(-4, 4)), at)
        if rng.random() < 0.3:
            jingle = src.midi(self.ws, rng, rng.uniform(3, 8)) if rng.random() < 0.5 else \
                src.music(self.ws, rng, rng.uniform(3, 8), self.theme)
            jingle = dsp.fade(jingle, 0.01, rng.uniform(0.3, 1.5))
            dsp.mix(out, jingle, 0, dsp.db(rng.uniform(-3, 3)))
        return out


# ---------------------------------------------------------------- breaks
SYLLABLES = "ka lo ri ve ta no su mi ra de lin dor tex pla ban zo fe gu nor vi sta mar".split()


def name(rng, parts=2):
    return "".join(rng.choice(SYLLABLES, parts)).capitalize()


def broadcast_master(ws, rng, x, heavy=True):
    """The producer's master: compression and an EBU R128 normalisation to
    -23 LUFS measured on the item itself, with the item's own true-peak limit."""
    if heavy:
        chain = (f"acompressor=threshold={rng.uniform(-30, -18):.1f}dB:ratio={rng.uniform(4, 12):.1f}:"
                 f"attack={rng.uniform(1, 10):.1f}:release={rng.uniform(50, 250):.0f}:"
                 f"makeup={rng.uniform(2, 8):.1f}dB")
    else:
        chain = (f"acompressor=threshold={rng.uniform(-26, -16):.1f}dB:ratio={rng.uniform(2, 4):.1f}:"
                 f"attack={rng.uniform(5, 20):.1f}:release={rng.uniform(100, 400):.0f}")
    tp = rng.uniform(-3.0, -1.0)
    lra = rng.uniform(4, 11)
    norm = f"loudnorm=I=-23:TP={tp:.1f}:LRA={lra:.1f}"
    head = ["ffmpeg", "-v", "info", "-nostdin", "-f", "f32le", "-ar", str(RATE), "-ac", "2", "-i", "-"]
    data = np.ascontiguousarray(x, dtype=np.float32).tobytes()
    proc = run(head + ["-af", f"{chain},{norm}:print_format=json", "-f", "null", "-"], data)
    text = proc.stderr.decode(errors="replace")
    m = json.loads(re.findall(r"\{[^{}]*\"input_i\"[^{}]*\}", text)[-1])
    if float(m["input_i"]) < -69:
        return x
    measured = (f":measured_I={m['input_i']}:measured_TP={m['input_tp']}:measured_LRA={m['input_lra']}"
                f":measured_thresh={m['input_thresh']}:offset={m['target_offset']}:linear=true")
    proc = run(head + ["-af", f"{chain},{norm}{measured},aresample={RATE}", "-ac", "2", "-ar", str(RATE), "-f", "f32le", "-"], data)
    y = np.frombuffer(proc.stdout, dtype=np.float32).reshape(-1, 2)
    return dsp.fit(y, len(x)).copy()


def _finish(rng, x, head=(0.0, 0.03), tail=(0.02, 0.4)):
    x = dsp.fade(x, rng.uniform(*head) if rng.random() < 0.7 else 0.0, rng.uniform(*tail))
    return x


def spot(ws, seed, seconds, lang):
    """A sold spot of an exact length: a bed, a voice-over, a pack shot tag."""
    rng = np.random.default_rng(seed)
    n = dsp.samples(seconds)
    brand = name(rng)
    kind = rng.choice(["beat", "music", "midi", "scene", "sting"])
    vo = Voice(rng, lang=lang, fast=True)
    if kind == "beat":
        bed = src.beat(rng, seconds)
    elif kind == "music":
        bed = src.music(ws, rng, seconds)
    elif kind == "midi":
        bed = src.midi(ws, rng, seconds)
    elif kind == "scene":
        bed = dsp.room_tone(rng, seconds, rng.uniform(-50, -40))
        actors = [Voice(rng, lang=lang) for _ in range(2)]
        dry = np.zeros((n, 2), np.float32)
        _place_turns(ws, rng, dry, actors, int(0.3 * RATE), int(n * 0.7), pause=(0.1, 0.5))
        bed = dsp.fit(bed, n) + dsp.reverb(rng, dry, rng.uniform(0.2, 0.5), -14)
    else:
        bed = dsp.pink(rng, n) * dsp.db(-60)
    bed = dsp.width(bed, rng.uniform(0.0, 1.4))
    voice = np.zeros((n, 2), np.float32)
    start = int(rng.uniform(0.2, 1.5) * RATE)
    end = n - int(rng.uniform(2.0, 4.0) * RATE) if kind != "scene" else n - int(2.5 * RATE)
    if kind != "scene":
        _place_turns(ws, rng, voice, [vo], start, end, pause=(0.1, 0.6), overlap=0)
    tag = vo.say(ws, rng, text=f"{brand}. " + vo.sentence(rng, int(rng.integers(2, 5))))
    tag_at = max(0, n - len(tag) - int(rng.uniform(0.2, 0.8) * RATE))
    dsp.mix(voice, tag[: n - tag_at], tag_at)
    if rng.random() < 0.5:
        logo = src.sting(rng, min(2.5, seconds / 4))
        dsp.mix(voice, logo, max(0, n - len(logo) - int(0.1 * RATE)), dsp.db(rng.uniform(-4, 2)))
    music_gain = dsp.db(rng.uniform(-12, -2))
    out = voice + dsp.duck(dsp.fit(bed, n), voice, rng.uniform(3, 9), rng) * music_gain
    out = dsp.butter(out, "highpass", rng.uniform(50, 150))
    out = dsp.tilt(out, rng, rng.uniform(-2, 6))
    out = broadcast_master(ws, rng, out, heavy=True)
    return _finish(rng, out)


def promo(ws, seed, seconds, lang, programme):
    """A trailer for the channel's own programmes: excerpts, voice-over, end board."""
    rng = np.random.default_rng(seed)
    n = dsp.samples(seconds)
    out = dsp.fit(src.music(ws, rng, seconds), n) * dsp.db(rng.uniform(-10, -3))
    out = dsp.width(out, rng.uniform(0.5, 1.2))
    pos = int(rng.uniform(0.0, 1.0) * RATE)
    cast = programme.cast if rng.random() < 0.5 else [Voice(rng, lang=lang) for _ in range(2)]
    while pos < n * 0.6:
        length = int(rng.uniform(2, 6) * RATE)
        clip = np.zeros((length, 2), np.float32)
        _place_turns(ws, rng, clip, cast[:2], 0, length, pause=(0.05, 0.3))
        if rng.random() < 0.4:
            clip += dsp.fit(dsp.impact(rng, length / RATE, -14), length)
        dsp.mix(out, dsp.fade(clip, 0.01, 0.05), pos)
        pos += length + int(rng.uniform(0.1, 0.8) * RATE)
    vo = Voice(rng, lang=lang)
    line = vo.say(ws, rng, sentences=2)
    dsp.mix(out, line[: n - int(0.4 * n)], int(0.6 * n) - int(0.5 * RATE))
    dsp.mix(out, src.sting(rng, min(3.0, seconds / 4)), max(0, n - int(3.0 * RATE)), dsp.db(-3))
    out = broadcast_master(ws, rng, out, heavy=rng.random() < 0.5)
    return _finish(rng, out)


def billboard(ws, seed, seconds, lang):
    """The sponsor's presentation card next to the programme."""
    rng = np.random.default_rng(seed)
    n = dsp.samples(seconds)
    vo = Voice(rng, lang=lang)
    line = vo.say(ws, rng, text=vo.sentence(rng, 4) + " " + name(rng, 3))
    out = src.sting(rng, seconds) * dsp.db(rng.uniform(-10, -4))
    if rng.random() < 0.5:
        out = out + src.midi(ws, rng, seconds) * dsp.db(rng.uniform(-14, -6))
    dsp.mix(out, line[: n - int(0.5 * RATE)], int(rng.uniform(0.2, 0.6) * RATE))
    out = broadcast_master(ws, rng, dsp.fit(out, n), heavy=True)
    return _finish(rng, out, tail=(0.1, 0.6))


def ident(ws, seed, seconds, station, lang):
    """The station's own ident: a logo sound, sometimes with its name."""
    rng = np.random.default_rng(seed)
    n = dsp.samples(seconds)
    out = src.sting(rng, seconds)
    if rng.random() < 0.5:
        out = out * dsp.db(-4) + src.midi(ws, rng, seconds) * dsp.db(rng.uniform(-8, -2))
    if rng.random() < 0.6:
        vo = Voice(rng, lang=lang)
        line = vo.say(ws, rng, text=station)
        dsp.mix(out, line[: max(0, n - RATE // 4)], int(rng.uniform(0.1, 0.5) * RATE))
    out = dsp.width(out, rng.uniform(0.6, 1.3))
    out = broadcast_master(ws, rng, dsp.fit(out, n), heavy=False)
    return _finish(rng, out, head=(0.0, 0.01), tail=(0.05, 0.5))
