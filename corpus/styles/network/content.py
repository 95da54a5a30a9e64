# SPDX-License-Identifier: MIT
"""Programmes and break items of a commercial network.

A programme is rendered scene by scene (each scene a stereo float array) so
that a long part never sits in memory whole. Break items (spots, promos,
idents, billboards) are rendered whole: each is its own finished file with
its own mix, loudness, compression, tone and stereo image.
"""
import numpy as np

import sounds as s
from sounds import SR

# ---------------------------------------------------------------- words
NAMES = ["Mitchell", "Alvarez", "Okafor", "Brennan", "Delgado", "Whitaker", "Nakamura", "Kowalski",
         "Fontaine", "Harper", "Lindqvist", "Reyes", "Sullivan", "Castillo", "Draper", "Ellison"]
FIRST = ["Dave", "Maria", "Kevin", "Lisa", "Tom", "Angela", "Rick", "Sandra", "Jerry", "Monica",
         "Phil", "Dana", "Carl", "Renee", "Marcus", "Tina"]
TEAMS = ["Rivermen", "Hawks", "Stallions", "Comets", "Lumberjacks", "Pioneers", "Blizzard", "Rockets",
         "Thunder", "Mariners", "Coyotes", "Generals"]
CITIES = ["Lakeview", "Port Alden", "Granite Falls", "Cedar Bay", "Fort Marlow", "Silver Springs",
          "New Harmon", "Redfield", "Easton", "Maple Ridge"]
PRODUCTS = ["Crunchy Flakes", "Apex Motors", "Blue Harbor Insurance", "QuickFix Hardware", "Sunny Days Juice",
            "Velora Shampoo", "Titan Trucks", "MegaMart", "Cloudline Wireless", "Dr. Fresh toothpaste",
            "Golden Crust Pizza", "Zenora allergy relief", "Northway Bank", "PetPal food", "Sparkle Clean",
            "Burger Barn", "Lumina mattresses", "Rapid Rewards card", "Harbor Freight Lines", "Nimbus laptops"]
SHOWS = ["Harbor Heights", "The Late Hour", "Night Court Rising", "Family Matters Most", "Code Nine",
         "The Grand Kitchen", "Lakeview Medical", "Fast Money Friday", "Cold Case Unit", "Sunday Showdown"]
DAYS = ["tonight", "tomorrow night", "this Sunday", "Thursday at nine", "next week", "Monday at eight",
        "this Friday", "right after the news"]

