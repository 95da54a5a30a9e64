// SPDX-License-Identifier: MIT
#include "tools/fingerprint/recurrence_finder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "tools/fingerprint/indexed_words.h"

namespace tessaly::fingerprint {
namespace {

constexpr double kEndLag = 2.5 * kHopSeconds;

std::size_t Words(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds / kHopSeconds));
}

// The query's words that voted for each alignment (partner, offset), in
// order.
using Votes = std::map<std::pair<RecordingKey, std::int64_t>, std::vector<std::size_t>>;

Votes CollectVotes(const Fingerprint& query, RecordingKey self, const WordLookup& lookup,
                   const RecurrenceRules& rules) {
  Votes votes;
  const auto selfApart = static_cast<std::int64_t>(Words(rules.selfApartSeconds));
  std::vector<WordHit> hits;
  for (std::size_t q = 0; q < query.words.size(); ++q) {
    for (const std::uint32_t variant : LookedUpVariants(query.words[q], query.weakBits[q])) {
      hits.clear();
      lookup(variant, hits);
      if (hits.size() > rules.mostHitsPerWord) {
        continue;
      }
      for (const WordHit& hit : hits) {
        const std::int64_t offset =
            static_cast<std::int64_t>(hit.word) - static_cast<std::int64_t>(q);
        if (hit.recording == self && std::abs(offset) < selfApart) {
          continue;
        }
        std::vector<std::size_t>& at = votes[{hit.recording, offset}];
        if (at.empty() || at.back() != q) {
          at.push_back(q);
        }
      }
    }
  }
  return votes;
}

bool SameAiring(const Recurrence& a, const Recurrence& b) {
  return a.partner == b.partner && a.start < b.end && b.start < a.end &&
         a.partnerStart < b.partnerEnd && b.partnerStart < a.partnerEnd;
}

}  // namespace

std::vector<Recurrence> FindRecurrences(const Fingerprint& query, RecordingKey self,
                                        const WordLookup& lookup, const WordReader& reader,
                                        const RecurrenceRules& rules) {
  std::vector<Recurrence> found;
  if (query.words.size() != query.weakBits.size()) {
    return found;
  }
  const Votes votes = CollectVotes(query, self, lookup, rules);
  const std::size_t gap = Words(rules.clusterGapSeconds);
  const std::size_t far = Words(rules.farthestSeconds);
  for (const auto& [alignment, at] : votes) {
    const auto& [partner, offset] = alignment;
    for (std::size_t i = 0; i < at.size();) {
      std::size_t j = i + 1;
      while (j < at.size() && at[j] - at[j - 1] <= gap) {
        ++j;
      }
      if (j - i >= rules.leastVotes) {
        // Both fingerprints around the hits, as far as an extent may reach.
        const std::size_t from = at[i] > far ? at[i] - far : 0;
        const std::size_t to = std::min(query.words.size(), at[j - 1] + 1 + far);
        const std::int64_t partnerFrom =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(from) + offset);
        const std::vector<std::uint32_t> theirs =
            reader(partner, static_cast<std::size_t>(partnerFrom), to - from);
        const std::span<const std::uint32_t> ours(query.words.data() + from, to - from);
        const std::int64_t local = partnerFrom - static_cast<std::int64_t>(from);
        const std::optional<Extent> extent = AgreeingExtent(
            ours, theirs, {offset - local, at[i] - from, at[j - 1] + 1 - from}, rules.extent);
        if (extent && static_cast<double>(extent->last - extent->first) * kHopSeconds >=
                          rules.shortestSeconds) {
          Recurrence recurrence;
          recurrence.partner = partner;
          const std::size_t first = from + extent->first, last = from + extent->last;
          // A word's bits turn once most of its later window's weight lies
          // past a cut: the cut is about two hops before the first word
          // that has turned (the place measured on cuts between synthetic
          // programmes, through MP2, AC-3 and AAC).
          recurrence.start = WordSeconds(first) - kEndLag;
          recurrence.end = WordSeconds(last) - kEndLag;
          const double shift = static_cast<double>(offset) * kHopSeconds;
          recurrence.partnerStart = recurrence.start + shift;
          recurrence.partnerEnd = recurrence.end + shift;
          recurrence.differingBits = extent->differingBits;
          found.push_back(recurrence);
        }
      }
      i = j;
    }
  }
  // One airing found through neighbouring alignments: keep the longest.
  std::sort(found.begin(), found.end(), [](const Recurrence& a, const Recurrence& b) {
    return (a.end - a.start) > (b.end - b.start);
  });
  std::vector<Recurrence> kept;
  for (const Recurrence& r : found) {
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const Recurrence& k) { return SameAiring(k, r); })) {
      kept.push_back(r);
    }
  }
  std::sort(kept.begin(), kept.end(), [](const Recurrence& a, const Recurrence& b) {
    return std::tie(a.start, a.partner, a.partnerStart) <
           std::tie(b.start, b.partner, b.partnerStart);
  });
  return kept;
}

}  // namespace tessaly::fingerprint
