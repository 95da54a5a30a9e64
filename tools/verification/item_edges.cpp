// SPDX-License-Identifier: MIT
#include "tools/verification/item_edges.h"

#include <algorithm>
#include <cmath>

namespace tessaly::verification {

SoundChange ChangeBetween(const StretchSound& before, const StretchSound& after) {
  SoundChange change;
  change.loudnessDb = after.loudnessDb - before.loudnessDb;
  change.brightnessDb = after.brightnessDb - before.brightnessDb;
  change.widthDb = after.widthDb - before.widthDb;
  change.spreadDb = std::max(before.levelSpreadDb, after.levelSpreadDb);
  return change;
}

double ChangeDistance(const SoundChange& change) {
  // A steady sound (a spot's compressed mix) makes a small step count; the
  // level of speech moves by several dB from one second to the next anyway.
  const double unsteadiness = 1.0 + 0.5 * change.spreadDb;
  const double loudness = std::min(std::abs(change.loudnessDb), 40.0) / unsteadiness;
  const double brightness = std::min(std::abs(change.brightnessDb), 20.0) / 1.5;
  const double width = std::min(std::abs(change.widthDb), 30.0) / 4.0;
  return std::sqrt(loudness * loudness + brightness * brightness + width * width);
}

std::vector<ItemEdge> FindItemEdges(const std::vector<ItemGap>& gaps, const SoundSummary& sound,
                                    double loudnessDb, const EdgeRules& rules, bool findCuts) {
  std::vector<ItemEdge> edges;
  for (const ItemGap& gap : gaps) {
    ItemEdge edge;
    edge.time = gap.Centre();
    edge.gapSeconds = gap.end - gap.start;
    edge.depthDb = std::min(60.0, static_cast<double>(gap.depthDb));
    edge.floorBelowDb = std::clamp(loudnessDb - gap.floorDb, 0.0, 80.0);
    edge.change = ChangeBetween(sound.OfSeconds(gap.start - rules.sideSeconds, gap.start),
                                sound.OfSeconds(gap.end, gap.end + rules.sideSeconds));
    edges.push_back(edge);
  }
  if (findCuts) {
    const auto side =
        static_cast<std::ptrdiff_t>(std::lround(rules.cutSideSeconds / kTenthSeconds));
    const auto tenths = static_cast<std::ptrdiff_t>(sound.Tenths());
    std::vector<double> distance(static_cast<std::size_t>(std::max<std::ptrdiff_t>(tenths, 0)),
                                 0.0);
    for (std::ptrdiff_t t = side; t + side <= tenths; ++t) {
      distance[static_cast<std::size_t>(t)] =
          ChangeDistance(ChangeBetween(sound.Of(t - side, t), sound.Of(t, t + side)));
    }
    // A cut is the largest change within a second either side of it.
    const std::ptrdiff_t reach = 10;
    std::size_t nextGap = 0;
    for (std::ptrdiff_t t = side; t + side <= tenths; ++t) {
      const double d = distance[static_cast<std::size_t>(t)];
      if (d < rules.fewestCutChange) {
        continue;
      }
      bool peak = true;
      for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(0, t - reach);
           k <= std::min(tenths - 1, t + reach) && peak; ++k) {
        const double other = distance[static_cast<std::size_t>(k)];
        peak = other < d || (other == d && k >= t);
      }
      if (!peak) {
        continue;
      }
      const double time = static_cast<double>(t) * kTenthSeconds;
      while (nextGap < gaps.size() && gaps[nextGap].end < time - rules.cutClearOfGapSeconds) {
        ++nextGap;
      }
      if (nextGap < gaps.size() && gaps[nextGap].start <= time + rules.cutClearOfGapSeconds) {
        continue;  // the gap there is the edge
      }
      ItemEdge edge;
      edge.time = time;
      edge.cut = true;
      edge.change = ChangeBetween(sound.Of(t - side, t), sound.Of(t, t + side));
      edges.push_back(edge);
    }
    std::sort(edges.begin(), edges.end(),
              [](const ItemEdge& a, const ItemEdge& b) { return a.time < b.time; });
  }
  return edges;
}

}  // namespace tessaly::verification
