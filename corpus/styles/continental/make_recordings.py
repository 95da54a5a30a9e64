#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Labelled recordings in the manner of a continental European channel.

    make_recordings.py --seeds design|fresh OUT_DIR [--jobs N] [--only NAME]

Each recording is mixed at 48 kHz, passed through the station's gated
compressor, quantised to 16 bits and emitted as MP2 (or AC-3) in MPEG-TS,
with NAME.truth.json next to it.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402

import content  # noqa: E402
import dsp  # noqa: E402
import sources  # noqa: E402

RATE = dsp.RATE
STYLE = "continental"
SEEDS = {"design": 41_000, "fresh": 73_000}
BREAK_KINDS = ("spot", "promo", "billboard", "ident")
SOLD = [10, 15, 20, 20, 25, 30, 30, 30, 45, 60]

# name, genre, minutes, breaks, starts in a break, ends in a break
RECIPE = [
    ("cont-01-drama", "drama", (22, 27), (2, 3), False, False),
    ("cont-02-documentary", "documentary", (16, 21), (1, 2), False, False),
    ("cont-03-talk", "talk", (13, 17), (1, 2), True, False),
    ("cont-04-film", "film", (40, 43), (0, 0), False, False),
    ("cont-05-drama", "drama", (12, 15), (1, 1), False, True),
    ("cont-06-talk", "talk", (12, 14), (1, 1), False, False),
    ("cont-07-documentary", "documentary", (12, 15), (1, 1), False, False),
    ("cont-08-talk", "talk", (12, 15), (1, 2), False, False),
]


class Writer:
    """Runs the mix through the station chain into a 16-bit PCM file and
    keeps the item list of the timeline."""

    def __init__(self, path, processor, dc):
        self.file = open(path, "wb")
        self.processor = processor
        self.dc = dc
        self.samples = 0
        self.items = []

    def add(self, x, kind):
        if len(x) == 0:
            return
        self.items.append([self.samples, self.samples + len(x), kind])
        self.samples += len(x)
        self._write(self.processor.process(x))

    def _write(self, y):
        pcm = np.clip(np.round((y + self.dc) * 32767.0), -32768, 32767).astype("<i2")
        self.file.write(pcm.tobytes())

    def close(self):
        self._write(self.processor.process(np.zeros((0, 2), np.float32), final=True))
        self.file.close()


def gap(rng):
    """The join between two items: its own length and its own floor."""
    r = rng.random()
    seconds = rng.uniform(0.04, 0.2) if r < 0.6 else rng.uniform(0.2, 0.5) if r < 0.9 else rng.uniform(0.5, 0.8)
    x = dsp.silence(seconds)
    if rng.random() < 0.5:
        noise = dsp.pink(rng, len(x)) if rng.random() < 0.5 else rng.standard_normal((len(x), 2)).astype(np.float32)
        noise = dsp.butter(noise, "lowpass", rng.uniform(4000, 16000))
        noise = noise / (np.sqrt(np.mean(noise ** 2)) + 1e-12) * dsp.db(rng.uniform(-80, -50))
        x = dsp.fade(noise, 0.005, 0.005)
    return x


def spot_length(rng):
    nominal = float(rng.choice(SOLD))
    frames = int(rng.choice([0, 0, 0, 1, -1, 2, -2, 3, -3, 4, -4]))
    return nominal + frames * 0.04


