#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Fits and checks the detection pass's weights on labelled corpora.

    tune_detection.py BUILD_DIR fit    CORPUS:WORK...
    tune_detection.py BUILD_DIR score  CORPUS:WORK... [--set NAME=VALUE]...
    tune_detection.py BUILD_DIR search CORPUS:WORK... --hold CORPUS:WORK... [--set ...]

CORPUS:WORK:OTHER also hands the decision the filter's results in the other
mode, from the WORK folder OTHER of the same corpus (as --verify does).

Each WORK folder holds what study_edges.py left there for the recordings of
CORPUS (blocks, filter results, evidence). `fit` fits the edge weights by
logistic regression: item and break boundaries against edges in the
programme. `score` runs the decision with the given weights and prints the
pooled figures per corpus. `search` improves the decision weights one at a
time on the first corpora and prints the held-out corpora's figures beside
them at every step; the held-out figures never steer the search.
"""
import concurrent.futures
import json
import math
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "corpus"))
import score  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import study_edges  # noqa: E402


def recordings(pair):
    corpus, work, *other = pair.split(":")
    truths = score.load_truths(corpus)
    out = []
    for name in sorted(os.listdir(work)):
        if not name.endswith(".blocks"):
            continue
        media = name[: -len(".blocks")]
        stem = score.truth_for(media, truths)
        if stem is None or not os.path.exists(os.path.join(corpus, media)):
            continue  # left from an earlier corpus
        out.append({"corpus": corpus, "work": work, "media": media, "truth": truths[stem],
                    "other": other[0] if other else None})
    return out


def label(t, truth):
    """1 at a break's or an item's boundary, 0 in programme, None inside an
    item of a break (neither), as study_edges.py places edges."""
    return {"break-edge": 1, "item-edge": 1, "programme": 0}.get(study_edges.label(t, truth))


def logistic(x, y, l2=1.0):
    x = np.hstack([np.ones((len(x), 1)), x])
    w = np.zeros(x.shape[1])
    for _ in range(50):
        p = 1 / (1 + np.exp(-x @ w))
        g = x.T @ (p - y) + l2 * np.r_[0, w[1:]]
        h = (x * (p * (1 - p))[:, None]).T @ x + l2 * np.diag(np.r_[0, np.ones(len(w) - 1)])
        step = np.linalg.solve(h, g)
        w -= step
        if np.max(np.abs(step)) < 1e-6:
            break
    return w


def fit(recs):
    gaps, cuts = ([], []), ([], [])
    for r in recs:
        with open(os.path.join(r["work"], r["media"] + ".evidence.json")) as f:
            evidence = json.load(f)
        for e in evidence["edges"]:
            y = label(e["t"], r["truth"])
            if y is None:
                continue
            change = min(e["distance"], 8.0)
            if e["cut"]:
                cuts[0].append([change])
                cuts[1].append(y)
            else:
                gaps[0].append([min(e["depth"], 60) / 10, math.log10(e["gap"] + 0.01),
                                e["floorBelow"] / 10, change])
                gaps[1].append(y)
    seconds = ([], [])
    for r in recs:
        with open(os.path.join(r["work"], r["media"] + ".evidence.json")) as f:
            evidence = json.load(f)
        breaks = r["truth"]["breaks"]
        for i, (loud, spread, bright, width, recurrence) in enumerate(evidence["seconds"][::5]):
            t = 5 * i + 0.5
            if any(abs(t - b["start"]) < 5 or abs(t - b["end"]) < 5 for b in breaks):
                continue  # windows across a boundary are neither
            # The loudness against the recording's was left out: on the
            # design styles its relation to breaks has no one direction.
            seconds[0].append([spread, abs(bright), abs(width), recurrence])
            seconds[1].append(1 if any(b["start"] < t < b["end"] for b in breaks) else 0)
    for title, (x, y), names in (("gap", gaps, ["Bias", "Depth", "Length", "Floor", "Change"]),
                                 ("cut", cuts, ["Bias", "Change"]),
                                 ("content", seconds, ["Bias", "Spread", "Brightness", "Width", "Recurrence"])):
        if not y:
            continue
        x, y = np.array(x), np.array(y, dtype=float)
        w = logistic(x, y)
        print(f"{title}: {sum(y)} boundaries of {len(y)} edges")
        if title == "content":
            # Measures taken from their usual value in programme seconds.
            usual = x[y == 0].mean(axis=0)
            w[0] += float(w[1:] @ usual)
            # The decision has priors of its own for breaks: the seconds'
            # scores are likelihood ratios, without the share of break
            # seconds in the design corpus.
            share = y.mean()
            w[0] -= math.log(share / (1 - share))
            print("  " + " ".join(f"--set usual{n}={u:.3f}" for n, u in
                                  zip(["SpreadDb", "BrightnessStepDb", "WidthStepDb", "Recurrence"], usual)))
        print("  " + " ".join(f"--set {title}{n}={v:.3f}" for n, v in zip(names, w)))


def decide(build, r, sets, without):
    args = [os.path.join(build, "bench", "verify-evidence"), "--blocks",
            os.path.join(r["work"], r["media"] + ".blocks"), "--result",
            os.path.join(r["work"], r["media"] + ".result.json"), "--breaks-only"]
    if r["other"]:
        args += ["--other-mode", os.path.join(r["other"], r["media"] + ".result.json")]
    for s in sets:
        args += ["--set", s]
    for c in without:
        args += ["--without", c]
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    return [tuple(b) for b in json.loads(out)]


def evaluate(build, groups, sets, without=(), pool=None):
    figures = []
    for recs in groups:
        found = list(pool.map(lambda r: decide(build, r, sets, without), recs))
        scores = {}
        for r, spans in zip(recs, found):
            truth = r["truth"]
            scores[r["media"]] = score.score_recording(
                [(b["start"], b["end"]) for b in truth["breaks"]], spans, truth["durationSeconds"])
        figures.append((score.summarise(scores), scores))
    return figures


def line(summary):
    return (f"F1 {summary['f1']:.3f} P {summary['precision']:.3f} R {summary['recall']:.3f} "
            f"breaks {summary['breaksFound']}/{summary['breaks']} "
            f"FA/h {summary['noBreakFalseAlarmPerHour']:.0f} "
            f"edge err {summary['medianBoundaryError']:.2f}")


def main(argv):
    build, command = argv[1], argv[2]
    rest = argv[3:]
    sets = [rest[i + 1] for i, a in enumerate(rest) if a == "--set"]
    without = [rest[i + 1] for i, a in enumerate(rest) if a == "--without"]
    hold_at = rest.index("--hold") if "--hold" in rest else None
    pairs = [a for i, a in enumerate(rest) if ":" in a and (i == 0 or rest[i - 1] not in ("--set", "--without"))]
    design = [p for p in pairs if hold_at is None or rest.index(p) < hold_at]
    held = [p for p in pairs if hold_at is not None and rest.index(p) > hold_at]
    with concurrent.futures.ThreadPoolExecutor(12) as pool:
        if command == "fit":
            fit([r for p in design for r in recordings(p)])
            return 0
        groups = [recordings(p) for p in design + held]
        if command == "score":
            for p, (summary, scores) in zip(design + held, evaluate(build, groups, sets, without, pool)):
                print(f"{p.split(':')[0]:40s} {line(summary)}")
                if "--per-recording" in rest:
                    for name, s in scores.items():
                        f = score.recording_f1(s)
                        print(f"    {name:38s} F1 {'  -  ' if f is None else f'{f:.3f}'} "
                              f"false {s['falsePositive']:6.1f} missed {s['falseNegative']:6.1f}")
            return 0
        if command == "search":
            steps = {"perBreak": [0.5, 1, 2, 4, 6, 8], "perFilterBreak": [0, 1, 2, 3, 4, 5, 6],
                     "longestItem": [95, 120], "perItem": [-1, -0.5, -0.25, 0, 0.25, 0.5, 1, 1.5, 2, 3, 4],
                     "filterInside": [0, 0.02, 0.05, 0.08, 0.12], "filterOutside": [0, 0.01, 0.02, 0.05],
                     "skippedEdge": [0, 0.25, 0.5, 1], "soldLength": [0, 0.5, 1, 1.5],
                     "contentScale": [0, 0.05, 0.1, 0.2, 0.4], "contentBias": None, "weakestEdge": [-6, -4, -3, -2],
                     "edgePiece": [0, 0.5, 1, 2], "gapBias": None, "cutBias": None}
            if "--only" in rest:
                keep = rest[rest.index("--only") + 1].split(",")
                steps = {k: v for k, v in steps.items() if k in keep}
            current = dict(s.split("=") for s in sets)
            for k in [k for k in ("gapBias", "cutBias", "contentBias") if k in steps]:
                base = float(current.get(k, 0.0))
                steps[k] = [round(base + d, 3) for d in (-3, -2, -1, -0.5, 0, 0.5, 1, 2, 3)]
            def run(values):
                ss = [f"{k}={v}" for k, v in values.items()]
                figs = evaluate(build, groups, ss, without, pool)
                d = sum(f[0]["f1"] for f in figs[: len(design)]) / len(design)
                return d, figs
            best, figs = run(current)
            print("start", f"{best:.3f}", " | ".join(line(f[0]) for f in figs))
            for _ in range(3):
                for name, grid in steps.items():
                    for value in grid:
                        trial = dict(current, **{name: str(value)})
                        d, f = run(trial)
                        if d > best + 1e-4:
                            best, current, figs = d, trial, f
                    print(f"{name:14s} {current.get(name)}  design {best:.3f}  ",
                          " | ".join(line(f[0]) for f in figs), flush=True)
            print(" ".join(f"--set {k}={v}" for k, v in current.items()))
            return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
