// SPDX-License-Identifier: MIT
// Where the stretches of one recording recur in others (or elsewhere in
// itself): its words are looked up in an index of indexed words, the hits
// vote for alignments, and each alignment with votes enough is followed
// along both fingerprints to the ends of what they share.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/fingerprint/diagonal_extent.h"
#include "tools/fingerprint/fingerprint_format.h"

namespace tessaly::fingerprint {

// A recording in an index, by its key there.
using RecordingKey = std::int64_t;

struct WordHit {
  RecordingKey recording = 0;
  std::uint32_t word = 0;  // the word's place in its recording
};

// Appends every place where `word` is indexed.
using WordLookup = std::function<void(std::uint32_t word, std::vector<WordHit>& into)>;
// The words [first, first + count) of a recording, fewer at its end.
using WordReader =
    std::function<std::vector<std::uint32_t>(RecordingKey, std::size_t first, std::size_t count)>;

struct Recurrence {
  RecordingKey partner = 0;
  double start = 0.0;  // seconds in the recording looked up
  double end = 0.0;
  double partnerStart = 0.0;  // the same sound in the partner
  double partnerEnd = 0.0;
  double differingBits = 0.0;  // of 32, on average: how alike the two airings are
};

struct RecurrenceRules {
  // Hits at one alignment within `clusterGap` of each other that make it
  // worth following (a 30 s spot gives dozens through any codec).
  std::size_t leastVotes = 4;
  double clusterGapSeconds = 10.0;
  // Words indexed more often than this are a tone or a hum, not a place.
  std::size_t mostHitsPerWord = 64;
  // Shorter shared stretches are left out: a chord or a word of speech.
  double shortestSeconds = 3.0;
  // How far beyond its hits an alignment is followed.
  double farthestSeconds = 150.0;
  // Within the recording itself, alignments nearer than this are the same
  // airing (or a bed that repeats bar by bar).
  double selfApartSeconds = 30.0;
  ExtentRules extent;
};

// `self` is the query's own key when the index holds it too (or -1).
std::vector<Recurrence> FindRecurrences(const Fingerprint& query, RecordingKey self,
                                        const WordLookup& lookup, const WordReader& reader,
                                        const RecurrenceRules& rules);

}  // namespace tessaly::fingerprint