class Channel:
    """The break material of one channel: its idents, sponsors and spot pool."""

    def __init__(self, ws, rng, programme):
        self.ws, self.programme = ws, programme
        self.lang = rng.choice(["de", "de", "fr", "nl", "it"])
        self.station = rng.choice(["Kanal ", "Télé ", "RTV ", "Canale ", "TV "]) + content.name(rng)
        self.idents = [(int(rng.integers(1 << 30)), rng.uniform(2, 8)) for _ in range(int(rng.integers(2, 4)))]
        self.sponsor = [(int(rng.integers(1 << 30)), rng.uniform(5, 8)) for _ in range(2)]
        self.pool = [(int(rng.integers(1 << 30)), spot_length(rng)) for _ in range(40)]
        self.mono = rng.random() < 0.5

    def plan(self, rng, minutes):
        """Items of one break, each (kind, seconds, builder)."""
        ws, target = self.ws, minutes * 60
        items = []
        sponsored = rng.random() < 0.6
        if sponsored:
            seed, length = self.sponsor[0]
            items.append(("billboard", length, lambda s=seed, l=length: content.billboard(ws, s, l, self.lang)))
        seed, length = self.idents[int(rng.integers(len(self.idents)))]
        items.append(("ident", length, lambda s=seed, l=length: content.ident(ws, s, l, self.station, self.lang)))
        body = 0.0
        closing = 16.0 if sponsored else 8.0
        while body + closing < target - 10:
            if rng.random() < 0.15:
                seed, length = int(rng.integers(1 << 30)), round(rng.uniform(8, 70), 2)
                items.append(("promo", length,
                              lambda s=seed, l=length: content.promo(ws, s, l, self.lang, self.programme)))
            else:
                seed, length = self.pool[int(rng.integers(len(self.pool)))]
                items.append(("spot", length, lambda s=seed, l=length: content.spot(ws, s, l, self.lang)))
            body += length
        seed, length = self.idents[int(rng.integers(len(self.idents)))]
        items.append(("ident", length, lambda s=seed, l=length: content.ident(ws, s, l, self.station, self.lang)))
        if sponsored:
            seed, length = self.sponsor[1]
            items.append(("billboard", length, lambda s=seed, l=length: content.billboard(ws, s, l, self.lang)))
        return items


def render_break(rng, channel, plan, mono):
    """Audio of each item of a break and the gaps between them."""
    correlation = rng.uniform(0.985, 0.995)
    out = []
    for i, (kind, seconds, build) in enumerate(plan):
        x = build()
        if mono:
            x = dsp.near_mono(rng, x, correlation)
        out.append((x, kind))
        if i + 1 < len(plan):
            g = gap(rng)
            out.append((dsp.near_mono(rng, g, correlation) if mono else g, "gap"))
    return out


def breaks_of(items):
    """Breaks from the item list: each opens at the middle of the gap before
    its first item and closes at the middle of the gap after its last."""
    result, current = [], None
    for i, (start, end, kind) in enumerate(items):
        if kind in BREAK_KINDS:
            if current is None:
                before = items[i - 1] if i > 0 else None
                s = (before[0] + before[1]) / 2 if before and before[2] == "gap" else start
                current = {"start": s, "spots": 0}
            if kind == "spot":
                current["spots"] += 1
        elif kind != "gap" and current is not None:
            before = items[i - 1]
            current["end"] = (before[0] + before[1]) / 2 if before[2] == "gap" else start
            result.append(current)
            current = None
    if current is not None:
        current["end"] = items[-1][1]
        result.append(current)
    return result


def encoder_args(rng, codec):
    if codec == "ac3":
        rate = int(rng.choice([192, 224, 256, 384]))
        return ["-c:a", "ac3", "-b:a", f"{rate}k"], f"AC-3 {rate} kb/s", "ac3.ts"
    rate = int(rng.choice([192, 224, 256]))
    return ["-c:a", "mp2", "-b:a", f"{rate}k"], f"MP2 {rate} kb/s", "mp2.ts"


def measure_delay(pcm_path, media_path, seconds):
    """Offset of the decoded emission against the PCM that went in, and the
    decoded length, both in samples."""
    proc = subprocess.Popen(["ffmpeg", "-v", "error", "-nostdin", "-i", media_path,
                             "-f", "s16le", "-ac", "2", "-ar", str(RATE), "-"], stdout=subprocess.PIPE)
    head, total, want = [], 0, int(seconds * RATE) * 4
    while True:
        chunk = proc.stdout.read(1 << 20)
        if not chunk:
            break
        if sum(len(c) for c in head) < want:
            head.append(chunk)
        total += len(chunk)
    if proc.wait() != 0:
        raise RuntimeError(f"decoding {media_path} failed")
    decoded = np.frombuffer(b"".join(head)[:want], dtype="<i2").reshape(-1, 2).astype(np.float64).mean(axis=1)
    source = np.memmap(pcm_path, dtype="<i2", mode="r")[: len(decoded) * 2]
    source = np.asarray(source, dtype=np.float64).reshape(-1, 2).mean(axis=1)
    n = min(len(decoded), len(source))
    a, b = decoded[:n], source[:n]
    size = 1 << int(np.ceil(np.log2(2 * n)))
    xc = np.fft.irfft(np.fft.rfft(a, size) * np.conj(np.fft.rfft(b, size)), size)
    lags = np.concatenate([xc[:4800], xc[-4800:]])
    lag_index = int(np.argmax(lags))
    lag = lag_index if lag_index < 4800 else lag_index - 9600
    peak = float(lags[lag_index] / (np.sqrt(np.sum(a * a) * np.sum(b * b)) + 1e-9))
    return lag, total // 4, peak


