#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Studies the detection pass's evidence on a labelled corpus.

    study_edges.py BUILD_DIR CORPUS_DIR WORK_DIR [--jobs N] [--mode 10|11]

For every recording in CORPUS_DIR (NAME.truth.json beside its media file),
runs tessaly-cut (mode 10 unless --mode says otherwise; the filter's
segments are one of the decision's cues, so the weights are searched on
both modes' results, each in its own WORK_DIR) and verify-evidence, keeps
both in WORK_DIR, and
prints how the item edges' measures are spread at the truth's item and
break boundaries and in the programme, and how the decided breaks score.
"""
import concurrent.futures
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "corpus"))
import score  # noqa: E402


def media_files(corpus):
    truths = {n[: -len(".truth.json")] for n in os.listdir(corpus) if n.endswith(".truth.json")}
    for name in sorted(os.listdir(corpus)):
        if name.endswith(".json") or name.startswith("."):
            continue
        stem = score.truth_for(name, truths) if hasattr(score, "truth_for") else None
        if stem:
            yield stem, name


def sample_rate(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                          "stream=sample_rate", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True).stdout.strip()
    rate = int(out.split()[0])
    return rate if rate in (44100, 48000) else 48000


def study(build, corpus, work, stem, name, mode="10"):
    path = os.path.join(corpus, name)
    result = os.path.join(work, name + ".result.json")
    evidence = os.path.join(work, name + ".evidence.json")
    blocks = os.path.join(work, name + ".blocks")
    if not os.path.exists(result):
        with open(result, "w") as f:
            subprocess.run([os.path.join(build, "bin", "tessaly-cut"), "-q", "--mode", mode, path],
                           stdout=f, check=True)
    tool = os.path.join(build, "bench", "verify-evidence")
    if os.path.exists(blocks):
        with open(evidence, "w") as f:
            subprocess.run([tool, "--blocks", blocks, "--result", result], stdout=f, check=True)
        return stem, name
    rate = sample_rate(path)
    decode = subprocess.Popen(["ffmpeg", "-v", "error", "-i", path, "-vn", "-f", "s16le", "-ac", "2",
                               "-ar", str(rate), "-"], stdout=subprocess.PIPE)
    with open(evidence, "w") as f:
        subprocess.run([tool, "--rate", str(rate), "--result", result, "--save-blocks", blocks],
                       stdin=decode.stdout, stdout=f, check=True)
    decode.wait()
    return stem, name


def label(edge_time, truth):
    for b in truth["breaks"]:
        for t in (b["start"], b["end"]):
            if abs(edge_time - t) <= 0.6:
                return "break-edge"
    inside = any(b["start"] < edge_time < b["end"] for b in truth["breaks"])
    if inside:
        for item in truth.get("items", []):
            for t in (item["start"], item["end"]):
                if abs(edge_time - t) <= 0.6:
                    return "item-edge"
        return "inside-break"
    return "programme"


def percentiles(values):
    if not values:
        return "-"
    values = sorted(values)
    pick = lambda q: values[min(len(values) - 1, int(q * len(values)))]
    return " ".join(f"{pick(q):6.2f}" for q in (0.1, 0.25, 0.5, 0.75, 0.9))


def main(argv):
    build, corpus, work = argv[1], argv[2], argv[3]
    jobs = int(argv[argv.index("--jobs") + 1]) if "--jobs" in argv else 6
    mode = argv[argv.index("--mode") + 1] if "--mode" in argv else "10"
    if mode not in ("10", "11"):
        print(f"study_edges.py: --mode is 10 or 11, not {mode}", file=sys.stderr)
        return 2
    os.makedirs(work, exist_ok=True)
    truths = score.load_truths(corpus)
    pairs = list(media_files(corpus))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        list(pool.map(lambda p: study(build, corpus, work, *p, mode), pairs))
    measures = ("depth", "distance", "dLoud", "dBright", "dWidth", "spread", "gap", "score")
    by_label = {}
    scores_filter, scores_decided = {}, {}
    for stem, name in pairs:
        truth = truths[stem]
        with open(os.path.join(work, name + ".evidence.json")) as f:
            evidence = json.load(f)
        with open(os.path.join(work, name + ".result.json")) as f:
            result = json.load(f)
        breaks = [(b["start"], b["end"]) for b in truth["breaks"]]
        duration = truth["durationSeconds"]
        scores_filter[name] = score.score_recording(
            breaks, [(c["start"], c["end"]) for c in result["commercial"]], duration)
        scores_decided[name] = score.score_recording(breaks, [tuple(b) for b in evidence["breaks"]],
                                                     duration)
        for edge in evidence["edges"]:
            key = label(edge["t"], truth) + ("/cut" if edge["cut"] else "/gap")
            bucket = by_label.setdefault(key, {m: [] for m in measures})
            for m in measures:
                bucket[m].append(abs(edge[m]) if m.startswith("d") and m != "depth" and m != "distance" else edge[m])
        hours = duration / 3600
        print(f"{name:40s} edges/h {len(evidence['edges']) / hours:7.0f}  "
              f"F1 filter {score.recording_f1(scores_filter[name]) or 0:.3f}  "
              f"decided {score.recording_f1(scores_decided[name]) or 0:.3f}  "
              f"false {scores_decided[name]['falsePositive']:6.1f}  missed {scores_decided[name]['falseNegative']:6.1f}")
    print("\npercentiles 10 25 50 75 90")
    for key in sorted(by_label):
        print(f"{key}  ({len(by_label[key]['depth'])} edges)")
        for m in measures:
            print(f"   {m:9s} {percentiles(by_label[key][m])}")
    for title, scores in (("filter", scores_filter), ("decided", scores_decided)):
        print(title, json.dumps(score.summarise(scores)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
