#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes the labelled recordings of the `regional` channel style.

    make_recordings.py --seeds design|fresh OUT_DIR [--jobs N] [--only NAME] [--scale F]

Writes NAME<codec suffix> and NAME.truth.json per recording. See README.md."""
import argparse
import json
import os
import sys
from concurrent.futures import ProcessPoolExecutor

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import emission  # noqa: E402
import station  # noqa: E402
from break_items import ItemMaker  # noqa: E402
from break_plan import BreakPlanner  # noqa: E402
from joins import JoinMaker  # noqa: E402
from layout import near_mono  # noqa: E402
from loudness import normalise  # noqa: E402
from material import Material, Voice  # noqa: E402
from mixing import fade  # noqa: E402
from programmes import ProgrammeMaker  # noqa: E402

SEEDS = {"design": 52000, "fresh": 86000}

# name, programme kind, minutes (low, high), breaks, special
RECIPES = [
    ("reg-01-talk", "talk", (24, 30), True, {"starts_in_break": True}),
    ("reg-02-drama", "drama", (22, 28), True, {}),
    ("reg-03-sports", "sports", (24, 32), True, {"straight_cuts": True}),
    ("reg-04-music", "music", (20, 26), True, {}),
    ("reg-05-news", "news", (20, 25), True, {"ends_in_break": True}),
    ("reg-06-film", "film", (28, 34), False, {}),
    ("reg-07-talk", "talk", (20, 24), True, {"odd_breaks": True}),
]
CODEC_DEAL = ["mp2", "mp2", "ac3", "ac3", "aac-ts", "aac-m4a", "mp2"]
WORD_LANGUAGES = ["en", "de", "fr", "da", "ca", "gl", "sl", "lt", "ru", "uk", "el", "wa"]
ESPEAK = {"en": ["en", "en-us", "en-gb-scotland", "en-gb-x-rp", "en-029"], "de": ["de"], "fr": ["fr"],
          "da": ["da"], "ca": ["ca"], "gl": ["en"], "sl": ["sl"], "lt": ["lt"], "ru": ["ru"],
          "uk": ["uk"], "el": ["el"], "wa": ["fr"]}
VARIANTS = ["m1", "m2", "m3", "m4", "m5", "m7", "f1", "f2", "f3", "f4", "f5", "klatt", "klatt2", "croak"]


def draw_recording(set_seed, index, recipe, codec):
    """Everything that varies per recording, drawn from its seed."""
    name, kind, (low, high), has_breaks, special = recipe
    rng = np.random.default_rng([set_seed, index])
    languages = [str(x) for x in rng.choice(WORD_LANGUAGES, size=2, replace=False)]
    if "en" not in languages:
        languages[0] = "en"
    layout = str(rng.choice(["stereo", "mono-breaks", "mono-all"], p=[0.4, 0.45, 0.15]))
    processing = str(rng.choice(["off", "light", "heavy"], p=[0.2, 0.4, 0.4]))
    return {
        "name": name, "kind": kind, "seed": [set_seed, index], "hasBreaks": has_breaks, **special,
        "minutes": float(rng.uniform(low, high)),
        "sampleRate": int(rng.choice([48000, 44100])),
        "codec": codec, "kbps": int(rng.choice(emission.CODECS[codec]["rates"])),
        "layout": layout, "processing": processing,
        "programmeOffsetDb": float(rng.uniform(-10, 4)),
        "dcOffset": float(rng.choice([-1, 1]) * rng.uniform(0.001, 0.01)) if rng.random() < 0.4 else 0.0,
        "dither": bool(rng.random() < 0.3),
        "frameRate": float(rng.choice([25.0, 29.97])),
        "wordLanguages": languages,
        "cutShare": float(rng.uniform(0.0, 0.3)),
        "boundaryCutShare": 1.0 if special.get("straight_cuts") else float(rng.uniform(0.0, 0.2)),
        "lengthScale": float(rng.uniform(0.5, 1.4)),
        "floorWeights": [float(w) for w in rng.dirichlet([1.5] * 5)],
        "sideDb": float(rng.uniform(-26, -21)),
    }


def make_voices(rng, rate, languages, count):
    voices = []
    for _ in range(count):
        language = languages[0] if rng.random() < 0.7 else languages[-1]
        espeak = ESPEAK[language][rng.integers(len(ESPEAK[language]))]
        voices.append(Voice(rng, rate, espeak, VARIANTS[rng.integers(len(VARIANTS))],
                            rng.uniform(140, 190), rng.uniform(25, 75)))
    return voices


def plan_timeline(rng, recording):
    """[("programme", seconds) | ("break", target seconds, style)] in airing order."""
    total = recording["minutes"] * 60
    if not recording["hasBreaks"]:
        return [("programme", total)]
    timeline = []
    if recording.get("starts_in_break"):
        timeline.append(("break", float(rng.uniform(90, 300)), "standard"))
    odd_styles = ["promos", "odd"] if recording.get("odd_breaks") else []
    spent = 0.0
    first = True
    while True:
        part = float(rng.uniform(1.5, 6) * 60) if first and not timeline else float(rng.uniform(4, 11) * 60)
        first = False
        if spent + part > total - 60:
            part = max(120.0, total - spent)
            timeline.append(("programme", part))
            break
        timeline.append(("programme", part))
        spent += part
        style = odd_styles.pop(0) if odd_styles else str(rng.choice(["standard", "promos", "odd"], p=[0.8, 0.1, 0.1]))
        length = float(rng.uniform(60, 150)) if style == "promos" else float(rng.uniform(60, 480))
        timeline.append(("break", length, style))
        spent += length
        if spent > total - 180:
            break
    if recording.get("ends_in_break") and timeline[-1][0] != "break":
        timeline.append(("break", float(rng.uniform(120, 300)), "standard"))
    if not recording.get("ends_in_break") and timeline[-1][0] == "break":
        timeline.append(("programme", float(rng.uniform(2, 5) * 60)))
    return timeline


def fit(audio, n):
    if len(audio) >= n:
        return audio[:n]
    return np.concatenate([audio, np.zeros((n - len(audio), 2), np.float32)])


def render(recording, out_dir):
    rate = recording["sampleRate"]
    rng = np.random.default_rng(recording["seed"] + [1])
    material = Material(rng, rate, recording["wordLanguages"])
    cast = make_voices(rng, rate, recording["wordLanguages"], 4)
    announcers = make_voices(rng, rate, recording["wordLanguages"], 3)
    programme = ProgrammeMaker(recording["kind"], rng, rate, material, cast)
    items = ItemMaker(rng, rate, material, announcers, programme, "Channel " + str(rng.choice(["Nine", "Vale", "Coast", "Ridge"])))
    planner = BreakPlanner(rng, recording["frameRate"], sponsored_share=0.5, promo_share=float(rng.uniform(0.1, 0.35)))
    joins = JoinMaker(rng, rate, recording["cutShare"], recording["floorWeights"], recording["lengthScale"])
    programme_lufs = -23 + recording["programmeOffsetDb"]
    timeline = plan_timeline(rng, recording)

    # Every piece in airing order: (kind, audio, nominal, break index or None).
    def pieces():
        break_index = 0
        for entry in timeline:
            if entry[0] == "programme":
                audio = programme.part(entry[1])
                audio = normalise(audio, rate, programme_lufs + rng.uniform(-1.5, 1.5))
                part_events.append(list(programme.events))
                yield "programme", audio, None, None
                continue
            for kind, seconds, nominal in planner.plan(entry[1], entry[2]):
                audio = fit(getattr(items, kind)(seconds), int(round(seconds * rate)))
                if recording["layout"] == "mono-breaks":
                    audio = near_mono(audio, rng, rate, recording["sideDb"] + rng.uniform(-1, 1))
                yield kind, audio, nominal, break_index
            break_index += 1

    part_events = []  # what each programme part holds, in airing order
    estimate = int((sum(e[1] for e in timeline) + 600) * rate * 1.3)
    out = np.zeros((estimate, 2), np.float32)
    cursor = 0
    item_list, join_list = [], []
    break_bounds = {}
    pending = None
    straight = recording.get("straight_cuts", False)

    def shape_programme_end(audio, at_start):
        """How a programme part meets a break: a long fade, a short one, or a cut."""
        if straight:
            return audio
        choice = rng.random()
        seconds = rng.uniform(0.3, 2.0) if choice < 0.45 else (rng.uniform(0.02, 0.2) if choice < 0.8 else 0.0)
        return fade(audio, rate, seconds, 0.0) if at_start else fade(audio, rate, 0.0, seconds)

    for kind, audio, nominal, break_index in pieces():
        if pending is not None:
            previous_kind, previous, previous_nominal, previous_break = pending
            boundary = (previous_break is None) != (break_index is None)
            if boundary and previous_kind == "programme":
                previous = shape_programme_end(previous, at_start=False)
            if boundary and kind == "programme":
                audio = shape_programme_end(audio, at_start=True)
            previous, gap, audio, description = joins.join(
                previous, audio, recording["boundaryCutShare"] if boundary else None)
            start = cursor
            out[cursor: cursor + len(previous)] = previous
            cursor += len(previous)
            item_list.append((previous_kind, start, cursor, previous_nominal, previous_break))
            join_at = cursor
            out[cursor: cursor + len(gap)] = gap
            cursor += len(gap)
            middle = (join_at + cursor) / 2
            description["at"] = middle
            description["boundary"] = boundary
            join_list.append(description)
            if previous_break is not None and (break_index != previous_break):
                break_bounds.setdefault(previous_break, [None, None])[1] = middle
            if break_index is not None and break_index != previous_break:
                break_bounds.setdefault(break_index, [None, None])[0] = middle
        elif break_index is not None:
            break_bounds.setdefault(break_index, [None, None])[0] = 0.0
        pending = (kind, audio, nominal, break_index)
    kind, audio, nominal, break_index = pending
    out[cursor: cursor + len(audio)] = audio
    item_list.append((kind, cursor, cursor + len(audio), nominal, break_index))
    cursor += len(audio)
    if break_index is not None:
        break_bounds[break_index][1] = cursor
    del pending, audio
    out = out[:cursor]

    # A recording that starts or ends inside a break is cut out of the longer airing.
    first, last = 0, cursor
    if recording.get("starts_in_break"):
        b0 = break_bounds[0]
        first = int(b0[0] + (b0[1] - b0[0]) * rng.uniform(0.25, 0.75))
    if recording.get("ends_in_break"):
        bl = break_bounds[max(break_bounds)]
        last = int(bl[0] + (bl[1] - bl[0]) * rng.uniform(0.3, 0.8))
    out = out[first:last]
    if recording["layout"] == "mono-all":
        for start in range(0, len(out), rate * 60):
            out[start: start + rate * 60] = near_mono(out[start: start + rate * 60], rng, rate, recording["sideDb"])
    settings = station.draw_settings(rng, recording["processing"])
    out = station.process(out, rate, settings)
    if recording["dcOffset"]:
        out += np.float32(recording["dcOffset"])
    pcm = np.empty(out.shape, "<i2")
    for start in range(0, len(out), rate * 60):
        pcm[start: start + rate * 60] = emission.to_pcm16(out[start: start + rate * 60], rng, recording["dither"])
    del out

    spec = emission.CODECS[recording["codec"]]
    media = os.path.join(out_dir, recording["name"] + spec["suffix"])
    partial = media + ".part"
    emission.encode(pcm, rate, recording["codec"], recording["kbps"], partial)
    decoded = emission.decode(partial)
    lag, quality = emission.measure_lag(pcm, decoded, rate)
    if quality < 0.9:
        raise RuntimeError(f"{recording['name']}: decode matches its input poorly ({quality:.3f})")
    del pcm

    def seconds(sample):
        return round(max(0.0, (sample - first + lag) / rate), 4)

    duration = round(len(decoded) / rate, 4)
    truth_breaks = []
    for index in sorted(break_bounds):
        start, end = break_bounds[index]
        if end <= first or start >= last:
            continue
        count = sum(1 for it in item_list if it[4] == index and it[2] > first and it[1] < last)
        truth_breaks.append({"start": 0.0 if start <= first else seconds(start),
                             "end": duration if end >= last else min(duration, seconds(end)),
                             "spots": count})
    truth_items = []
    for kind, start, end, nominal, break_index in item_list:
        if end <= first or start >= last:
            continue
        item = {"start": 0.0 if start <= first else seconds(start),
                "end": duration if end >= last else min(duration, seconds(end)), "kind": kind}
        if nominal is not None:
            item["nominalSeconds"] = nominal
        truth_items.append(item)
    truth_events = []
    programme_items = [it for it in item_list if it[0] == "programme"]
    for (_, item_start, item_end, _, _), events in zip(programme_items, part_events):
        for start, end, what in events:
            start, end = item_start + start, min(item_end, item_start + end)
            if end > first and start < last and end > start:
                truth_events.append({"start": seconds(max(start, first)), "end": min(duration, seconds(min(end, last))),
                                     "what": what})
    truth_joins = []
    for join in join_list:
        if first < join["at"] < last:
            entry = dict(join)
            entry["at"] = seconds(join["at"])
            truth_joins.append(entry)
    description = (f"{recording['kind']} on a regional channel; {recording['layout']} layout; station "
                   f"processing {recording['processing']}; programme {recording['programmeOffsetDb']:+.1f} dB "
                   f"against -23 LUFS spots; {recording['codec']} {recording['kbps']} kb/s at {rate} Hz")
    if recording["dcOffset"]:
        description += f"; DC offset {recording['dcOffset']:+.4f}"
    if recording.get("straight_cuts"):
        description += "; cuts straight into and out of breaks"
    if recording.get("starts_in_break"):
        description += "; starts inside a break"
    if recording.get("ends_in_break"):
        description += "; ends inside a break"
    truth = {"name": recording["name"], "style": "regional", "description": description,
             "sampleRate": rate, "durationSeconds": duration, "breaks": truth_breaks,
             "items": truth_items, "joins": truth_joins, "programmeEvents": truth_events, "decodeLagSamples": lag,
             "decodeMatch": round(quality, 4), "station": settings,
             "recipe": {k: v for k, v in recording.items() if k not in ("seed",)}}
    with open(os.path.join(out_dir, recording["name"] + ".truth.json"), "w", encoding="utf-8") as f:
        json.dump(truth, f, indent=1)
    os.replace(partial, media)
    return recording["name"], duration, len(truth_breaks), lag


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seeds", choices=sorted(SEEDS), required=True)
    parser.add_argument("out_dir")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--only")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="shrink every recording's length, for a quick trial of the recipe")
    args = parser.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    set_seed = SEEDS[args.seeds]
    codecs = list(np.random.default_rng(set_seed).permutation(CODEC_DEAL))
    recordings = [draw_recording(set_seed, i, recipe, str(codecs[i])) for i, recipe in enumerate(RECIPES)]
    if args.only:
        recordings = [r for r in recordings if r["name"] == args.only]
    for recording in recordings:
        recording["minutes"] *= args.scale
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(render, r, args.out_dir) for r in recordings]
        failed = False
        for future in futures:
            try:
                name, duration, breaks, lag = future.result()
                print(f"{name}: {duration / 60:.1f} min, {breaks} breaks, decode lag {lag} samples", flush=True)
            except Exception as error:  # report every recording, then fail
                print(f"failed: {error!r}", file=sys.stderr, flush=True)
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
