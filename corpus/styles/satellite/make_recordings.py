#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Labelled synthetic recordings of a satellite/cable channel package.

    make_recordings.py --seeds design|fresh OUT_DIR [--jobs N] [--only NAME]

Each recording is assembled from programme parts and commercial breaks,
passed through the station's processing (gated level control, compressor,
limiter), quantised to 16 bits and encoded to AAC in MPEG-TS or .m4a.
For each recording OUT_DIR gets the media file and NAME.truth.json.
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
import traceback
import wave

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402

import content  # noqa: E402
import dsp  # noqa: E402
import sources  # noqa: E402

STYLE = "satellite"
SEEDS = {"design": 7100, "fresh": 9300}
TS_PRIMING = 1024  # samples ffmpeg's AAC encoder puts before the audio in ADTS

# genre, name, duration range in minutes, fixed features
SLOTS = [
    ("music", "sat-01-music", (20, 26), {}),
    ("news", "sat-02-news", (12, 15), {"start_in_break": True}),
    ("film", "sat-03-film", (40, 44), {"breaks": 0}),
    ("magazine", "sat-04-magazine", (15, 19), {"layout": "mono_breaks"}),
    ("drama", "sat-05-drama", (17, 21), {"end_in_break": True}),
    ("music", "sat-06-charts", (12, 14), {"straight_cuts": True, "layout": "near_mono"}),
    ("news", "sat-07-news", (12, 14), {"dc": True, "layout": "stereo"}),
    ("drama", "sat-08-soap", (12, 15), {"start_in_break": True, "end_in_break": True}),
    ("magazine", "sat-09-docu", (12, 14), {}),
]
MAX_TOTAL_MINUTES = 176.0


def plan_set(which):
    """Per-recording choices of one seed set (rate, codec, layout...)."""
    base = SEEDS[which]
    rng = np.random.default_rng(base)
    rates = [44100] * 4 + [48000] * 5
    rng.shuffle(rates)
    containers = ["ts"] * 5 + ["m4a"] * 4
    rng.shuffle(containers)
    specs = []
    for i, (genre, name, minutes, fixed) in enumerate(SLOTS):
        spec = {
            "index": i, "genre": genre, "name": name, "seed": base + 1 + i,
            "minutes": float(rng.uniform(*minutes)), "rate": rates[i], "container": containers[i],
            "bitrate": int(rng.choice([96, 112, 128])),
            "layout": str(rng.choice(["stereo", "mono_breaks", "near_mono"], p=[0.4, 0.4, 0.2])),
            "processor": str(rng.choice(["off", "light", "heavy"], p=[0.25, 0.4, 0.35])),
            "prog_offset": float(rng.uniform(-8, 4)),
            "start_in_break": False, "end_in_break": False, "straight_cuts": False, "dc": False,
            "breaks": None,
        }
        spec.update(fixed)
        specs.append(spec)
    total = sum(s["minutes"] for s in specs)
    if total > MAX_TOTAL_MINUTES:
        for s in specs:
            s["minutes"] = max(12.2, s["minutes"] * MAX_TOTAL_MINUTES / total)
    return specs


class Timeline:
    """Appends pieces to a raw float32 stereo file and remembers them."""

    def __init__(self, path, sr):
        self.f = open(path, "wb")
        self.sr = sr
        self.pos = 0
        self.pieces = []  # (kind, start, length); kind "gap" for gaps

    def item(self, x, kind):
        x = np.ascontiguousarray(x, np.float32)
        self.f.write(x.tobytes())
        self.pieces.append((kind, self.pos, len(x)))
        self.pos += len(x)

    def gap(self, x):
        if len(x) == 0:
            return
        self.f.write(np.ascontiguousarray(x, np.float32).tobytes())
        self.pieces.append(("gap", self.pos, len(x)))
        self.pos += len(x)

    def close(self):
        self.f.close()


BREAK_KINDS = {"spot", "promo", "trailer", "billboard", "ident"}


