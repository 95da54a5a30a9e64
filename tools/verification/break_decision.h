// SPDX-License-Identifier: MIT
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

#include "tools/verification/cue_table.h"
#include "tools/verification/item_edges.h"
#include "tools/verification/programme_contrast.h"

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
  // trailer. Anything longer is programme by itself, also inside a segment
  // of the filter's (which marks a film's long scenes and the programme
  // between two breaks as commercial): a stretch that long without an item
  // edge is the evidence of programme that removes a filter segment.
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
  // A break is a rare event: a few an hour against thousands of edges
  // (searched on the design styles).
  double perBreak = 6.0;
  // Where the filter found a break, a break that opens inside its segment
  // pays less for being one: the filter's finding makes a break there about
  // fifty times likelier than elsewhere, no more. Its segment stands where
  // the edges or the sound give some evidence for it, and goes where
  // nothing does: the filter marks dramatic pauses and room tone as
  // edges, and a film's scenes as breaks. Searched on the design styles
  // with both modes' segments: 2 to 5 score alike, 0 (waiving the prior)
  // keeps the filter's false alarms; the smallest of the equals is taken.
  double perFilterBreak = 2.0;
  // Where the filter ran in both modes and only one found the break: the
  // modes disagree, so the prior lies between the two. Searched on the
  // design styles from 2 (either mode's finding is the filter's) to 6 (a
  // finding of one mode alone counts for nothing): 3 scored best, by a
  // margin of two or three recordings, and every value beat one mode alone.
  // With one mode there is no disagreement and this weight is never used.
  double perDisputedFilterBreak = 3.0;
  // An item costs nothing of itself (searched): its edges, its length and
  // its sound speak for or against it.
  double perItem = 0.0;
  // A recording that starts or ends inside a break starts or ends with the
  // rest of an item, seldom more than a spot; a programme's first scene
  // rarely ends in a clear edge that soon.
  double edgePiece = 1.0;
  double longestEdgePiece = 60.0;
  // Edges: the log-odds that an edge ends an item, linear in what is
  // measured of it, fitted by logistic regression on the design styles'
  // edges (item and break boundaries against edges in programme; bias then
  // searched). A gap counts by its depth (per 10 dB, at most 60), its length
  // (per decade of seconds: playout gaps are short, a drama's pauses long),
  // how far its floor lies below the recording's loudness (per 10 dB, at
  // most 80) and how different the sound is on its two sides
  // (ChangeDistance, at most 8); a cut by the difference alone.
  double gapBias = -7.818;
  double gapDepth = 0.686;
  double gapLength = -0.262;
  double gapFloor = 0.300;
  double gapChange = 0.354;
  double cutBias = -6.963;
  double cutChange = 0.263;
  // Edges below this cannot end an item: far less likely than one in fifty,
  // and leaving them out keeps the decision fast on talk.
  double weakestEdge = -4.0;
  // An item that runs over a clear edge is less likely one production.
  double skippedEdge = 0.5;
  // Items of a sold length (a few frames long or short) are likely spots:
  // about e times likelier a spot's length than a programme stretch's.
  std::vector<double> soldSeconds = {10, 15, 20, 25, 30, 45, 60};
  double soldTolerance = 0.6;
  double soldLength = 1.0;
  // The filter's own segments, per second inside and outside them. Inside,
  // just enough to keep a segment that nothing speaks against (the search
  // on the design styles found no gain in more: its false alarms are many,
  // and its breaks are marked from the same silences the edges see);
  // outside, a little evidence against a break.
  double filterInside = 0.01;
  double filterOutside = 0.02;
  double filterEdgeNear = 2.5;  // a filter boundary within this of an edge is that edge
  double filterEdge = 0.0;      // the score of a filter boundary with no edge near
  // The sound against the programme's: per second, the log-likelihood
  // ratio of a logistic regression fitted on the design styles' seconds
  // (break against programme, without the share of break seconds), times
  // contentScale, since the 10 s windows of neighbouring seconds overlap
  // and their evidence is far from independent. Each measure counts per dB
  // (or per unit) away from its usual value in programme, the mean over the
  // design styles' programme seconds, so a cue switched off leaves a
  // programme-like second where it was. The loudness against the
  // recording's is not among them: on the design styles it has no one
  // direction (programme louder on some channels, quieter on others).
  double contentBias = -1.493;
  double contentSpread = -0.934;       // level spread: spots are compressed
  double contentBrightness = 0.002;    // brighter or duller than usual
  double contentWidth = 0.203;         // wider or narrower than usual
  double contentRecurrence = -16.923;  // programme recurs, spots seldom
  double usualSpreadDb = 3.894;
  double usualBrightnessStepDb = 1.211;
  double usualWidthStepDb = 2.458;
  double usualRecurrence = 0.052;
  double contentScale = 0.1;
};

struct DecidedBreak {
  TimeSpan span;
  // What spoke for it, as log-odds by cue.
  double edges = 0.0;
  double rhythm = 0.0;
  double content = 0.0;
  double repetition = 0.0;
};

struct DecisionInputs {
  std::vector<ItemEdge> edges;  // in time order
  // The filter's commercial segments, one sorted list per mode it was run
  // in on this audio; each mode's findings weigh alike.
  std::vector<std::vector<TimeSpan>> filterFindings;
  std::vector<double> secondScores;  // log-odds of a break per second (SecondScores)
  double durationSeconds = 0.0;
  // Log-odds per second from stretches that air again elsewhere
  // (RepetitionScores); empty without an archive.
  std::vector<double> repetitionScores;
};

// The log-odds that each second belongs to a break, from its sound.
std::vector<double> SecondScores(const std::vector<SecondContrast>& contrast,
                                 const DecisionWeights& weights, const CueSet& cues);

// The log-odds that an edge ends an item.
double EdgeScore(const ItemEdge& edge, const DecisionWeights& weights, const CueSet& cues);

std::vector<DecidedBreak> DecideBreaks(const DecisionInputs& inputs, const DecisionWeights& weights,
                                       const CueSet& cues);

}  // namespace tessaly::verification
