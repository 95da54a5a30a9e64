#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the tables of corpus_benchmark.sh from its result folders.

    corpus_table.py RESULTS_DIR [--json]

RESULTS_DIR is WORK_DIR/results/SEEDS: one folder per style, each holding
truth/ (the style's NAME.truth.json files) and one folder of tessaly-cut JSON
results per configuration. Every figure is commercial time against the truth,
scored by corpus/score.py.

A recording with several media files (a WAV and its compressed or altered
copies) counts once in the summaries, by its NAME.wav (or, without one, its
first file); the others appear in the robustness table only.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "corpus"))
import score  # noqa: E402

PLAIN = ["mode10", "mode11"]
VERIFIED = ["mode10-verify", "mode11-verify"]
MAIN = PLAIN + VERIFIED
ABLATION_PREFIX = "mode10-verify-without-"
CONTROL = "control"
TOLERANCE = 0.02


def load(results_dir):
    """style -> {"truths", "configs": {config: {label: score}}, "primary", "copies"}."""
    styles = {}
    for style in sorted(os.listdir(results_dir)):
        folder = os.path.join(results_dir, style)
        truth_dir = os.path.join(folder, "truth")
        if not os.path.isdir(truth_dir):
            continue
        truths = score.load_truths(truth_dir)
        configs = {}
        for config in sorted(os.listdir(folder)):
            path = os.path.join(folder, config)
            if config == "truth" or config.endswith(".part") or not os.path.isdir(path):
                continue
            configs[config] = score.score_directory(truth_dir, path)
        labels = sorted({label for scores in configs.values() for label in scores})
        by_truth = {}
        for label in labels:
            by_truth.setdefault(score.truth_for(label, truths), []).append(label)
        primary, copies = {}, {}
        for name, own in by_truth.items():
            main = name if name in own else own[0]
            primary[main] = name
            for label in own:
                if label != main:
                    copies[label] = main
        styles[style] = {"truths": truths, "configs": configs, "primary": primary, "copies": copies}
    return styles


def ordered_configs(styles):
    present = {c for s in styles.values() for c in s["configs"]}
    ablation = sorted(c for c in present if c.startswith(ABLATION_PREFIX))
    rest = sorted(c for c in present if c not in MAIN and c not in ablation)
    return [c for c in MAIN if c in present] + ablation + rest


def pooled(styles, names, config):
    """Scores of the primary recordings of the given styles, keyed style/label."""
    out = {}
    for style in names:
        scores = styles[style]["configs"].get(config, {})
        for label in styles[style]["primary"]:
            if label in scores:
                out[f"{style}/{label}"] = scores[label]
    return out


def summary(scores):
    if not scores:
        return None
    s = score.summarise(scores)
    s["recordings"] = len(scores)
    s["noBreakRecordings"] = sum(1 for v in scores.values() if v["breaks"] == 0)
    if s["noBreakRecordings"] == 0:
        s["noBreakFalseAlarmPerHour"] = None
    return s


def groups_of(styles):
    """Pools: each style, all styles, all but the control style."""
    names = sorted(styles)
    pools = [(n, [n]) for n in names]
    if len(names) > 1:
        pools.append(("all styles", names))
        others = [n for n in names if n != CONTROL]
        if CONTROL in names and others:
            pools.append(("all but control", others))
    return pools


def recording_f1(s):
    return None if s is None else score.recording_f1(s)


def control_group(style, label):
    truth = style["truths"][style["primary"][label]]
    if "group" in truth:
        return truth["group"]
    parts = truth["name"].split("-")
    return parts[1] if len(parts) >= 3 else truth["name"]


def build(styles):
    configs = ordered_configs(styles)
    data = {"summaries": [], "perRecording": [], "controlGroups": [], "robustness": [], "ablation": []}
    for pool, names in groups_of(styles):
        for config in configs:
            s = summary(pooled(styles, names, config))
            if s is not None:
                data["summaries"].append(dict(s, pool=pool, config=config))

    for style_name in sorted(styles):
        style = styles[style_name]
        c = style["configs"]
        for label in sorted(style["primary"]):
            row = {"style": style_name, "recording": label}
            plain = [recording_f1(c[p].get(label)) for p in PLAIN if p in c and label in c[p]]
            plain = [v for v in plain if v is not None]
            row["bestPlainF1"] = max(plain) if plain else None
            for config in MAIN:
                s = c.get(config, {}).get(label)
                row[config] = None if s is None else {
                    "f1": recording_f1(s), "falsePositive": s["falsePositive"],
                    "breaksFound": s["breaksFound"], "breaks": s["breaks"]}
            row["flagged"] = [v for v in VERIFIED
                              if row[v] is not None and row[v]["f1"] is not None
                              and row["bestPlainF1"] is not None
                              and row[v]["f1"] < row["bestPlainF1"] - TOLERANCE]
            data["perRecording"].append(row)

    if CONTROL in styles:
        style = styles[CONTROL]
        groups = {}
        for label in style["primary"]:
            groups.setdefault(control_group(style, label), []).append(label)
        for group in sorted(groups):
            row = {"group": group, "recordings": len(groups[group])}
            for config in MAIN:
                scores = {l: style["configs"][config][l] for l in groups[group]
                          if config in style["configs"] and l in style["configs"][config]}
                row[config] = summary(scores)["f1"] if scores else None
            data["controlGroups"].append(row)

    for style_name in sorted(styles):
        style = styles[style_name]
        for copy, main in sorted(style["copies"].items()):
            row = {"style": style_name, "copy": copy, "of": main}
            for config in MAIN:
                scores = style["configs"].get(config, {})
                a, b = recording_f1(scores.get(copy)), recording_f1(scores.get(main))
                row[config] = None if a is None or b is None else {"f1": a, "original": b, "difference": a - b}
            row["flagged"] = [c for c in MAIN if row[c] is not None and abs(row[c]["difference"]) > TOLERANCE]
            data["robustness"].append(row)

    ablation = [c for c in configs if c.startswith(ABLATION_PREFIX)]
    if ablation:
        for config in ["mode10-verify"] + ablation:
            row = {"cueOff": config[len(ABLATION_PREFIX):] if config != "mode10-verify" else None}
            for pool, names in groups_of(styles):
                s = summary(pooled(styles, names, config))
                row[pool] = None if s is None else s["f1"]
            data["ablation"].append(row)
    return data


