// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/run_recurrences.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "tools/fingerprint/indexed_words.h"

namespace tessaly::cut {
namespace {

// More of a recording than this shared with one partner makes the two copies.
constexpr double kCopyShare = 0.5;

}  // namespace

std::vector<std::vector<fingerprint::Recurrence>> FindRunRecurrences(
    const std::vector<fingerprint::Fingerprint>& inputs,
    const std::vector<std::optional<fingerprint::RecordingKey>>& archived,
    archive::ArchiveReader& reader, const fingerprint::RecurrenceRules& rules) {
  using fingerprint::WordHit;
  // The run's own index: small beside the archive, held in memory.
  std::unordered_map<std::uint32_t, std::vector<WordHit>> index;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::vector<std::uint32_t>& words = inputs[i].words;
    for (std::size_t place = 0; place < words.size(); ++place) {
      if (fingerprint::Indexed(words[place])) {
        index[words[place]].push_back({RunKey(i), static_cast<std::uint32_t>(place)});
      }
    }
  }
  const fingerprint::WordReader runWords = [&](fingerprint::RecordingKey key, std::size_t first,
                                               std::size_t count) {
    const std::vector<std::uint32_t>& words = inputs[static_cast<std::size_t>(-key - 1)].words;
    const std::size_t from = std::min(first, words.size());
    const std::size_t to = std::min(words.size(), first + count);
    return std::vector<std::uint32_t>(words.begin() + static_cast<std::ptrdiff_t>(from),
                                      words.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const fingerprint::WordLookup runLookup = [&](std::uint32_t word, std::vector<WordHit>& into) {
    if (const auto found = index.find(word); found != index.end()) {
      into.insert(into.end(), found->second.begin(), found->second.end());
    }
  };
  // An input's archive hits, looked up beforehand in the order of the
  // index (by word), so that each lookup finds the pages the one before
  // it read still in SQLite's cache: in the order of the recording they
  // scatter over a large archive's index, a page read from the file each.
  std::unordered_map<std::uint32_t, std::vector<WordHit>> archiveHits;
  const auto lookUpArchive = [&](const fingerprint::Fingerprint& input) {
    std::vector<std::uint32_t> variants;
    for (std::size_t place = 0; place < input.words.size(); ++place) {
      for (const std::uint32_t variant :
           fingerprint::LookedUpVariants(input.words[place], input.weakBits[place])) {
        variants.push_back(variant);
      }
    }
    std::sort(variants.begin(), variants.end());
    variants.erase(std::unique(variants.begin(), variants.end()), variants.end());
    archiveHits.clear();
    std::vector<archive::WordPlace> places;
    for (const std::uint32_t variant : variants) {
      places.clear();
      reader.Places(variant, rules.mostHitsPerWord, places);
      for (const archive::WordPlace& place : places) {
        archiveHits[variant].push_back({place.recording, place.place});
      }
    }
  };
  const fingerprint::WordLookup archiveLookup = [&](std::uint32_t word,
                                                    std::vector<WordHit>& into) {
    if (const auto found = archiveHits.find(word); found != archiveHits.end()) {
      into.insert(into.end(), found->second.begin(), found->second.end());
    }
  };
  const fingerprint::WordReader archiveWords = [&](fingerprint::RecordingKey key, std::size_t first,
                                                   std::size_t count) {
    return reader.Words(key, first, count);
  };
  std::vector<std::vector<fingerprint::Recurrence>> found(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    found[i] = fingerprint::FindRecurrences(inputs[i], RunKey(i), runLookup, runWords, rules);
    // An input already archived (a second run over it) is left out as its
    // own partner.
    if (inputs[i].words.size() == inputs[i].weakBits.size()) {
      lookUpArchive(inputs[i]);
    }
    std::vector<fingerprint::Recurrence> fromArchive = fingerprint::FindRecurrences(
        inputs[i], archived[i].value_or(0), archiveLookup, archiveWords, rules);
    if (archived[i]) {
      std::erase_if(fromArchive,
                    [&](const fingerprint::Recurrence& r) { return r.partner == *archived[i]; });
    }
    found[i].insert(found[i].end(), fromArchive.begin(), fromArchive.end());
    // A partner that shares most of this recording is a copy of it (or the
    // same broadcast recorded twice), not another airing of its parts.
    std::map<fingerprint::RecordingKey, double> shared;
    for (const fingerprint::Recurrence& r : found[i]) {
      shared[r.partner] += r.end - r.start;
    }
    const double length = static_cast<double>(inputs[i].words.size()) * fingerprint::kHopSeconds;
    std::erase_if(found[i], [&](const fingerprint::Recurrence& r) {
      return r.partner != RunKey(i) && shared[r.partner] > kCopyShare * length;
    });
  }
  return found;
}

}  // namespace tessaly::cut