def make_recording(job):
    name, genre, minutes, nbreaks, starts_in, ends_in, seed, out_dir = job
    t0 = time.time()
    rng = np.random.default_rng(seed)
    tmp = tempfile.mkdtemp(prefix=f"{name}-")
    try:
        ws = sources.Workspace(tmp)
        lufs = rng.uniform(-28, -20)
        programme = content.Programme(ws, rng, genre, lufs)
        channel = Channel(ws, rng, programme)
        processor = dsp.StationProcessor(rng)
        dc = rng.uniform(-0.002, 0.002) if rng.random() < 0.5 else 0.0
        codec = "ac3" if name in ac3_names(seed) else "mp2"
        total = rng.uniform(*minutes) * 60
        count = int(rng.integers(nbreaks[0], nbreaks[1] + 1))
        break_minutes = [rng.uniform(2, 7) for _ in range(count)]
        # commercial time stays within about a third of the recording
        factor = min(1.0, 0.3 * total / 60 / max(1e-9, sum(break_minutes)))
        break_minutes = [max(2.0, m * factor) for m in break_minutes]
        if starts_in:
            break_minutes.insert(0, rng.uniform(2.5, 6))
        if ends_in:
            break_minutes.append(rng.uniform(2.5, 6))
        mono_breaks = [channel.mono and rng.random() < 0.7 for _ in break_minutes]
        if channel.mono and not any(mono_breaks):
            mono_breaks[0] = True
        # programme part lengths: the remainder split unevenly
        lead_cut = rng.uniform(0.25, 0.6) if starts_in else 0.0
        tail_cut = rng.uniform(0.3, 0.7) if ends_in else 1.0
        in_breaks = sum(break_minutes) * 60 - (lead_cut * break_minutes[0] * 60 if starts_in else 0) \
            - ((1 - tail_cut) * break_minutes[-1] * 60 if ends_in else 0)
        parts = count + 1
        shares = rng.uniform(0.6, 1.4, parts)
        part_seconds = list(np.maximum(240, shares / shares.sum() * (total - in_breaks)))

        pcm_path = os.path.join(tmp, "mix.pcm")
        writer = Writer(pcm_path, processor, dc)
        b = 0
        if starts_in:
            plan = channel.plan(rng, break_minutes[0])
            rendered = render_break(rng, channel, plan, mono_breaks[0])
            skip = int(lead_cut * sum(len(x) for x, _ in rendered))
            for x, kind in rendered:
                if skip >= len(x):
                    skip -= len(x)
                    continue
                writer.add(x[skip:], kind)
                skip = 0
            writer.add(gap(rng), "gap")
            b = 1
        for p, seconds in enumerate(part_seconds):
            for chunk in programme.part(seconds, opening=(p == 0)):
                writer.add(chunk, "programme")
            if b >= len(break_minutes):
                break
            writer.add(gap(rng), "gap")
            plan = channel.plan(rng, break_minutes[b])
            last = ends_in and b == len(break_minutes) - 1
            rendered = render_break(rng, channel, plan, mono_breaks[b])
            if last:
                keep = int(tail_cut * sum(len(x) for x, _ in rendered))
                for x, kind in rendered:
                    if keep <= 0:
                        break
                    writer.add(x[:keep], kind)
                    keep -= len(x)
                b += 1
                break
            for x, kind in rendered:
                writer.add(x, kind)
            writer.add(gap(rng), "gap")
            b += 1
        writer.close()

        args, codec_text, ext = encoder_args(rng, codec)
        media = os.path.join(out_dir, f"{name}.{ext}")
        sources.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "s16le", "-ar", str(RATE), "-ac", "2",
                     "-i", pcm_path] + args + ["-f", "mpegts", media])
        lag, decoded, peak = measure_delay(pcm_path, media, 120)
        if peak < 0.8:
            raise RuntimeError(f"{name}: decoded audio does not match its mix (correlation {peak:.2f})")
        shift = lag / RATE
        duration = decoded / RATE

        items = []
        for s, e, k in writer.items:
            if items and k == "programme" and items[-1][2] == "programme":
                items[-1][1] = e / RATE + shift  # scenes of one programme part
            else:
                items.append([s / RATE + shift, e / RATE + shift, k])
        items[0][0] = 0.0
        items[-1][1] = max(items[-1][1], duration)
        breaks = breaks_of(items)
        for br in breaks:
            br["start"] = round(max(0.0, br["start"]), 4)
            br["end"] = round(min(duration, br["end"]), 4)
        if breaks and breaks[-1]["end"] > duration - 0.05 and ends_in:
            breaks[-1]["end"] = round(duration, 4)
        truth = {
            "name": name,
            "style": STYLE,
            "description": (f"{genre}, programme at {lufs:.1f} LUFS, {len(breaks)} break(s)"
                            f"{', starts inside a break' if starts_in else ''}"
                            f"{', ends inside a break' if ends_in else ''}; station {channel.station}; "
                            f"near-mono breaks {sum(mono_breaks)} of {len(mono_breaks)}; "
                            f"processor {processor.describe()}; DC {dc:+.4f}; {codec_text} in MPEG-TS; "
                            f"decoded audio lags the mix by {lag} samples"),
            "sampleRate": RATE,
            "durationSeconds": round(duration, 4),
            "breaks": breaks,
            "items": [{"start": round(max(0.0, s), 4), "end": round(min(duration, e), 4), "kind": k}
                      for s, e, k in items if k != "gap"],
        }
        with open(os.path.join(out_dir, f"{name}.truth.json"), "w", encoding="utf-8") as f:
            json.dump(truth, f, indent=1)
        return f"{name}: {duration / 60:.1f} min, {len(breaks)} breaks, {codec_text}, lag {lag} samples, " \
               f"{time.time() - t0:.0f} s"
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def ac3_names(seed):
    """One or two recordings of a set go out in AC-3; the set's seed picks which."""
    base = seed - seed % 100
    rng = np.random.default_rng(base + 99)
    names = [r[0] for r in RECIPE if r[1] != "film"]
    return set(rng.choice(names, int(rng.integers(1, 3)), replace=False))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seeds", choices=sorted(SEEDS), required=True)
    parser.add_argument("out_dir")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--only")
    a = parser.parse_args()
    for tool in ("ffmpeg", "ffprobe", "espeak-ng", "fluidsynth"):
        if shutil.which(tool) is None:
            sys.exit(f"make_recordings: {tool} is not installed")
    if not (sources.MUSIC and sources.MIDI and sources.PHONE and sources.SFX and sources.FONTS):
        sys.exit("make_recordings: the music, MIDI, telephone-voice or sound-effect files are missing")
    os.makedirs(a.out_dir, exist_ok=True)
    base = SEEDS[a.seeds]
    jobs = [(r[0], r[1], r[2], r[3], r[4], r[5], base + i, a.out_dir) for i, r in enumerate(RECIPE)]
    if a.only:
        jobs = [j for j in jobs if j[0] == a.only]
        if not jobs:
            sys.exit(f"make_recordings: no recording called {a.only}")
    workers = max(1, min(4, a.jobs))
    failed = False
    with ProcessPoolExecutor(max_workers=workers) as pool:
        futures = [(j[0], pool.submit(make_recording, j)) for j in jobs]
        for name, fut in futures:
            try:
                print(fut.result(), flush=True)
            except Exception as e:  # report every failure, then fail the run
                print(f"make_recordings: {name} failed: {type(e).__name__}: {e}", file=sys.stderr, flush=True)
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