def num(value, digits=3):
    return "–" if value is None else f"{value:.{digits}f}"


def markdown(data, styles):
    lines = []
    out = lines.append
    hours = sum(t["durationSeconds"] for s in styles.values() for l, n in s["primary"].items()
                for t in [s["truths"][n]]) / 3600.0
    recordings = sum(len(s["primary"]) for s in styles.values())
    out(f"{recordings} recordings in {len(styles)} styles, {hours:.2f} hours "
        f"(plus {sum(len(s['copies']) for s in styles.values())} copies)\n")
    out("| pool | configuration | P | R | F1 | breaks found | no-break false alarm s/h | "
        "median boundary error s | worst s |")
    out("|---|---|---|---|---|---|---|---|---|")
    for s in data["summaries"]:
        out(f"| {s['pool']} | {s['config']} | {num(s['precision'])} | {num(s['recall'])} | {num(s['f1'])} | "
            f"{s['breaksFound']}/{s['breaks']} | {num(s['noBreakFalseAlarmPerHour'], 0)} | "
            f"{num(s['medianBoundaryError'], 2)} | {num(s['worstBoundaryError'], 1)} |")

    out(f"\nPer recording, F1 (no break: false-alarm seconds); ⚠ marks a verified result more than "
        f"{TOLERANCE} below the better plain mode\n")
    out("| style | recording | mode10 | mode11 | best plain | mode10-verify | mode11-verify |")
    out("|---|---|---|---|---|---|---|")

    def cell(r, flagged=False):
        if r is None:
            return "?"
        text = num(r["f1"]) if r["f1"] is not None else f"– ({r['falsePositive']:.0f} s)"
        return text + (" ⚠" if flagged else "")
    for row in data["perRecording"]:
        out(f"| {row['style']} | {row['recording']} | {cell(row['mode10'])} | {cell(row['mode11'])} | "
            f"{num(row['bestPlainF1'])} | {cell(row['mode10-verify'], 'mode10-verify' in row['flagged'])} | "
            f"{cell(row['mode11-verify'], 'mode11-verify' in row['flagged'])} |")
    flagged = sum(len(r["flagged"]) for r in data["perRecording"])
    out(f"\n{flagged} verified result(s) more than {TOLERANCE} below the better plain mode")

    if data["controlGroups"]:
        out("\nControl groups, F1 pooled over each group's recordings\n")
        out("| group | recordings | mode10 | mode11 | mode10-verify | mode11-verify |")
        out("|---|---|---|---|---|---|")
        for row in data["controlGroups"]:
            out(f"| {row['group']} | {row['recordings']} | " + " | ".join(num(row[c]) for c in MAIN) + " |")

    if data["robustness"]:
        out(f"\nRobustness: F1 of each copy (difference to its WAV); ⚠ marks a difference over {TOLERANCE}\n")
        out("| style | copy | " + " | ".join(MAIN) + " |")
        out("|---|---|" + "---|" * len(MAIN))
        for row in data["robustness"]:
            cells = []
            for c in MAIN:
                r = row[c]
                cells.append("?" if r is None else
                             f"{r['f1']:.3f} ({r['difference']:+.3f})" + (" ⚠" if c in row["flagged"] else ""))
            out(f"| {row['style']} | {row['copy']} | " + " | ".join(cells) + " |")

    if data["ablation"]:
        pools = [p for p, _ in groups_of(styles)]
        out("\nAblation: F1 of mode 10 --verify with one cue off (change against all cues on)\n")
        out("| cue off | " + " | ".join(pools) + " |")
        out("|---|" + "---|" * len(pools))
        full = data["ablation"][0]
        for row in data["ablation"]:
            cells = []
            for p in pools:
                if row[p] is None:
                    cells.append("?")
                elif row is full or full[p] is None:
                    cells.append(num(row[p]))
                else:
                    cells.append(f"{row[p]:.3f} ({row[p] - full[p]:+.3f})")
            out(f"| {row['cueOff'] or '(none)'} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main(argv):
    args = [a for a in argv[1:] if a != "--json"]
    if len(args) != 1 or not os.path.isdir(args[0]):
        print(__doc__, file=sys.stderr)
        return 2
    styles = load(args[0])
    if not styles:
        print(f"corpus_table.py: no style results in {args[0]}", file=sys.stderr)
        return 1
    data = build(styles)
    if "--json" in argv:
        print(json.dumps(data, indent=1))
    else:
        print(markdown(data, styles))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
