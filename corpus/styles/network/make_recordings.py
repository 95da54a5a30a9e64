#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Labelled recordings of a North-American commercial network.

    make_recordings.py --seeds design|fresh OUT_DIR [--jobs N] [--only NAME]
    make_recordings.py --check-delay [--jobs N]

Each recording is planned as a list of parts (programme, gaps, spots,
promos, idents, billboards), rendered part by part, run through the
station's processing (wideband leveller, three-band compressor, peak
limiter), given the chain's DC fault where it has one, and encoded to AC-3
or MP2 in MPEG-TS. The truth is written from the plan.
"""
import argparse
import json
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy import signal

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content  # noqa: E402
import sounds as s  # noqa: E402
from sounds import SR  # noqa: E402

STYLE = "network"
SEED_BASE = {"design": 7100, "fresh": 93400}
FRAME = 1001 / 30000.0

# name, genre, minutes, options
RECIPE = [
    ("net-01-football", "sports", (24, 32), {"sport": "football"}),
    ("net-02-latenight", "talk", (18, 24), {}),
    ("net-03-sitcom", "sitcom", (14, 20), {"ends_in_break": True}),
    ("net-04-evening-news", "news", (14, 20), {"starts_in_break": True}),
    ("net-05-hoops", "sports", (13, 18), {"sport": "basketball", "never_silent": True, "codec": "mp2"}),
    ("net-06-soccer", "sports", (12, 16), {"sport": "soccer", "no_breaks": True}),
    ("net-07-daytime-talk", "talk", (12, 16), {"codec": "mp2", "dc": True}),
    ("net-08-morning-news", "news", (12, 15), {"dc": True}),
    ("net-09-comedy", "sitcom", (12, 15), {"maybe_dc": True}),
]

SPOT_LENGTHS = [15, 30, 10, 20, 45, 60]
SPOT_WEIGHTS = [0.42, 0.38, 0.06, 0.07, 0.04, 0.03]


# ---------------------------------------------------------------- plan
def boundary(rng, cut_share, never_silent):
    """The join between two items: a hard cut or a gap with its own length and floor."""
    if never_silent or rng.random() < cut_share:
        return {"kind": "gap", "n": 0, "floor": "cut"}
    seconds = rng.uniform(0.005, 0.12) if rng.random() < 0.75 else rng.uniform(0.12, 0.3)
    floor = ["zero", "noise", "ringout"][rng.choice(3, p=[0.4, 0.3, 0.3])]
    return {"kind": "gap", "n": int(round(seconds * SR)), "floor": floor, "floor_db": rng.uniform(-78, -58)}


def plan_break(rng, minutes_range, genre, cut_share, never_silent):
    """The items of one break, 1.5 to 4 minutes of spots, promos, idents and billboards."""
    target = rng.uniform(*minutes_range) * 60
    items = []
    if rng.random() < 0.45:
        items.append(("ident", rng.uniform(2, 8)))
    if genre == "sports" and rng.random() < 0.5:
        items.append(("billboard", rng.uniform(5, 8)))
    body = []
    total = sum(d for _, d in items)
    promos = int(rng.integers(0, 3))
    while total < target - 8:
        if promos and rng.random() < 0.3:
            d = rng.uniform(7, 40)
            body.append(("promo", d))
            promos -= 1
        else:
            nominal = SPOT_LENGTHS[rng.choice(len(SPOT_LENGTHS), p=SPOT_WEIGHTS)]
            d = nominal + int(rng.integers(-3, 3)) * FRAME
            body.append(("spot", d))
        total += d
    items += body
    if rng.random() < 0.35:
        items.append(("ident", rng.uniform(2, 6)))
    elif genre == "sports" and rng.random() < 0.4:
        items.append(("billboard", rng.uniform(5, 8)))
    return [{"kind": k, "n": int(round(d * SR))} for k, d in items]


def plan_recording(name, genre, minutes, options, rng):
    duration = rng.uniform(*minutes) * 60
    never_silent = options.get("never_silent", False)
    cut_share = rng.uniform(0.15, 0.35)
    brk_range = (1.5, 4.0)
    parts = []

    def add_break():
        for i, item in enumerate(plan_break(rng, brk_range, genre, cut_share, never_silent)):
            parts.append(boundary(rng, cut_share, never_silent))
            parts.append(item)
        parts.append(boundary(rng, cut_share, never_silent))

    def add_programme(seconds):
        parts.append({"kind": "programme", "n": int(round(seconds * SR)),
                      "opening": "fade" if rng.random() < 0.4 else "cut",
                      "closing": "fade" if rng.random() < 0.45 else "cut"})

    crop_start = 0
    if options.get("no_breaks"):
        add_programme(duration)
    else:
        if options.get("starts_in_break"):
            add_break()
            first_break = sum(p["n"] for p in parts)
            crop_start = int(first_break * rng.uniform(0.25, 0.75))
        elapsed = lambda: (sum(p["n"] for p in parts) - crop_start) / SR  # noqa: E731
        first = not options.get("starts_in_break")
        breaks = 1 if options.get("starts_in_break") else 0
        while True:
            remaining = duration - elapsed()
            if options.get("ends_in_break") and remaining <= 12 * 60:
                add_programme(max(remaining - rng.uniform(40, 90), 90))
                add_break()
                parts.pop()              # the recording stops inside this break
                break
            if not options.get("ends_in_break") and remaining <= 15 * 60 and (breaks or remaining < 7 * 60):
                add_programme(remaining)
                break
            if first:
                seg = rng.uniform(1.5, min(10, remaining / 60 - 6)) * 60
            else:
                seg = rng.uniform(6, max(6.1, min(15, remaining / 60 - 7))) * 60
            first = False
            add_programme(seg)
            add_break()
            breaks += 1
    total = sum(p["n"] for p in parts)
    crop_end = total
    if options.get("ends_in_break"):
        last_break_start = total
        for p in reversed(parts):
            if p["kind"] == "programme":
                break
            last_break_start -= p["n"]
        crop_end = last_break_start + int((total - last_break_start) * rng.uniform(0.3, 0.8))
    return parts, crop_start, crop_end


# Samples the encoder puts before the first input sample in the decoded stream (measured with
# --check-delay: 5.33 ms for AC-3, 10.02 ms for MP2). The truth is given in decoded time.
CODEC_DELAY = {"ac3": 256, "mp2": 481}


def truth_of(name, description, parts, crop_start, crop_end, delay=0):
    """Breaks and items in seconds from the first decoded sample of the recording."""
    breaks, items = [], []
    t = -crop_start
    open_break = None
    for i, p in enumerate(parts):
        start, end = t, t + p["n"]
        t = end
        if p["kind"] == "gap":
            continue
        clip_start, clip_end = max(start, 0), min(end, crop_end - crop_start)
        if clip_end > clip_start:
            items.append({"start": clip_start / SR, "end": clip_end / SR, "kind": p["kind"]})
        in_break = p["kind"] != "programme"
        gap_before = parts[i - 1]["n"] if i > 0 and parts[i - 1]["kind"] == "gap" else 0
        if in_break and open_break is None:
            open_break = {"start": start - gap_before / 2, "spots": 0}
        if in_break and p["kind"] == "spot" and start < crop_end - crop_start and end > 0:
            open_break["spots"] += 1
        if not in_break and open_break is not None:
            open_break["end"] = start - gap_before / 2
            breaks.append(open_break)
            open_break = None
    if open_break is not None:
        open_break["end"] = crop_end - crop_start
        breaks.append(open_break)
    duration = crop_end - crop_start
    out = []
    for b in breaks:
        bs, be = max(b["start"], 0), min(b["end"], duration)
        if be > bs:
            out.append({"start": bs, "end": be, "spots": b["spots"]})
    # shift into decoded time: what lies at the recording's start stays at 0, its end moves with the delay
    shift = lambda v: 0.0 if v <= 0 else round((v + delay) / SR, 4)  # noqa: E731
    for b in out:
        b["start"], b["end"] = shift(b["start"]), shift(b["end"])
    for it in items:
        it["start"], it["end"] = shift(it["start"] * SR), shift(it["end"] * SR)
    return {"name": name, "style": STYLE, "description": description, "sampleRate": SR,
            "durationSeconds": round((duration + delay) / SR, 4), "breaks": out, "items": items}


# ---------------------------------------------------------------- station processing
class StationProcessor:
    """The transmitter's processing: a gated wideband leveller, a three-band compressor and a
    peak limiter, linked across the channels, run chunk by chunk with its state kept."""

    BLOCK = 240

    def __init__(self, rng):
        self.target = rng.uniform(-22, -18)            # leveller target, dBFS RMS
        self.strength = rng.uniform(0.35, 0.9)
        self.max_gain = rng.uniform(6, 12)
        self.gate = rng.uniform(-50, -42)
        self.tau = rng.uniform(1.5, 5.0)
        self.power = 10 ** (self.target / 10)
        self.agc_db = 0.0
        f1, f2 = rng.uniform(120, 300), rng.uniform(1800, 5000)
        self.sos = [signal.butter(2, f1 / (SR / 2), output="sos"), signal.butter(2, f2 / (SR / 2), output="sos")]
        self.zi = [np.zeros((1, 2, 2)), np.zeros((1, 2, 2))]
        self.bands = []
        for _ in range(3):
            self.bands.append({"thr": self.target - rng.uniform(4, 12), "ratio": rng.uniform(2.5, 6),
                               "att": np.exp(-self.BLOCK / (rng.uniform(0.003, 0.02) * SR)),
                               "rel": np.exp(-self.BLOCK / (rng.uniform(0.08, 0.4) * SR)), "g": 0.0,
                               "makeup": rng.uniform(1, 5)})
        self.ceiling = s.db(rng.uniform(-1.5, -0.3))
        self.lim_rel = np.exp(-48 / (rng.uniform(0.03, 0.15) * SR))
        self.lim_g = 1.0
        self.trim = s.db(rng.uniform(-1, 2))

    def _gain_curve(self, values, n):
        nb = len(values)
        return np.interp(np.arange(n), np.arange(nb) * self.BLOCK + self.BLOCK / 2, values).astype(np.float32)

    def process(self, x):
        n = len(x)
        nb = n // self.BLOCK
        assert nb * self.BLOCK == n
        # leveller
        p = np.mean(np.square(x).reshape(nb, self.BLOCK, 2), axis=(1, 2))
        c = np.exp(-self.BLOCK / (self.tau * SR))
        gate = 10 ** (self.gate / 10)
        g = np.empty(nb)
        for i, v in enumerate(p.tolist()):
            if v > gate:
                self.power = c * self.power + (1 - c) * v
                want = np.clip((self.target - 10 * np.log10(self.power)) * self.strength, -self.max_gain, self.max_gain)
                self.agc_db += (want - self.agc_db) * (1 - c)
            g[i] = self.agc_db
        x = x * s.db(self._gain_curve(g, n))[:, None]
        # three bands
        low, self.zi[0] = signal.sosfilt(self.sos[0], x, axis=0, zi=self.zi[0])
        rest = x - low
        mid, self.zi[1] = signal.sosfilt(self.sos[1], rest, axis=0, zi=self.zi[1])
        high = rest - mid
        out = np.zeros_like(x)
        for band, y in zip(self.bands, (low, mid, high)):
            lv = 10 * np.log10(np.mean(np.square(y).reshape(nb, self.BLOCK, 2), axis=(1, 2)) + 1e-12)
            target = -np.maximum(lv - band["thr"], 0) * (1 - 1 / band["ratio"])
            gb = np.empty(nb)
            cur = band["g"]
            for i, t in enumerate(target.tolist()):
                k = band["att"] if t < cur else band["rel"]
                cur = t + k * (cur - t)
                gb[i] = cur
            band["g"] = cur
            out += y * s.db(self._gain_curve(gb + band["makeup"], n))[:, None]
        out *= self.trim
        # peak limiter, 1 ms blocks, looking one block ahead
        lb = 48
        m = n // lb
        peak = np.max(np.abs(out[:m * lb]).reshape(m, lb * 2), axis=1)
        want = np.minimum(1.0, self.ceiling / np.maximum(peak, 1e-9))
        want = np.minimum(want, np.concatenate([want[1:], want[-1:]]))
        gl = np.empty(m)
        cur = self.lim_g
        for i, w in enumerate(want.tolist()):
            cur = w if w < cur else w + self.lim_rel * (cur - w)
            gl[i] = cur
        self.lim_g = cur
        curve = np.repeat(gl, lb)
        out[:m * lb] *= curve[:, None]
        return np.clip(out, -self.ceiling, self.ceiling).astype(np.float32)


# ---------------------------------------------------------------- rendering
class Writer:
    """Collects rendered audio, processes it in fixed chunks and feeds the encoder."""

    CHUNK = SR * 10

    def __init__(self, processor, encoder, dc, crop_start, crop_end):
        self.proc = processor
        self.enc = encoder
        self.dc = dc
        self.pending = []
        self.pending_n = 0
        self.position = 0          # virtual sample position of the next sample handed in
        self.crop_start, self.crop_end = crop_start, crop_end
        self.written = 0

    def add(self, x):
        start, end = self.position, self.position + len(x)
        self.position = end
        lo, hi = max(start, self.crop_start), min(end, self.crop_end)
        if hi <= lo:
            return
        x = x[lo - start:hi - start]
        self.pending.append(x.astype(np.float32))
        self.pending_n += len(x)
        while self.pending_n >= self.CHUNK:
            self._flush(self.CHUNK)

    def _flush(self, n):
        data = np.concatenate(self.pending) if len(self.pending) > 1 else self.pending[0]
        chunk, rest = data[:n], data[n:]
        self.pending = [rest] if len(rest) else []
        self.pending_n = len(rest)
        pad = (-len(chunk)) % StationProcessor.BLOCK
        y = self.proc.process(np.concatenate([chunk, np.zeros((pad, 2), np.float32)]) if pad else chunk)[:len(chunk)]
        y = y + self.dc
        pcm = np.clip(np.round(y * 32767), -32768, 32767).astype("<i2")
        self.enc.stdin.write(pcm.tobytes())
        self.written += len(pcm)

    def close(self):
        if self.pending_n:
            self._flush(self.pending_n)


def encoder_command(codec, bitrate, path):
    enc = ["-c:a", "ac3"] if codec == "ac3" else ["-c:a", "mp2"]
    return ["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "s16le", "-ar", str(SR), "-ac", "2", "-i", "pipe:0",
            *enc, "-b:a", "%dk" % bitrate, "-f", "mpegts", path]


def gap_audio(rng, part, previous_tail):
    n = part["n"]
    if n == 0 or part["floor"] == "zero":
        return np.zeros((n, 2), np.float32)
    if part["floor"] == "noise":
        x = s.filt(s.pink(rng, n + 200, 2), "lowpass", rng.uniform(2000, 12000))[200:]
        x = x / (np.std(x) + 1e-9) * s.db(part["floor_db"])
        return s.fade(x, min(0.02, n / SR / 3), min(0.02, n / SR / 3))
    # the previous item's sound ringing out through the next item's start
    tail = previous_tail if previous_tail is not None else np.zeros((480, 2), np.float32)
    ir = s.reverb_ir(rng, rng.uniform(0.2, 0.8), seconds=n / SR + 0.05)
    wet = s.reverb(tail, ir, 1.0)[len(tail):len(tail) + n]
    level = s.rms_db(tail) - rng.uniform(10, 25)
    wet = wet / (np.sqrt(np.mean(wet ** 2)) + 1e-9) * s.db(level) if len(wet) else wet
    return s.fit(wet.astype(np.float32), n)


def render(job):
    index, name, genre, minutes, options, seed_set, out_dir = job
    began = time.time()
    rng = np.random.default_rng([SEED_BASE[seed_set], index])
    parts, crop_start, crop_end = plan_recording(name, genre, minutes, options, rng)
    codec = options.get("codec", "ac3")
    bitrate = int(rng.choice([192, 224, 256])) if codec == "mp2" else int(rng.choice([192, 224, 256, 320, 384, 448]))
    dc = 0.0
    if options.get("dc") or (options.get("maybe_dc") and rng.random() < 0.5):
        dc = float(rng.uniform(0.005, 0.015) * rng.choice([-1, 1]))
    never_silent = options.get("never_silent", False)
    media = os.path.join(out_dir, "%s.%s.ts" % (name, codec))
    description = "%s on a commercial network, %s %d kb/s in MPEG-TS%s%s" % (
        {"sports": "%s game" % options.get("sport", "sports"), "talk": "talk show", "sitcom": "sitcom with laugh track",
         "news": "local news"}[genre], "AC-3" if codec == "ac3" else "MP2", bitrate,
        ", DC offset %.2f %% of full scale" % (dc * 100) if dc else "",
        ", a channel that never goes silent between items" if never_silent else "")
    tmp = tempfile.mkdtemp(prefix="net-")
    try:
        lib = s.Library(rng, tmp)
        show = content.GENRES[genre](rng, lib, never_silent, **({"sport": options["sport"]} if genre == "sports" else {}))
        station = content.Station(rng, lib)
        proc = StationProcessor(rng)
        enc = subprocess.Popen(encoder_command(codec, bitrate, media), stdin=subprocess.PIPE)
        writer = Writer(proc, enc, dc, crop_start, crop_end)
        tail = None
        for part in parts:
            kind, n = part["kind"], part["n"]
            if writer.position + n <= crop_start or writer.position >= crop_end:
                writer.position += n
                continue
            if kind == "programme":
                for x in show.scenes(n / SR, part["opening"], part["closing"]):
                    writer.add(x)
                    tail = x[-SR // 5:]
                continue
            if kind == "gap":
                x = gap_audio(rng, part, tail)
            elif kind == "spot":
                x = content.spot(rng, lib, n / SR, never_silent)
            elif kind == "promo":
                x = content.promo(rng, lib, n / SR, station, never_silent)
            elif kind == "ident":
                x = content.ident(rng, lib, n / SR, station, never_silent)
            else:
                x = content.billboard(rng, lib, n / SR, station, never_silent)
            x = s.fit(x, n)
            writer.add(x)
            if kind != "gap" and n:
                tail = x[-SR // 5:]
        writer.close()
        enc.stdin.close()
        if enc.wait() != 0:
            raise RuntimeError("encoder failed for " + name)
        truth = truth_of(name, description, parts, crop_start, crop_end, CODEC_DELAY[codec])
        if writer.written != crop_end - crop_start:
            raise RuntimeError("%s: wrote %d samples, planned %d" % (name, writer.written, crop_end - crop_start))
        with open(os.path.join(out_dir, name + ".truth.json"), "w", encoding="utf-8") as f:
            json.dump(truth, f, indent=1)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return name, truth["durationSeconds"], len(truth["breaks"]), time.time() - began


# ---------------------------------------------------------------- delay check
def check_delay(codec, bitrate, seed):
    """Puts a click at 2.000 s of a quiet tone bed, runs processing and encoder, and finds it in the decode."""
    rng = np.random.default_rng(seed)
    tmp = tempfile.mkdtemp(prefix="net-delay-")
    try:
        n = 6 * SR
        x = np.zeros((n, 2), np.float32)
        x += s.room_tone(rng, n, -60)
        click = 2 * SR
        x[click:click + 48] += 0.5
        path = os.path.join(tmp, "probe.ts")
        enc = subprocess.Popen(encoder_command(codec, bitrate, path), stdin=subprocess.PIPE)
        writer = Writer(StationProcessor(rng), enc, 0.0, 0, n)
        writer.add(x)
        writer.close()
        enc.stdin.close()
        enc.wait()
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "2", "-ar", str(SR), "pipe:1"],
                             capture_output=True, check=True).stdout
        y = np.frombuffer(raw, "<i2").reshape(-1, 2).astype(np.float32).mean(axis=1)
        env = np.abs(y)
        found = int(np.argmax(env[SR:4 * SR] > 0.5 * env[SR:4 * SR].max())) + SR
        return (found - click) / SR * 1000.0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seeds", choices=sorted(SEED_BASE))
    parser.add_argument("out_dir", nargs="?")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--only")
    parser.add_argument("--check-delay", action="store_true", help="measure the chain's delay and exit")
    args = parser.parse_args()
    try:
        s.check_material()
        if args.check_delay:
            for codec, rate in (("ac3", 192), ("ac3", 448), ("mp2", 192), ("mp2", 256)):
                print("%s %d kb/s: click decoded %.2f ms after its planned time" % (codec, rate, check_delay(codec, rate, 5)))
            return 0
        if not args.seeds or not args.out_dir:
            parser.error("--seeds and OUT_DIR are required")
        os.makedirs(args.out_dir, exist_ok=True)
        jobs = [(i + 1, name, genre, minutes, options, args.seeds, args.out_dir)
                for i, (name, genre, minutes, options) in enumerate(RECIPE) if not args.only or args.only == name]
        if not jobs:
            raise RuntimeError("no recording named %s" % args.only)
        jobs.sort(key=lambda j: -j[3][1])
        workers = max(1, min(args.jobs, 4, len(jobs)))
        began = time.time()
        if workers == 1:
            results = [render(j) for j in jobs]
        else:
            with multiprocessing.Pool(workers) as pool:
                results = pool.map(render, jobs, chunksize=1)
        for name, seconds, breaks, took in sorted(results):
            print("%-24s %7.1f s  %d breaks  rendered in %.0f s" % (name, seconds, breaks, took))
        print("total %.1f min of audio in %.0f s" % (sum(r[1] for r in results) / 60, time.time() - began))
        return 0
    except Exception as error:  # noqa: BLE001
        print("make_recordings: %s: %s" % (type(error).__name__, error), file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