SPORTS_LINES = [
    "{p} takes the handoff, cuts to his left, and picks up about six yards.",
    "Second and four from the {n} yard line, {t} still trying to find a rhythm.",
    "That is a great read by {p}, he saw the gap and he went through it.",
    "Flag on the play, looks like holding on the offense.",
    "And the crowd is on its feet here in {c}.",
    "He has been their best player all season long, no question about it.",
    "Let's take a look at that again, watch the footwork right there.",
    "The {t} defense has been outstanding in the second half.",
    "Timeout called on the field, and the coach is not happy.",
    "{p} to the outside, he's got room, he's at the {n}, the {m}, what a run!",
    "That's a first down, and the chains will move.",
    "Pass is incomplete, intended for {p}, good coverage by the cornerback.",
    "You know, {f}, I played against his father back in the day.",
    "Shot from the top of the key, no good, rebound {t}.",
    "They have scored on each of their last three possessions.",
    "And he scores! The {t} take the lead!",
    "That was a tough call, and the replay will tell us more.",
    "Forty two seconds left on the clock, and they have one timeout remaining.",
    "The ball is loose, it's recovered by {p} at midfield.",
    "He threads it through two defenders, what a pass.",
]
NEWS_LINES = [
    "Good evening, our top story tonight, a water main break has closed part of {c} boulevard.",
    "City council members voted six to three on the new budget late this afternoon.",
    "Police are asking for your help in finding a missing hiker near {c}.",
    "Officials say the repairs could take up to three weeks.",
    "Our reporter {f} {l} is live at the scene with the latest.",
    "Residents tell us they have been waiting for answers for months.",
    "The fire started just before noon and crews had it under control within an hour.",
    "Turning now to the weather, and it has been a wild week out there.",
    "Expect a high of {n} degrees tomorrow with a chance of afternoon showers.",
    "In sports, the {t} picked up their fourth straight win last night.",
    "Gas prices are up again this week, about {n} cents higher than a month ago.",
    "A local bakery is celebrating fifty years in business today.",
    "Health officials are reminding parents that flu clinics open on Monday.",
    "The school board will take up the question at its next meeting.",
    "Reporting live from {c}, I'm {f} {l}, back to you in the studio.",
    "Traffic on the interstate is backed up for about two miles near exit {n}.",
    "That investigation is ongoing, and we will bring you updates as we get them.",
    "Thank you for joining us, stay with us, there is much more ahead.",
]
TALK_LINES = [
    "Thank you, thank you so much, what a great crowd tonight.",
    "So I was reading the news today, and apparently {c} is now the happiest city in the country.",
    "Happiest city, have you been to {c}? The happiest person there is the guy leaving.",
    "My next guest is the star of the new series {s}, please welcome {f} {l}!",
    "So tell me, how did you get started in this business?",
    "Well, I grew up in {c}, and my mother always said I talked too much.",
    "That's incredible, and you did all your own stunts?",
    "I did, and I have the insurance bills to prove it.",
    "We have a great show for you tonight, stick around.",
    "Our band is on fire tonight, give it up for them.",
    "The weather has been so strange, my lawn is confused, it grew and then it apologized.",
    "You know what they say about {c}, nothing happens there, and it happens every day.",
    "I have to ask you about the rumors, are they true?",
    "No comment, but yes, absolutely, next question.",
    "We'll be right back with more, don't go anywhere.",
    "Let's go to the phones, caller, you are on the air.",
]
SITCOM_LINES = [
    "Honey, have you seen my car keys?",
    "They are in the refrigerator, where you always leave them.",
    "Why would I put my keys in the refrigerator?",
    "That's what I asked you last Tuesday.",
    "{f}, you cannot just invite your mother for the whole summer.",
    "She's not staying the whole summer, just until August.",
    "Knock knock, is anybody home?",
    "Oh great, it's {f} again.",
    "I made lasagna, I know you love my lasagna.",
    "Nobody loves your lasagna, {f}, we just fear it.",
    "Is this a bad time? It looks like a bad time.",
    "It is always a bad time when you walk in.",
    "I got the job! I start on Monday!",
    "That's wonderful, what's the job?",
    "I'm not entirely sure, but there's a uniform.",
    "Well, that went better than I expected.",
    "You expected the ceiling to fall in?",
    "Honestly, a little, yes.",
    "We need to talk about what happened at the wedding.",
    "Nothing happened at the wedding, the cake simply fell on its own.",
]
SPOT_LINES = [
    "Introducing the all new {p}, now with more of what you love.",
    "For a limited time only, get two for the price of one at {p}.",
    "Why pay more? {p} has the lowest prices in {c}, guaranteed.",
    "Hurry in, this offer ends Sunday.",
    "Ask your doctor if {p} is right for you.",
    "Side effects may include drowsiness, headache, dizziness, and dry mouth.",
    "Call now, operators are standing by.",
    "{p}, because your family deserves the best.",
    "Zero percent financing for sixty months on approved credit.",
    "Visit us online or stop by your nearest store today.",
    "It's the taste that brings everyone to the table.",
    "See dealer for details, offer not valid in all states.",
    "Built tough, built to last, built for you.",
    "Now with twice the cleaning power, and a fresh new scent.",
    "Switch today and save up to four hundred dollars a year.",
    "Available at participating locations, for a limited time.",
]
PROMO_LINES = [
    "{d}, on an all new {s}.",
    "Everything is about to change, {s}, {d}, only on channel {n}.",
    "You won't believe who comes back, {s}, {d}.",
    "The season finale you have been waiting for, {d}.",
    "Don't miss it, {s}, {d}, right here.",
    "Stay tuned for the news at eleven.",
]


def say(rng, lines):
    text = lines[rng.integers(len(lines))]
    return text.format(p=NAMES[rng.integers(len(NAMES))] if "{p}" in text and lines is not SPOT_LINES
                       else PRODUCTS[rng.integers(len(PRODUCTS))],
                       t=TEAMS[rng.integers(len(TEAMS))], c=CITIES[rng.integers(len(CITIES))],
                       n=int(rng.integers(2, 60)), m=int(rng.integers(2, 60)), f=FIRST[rng.integers(len(FIRST))],
                       l=NAMES[rng.integers(len(NAMES))], s=SHOWS[rng.integers(len(SHOWS))],
                       d=DAYS[rng.integers(len(DAYS))])


