#!/usr/bin/env python3
"""Prints the corpus tables from the result folders of corpus_benchmark.sh.

    corpus_table.py TRUTH_DIR RESULTS_DIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "corpus"))
import score  # noqa: E402


def row(name, summary):
    s = summary
    return (f"| {name} | {s['precision']:.3f} | {s['recall']:.3f} | {s['f1']:.3f} | "
            f"{s['breaksFound']}/{s['breaks']} | {s['falseAlarmSeconds']:.0f} | "
            f"{s['medianBoundaryError']:.2f} | {s['worstBoundaryError']:.1f} | "
            f"{s['noBreakFalseAlarmPerHour']:.0f} |")


def main(truth_dir, results_dir):
    configs = sorted(os.listdir(results_dir))
    scores = {c: score.score_directory(truth_dir, os.path.join(results_dir, c)) for c in configs}
    hours = sum(s["durationSeconds"] for s in scores[configs[0]].values()) / 3600.0
    print(f"{len(scores[configs[0]])} recordings, {hours:.2f} hours\n")
    header = ("| result | precision | recall | F1 | breaks found | false s | "
              "median boundary error s | worst s | no-break false alarm s/h |")
    print(header)
    print("|" + "---|" * 9)
    order = ["mode10", "mode11", "mode10-verified", "mode11-verified"]
    for c in order + [c for c in configs if c not in order]:
        if c in scores:
            print(row(c, score.summarise(scores[c])))

    print("\nper recording F1 (- : no break; false-alarm seconds instead)\n")
    shown = [c for c in order if c in scores]
    print("| recording | " + " | ".join(shown) + " |")
    print("|---|" + "---|" * len(shown))
    for name in scores[configs[0]]:
        cells = []
        for c in shown:
            s = scores[c].get(name)
            if s is None:
                cells.append("?")
                continue
            value = score.recording_f1(s)
            cells.append(f"{value:.3f}" if value is not None else f"- ({s['falsePositive']:.0f} s)")
        print(f"| {name} | " + " | ".join(cells) + " |")

    ablation = sorted(c for c in configs if c.startswith("mode10-verified-without-"))
    if "mode10-verified" in scores and ablation:
        print("\nablation: mode 10 --verify with one rule switched off\n")
        print("| rule off | precision | recall | F1 | F1 change | breaks found | false s | "
              "median / worst boundary error s | no-break false alarm s/h |")
        print("|" + "---|" * 9)
        full = score.summarise(scores["mode10-verified"])
        for c in ["mode10-verified"] + ablation:
            s = score.summarise(scores[c])
            name = c[len("mode10-verified-without-"):] if c != "mode10-verified" else "(none)"
            print(f"| {name} | {s['precision']:.3f} | {s['recall']:.3f} | {s['f1']:.3f} | "
                  f"{s['f1'] - full['f1']:+.3f} | {s['breaksFound']}/{s['breaks']} | "
                  f"{s['falseAlarmSeconds']:.0f} | {s['medianBoundaryError']:.2f} / "
                  f"{s['worstBoundaryError']:.1f} | {s['noBreakFalseAlarmPerHour']:.0f} |")

    if "mode10" in scores and "mode10-verified" in scores:
        print("\nchecks on mode10-verified:")
        verified, plain = scores["mode10-verified"], scores["mode10"]
        worst = min(((score.recording_f1(verified[n]) or 0) - (score.recording_f1(plain[n]) or 0), n)
                    for n in verified if score.recording_f1(verified[n]) is not None)
        print(f"  smallest per-recording F1 change against plain mode 10: {worst[0]:+.3f} "
              f"({worst[1]}; the target is no drop larger than 0.02)")
        for copy in sorted(verified):
            for suffix in ("-6db", "-5.1"):
                if suffix in copy:
                    original = copy.split(suffix)[0]
                    if original in verified:
                        a = score.recording_f1(verified[copy])
                        b = score.recording_f1(verified[original])
                        print(f"  {copy}: F1 {a:.3f} against {original} {b:.3f} "
                              f"(difference {abs(a - b):.3f})")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1], sys.argv[2])