def breaks_of(pieces):
    """Breaks in samples: from the middle of the gap (or the cut) before the
    first break item to the middle of the gap (or cut) before the next
    programme part."""
    out, current = [], None
    for i, (kind, start, n) in enumerate(pieces):
        if kind in BREAK_KINDS:
            if current is None:
                before = pieces[i - 1] if i > 0 else None
                s = before[1] + before[2] / 2 if before and before[0] == "gap" else start
                current = {"start": s, "spots": 0}
            if kind == "spot":
                current["spots"] += 1
        elif kind != "gap" and current is not None:
            before = pieces[i - 1]
            current["end"] = before[1] + before[2] / 2 if before[0] == "gap" else start
            out.append(current)
            current = None
    if current is not None:
        last = pieces[-1]
        current["end"] = last[1] + last[2]
        out.append(current)
    return out


class Recording:
    def __init__(self, spec, scratch):
        self.spec = spec
        self.sr = spec["rate"]
        self.rng = np.random.default_rng(spec["seed"])
        self.mat = sources.Material(self.sr, scratch)
        self.ch = content.Channel(self.sr, self.rng, self.mat, spec["genre"], spec["prog_offset"])
        rng = self.rng
        # this channel's habits between items
        self.p_cut = rng.uniform(0.05, 0.25)
        self.gap_scale = rng.uniform(0.5, 1.5)
        self.floors = rng.dirichlet([3, 2, 1])  # zero, noise, tail
        self.near_mono_ratio = (0.003, 0.008)

    # ------------------------------------------------------------ gaps
    def gap_length(self, boundary=False):
        rng = self.rng
        if rng.random() < (self.p_cut if not boundary else self.p_cut * 0.7):
            return 0.0
        r = rng.random()
        if r < 0.55:
            s = rng.uniform(0.02, 0.2)
        elif r < 0.85:
            s = rng.uniform(0.2, 0.5)
        else:
            s = rng.uniform(0.5, 0.8)
        return min(0.8, s * self.gap_scale)

    def gap_audio(self, seconds, previous):
        rng, sr = self.rng, self.sr
        n = int(round(seconds * sr))
        if n == 0:
            return np.zeros((0, 2), np.float32)
        floor = rng.choice(["zero", "noise", "tail"], p=self.floors)
        if floor == "zero":
            return np.zeros((n, 2), np.float32)
        if floor == "noise":
            x = dsp.noise_floor(n, sr, rng, rng.uniform(-82, -60))
            return dsp.fade(x, 0.002, 0.002, sr)
        # the previous item's tail dying away
        m = min(len(previous), int(0.02 * sr))
        level = dsp.rms_db(previous[-m:]) if m else -60.0
        tau = rng.uniform(0.02, 0.12)
        env = np.exp(-np.arange(n) / (tau * sr)).astype(np.float32)
        x = dsp.noise_floor(n, sr, rng, max(-90.0, min(level - 6, -30.0)), "room") * env[:, None]
        return dsp.fade(x, 0, 0.003, sr)

    def emit(self, tl, x, kind, in_break):
        layout = self.spec["layout"]
        if layout == "near_mono" or (layout == "mono_breaks" and in_break):
            x = dsp.near_mono(x, self.rng, self.rng.uniform(*self.near_mono_ratio))
        tl.item(x, kind)
        return x

    # ------------------------------------------------------------ break
    def break_items(self, target):
        """Kinds and lengths (samples) of the items of one break."""
        rng, ch = self.rng, self.ch
        plan = []
        if rng.random() < 0.45:
            plan.append(("ident", None))
        if rng.random() < 0.3:
            plan.append(("billboard", rng.uniform(5, 8)))
        total = sum(8 if k == "ident" else s for k, s in plan)
        while total < target - 8:
            if rng.random() < 0.2:
                s = float(rng.uniform(8, 75)) if rng.random() < 0.8 else float(rng.uniform(75, 120))
                plan.append(("promo", s))
            else:
                s = float(rng.choice(content.SPOT_LENGTHS, p=content.SPOT_WEIGHTS))
                if rng.random() < 0.6:
                    s += content.FRAME * int(rng.integers(-3, 4))
                plan.append(("spot", s))
            total += s
        if rng.random() < 0.3:
            plan.append(("billboard", rng.uniform(5, 8)))
        if rng.random() < 0.4:
            plan.append(("ident", None))
        return plan

    def render_item(self, kind, seconds):
        ch = self.ch
        if kind == "ident":
            return ch.ident()
        n = ch.n(seconds)
        return {"spot": ch.spot, "promo": ch.promo, "billboard": ch.billboard}[kind](n)

    def write_break(self, tl, target, last_x):
        for j, (kind, seconds) in enumerate(self.break_items(target)):
            if j > 0:
                tl.gap(self.gap_audio(self.gap_length(), last_x))
            last_x = self.emit(tl, self.render_item(kind, seconds), kind, True)
        return last_x

    # ------------------------------------------------------------ whole
    def build(self, raw_path):
        spec, rng, sr, ch = self.spec, self.rng, self.sr, self.ch
        target = spec["minutes"] * 60.0
        genre = spec["genre"]
        if spec["breaks"] is not None:
            k = spec["breaks"]
        else:
            k = max(1, int(round(target / rng.uniform(420, 720))))
        lead = rng.uniform(100, 300) if spec["start_in_break"] else 0.0
        tail = rng.uniform(120, 360) if spec["end_in_break"] else 0.0
        lengths = [float(rng.uniform(60, 480)) for _ in range(k)]
        budget = 0.3 * target
        if sum(lengths) > budget:
            lengths = [max(60.0, l * budget / sum(lengths)) for l in lengths]
        tl = Timeline(raw_path, sr)
        crop0 = 0
        last_x = np.zeros((1, 2), np.float32)
        if lead:
            last_x = self.write_break(tl, lead, last_x)
            lead_n = tl.pos
            crop0 = int(lead_n * rng.uniform(0.15, 0.75))
        visible_tail = tail * rng.uniform(0.25, 0.75) if tail else 0.0
        prog_total = target - sum(lengths) - (tl.pos - crop0) / sr - visible_tail
        shares = rng.dirichlet([4.0] * (k + 1)) * 0.6 + 0.4 / (k + 1)
        parts = list(prog_total * shares)
        opening_p = 0.6 if genre in ("music", "news") else 0.35
        for i in range(k + 1):
            if tl.pos > 0:
                cut = spec["straight_cuts"]
                gap = 0.0 if cut else self.gap_length(True)
                tl.gap(self.gap_audio(gap, last_x))
            closing = "cut" if spec["straight_cuts"] else str(rng.choice(["fade", "natural", "cut"], p=[0.45, 0.35, 0.2]))
            if i == k:
                # the last part fills what the recording still needs
                seconds = target - (tl.pos - crop0) / sr - visible_tail
                if tail:
                    seconds -= 0.3
            else:
                seconds = parts[i]
            seconds = max(60.0, seconds)
            opening = (tl.pos > 0) and rng.random() < opening_p
            x = ch.programme(seconds, opening, closing)
            last_x = self.emit(tl, x, "programme", False)
            del x
            if i < k:
                gap = 0.0 if spec["straight_cuts"] else self.gap_length(True)
                tl.gap(self.gap_audio(gap, last_x))
                last_x = self.write_break(tl, lengths[i], last_x)
        if tail:
            gap = 0.0 if spec["straight_cuts"] else self.gap_length(True)
            tl.gap(self.gap_audio(gap, last_x))
            start = tl.pos
            self.write_break(tl, tail, last_x)
            crop1 = min(tl.pos - int(5 * sr), start + int(visible_tail * sr))
            crop1 = max(crop1, start + int(20 * sr))
        else:
            crop1 = tl.pos
        tl.close()
        return tl, crop0, crop1

    def station(self, raw, out_path, crop0, crop1, reference=None):
        """The station's processing, quantisation and the AAC encoder."""
        spec, rng, sr = self.spec, self.rng, self.sr
        x = np.memmap(raw, np.float32, "r+").reshape(-1, 2)
        block = int(0.01 * sr)
        chunk = block * 3000
        levels = np.concatenate([dsp.block_levels(x[s: s + chunk], block) for s in range(0, len(x), chunk)])
        gain = np.zeros(len(levels))
        proc = spec["processor"]
        if proc != "off":
            active = levels[levels > -50]
            ref = float(np.median(active)) if len(active) else -25.0
            span = rng.uniform(2, 4) if proc == "light" else rng.uniform(5, 9)
            gate = ref - rng.uniform(15, 25)
            up = 1 - np.exp(-1.0 / (rng.uniform(2, 6) * 100))
            down = 1 - np.exp(-1.0 / (rng.uniform(0.5, 2) * 100))
            smooth = 1 - np.exp(-1.0 / (rng.uniform(1.5, 3) * 100))
            g, short = 0.0, ref
            for i, lv in enumerate(levels):
                if lv > gate:
                    short += smooth * (lv - short)
                    want = min(span, max(-span, ref - short))
                    g += (down if want < g else up) * (want - g)
                gain[i] = g
            if proc == "heavy":
                gain += dsp.compressor_gain(levels + gain, ref + rng.uniform(0, 6), rng.uniform(2, 4),
                                            rng.uniform(0.5, 2), rng.uniform(10, 40))
        ceiling = rng.uniform(-1.5, -0.1)
        dc = 0.0
        if spec["dc"]:
            dc = float(rng.uniform(0.003, 0.008) * rng.choice([-1, 1]))
        start = crop0 + (TS_PRIMING if spec["container"] == "ts" else 0)
        fmt = ["-f", "mpegts"] if spec["container"] == "ts" else ["-f", "ipod"]
        cmd = ["ffmpeg", "-v", "error", "-y", "-f", "s16le", "-ar", str(sr), "-ac", "2", "-i", "-",
               "-c:a", "aac", "-b:a", "%dk" % spec["bitrate"]] + fmt + [out_path]
        enc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
        ref = None
        if reference:
            # the same 16-bit audio on the truth's time axis, for checking alignment
            ref = wave.open(reference, "wb")
            ref.setnchannels(2)
            ref.setsampwidth(2)
            ref.setframerate(sr)
        margin = int(0.1 * sr)
        for s in range(crop0, crop1, chunk):
            e = min(crop1, s + chunk)
            lo, hi = max(0, s - margin), min(len(x), e + margin)
            y = np.array(x[lo:hi])
            dsp.apply_block_gain(y, gain, block, lo)
            dsp.limit(y, sr, ceiling)
            y = y[s - lo: s - lo + (e - s)]
            if dc:
                y += np.float32(dc)
            q = np.clip(np.round(y * 32767.0), -32768, 32767).astype("<i2")
            if ref:
                ref.writeframes(q.tobytes())
            enc.stdin.write(q[max(0, start - s):].tobytes())
        enc.stdin.close()
        if ref:
            ref.close()
        if enc.wait() != 0:
            raise RuntimeError("ffmpeg failed encoding %s" % out_path)
        del x
        return dc

    def truth(self, tl, crop0, crop1, dc):
        spec, sr = self.spec, self.sr
        dur = (crop1 - crop0) / sr
        breaks = []
        for b in breaks_of(tl.pieces):
            s, e = (b["start"] - crop0) / sr, (b["end"] - crop0) / sr
            if e <= 0 or s >= dur:
                continue
            spots = sum(1 for kind, st, n in tl.pieces if kind == "spot"
                        and st + n > max(b["start"], crop0) and st < min(b["end"], crop1))
            breaks.append({"start": round(max(0.0, s), 4), "end": round(min(dur, e), 4), "spots": spots})
        items = []
        for kind, st, n in tl.pieces:
            if kind == "gap":
                continue
            s, e = (st - crop0) / sr, (st + n - crop0) / sr
            if e <= 0 or s >= dur:
                continue
            items.append({"start": round(max(0.0, s), 4), "end": round(min(dur, e), 4), "kind": kind})
        desc = ("%s on a satellite channel; %s layout; station processing %s; programme %+.1f dB "
                "against -23 LUFS spots; AAC %d kb/s in %s at %d Hz%s%s%s%s" % (
                    spec["genre"], spec["layout"].replace("_", " "), spec["processor"], spec["prog_offset"],
                    spec["bitrate"], "MPEG-TS" if spec["container"] == "ts" else "M4A", sr,
                    "; starts inside a break" if spec["start_in_break"] else "",
                    "; ends inside a break" if spec["end_in_break"] else "",
                    "; straight cuts into and out of breaks" if spec["straight_cuts"] else "",
                    "; DC offset %.4f" % dc if dc else ""))
        return {"name": spec["name"], "style": STYLE, "description": desc, "sampleRate": sr,
                "durationSeconds": round(dur, 4), "breaks": breaks, "items": items}


