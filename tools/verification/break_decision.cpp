// SPDX-License-Identifier: MIT
#include "tools/verification/break_decision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaly::verification {
namespace {

constexpr double kImpossible = -std::numeric_limits<double>::infinity();

// A place where a break or an item may begin or end, with its score.
struct Boundary {
  double time = 0.0;
  double score = 0.0;
  bool recordingEdge = false;  // the start or the end: needs no evidence
};

// How much of [0, t] one mode's segments of the filter cover, for any t.
class Coverage {
 public:
  explicit Coverage(const std::vector<TimeSpan>& spans) : spans_(spans) {
    double total = 0.0;
    for (const TimeSpan& span : spans_) {
      before_.push_back(total);
      total += span.end - span.start;
    }
  }

  double Until(double t) const {
    const auto after = std::upper_bound(spans_.begin(), spans_.end(), t,
                                        [](double x, const TimeSpan& s) { return x < s.start; });
    if (after == spans_.begin()) {
      return 0.0;
    }
    const auto i = static_cast<std::size_t>(after - spans_.begin()) - 1;
    return before_[i] + std::min(t, spans_[i].end) - spans_[i].start;
  }

  double Between(double from, double to) const { return Until(to) - Until(from); }

 private:
  std::vector<TimeSpan> spans_;
  std::vector<double> before_;
};

class Decision {
 public:
  Decision(const DecisionInputs& inputs, const DecisionWeights& weights, const CueSet& cues)
      : weights_(weights),
        cues_(cues),
        // Without the gaps nothing says where items end, so their length is
        // not judged.
        longestItem_(cues.On(Cue::kGaps) ? weights.longestItem : weights.longestBreak),
        coverage_(inputs.filterFindings.begin(), inputs.filterFindings.end()) {
    Collect(inputs);
    content_.assign(inputs.secondScores.size() + 1, 0.0);
    for (std::size_t s = 0; s < inputs.secondScores.size(); ++s) {
      content_[s + 1] = content_[s] + inputs.secondScores[s];
    }
    if (cues.On(Cue::kRepetition) && !inputs.repetitionScores.empty()) {
      repetition_.assign(inputs.repetitionScores.size() + 1, 0.0);
      for (std::size_t s = 0; s < inputs.repetitionScores.size(); ++s) {
        repetition_[s + 1] = repetition_[s] + inputs.repetitionScores[s];
      }
    }
  }

  std::vector<DecidedBreak> Run() {
    // The best readings up to each boundary k, in four states: programme
    // runs over k (free), a break ended at k (closed), a break opened at k,
    // or an item of a break ended at k. A break opens only after programme,
    // so two breaks never share a boundary, and every boundary's score is
    // counted once: where a break opens, where it closes, or between two of
    // its items. The duration prior is applied where a break closes, to the
    // break the best reading into that boundary began.
    const std::size_t n = boundaries_.size();
    std::vector<double> free(n, kImpossible), closed(n, kImpossible);
    std::vector<double> opened(n, kImpossible), itemEnd(n, kImpossible);
    std::vector<bool> freeAfterClose(n, false);
    std::vector<std::size_t> itemFrom(n, 0), breakStart(n, 0);
    free[0] = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      if (k > 0) {
        freeAfterClose[k] = closed[k - 1] > free[k - 1];
        free[k] = std::max(free[k - 1], closed[k - 1]);
      }
      // Items ending here, from a boundary where the break opened or where
      // its previous item ended.
      const double t = boundaries_[k].time;
      for (std::size_t m = k; m-- > 0;) {
        const double length = t - boundaries_[m].time;
        // Longer than any item: programme, whatever the filter found there.
        if (length > longestItem_) {
          break;
        }
        if (length < weights_.shortestItem) {
          continue;
        }
        const double before = std::max(opened[m], itemEnd[m] + boundaries_[m].score);
        if (before == kImpossible) {
          continue;
        }
        const std::size_t start =
            opened[m] >= itemEnd[m] + boundaries_[m].score ? m : breakStart[m];
        if (t - boundaries_[start].time > weights_.longestBreak) {
          continue;
        }
        const double score = before + Item(m, k);
        if (score > itemEnd[k]) {
          itemEnd[k] = score;
          itemFrom[k] = m;
          breakStart[k] = start;
        }
      }
      if (free[k] != kImpossible && k + 1 < n) {
        opened[k] = free[k] + Ends(k) - BreakPrior(t);
      }
      if (itemEnd[k] != kImpossible) {
        const double duration = Duration(t - boundaries_[breakStart[k]].time);
        if (duration != kImpossible) {
          closed[k] = itemEnd[k] + Ends(k) + duration;
        }
      }
    }
    std::vector<DecidedBreak> breaks;
    std::size_t k = n - 1;
    bool inBreak = closed[k] > free[k];
    while (k > 0) {
      if (!inBreak) {
        inBreak = freeAfterClose[k];
        --k;
        continue;
      }
      std::vector<std::size_t> chain = {k};
      for (std::size_t at = k; at != breakStart[k];) {
        at = itemFrom[at];
        chain.push_back(at);
      }
      std::reverse(chain.begin(), chain.end());
      breaks.push_back(Describe(chain));
      k = breakStart[k];
      inBreak = false;
    }
    std::reverse(breaks.begin(), breaks.end());
    return breaks;
  }

