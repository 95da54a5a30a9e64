#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Says what the audio is where tessaly-cut's results and the truth disagree.

    explain_results.py TRUTH_DIR RESULT_DIR [NAME ...]

For each recording (or those named): each truth break with how much of it was marked,
its items and the floors of its joins; each marked stretch outside the breaks (a false
alarm) with the truth items it covers; the changes --verify reported, with reasons;
and, over all recordings, how many joins of each floor inside the breaks were marked."""
import glob
import json
import os
import sys


def covered(start, end, segments):
    return sum(max(0.0, min(end, s["end"]) - max(start, s["start"])) for s in segments)


def items_between(truth, start, end):
    return [i for i in truth["items"] if i["end"] > start and i["start"] < end]


def joins_between(truth, start, end):
    return [j for j in truth.get("joins", []) if start - 0.5 <= j["at"] <= end + 0.5]


def describe_items(items):
    parts = []
    for item in items:
        text = f"{item['kind']} {item['end'] - item['start']:.1f}s"
        if "nominalSeconds" in item:
            text += f" (sold {item['nominalSeconds']:.0f})"
        parts.append(text)
    return ", ".join(parts)


def describe_joins(joins):
    parts = []
    for join in joins:
        text = f"{join['at']:.1f}:{join['floor']}"
        if join["floor"] != "cut":
            text += f" {join['seconds']:.2f}s"
        if "levelDb" in join:
            text += f" {join['levelDb']:.0f}dB"
        parts.append(text)
    return ", ".join(parts)


def explain(truth, result):
    found = result["commercial"]
    print(f"== {truth['name']}: {truth['description']}")
    for brk in truth["breaks"]:
        share = covered(brk["start"], brk["end"], found) / max(1e-9, brk["end"] - brk["start"])
        print(f"  break {brk['start']:.1f}-{brk['end']:.1f} ({brk['end'] - brk['start']:.0f}s): {share:.0%} marked")
        print(f"    items: {describe_items(items_between(truth, brk['start'], brk['end']))}")
        print(f"    joins: {describe_joins(joins_between(truth, brk['start'], brk['end']))}")
    for seg in found:
        outside = (seg["end"] - seg["start"]) - covered(seg["start"], seg["end"], truth["breaks"])
        if outside > 5:
            items = items_between(truth, seg["start"], seg["end"])
            print(f"  marked {seg['start']:.1f}-{seg['end']:.1f}: {outside:.0f}s outside the breaks; "
                  f"covers {describe_items(items)}")
            for event in truth.get("programmeEvents", []):
                if event["end"] > seg["start"] and event["start"] < seg["end"]:
                    print(f"    programme {event['start']:.1f}-{event['end']:.1f}: {event['what']}")
    for change in result.get("verification", {}).get("changes", []):
        before, after = change.get("before"), change.get("after")
        span = lambda s: "none" if not s else f"{s['start']:.1f}-{s['end']:.1f}"  # noqa: E731
        print(f"  verify {change['change']}: {span(before)} -> {span(after)} ({', '.join(change['reasons'])})")


def tally_joins(truth, result, tally):
    """Counts, per floor, the joins inside true breaks that lie in a marked stretch
    (or within 0.5 s of one) and those left unmarked."""
    found = result["commercial"]
    for join in truth.get("joins", []):
        inside = any(b["start"] < join["at"] < b["end"] for b in truth["breaks"])
        if not inside:
            continue
        marked = any(s["start"] - 0.5 <= join["at"] <= s["end"] + 0.5 for s in found)
        counts = tally.setdefault(join["floor"], [0, 0])
        counts[0 if marked else 1] += 1


def main():
    truth_dir, result_dir = sys.argv[1], sys.argv[2]
    wanted = set(sys.argv[3:])
    tally = {}
    for path in sorted(glob.glob(os.path.join(result_dir, "*.json"))):
        with open(path, encoding="utf-8") as f:
            result = json.load(f)
        name = os.path.basename(path).split(".")[0]
        if wanted and name not in wanted:
            continue
        with open(os.path.join(truth_dir, name + ".truth.json"), encoding="utf-8") as f:
            truth = json.load(f)
        explain(truth, result)
        tally_joins(truth, result, tally)
    print("joins inside true breaks, marked / left unmarked, by floor:")
    for floor, (marked, unmarked) in sorted(tally.items()):
        print(f"  {floor:14s} {marked:3d} / {unmarked:3d}")


if __name__ == "__main__":
    main()
