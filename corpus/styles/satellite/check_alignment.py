#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Measures where the decoded media puts the audio, against the encoder's
16-bit input on the truth's time axis (make_recordings.py --reference-dir).

    check_alignment.py MEDIA_DIR REFERENCE_DIR

For each recording, decodes NAME.* with ffmpeg, cross-correlates one second
around each of up to 12 item boundaries (or points through a long item) of the truth and prints the lag
(decoded minus truth) in milliseconds. The offset of a recording is the
median of its lags (a single boundary of periodic music can match a period
away). Exits non-zero if a recording's offset is above 30 ms."""
import glob
import json
import os
import subprocess
import sys
import wave

import numpy as np
from scipy import signal


def main():
    media_dir, ref_dir = sys.argv[1:3]
    worst = 0.0
    for truth_path in sorted(glob.glob(os.path.join(media_dir, "*.truth.json"))):
        truth = json.load(open(truth_path))
        name, sr = truth["name"], truth["sampleRate"]
        media = [p for p in glob.glob(os.path.join(media_dir, name + ".*")) if not p.endswith(".json")][0]
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", media, "-f", "s16le", "-ac", "2", "-"],
                             capture_output=True, check=True).stdout
        dec = np.frombuffer(raw, "<i2").reshape(-1, 2).mean(axis=1)
        with wave.open(os.path.join(ref_dir, name + ".reference.wav")) as w:
            ref = np.frombuffer(w.readframes(w.getnframes()), "<i2").reshape(-1, 2).mean(axis=1)
        points = [i["start"] for i in truth["items"] if i["start"] > 2][:12]
        if len(points) < 6:  # a recording of one long item: points through it
            points += list(np.arange(60.0, truth["durationSeconds"] - 2, 240.0))[: 12 - len(points)]
        lags = []
        for t in points:
            c = int(t * sr)
            a = ref[c - sr // 2: c + sr // 2]
            b = dec[c - sr // 2 - 4096: c + sr // 2 + 4096]
            if len(a) < sr or len(b) < sr + 8192 or np.abs(a).max() < 50:
                continue
            xc = signal.correlate(b, a, mode="valid", method="fft")
            lag = (np.argmax(xc) - 4096) / sr * 1000
            lags.append(lag)
            if abs(lag) > 5:
                print("  %.3f s: lag %.2f ms (peak %.3g of %.3g)" % (t, lag, xc.max(), np.dot(a, a)))
        offset = float(np.median(lags))
        worst = max(worst, abs(offset))
        print("%s: %d samples decoded vs %d; %d boundaries: offset %.2f ms, %d within 1 ms, min %.2f max %.2f" % (
            os.path.basename(media), len(dec), len(ref), len(lags), offset,
            sum(abs(l - offset) < 1 for l in lags), min(lags), max(lags)))
    print("worst offset %.2f ms" % worst)
    sys.exit(1 if worst > 30 else 0)


if __name__ == "__main__":
    main()