 private:
  void Collect(const DecisionInputs& inputs) {
    boundaries_.push_back({0.0, 0.0, true});
    std::vector<Boundary> found;
    for (const ItemEdge& edge : inputs.edges) {
      if (edge.time <= 0.0 || edge.time >= inputs.durationSeconds) {
        continue;
      }
      const double score = EdgeScore(edge, weights_, cues_);
      if (score >= weights_.weakestEdge) {
        found.push_back({edge.time, score, false});
      }
    }
    if (cues_.On(Cue::kFilter)) {
      // The filter's boundaries, where no edge of ours is near, may end a
      // break too: weakly, as what the filter alone says.
      std::vector<Boundary> extra;
      // Each mode's, once where two modes' boundaries lie near each other.
      for (const std::vector<TimeSpan>& spans : inputs.filterFindings) {
        for (const TimeSpan& span : spans) {
          for (const double t : {span.start, span.end}) {
            const auto isNear = [&](const Boundary& b) {
              return std::abs(b.time - t) <= weights_.filterEdgeNear;
            };
            const bool near = std::any_of(found.begin(), found.end(), isNear) ||
                              std::any_of(extra.begin(), extra.end(), isNear);
            if (!near && t > 0.0 && t < inputs.durationSeconds) {
              extra.push_back({t, weights_.filterEdge, false});
            }
          }
        }
      }
      found.insert(found.end(), extra.begin(), extra.end());
      std::sort(found.begin(), found.end(),
                [](const Boundary& a, const Boundary& b) { return a.time < b.time; });
    }
    boundaries_.insert(boundaries_.end(), found.begin(), found.end());
    boundaries_.push_back({inputs.durationSeconds, 0.0, true});
    positive_.assign(boundaries_.size() + 1, 0.0);
    for (std::size_t k = 0; k < boundaries_.size(); ++k) {
      positive_[k + 1] = positive_[k] + std::max(0.0, boundaries_[k].score);
    }
  }

  double Rhythm(double length) const {
    if (!cues_.On(Cue::kRhythm)) {
      return 0.0;
    }
    for (const double sold : weights_.soldSeconds) {
      if (std::abs(length - sold) <= weights_.soldTolerance) {
        return weights_.soldLength;
      }
    }
    return 0.0;
  }

  // What it costs to open a break at t: a break is rare, unless the filter
  // found one here (its segment begins within an item from t), which is the
  // prior that a break is here; its segment then stands unless the evidence
  // speaks against it. A segment that reaches no further into that item
  // than the filter's boundaries may be off found its break elsewhere: the
  // one that ends at t, or one that begins an item's length later. Where
  // the filter ran in several modes, the prior is the filter's where every
  // mode found the break, and in between where only some did.
  double BreakPrior(double t) const {
    if (!cues_.On(Cue::kFilter) || coverage_.empty()) {
      return weights_.perBreak;
    }
    const auto found = std::count_if(coverage_.begin(), coverage_.end(), [&](const Coverage& c) {
      return c.Between(t, t + weights_.longestItem) > weights_.filterEdgeNear;
    });
    if (found == 0) {
      return weights_.perBreak;
    }
    return static_cast<std::size_t>(found) == coverage_.size() ? weights_.perFilterBreak
                                                               : weights_.perDisputedFilterBreak;
  }

  // Inside and outside the filter's segments, as the modes' mean.
  double Filter(double from, double to) const {
    if (!cues_.On(Cue::kFilter) || coverage_.empty()) {
      return 0.0;
    }
    double inside = 0.0;
    for (const Coverage& c : coverage_) {
      inside += c.Between(from, to);
    }
    inside /= static_cast<double>(coverage_.size());
    const double outside = (to - from) - inside;
    return weights_.filterInside * inside - weights_.filterOutside * outside;
  }

  // Running per-second scores summed up to t, a partial second in proportion.
  static double SumUntil(const std::vector<double>& sums, double t) {
    if (sums.empty()) {
      return 0.0;
    }
    const double last = static_cast<double>(sums.size() - 1);
    t = std::clamp(t, 0.0, last);
    const auto whole = static_cast<std::size_t>(t);
    if (whole + 1 >= sums.size()) {
      return sums.back();
    }
    return sums[whole] + (t - static_cast<double>(whole)) * (sums[whole + 1] - sums[whole]);
  }

  double Content(double from, double to) const {
    return SumUntil(content_, to) - SumUntil(content_, from);
  }

