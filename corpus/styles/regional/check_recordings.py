#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures made recordings against their truth, on the decoded audio.

    check_recordings.py MEDIA_DIR

Per recording: the loudness of programme parts and of break items (BS.1770), the
channel correlation of each, the DC offset, and the level of the quietest 10 ms in each
gap of the truth's joins, so the properties the recipe asks for can be seen in the files."""
import glob
import json
import os
import statistics
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import emission  # noqa: E402
from layout import correlation  # noqa: E402
from loudness import integrated  # noqa: E402


def main():
    media_dir = sys.argv[1]
    for truth_path in sorted(glob.glob(os.path.join(media_dir, "*.truth.json"))):
        with open(truth_path, encoding="utf-8") as f:
            truth = json.load(f)
        media = [p for p in glob.glob(os.path.join(media_dir, truth["name"] + ".*"))
                 if not p.endswith(".json")][0]
        rate = truth["sampleRate"]
        audio = emission.decode(media).astype(np.float32) / 32768
        dc = audio.mean(axis=0)
        audio = audio - dc
        groups = {"programme": ([], []), "break": ([], [])}
        for item in truth["items"]:
            piece = audio[int(item["start"] * rate): int(item["end"] * rate)]
            if len(piece) < rate:
                continue
            group = groups["programme" if item["kind"] == "programme" else "break"]
            group[0].append(integrated(piece, rate))
            group[1].append(correlation(piece))
        floors = []
        for join in truth["joins"]:
            if join["seconds"] < 0.02:
                continue
            centre = int(join["at"] * rate)
            half = int(join["seconds"] * rate / 2)
            gap = audio[centre - half + int(0.005 * rate): centre + half - int(0.005 * rate)]
            gap = gap - gap.mean(axis=0)  # the gap's own offset, not the recording's
            if len(gap) >= int(0.01 * rate):
                block = int(0.01 * rate)
                powers = [np.mean(gap[i:i + block] ** 2) for i in range(0, len(gap) - block + 1, block)]
                floors.append(10 * np.log10(max(1e-14, min(powers))))
        line = f"{truth['name']}: DC {dc.mean():+.4f}"
        for name, (levels, correlations) in groups.items():
            if levels:
                line += (f"; {name} {statistics.median(levels):.1f} LUFS (n={len(levels)}),"
                         f" corr {min(correlations):.3f}..{max(correlations):.3f}")
        if floors:
            line += f"; gap floors {min(floors):.0f}..{max(floors):.0f} dBFS (median {statistics.median(floors):.0f})"
        print(line)


if __name__ == "__main__":
    main()