def make_one(args):
    try:
        return _make_one(args)
    except Exception as e:
        raise RuntimeError("%s: %s" % (args[0]["name"], traceback.format_exc())) from None


def _make_one(args):
    spec, out_dir, ref_dir = args
    began = time.time()
    scratch = tempfile.mkdtemp(prefix="sat-")
    try:
        rec = Recording(spec, scratch)
        raw = os.path.join(scratch, "timeline.f32")
        tl, crop0, crop1 = rec.build(raw)
        ext = "aac.ts" if spec["container"] == "ts" else "m4a"
        media = os.path.join(out_dir, "%s.%s" % (spec["name"], ext))
        reference = os.path.join(ref_dir, spec["name"] + ".reference.wav") if ref_dir else None
        dc = rec.station(raw, media, crop0, crop1, reference)
        truth = rec.truth(tl, crop0, crop1, dc)
        with open(os.path.join(out_dir, spec["name"] + ".truth.json"), "w", encoding="utf-8") as f:
            json.dump(truth, f, indent=1)
        return spec["name"], truth["durationSeconds"], len(truth["breaks"]), time.time() - began
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seeds", required=True, choices=sorted(SEEDS))
    ap.add_argument("out_dir")
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--only")
    ap.add_argument("--reference-dir", help="also write the encoder's 16-bit input, on the truth's time axis, as NAME.reference.wav here")
    a = ap.parse_args()
    specs = plan_set(a.seeds)
    if a.only:
        specs = [s for s in specs if s["name"] == a.only]
        if not specs:
            sys.exit("make_recordings: no recording named %s" % a.only)
    os.makedirs(a.out_dir, exist_ok=True)
    specs.sort(key=lambda s: -s["minutes"])
    if a.reference_dir:
        os.makedirs(a.reference_dir, exist_ok=True)
    work = [(s, a.out_dir, a.reference_dir) for s in specs]
    began = time.time()
    try:
        if a.jobs > 1:
            with multiprocessing.Pool(min(a.jobs, 4, len(work))) as pool:
                for name, dur, nb, sec in pool.imap_unordered(make_one, work):
                    print("%s: %.1f min, %d breaks, %.0f s" % (name, dur / 60, nb, sec), flush=True)
        else:
            for w in work:
                name, dur, nb, sec = make_one(w)
                print("%s: %.1f min, %d breaks, %.0f s" % (name, dur / 60, nb, sec), flush=True)
    except Exception as e:  # report and fail
        traceback.print_exc()
        sys.exit("make_recordings: %s: %s" % (type(e).__name__, e))
    print("done in %.0f s" % (time.time() - began))


if __name__ == "__main__":
    main()
