#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Scores tessaly-cut results against the corpus ground truth.

    score.py TRUTH_DIR RESULT_DIR [--per-recording] [--json]

TRUTH_DIR holds NAME.truth.json files; RESULT_DIR holds tessaly-cut's JSON
results, one per recording, named NAME.<anything>.json (the result of a
recording's compressed copy is scored against the same truth). Commercial
time is compared second by second as exact interval overlap.
"""
import json
import os
import statistics
import sys


def merge(segments):
    """Union of (start, end) intervals, sorted, overlaps joined."""
    merged = []
    for start, end in sorted(s for s in segments if s[1] > s[0]):
        if merged and start <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], end)
        else:
            merged.append([start, end])
    return [tuple(m) for m in merged]


def overlap(a, b):
    """Total length of the intersection of two merged interval lists."""
    total, i, j = 0.0, 0, 0
    while i < len(a) and j < len(b):
        low, high = max(a[i][0], b[j][0]), min(a[i][1], b[j][1])
        if high > low:
            total += high - low
        if a[i][1] < b[j][1]:
            i += 1
        else:
            j += 1
    return total


def length(segments):
    return sum(end - start for start, end in segments)


def score_recording(truth, found, duration):
    """Scores one recording.

    truth, found: lists of (start, end). A break counts as found when at
    least half of it is marked. Its boundary errors are the distances from
    its start and end to the nearest boundary of the marked segments that
    overlap it; boundaries at the recording's start or end are not counted.
    """
    truth, found = merge(truth), merge(found)
    hit = overlap(truth, found)
    result = {
        "truePositive": hit,
        "falsePositive": length(found) - hit,
        "falseNegative": length(truth) - hit,
        "breaks": len(truth),
        "breaksFound": 0,
        "boundaryErrors": [],
        "durationSeconds": duration,
    }
    edge = 0.5
    for start, end in truth:
        if overlap([(start, end)], found) < 0.5 * (end - start):
            continue
        result["breaksFound"] += 1
        touching = [s for s in found if s[1] > start and s[0] < end]
        if start > edge:
            result["boundaryErrors"].append(min(abs(s[0] - start) for s in touching))
        if end < duration - edge:
            result["boundaryErrors"].append(min(abs(s[1] - end) for s in touching))
    return result


def f1(tp, fp, fn):
    precision = tp / (tp + fp) if tp + fp > 0 else 1.0
    recall = tp / (tp + fn) if tp + fn > 0 else 1.0
    score = 2 * precision * recall / (precision + recall) if precision + recall > 0 else 0.0
    return precision, recall, score


def summarise(scores):
    """Pooled figures over a dict name -> score_recording result."""
    tp = sum(s["truePositive"] for s in scores.values())
    fp = sum(s["falsePositive"] for s in scores.values())
    fn = sum(s["falseNegative"] for s in scores.values())
    precision, recall, score = f1(tp, fp, fn)
    errors = [e for s in scores.values() for e in s["boundaryErrors"]]
    clean = [s for s in scores.values() if s["breaks"] == 0]
    clean_hours = sum(s["durationSeconds"] for s in clean) / 3600.0
    false_alarms = sum(s["falsePositive"] for s in clean)
    return {
        "precision": precision,
        "recall": recall,
        "f1": score,
        "falseAlarmSeconds": fp,
        "breaks": sum(s["breaks"] for s in scores.values()),
        "breaksFound": sum(s["breaksFound"] for s in scores.values()),
        "medianBoundaryError": statistics.median(errors) if errors else 0.0,
        "worstBoundaryError": max(errors) if errors else 0.0,
        "noBreakFalseAlarmPerHour": false_alarms / clean_hours if clean_hours > 0 else 0.0,
    }


def recording_f1(score):
    """F1 of one recording; None for a recording without breaks."""
    if score["breaks"] == 0:
        return None
    return f1(score["truePositive"], score["falsePositive"], score["falseNegative"])[2]


def load_truths(truth_dir):
    truths = {}
    for name in sorted(os.listdir(truth_dir)):
        if name.endswith(".truth.json"):
            with open(os.path.join(truth_dir, name), encoding="utf-8") as f:
                truth = json.load(f)
            truths[truth["name"]] = truth
    return truths


def truth_for(result_name, truths):
    """The truth a result file belongs to: the longest name it starts with."""
    best = None
    for name in truths:
        if result_name == name or result_name.startswith(name + "."):
            if best is None or len(name) > len(best):
                best = name
    return best


def score_directory(truth_dir, result_dir):
    truths = load_truths(truth_dir)
    scores = {}
    for name in sorted(os.listdir(result_dir)):
        if not name.endswith(".json"):
            continue
        stem = name[: -len(".json")]
        truth_name = truth_for(stem, truths)
        if truth_name is None:
            continue
        with open(os.path.join(result_dir, name), encoding="utf-8") as f:
            result = json.load(f)
        truth = truths[truth_name]
        found = [(c["start"], c["end"]) for c in result["commercial"]]
        breaks = [(b["start"], b["end"]) for b in truth["breaks"]]
        label = stem[:-4] if stem.endswith(".wav") else stem
        scores[label] = score_recording(breaks, found, truth["durationSeconds"])
    return scores


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    scores = score_directory(argv[1], argv[2])
    summary = summarise(scores)
    if "--json" in argv:
        per = {n: dict(s, f1=recording_f1(s)) for n, s in scores.items()}
        print(json.dumps({"summary": summary, "recordings": per}))
        return 0
    if "--per-recording" in argv:
        for name, s in scores.items():
            value = recording_f1(s)
            text = "   -  " if value is None else f"{value:.3f}"
            print(f"  {name:28s} F1 {text}  breaks {s['breaksFound']}/{s['breaks']}  "
                  f"false {s['falsePositive']:7.1f} s  missed {s['falseNegative']:7.1f} s")
    print(json.dumps(summary))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
