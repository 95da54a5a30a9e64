#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Scores a week's results with and without the archive.

    score_week.py TRUTH_DIR PLAIN_DIR ARCHIVE_DIR [ARCHIVE_DIR...]

PLAIN_DIR holds tessaly-cut --verify results (one NAME.json per recording),
each ARCHIVE_DIR the results of a run with --archive. Prints, per
ARCHIVE_DIR: the pooled commercial-time F1 of the recordings from the third
day on, each recording's F1 against its plain F1, and the share of the
programme's recurring material (titles, credits, jingles, bumper, ident)
marked commercial.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "corpus"))
import score  # noqa: E402


def marked_share(truths, result_dir):
    """Seconds of recurring programme material marked commercial, of all of it."""
    marked = total = 0.0
    for name, truth in truths.items():
        path = os.path.join(result_dir, name + ".json")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            found = score.merge([(c["start"], c["end"]) for c in json.load(f)["commercial"]])
        recurring = score.merge([(r["start"], r["end"]) for r in truth.get("recurringProgramme", [])])
        marked += score.overlap(recurring, found)
        total += score.length(recurring)
    return marked / total if total > 0 else 0.0


def from_third_day(scores, truths):
    return {n: s for n, s in scores.items() if truths[n].get("day", 99) >= 3}


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    truths = score.load_truths(argv[1])
    plain = score.score_directory(argv[1], argv[2])
    print("without the archive: pooled F1 from day 3 %.4f, recurring programme marked %.2f %%" % (
        score.summarise(from_third_day(plain, truths))["f1"], 100 * marked_share(truths, argv[2])))
    for result_dir in argv[3:]:
        scores = score.score_directory(argv[1], result_dir)
        summary = score.summarise(from_third_day(scores, truths))
        print("%s: pooled F1 from day 3 %.4f (P %.4f R %.4f), recurring programme marked %.2f %%" % (
            result_dir, summary["f1"], summary["precision"], summary["recall"],
            100 * marked_share(truths, result_dir)))
        worst = 0.0
        for name in sorted(scores):
            with_archive, without = score.recording_f1(scores[name]), score.recording_f1(plain[name])
            if with_archive is None or without is None:
                continue
            worst = min(worst, with_archive - without)
            print("  %-10s F1 %.4f (without %.4f, %+.4f)" % (name, with_archive, without,
                                                           with_archive - without))
        print("  largest loss against the plain run: %.4f" % -worst)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