  // Without an archive there are no sums, and the evidence is untouched.
  double Repetition(double from, double to) const {
    return repetition_.empty() ? 0.0 : SumUntil(repetition_, to) - SumUntil(repetition_, from);
  }

  double Item(std::size_t k, std::size_t m) const {
    const double from = boundaries_[k].time, to = boundaries_[m].time;
    const double skipped = positive_[m] - positive_[k + 1];
    double evidence = Filter(from, to) + Content(from, to) - weights_.skippedEdge * skipped;
    if (!repetition_.empty()) {
      evidence += Repetition(from, to);
    }
    // A piece cut by the recording's start or end is the rest of an item.
    if (boundaries_[k].recordingEdge || boundaries_[m].recordingEdge) {
      return evidence + (to - from <= weights_.longestEdgePiece ? weights_.edgePiece : 0.0);
    }
    return -weights_.perItem + Rhythm(to - from) + evidence;
  }

  double Duration(double seconds) const {
    if (seconds < weights_.shortestBreak || seconds > weights_.longestBreak) {
      return kImpossible;
    }
    double score = 0.0;
    if (seconds < weights_.usualShortestBreak) {
      score -= weights_.shortBreakPerSecond * (weights_.usualShortestBreak - seconds);
    }
    if (seconds > weights_.usualLongestBreak) {
      score -= weights_.longBreakPerSecond * (seconds - weights_.usualLongestBreak);
    }
    return score;
  }

  double Ends(std::size_t k) const {
    return boundaries_[k].recordingEdge ? 0.0 : boundaries_[k].score;
  }

  // A break from the boundaries of its items, first to last.
  DecidedBreak Describe(const std::vector<std::size_t>& chain) const {
    DecidedBreak decided;
    decided.span = {boundaries_[chain.front()].time, boundaries_[chain.back()].time};
    for (std::size_t c = 0; c + 1 < chain.size(); ++c) {
      const std::size_t k = chain[c], m = chain[c + 1];
      const double from = boundaries_[k].time, to = boundaries_[m].time;
      const bool piece = boundaries_[k].recordingEdge || boundaries_[m].recordingEdge;
      decided.rhythm += piece ? 0.0 : Rhythm(to - from);
      decided.content += Content(from, to);
      decided.repetition += Repetition(from, to);
      decided.edges += Ends(k) - weights_.skippedEdge * (positive_[m] - positive_[k + 1]);
    }
    decided.edges += Ends(chain.back());
    return decided;
  }

  const DecisionWeights& weights_;
  CueSet cues_;
  double longestItem_;
  std::vector<Coverage> coverage_;  // one per mode the filter ran in
  std::vector<Boundary> boundaries_;
  std::vector<double> positive_;    // running sums of the boundaries' positive scores
  std::vector<double> content_;     // running sums of the seconds' scores
  std::vector<double> repetition_;  // and of their repetition's, when there is an archive
};

}  // namespace

double EdgeScore(const ItemEdge& edge, const DecisionWeights& weights, const CueSet& cues) {
  const double change = std::min(ChangeDistance(edge.change), 8.0);
  if (edge.cut) {
    if (!cues.On(Cue::kCuts)) {
      return kImpossible;
    }
    return weights.cutBias + weights.cutChange * change;
  }
  if (!cues.On(Cue::kGaps)) {
    return kImpossible;
  }
  return weights.gapBias + weights.gapDepth * std::min(edge.depthDb, 60.0) / 10.0 +
         weights.gapLength * std::log10(edge.gapSeconds + 0.01) +
         weights.gapFloor * edge.floorBelowDb / 10.0 + weights.gapChange * change;
}

std::vector<double> SecondScores(const std::vector<SecondContrast>& contrast,
                                 const DecisionWeights& weights, const CueSet& cues) {
  std::vector<double> scores(contrast.size(), 0.0);
  for (std::size_t s = 0; s < contrast.size(); ++s) {
    const SecondContrast& c = contrast[s];
    double score = weights.contentBias;
    if (cues.On(Cue::kLoudness)) {
      score += weights.contentSpread * (c.spreadDb - weights.usualSpreadDb);
    }
    if (cues.On(Cue::kSpectrum)) {
      score +=
          weights.contentBrightness * (std::abs(c.brightnessDb) - weights.usualBrightnessStepDb);
    }
    if (cues.On(Cue::kStereo)) {
      score += weights.contentWidth * (std::abs(c.widthDb) - weights.usualWidthStepDb);
    }
    if (cues.On(Cue::kRecurrence)) {
      score += weights.contentRecurrence * (c.recurrence - weights.usualRecurrence);
    }
    scores[s] = weights.contentScale * score;
  }
  return scores;
}

std::vector<DecidedBreak> DecideBreaks(const DecisionInputs& inputs, const DecisionWeights& weights,
                                       const CueSet& cues) {
  if (inputs.durationSeconds <= 0.0) {
    return {};
  }
  return Decision(inputs, weights, cues).Run();
}

}  // namespace tessaly::verification
