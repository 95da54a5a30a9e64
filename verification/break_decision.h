// One decision over the whole recording: which stretches are commercial
// breaks. A break is a run of items (spots, promos, billboards, idents)
// whose ends are item edges; the recording's best reading is found by
// dynamic programming over the edges, weighing soft evidence (how clearly
// each edge ends an item, how alike the items' lengths are to the lengths
// spots are sold in, what the filter found, how the sound differs from the
// programme's) against duration priors for breaks and items. No cue alone
// decides.
#pragma once

#include <string>
#include <vector>

#include "verification/cue_table.h"
#include "verification/item_edges.h"
#include "verification/programme_contrast.h"

namespace tessaly::verification {

struct TimeSpan {
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

// Every weight is a log-odds contribution (natural logarithm) to "this
// stretch is a break" against "this stretch is programme"; the reasons for
// each value are given beside it.
struct DecisionWeights {
  // Items: the shortest is a station ident; the longest a long promo or
  // trailer. Anything longer is programme by itself.
  double shortestItem = 1.5;
  double longestItem = 95.0;
  // Breaks last 1 to 8 minutes; shorter or longer ones are possible but less
  // likely, and one under 20 s is not a break at all.
  double shortestBreak = 20.0;
  double usualShortestBreak = 60.0;
  double usualLongestBreak = 480.0;
  double longestBreak = 660.0;
  double shortBreakPerSecond = 0.05;  // penalty per second under the usual shortest
  double longBreakPerSecond = 0.02;   // and per second over the usual longest
  double perBreak = 2.0;              // a break is a rare event in a recording
  double perItem = 0.5;               // every item must be paid for by its edges
  // A recording that starts or ends inside a break starts or ends with the
  // rest of an item, seldom more than a spot; a programme's first scene
  // rarely ends in a clear edge that soon.
  double edgePiece = 0.5;
  double longestEdgePiece = 60.0;
  // Edges: the log-odds that an edge ends an item, linear in what is
  // measured of it (fitted on the design styles' edges, see the README).
  // A gap counts by its depth (per 10 dB, at most 60), its length (per
  // decade of seconds), how far its floor lies below the recording's
  // loudness (per 10 dB, at most 80) and how different the sound is on its
  // two sides (ChangeDistance, at most 8); a cut by the difference alone.
  double gapBias = -2.0;
  double gapDepth = 0.4;
  double gapLength = 1.0;
  double gapFloor = 0.1;
  double gapChange = 0.4;
  double cutBias = -3.0;
  double cutChange = 0.4;
  double weakestEdge = -3.0;  // edges below this cannot end an item
  // An item that runs over a clear edge is less likely one production.
  double skippedEdge = 0.5;
  // Items of a sold length (a few frames long or short) are likely spots.
  std::vector<double> soldSeconds = {10, 15, 20, 25, 30, 45, 60};
  double soldTolerance = 0.6;
  double soldLength = 1.0;
  // The filter's own segments, per second inside and outside them.
  double filterInside = 0.08;
  double filterOutside = 0.02;
  double filterEdgeNear = 1.0;  // a filter boundary within this of an edge is that edge
  double filterEdge = 0.0;      // the score of a filter boundary with no edge near
  // A stretch longer than any item may still be part of a break where the
  // filter covers this much of it: its segment is kept unless the rest of
  // the evidence speaks against it.
  double filterCoverOfLongItem = 0.9;
  // The sound against the programme's, per second (fitted on the design
  // styles' seconds, see the README), times contentScale: the windows of
  // neighbouring seconds overlap, so their evidence is far from independent.
  double contentBias = 0.0;
  double contentLoudness = 0.0;      // per dB louder than the recording
  double contentLoudnessSize = 0.0;  // per dB louder or quieter
  double contentSpread = 0.0;        // per dB of level spread
  double contentBrightness = 0.0;    // per dB brighter or duller than usual
  double contentWidth = 0.0;         // per dB wider or narrower than usual
  double contentScale = 0.1;
};

struct DecidedBreak {
  TimeSpan span;
  // What spoke for it, as log-odds by cue.
  double edges = 0.0;
  double rhythm = 0.0;
  double filter = 0.0;
  double content = 0.0;
  int items = 0;
};

struct DecisionInputs {
  std::vector<ItemEdge> edges;       // in time order
  std::vector<TimeSpan> commercial;  // the filter's, sorted
  std::vector<double> secondScores;  // log-odds of a break per second (SecondScores)
  double durationSeconds = 0.0;
};

// The log-odds that each second belongs to a break, from its sound.
std::vector<double> SecondScores(const std::vector<SecondContrast>& contrast,
                                 const DecisionWeights& weights, const CueSet& cues);

// The log-odds that an edge ends an item.
double EdgeScore(const ItemEdge& edge, const DecisionWeights& weights, const CueSet& cues);

std::vector<DecidedBreak> DecideBreaks(const DecisionInputs& inputs, const DecisionWeights& weights,
                                       const CueSet& cues);

}  // namespace tessaly::verification
