#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Grows an archive made by tessaly-cut --archive to a given size with
generated recordings, for timing the matching against a large archive.

    grow_archive.py ARCHIVE HOURS

Each generated recording is an hour of random fingerprint words (a word
every 16 ms), indexed as tessaly-cut indexes them (one word in eight, by
value), so lookups find as many places as in a real archive of unrelated
channels. Values are bound, never spliced into the SQL.
"""
import sqlite3
import sys

import numpy as np

WORDS_PER_HOUR = 225000


def indexed(words):
    """tessaly-cut's rule: one word in eight, chosen by a multiplicative hash."""
    hashed = (words.astype(np.uint64) * np.uint64(2654435761)) & np.uint64(0xFFFFFFFF)
    return (words != 0) & ((hashed >> np.uint64(29)) == 0)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    db = sqlite3.connect(argv[1])
    have = db.execute("SELECT coalesce(sum(duration), 0) / 3600.0 FROM recordings").fetchone()[0]
    made = db.execute("SELECT count(*) FROM recordings WHERE name LIKE 'generated-%'").fetchone()[0]
    rng = np.random.default_rng(1000 + made)
    hour = 0
    while have + hour < float(argv[2]):
        words = rng.integers(1, 1 << 32, size=WORDS_PER_HOUR, dtype=np.uint64).astype(np.uint32)
        with db:
            cur = db.execute("INSERT INTO recordings(name, size, modified, duration) VALUES(?, ?, ?, ?)",
                             ("generated-%05d.ts" % (made + hour), 1, made + hour, 3600.0))
            key = cur.lastrowid
            db.execute("INSERT INTO fingerprints(recording, hop, words) VALUES(?, ?, ?)",
                       (key, 0.016, words.astype("<u4").tobytes()))
            places = np.nonzero(indexed(words))[0]
            db.executemany("INSERT OR IGNORE INTO word_index(word, recording, place) VALUES(?, ?, ?)",
                           ((int(words[p]), key, int(p)) for p in places))
        hour += 1
    db.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