class Buffer:
    """A stereo scene being mixed."""

    def __init__(self, n):
        self.x = np.zeros((n, 2), np.float32)

    def add(self, sig, at, gain=1.0):
        sig = s.stereo(sig)
        at = int(at)
        if at >= len(self.x) or at + len(sig) <= 0:
            return
        start = max(0, -at)
        end = min(len(sig), len(self.x) - at)
        self.x[at + start:at + end] += sig[start:end] * gain


# ---------------------------------------------------------------- programmes
class Programme:
    """Base: a show of one genre, with a cast that keeps its voices for the whole recording."""

    def __init__(self, rng, lib, never_silent=False):
        self.rng = rng
        self.lib = lib
        self.never_silent = never_silent
        self.level = rng.uniform(-7, 3)      # mix level of the show, dB, drifts from scene to scene

    def voice_line(self, voice, lines, room=None, gain_db=0.0, position=0.0):
        x = self.lib.speak(say(self.rng, lines), voice)
        x = s.pan(x, position + self.rng.uniform(-0.08, 0.08))
        if room is not None:
            x = s.reverb(x, room[0], room[1])
        return x * s.db(gain_db + self.rng.uniform(-2.5, 2.5))

    def dialogue(self, buf, start, end, cast, lines, room=None, pause=(0.15, 1.2), after=None):
        """Lines of the cast one after another; after(buf, at) may add a reaction and returns extra time."""
        at = start
        last = None
        while at < end - SR:
            pick = cast[self.rng.integers(len(cast))]
            if pick is last and len(cast) > 1 and self.rng.random() < 0.7:
                continue
            last = pick
            voice, position, gain = pick["voice"], pick["position"], pick["gain"]
            x = self.voice_line(voice, lines, room, gain, position)
            buf.add(x, at)
            at += len(x) - (len(x) // 5 if room is not None else 0)
            if after is not None:
                at += after(buf, at)
            at += int(self.rng.uniform(*pause) * SR)
        return at

    def scenes(self, seconds, opening, closing):
        """Scenes filling exactly `seconds`; the last is cut or faded as the part ends."""
        total = int(round(seconds * SR))
        done = 0
        first = True
        while done < total:
            want = min(total - done, int(self.rng.uniform(*self.scene_range) * SR))
            if total - done - want < 8 * SR:
                want = total - done
            x = self.scene(want)[:want]
            x = x * s.db(self.level + self.rng.uniform(-1.5, 1.5))
            if first and opening == "fade" and not self.never_silent:
                x = s.fade(x, self.rng.uniform(0.1, 0.8), 0)
            if done + want == total and closing == "fade" and not self.never_silent:
                x = s.fade(x, 0, self.rng.uniform(0.2, 1.2))
            first = False
            done += want
            yield x.astype(np.float32)
            self.level = float(np.clip(self.level + self.rng.normal(0, 0.8), -6, 3))


class Sports(Programme):
    scene_range = (40, 110)

    def __init__(self, rng, lib, never_silent=False, sport="football"):
        super().__init__(rng, lib, never_silent)
        self.sport = sport
        self.pbp = {"voice": s.make_voice(rng, female=False), "position": 0.0, "gain": 0.0}
        self.analyst = {"voice": s.make_voice(rng), "position": rng.uniform(-0.1, 0.1), "gain": rng.uniform(-3, 1)}
        self.studio = [{"voice": s.make_voice(rng), "position": rng.uniform(-0.2, 0.2), "gain": rng.uniform(-2, 2)}
                       for _ in range(2)]
        self.crowd_db = rng.uniform(-34, -24)
        self.width = rng.uniform(0.6, 1.2)

    def scene(self, n):
        rng = self.rng
        buf = Buffer(n)
        if rng.random() < 0.1 and not self.never_silent:
            # studio segment: analysts, a light music bed, no crowd
            buf.add(s.room_tone(rng, n, rng.uniform(-62, -50)), 0)
            if rng.random() < 0.6:
                bed = s.fade(self.lib.any_music(min(n / SR, 30)), 0.5, 2.0)
                buf.add(bed, 0, s.db(rng.uniform(-22, -14)))
            self.dialogue(buf, int(0.3 * SR), n, self.studio, SPORTS_LINES, pause=(0.1, 0.8))
            return buf.x
        crowd = s.widen(s.crowd(rng, n), rng, self.width)
        buf.add(crowd, 0, s.db(self.crowd_db + rng.uniform(-4, 3) - s.rms_db(crowd)))
        at = int(rng.uniform(0, 2) * SR)
        while at < n - 2 * SR:
            roll = rng.random()
            if roll < 0.12:
                roar = s.crowd_roar(rng, rng.uniform(2.5, 7))
                buf.add(roar, at, s.db(self.crowd_db + rng.uniform(4, 12) - s.rms_db(roar)))
                fast = dict(self.pbp["voice"], speed=self.pbp["voice"]["speed"] + 35,
                            pitch=min(99, self.pbp["voice"]["pitch"] + 18))
                x = self.voice_line(fast, SPORTS_LINES, gain_db=3)
                buf.add(x, at + int(0.3 * SR))
                at += len(x) + int(rng.uniform(0.5, 2.5) * SR)
            elif roll < 0.17:
                w = s.whistle(rng, rng.uniform(0.25, 1.0))
                buf.add(s.pan(w, rng.uniform(-0.6, 0.6)), at, s.db(rng.uniform(-24, -14)))
                at += int(rng.uniform(0.6, 2.0) * SR)
            elif roll < 0.21:
                # replay wipe with a whoosh, or the stadium's organ and PA
                if rng.random() < 0.5:
                    buf.add(s.whoosh(rng, rng.uniform(0.5, 1.2)), at, s.db(rng.uniform(-16, -8)))
                    at += int(0.8 * SR)
                else:
                    tune = s.reverb(s.mono(self.lib.any_music(rng.uniform(3, 8))), s.reverb_ir(rng, 2.0), 1.2)
                    buf.add(tune, at, s.db(rng.uniform(-26, -18)))
                    at += int(rng.uniform(1, 3) * SR)
            else:
                who = self.pbp if rng.random() < 0.6 else self.analyst
                x = self.voice_line(who["voice"], SPORTS_LINES, gain_db=who["gain"], position=who["position"])
                buf.add(x, at)
                at += len(x) + int(rng.uniform(0.15, 2.5) * SR)
        return buf.x


class TalkShow(Programme):
    scene_range = (45, 120)

    def __init__(self, rng, lib, never_silent=False):
        super().__init__(rng, lib, never_silent)
        self.host = {"voice": s.make_voice(rng), "position": 0.0, "gain": 0.0}
        self.guests = [{"voice": s.make_voice(rng), "position": rng.uniform(-0.4, 0.4), "gain": rng.uniform(-4, 1)}
                       for _ in range(3)]
        self.band = [s.MIDI_FILES[i] for i in rng.choice(len(s.MIDI_FILES), 3, replace=False)]
        self.stage = s.reverb_ir(rng, rng.uniform(0.4, 0.9))

    def reaction(self, buf, at):
        rng = self.rng
        roll = rng.random()
        if roll < 0.45:
            laugh = s.laughter(rng, rng.uniform(1.2, 4.0))
            buf.add(laugh, at - int(0.2 * SR), s.db(rng.uniform(-12, -4)))
            return int(len(laugh) * rng.uniform(0.4, 0.9))
        if roll < 0.55:
            clap = s.applause(rng, rng.uniform(2, 5))
            buf.add(clap, at, s.db(rng.uniform(-12, -5)))
            return int(len(clap) * 0.8)
        if roll < 0.62:
            sting = s.fade(self.lib.midi(rng.uniform(1.0, 3.0), self.band[rng.integers(3)]), 0.01, 0.4)
            buf.add(sting, at, s.db(rng.uniform(-10, -3)))
            return len(sting)
        return 0

    def scene(self, n):
        rng = self.rng
        buf = Buffer(n)
        buf.add(s.room_tone(rng, n, rng.uniform(-60, -46)), 0)
        kind = rng.random()
        at = 0
        if kind < 0.35:
            # band plays the show back in, the audience applauds
            play = min(n / SR - 2, rng.uniform(6, 16))
            music = s.fade(self.lib.midi(play, self.band[rng.integers(3)]), 0.05, 1.5)
            buf.add(music, 0, s.db(rng.uniform(-6, 0)))
            buf.add(s.applause(rng, play + 1), int(0.5 * SR), s.db(rng.uniform(-12, -5)))
            at = int(play * SR * 0.8)
        cast = [self.host] if kind < 0.5 else [self.host, self.guests[rng.integers(3)]]
        room = (self.stage, rng.uniform(0.05, 0.2))
        if kind > 0.9:
            # phone-in caller on a telephone line
            end = at
            while end < n - 3 * SR:
                x = s.pan(self.lib.phone(), 0) * s.db(rng.uniform(-3, 3))
                buf.add(x, end)
                end += len(x) + int(rng.uniform(0.3, 1.2) * SR)
                x = self.voice_line(self.host["voice"], TALK_LINES, room)
                buf.add(x, end)
                end += len(x) + int(rng.uniform(0.2, 1.0) * SR)
        else:
            self.dialogue(buf, at, n, cast, TALK_LINES, room, pause=(0.1, 0.9), after=self.reaction)
        return buf.x


class Sitcom(Programme):
    scene_range = (30, 100)

    def __init__(self, rng, lib, never_silent=False):
        super().__init__(rng, lib, never_silent)
        self.cast = [{"voice": s.make_voice(rng), "position": rng.uniform(-0.5, 0.5), "gain": rng.uniform(-3, 2)}
                     for _ in range(5)]
        self.theme = s.MIDI_FILES[rng.integers(len(s.MIDI_FILES))]
        self.sets = [s.reverb_ir(rng, rng.uniform(0.25, 0.7)) for _ in range(3)]

    def reaction(self, buf, at):
        rng = self.rng
        if rng.random() < 0.33:
            laugh = s.laughter(rng, rng.uniform(1.0, 3.5))
            buf.add(laugh, at - int(0.15 * SR), s.db(rng.uniform(-14, -5)))
            return int(len(laugh) * rng.uniform(0.5, 1.0))
        if rng.random() < 0.04:
            buf.add(s.pan(s.mono(self.lib.sfx()), rng.uniform(-0.7, 0.7)), at, s.db(rng.uniform(-20, -10)))
        return 0

    def scene(self, n):
        rng = self.rng
        buf = Buffer(n)
        silent_floor = rng.random() < 0.3 and not self.never_silent
        if not silent_floor:
            buf.add(s.room_tone(rng, n, rng.uniform(-64, -50)), 0)
        at = 0
        if rng.random() < 0.5:
            # scene change: a few bars of the theme
            cue = s.fade(self.lib.midi(rng.uniform(2.5, 6), self.theme), 0.02, 1.0)
            buf.add(cue, 0, s.db(rng.uniform(-8, -2)))
            at = len(cue) + int(rng.uniform(0.1, 0.6) * SR)
        cast = [self.cast[i] for i in rng.choice(5, int(rng.integers(2, 5)), replace=False)]
        room = (self.sets[rng.integers(3)], rng.uniform(0.05, 0.25))
        self.dialogue(buf, at, n, cast, SITCOM_LINES, room, pause=(0.05, 1.0), after=self.reaction)
        return buf.x


class News(Programme):
    scene_range = (25, 80)

    def __init__(self, rng, lib, never_silent=False):
        super().__init__(rng, lib, never_silent)
        self.anchors = [{"voice": s.make_voice(rng, female=f), "position": 0.0, "gain": rng.uniform(-1, 1)}
                        for f in (False, True)]
        self.reporters = [{"voice": s.make_voice(rng), "position": 0.0, "gain": rng.uniform(-3, 1)} for _ in range(3)]
        self.jingle_seed = int(rng.integers(1 << 30))
        self.studio_db = rng.uniform(-66, -54)

    def jingle(self, seconds):
        rng = np.random.default_rng(self.jingle_seed + int(self.rng.integers(3)))
        x = s.pan(s.chime(rng, seconds), 0)
        sweep = s.whoosh(rng, min(seconds, 1.0))
        x[:len(sweep)] += sweep * 0.5
        return s.fade(x, 0.005, 0.3)

    def scene(self, n):
        rng = self.rng
        buf = Buffer(n)
        kind = rng.random()
        at = 0
        if not self.never_silent and rng.random() < 0.6:
            at = int(rng.uniform(0.12, 0.6) * SR)          # the short silence between stories
        if rng.random() < 0.45:
            j = self.jingle(rng.uniform(1.0, 4.0))
            buf.add(j, at, s.db(rng.uniform(-8, -2)))
            at += int(len(j) * rng.uniform(0.6, 1.0))
        if kind < 0.45:
            # anchor reads in the studio
            buf.add(s.room_tone(rng, n - at, self.studio_db), at)
            anchor = self.anchors[rng.integers(2)]
            self.dialogue(buf, at, n, [anchor], NEWS_LINES, pause=(0.2, 0.7))
        elif kind < 0.85:
            # field report over street sound, with a soundbite
            street = s.filt(s.pink(rng, n - at, 2), "lowpass", rng.uniform(800, 3000))
            buf.add(street, at, s.db(rng.uniform(-40, -30)))
            rep = self.reporters[rng.integers(3)]
            mid = at + (n - at) // 2
            self.dialogue(buf, at, mid, [rep], NEWS_LINES, pause=(0.2, 0.6))
            if rng.random() < 0.5:
                x = s.pan(self.lib.phone(), 0)
            else:
                x = self.voice_line(s.make_voice(rng), NEWS_LINES, (s.reverb_ir(rng, 0.5), 0.2))
            buf.add(x, mid, s.db(rng.uniform(-3, 2)))
            self.dialogue(buf, mid + len(x) + int(0.3 * SR), n, [rep], NEWS_LINES, pause=(0.2, 0.6))
        else:
            # weather over a music bed
            bed = self.lib.any_music(max(1.0, (n - at) / SR))
            buf.add(s.fade(bed, 0.3, 1.0), at, s.db(rng.uniform(-22, -14)))
            self.dialogue(buf, at, n, [self.reporters[0]], NEWS_LINES, pause=(0.1, 0.5))
        return buf.x


GENRES = {"sports": Sports, "talk": TalkShow, "sitcom": Sitcom, "news": News}


# ---------------------------------------------------------------- break items
class Station:
    """The network affiliate: call sign, sound logo, its own idents."""

    def __init__(self, rng, lib):
        self.rng = rng
        self.lib = lib
        self.call = "KW"[rng.integers(2)] + "".join(chr(65 + rng.integers(26)) for _ in range(3))
        self.channel = int(rng.integers(2, 13))
        self.logo = [int(x) for x in sorted(rng.choice([0, 2, 4, 5, 7, 9, 12], 3, replace=False))]
        self.voice = s.make_voice(rng, fast=False)
        self.sponsor = PRODUCTS[rng.integers(len(PRODUCTS))]


def finish_item(x, rng, n, target_lufs, never_silent, stereo_mode=None):
    """The item's own mastering: compression, tone, stereo image, loudness, exact length, head and tail."""
    x = s.fit(s.stereo(x), n)
    x = s.compress(x, rng.uniform(-30, -18), rng.uniform(3, 10), attack=rng.uniform(0.002, 0.02),
                   release=rng.uniform(0.05, 0.3))
    x = s.shelf_eq(x, rng)
    mode = stereo_mode or ("near-mono" if rng.random() < 0.4 else "stereo")
    if mode == "near-mono":
        x = s.near_mono(x, rng, rng.uniform(-27, -18))
    else:
        x = s.widen(x, rng, rng.uniform(0.3, 1.3))
    if not never_silent:
        x = s.fade(x, rng.uniform(0.0, 0.03), rng.uniform(0.02, 0.5), "cos")
    x = s.normalise(x, target_lufs)
    return s.peak_limit(x, s.db(-1.0))


def spot(rng, lib, seconds, never_silent):
    """A sold spot: voice-over on a music bed, or a jingle, dialogue or hard-sell read."""
    n = int(round(seconds * SR))
    buf = Buffer(n)
    style = rng.random()
    voice = s.make_voice(rng, fast=style < 0.35)
    bed_db = rng.uniform(-18, -6)
    if style < 0.85 or never_silent:
        bed = lib.any_music(seconds)
        if not never_silent and rng.random() < 0.5:
            bed = s.fade(bed, rng.uniform(0, 0.3), rng.uniform(0.2, 1.5))
        buf.add(bed, 0, s.db(bed_db))
    if 0.6 < style < 0.75:
        # two people talking, a small scene
        pair = [{"voice": voice, "position": -0.2, "gain": 0}, {"voice": s.make_voice(rng), "position": 0.2, "gain": 0}]
        at = int(rng.uniform(0.1, 0.6) * SR)
        while at < n - 5 * SR:
            who = pair[rng.integers(2)]
            x = lib.speak(say(rng, SITCOM_LINES), who["voice"])
            buf.add(s.pan(x, who["position"]), at)
            at += len(x) + int(rng.uniform(0.05, 0.5) * SR)
    at = int(rng.uniform(0.0, 0.8) * SR)
    end = n - int(rng.uniform(1.0, 2.5) * SR)
    while at < end - SR:
        x = lib.speak(say(rng, SPOT_LINES), voice)
        if len(x) > end - at and at > 3 * SR:
            break
        buf.add(s.pan(x, 0), at, s.db(rng.uniform(-1, 1)))
        at += len(x) + int(rng.uniform(0.05, 0.5) * SR)
        if rng.random() < 0.15:
            buf.add(s.pan(s.mono(lib.sfx()), rng.uniform(-0.5, 0.5)), at, s.db(rng.uniform(-14, -6)))
    if rng.random() < 0.4:
        logo = s.chime(rng, 1.2)
        buf.add(s.pan(logo, 0), n - len(logo) - int(0.3 * SR), s.db(rng.uniform(-8, -2)))
    return finish_item(buf.x, rng, n, rng.uniform(-25.5, -22.5), never_silent)


def promo(rng, lib, seconds, station, never_silent):
    """A promo for a show of the network: trailer music, clips of dialogue, an announcer."""
    n = int(round(seconds * SR))
    buf = Buffer(n)
    bed = lib.music(seconds)
    buf.add(s.fade(bed, 0.0 if never_silent else rng.uniform(0, 0.5), 0.0 if never_silent else 0.5), 0,
            s.db(rng.uniform(-12, -4)))
    announcer = station.voice if rng.random() < 0.5 else s.make_voice(rng, female=False)
    at = int(rng.uniform(0, 1.0) * SR)
    while at < n - 3 * SR:
        if rng.random() < 0.5:
            x = s.reverb(lib.speak(say(rng, SITCOM_LINES), s.make_voice(rng)), s.reverb_ir(rng, 0.4), 0.2)
            if rng.random() < 0.3:
                x = x + s.fit(s.laughter(rng, len(x) / SR), len(x)) * 0.5
        else:
            x = s.pan(lib.speak(say(rng, PROMO_LINES), announcer), 0)
        buf.add(x, at)
        at += len(x) + int(rng.uniform(0.05, 0.6) * SR)
        if rng.random() < 0.2:
            buf.add(s.whoosh(rng, 0.8), at - int(0.4 * SR), s.db(-10))
    return finish_item(buf.x, rng, n, rng.uniform(-26, -21.5), never_silent)


def ident(rng, lib, seconds, station, never_silent):
    """The station's ident: its sound logo, music and its call sign."""
    n = int(round(seconds * SR))
    buf = Buffer(n)
    buf.add(s.pan(s.chime(rng, seconds, station.logo), 0), 0, s.db(rng.uniform(-6, 0)))
    if seconds > 3 or never_silent:
        buf.add(s.fade(lib.any_music(seconds), 0.0 if never_silent else 0.05, 0.0 if never_silent else 1.0), 0,
                s.db(rng.uniform(-16, -8)))
    if seconds > 3:
        text = "%s, channel %d. %s" % (" ".join(station.call), station.channel,
                                       ["Your home for news.", "Where the action is.", "Stay with us.", ""][rng.integers(4)])
        buf.add(s.pan(lib.speak(text, station.voice), 0), int(0.4 * SR))
    return finish_item(buf.x, rng, n, rng.uniform(-25, -21), never_silent, "stereo")


def billboard(rng, lib, seconds, station, never_silent):
    """A sponsor billboard: 'this portion is brought to you by'."""
    n = int(round(seconds * SR))
    buf = Buffer(n)
    bed = lib.any_music(seconds)
    if not never_silent:
        bed = s.fade(bed, 0.05, 0.5)
    buf.add(bed, 0, s.db(rng.uniform(-18, -10)))
    x = lib.speak("This portion of the broadcast is brought to you by %s." % station.sponsor, station.voice)
    buf.add(s.pan(x, 0), int(0.2 * SR))
    return finish_item(buf.x, rng, n, rng.uniform(-25, -22), never_silent)
