// SPDX-License-Identifier: MIT
// The detection pass over one recording: item edges from its 10 ms blocks,
// measured against its own loudness, then one decision over the whole
// recording, told as changes to the filter's commercial segments.
#pragma once

#include <string>
#include <vector>

#include "tools/verification/block_digest.h"
#include "tools/verification/break_decision.h"
#include "tools/verification/cue_table.h"
#include "tools/verification/filter_extent.h"
#include "tools/verification/item_edges.h"
#include "tools/verification/item_gaps.h"
#include "tools/verification/programme_contrast.h"
#include "tools/verification/repetition_evidence.h"
#include "tools/verification/sound_summary.h"

namespace tessaly::verification {

enum class ChangeKind { kDropped, kMoved, kAdded };

struct SegmentChange {
  ChangeKind kind = ChangeKind::kMoved;
  TimeSpan before;  // the filter's segment (empty for an added one)
  TimeSpan after;   // the verified segment (empty for a dropped one)
  std::vector<std::string> reasons;
  std::vector<std::string> matches;  // airings elsewhere of the spots that spoke for it
};

struct VerifiedSegments {
  std::vector<TimeSpan> commercial;  // sorted, not overlapping
  std::vector<TimeSpan> programme;   // the rest of [0, duration]
  std::vector<SegmentChange> changes;
};

// Reason codes of the changes.
inline constexpr const char* kReasonItemEdges = "run-of-item-edges";
inline constexpr const char* kReasonSpotLengths = "spot-lengths";
inline constexpr const char* kReasonSoundOfSpots = "sound-unlike-programme";
inline constexpr const char* kReasonLongItem = "longer-than-any-item";
inline constexpr const char* kReasonWeakEdges = "weak-item-edges";
inline constexpr const char* kReasonMovedToEdges = "moved-to-item-edges";
inline constexpr const char* kReasonAirsAgain = "airs-again";
inline constexpr const char* kReasonUnlikeItsProgramme = "filter-part-unlike-programme";

struct RecordingEvidence {
  // Its blocks' digest: the sound by tenths, the blocks near quiet ones, the
  // gated loudness.
  BlockSummary blocks;
  double durationSeconds = 0.0;
  // Stretches that air again in other recordings; empty without an archive.
  std::vector<RecurringStretch> recurring;
  std::size_t otherRecordings = 0;  // that the recurring stretches air in
  // The filter's commercial segments in its other modes, run on the same
  // audio: findings beside those being verified, each sorted.
  std::vector<std::vector<TimeSpan>> otherModes;
};

struct VerificationSettings {
  GapRules gaps;
  EdgeRules edges;
  DecisionWeights weights;
  ExtentRules extent;
  CueSet cues;
  RepetitionRules repetition;
  double contrastWindowSeconds = 10.0;  // a spot's length or so: one production at a time
};

// The recording's sound by tenths, with the quiet line the pass judges it by.
SoundSummary RecordingSound(const RecordingEvidence& evidence);

// The item edges of a recording, as the decision sees them.
std::vector<ItemEdge> RecordingEdges(const RecordingEvidence& evidence, const SoundSummary& sound,
                                     const VerificationSettings& settings);

// The times of the edges that more likely than not end an item: where a
// recurring stretch is cut, so that an item and its neighbour are judged
// apart.
std::vector<double> ClearItemEdgeTimes(const RecordingEvidence& evidence,
                                       const VerificationSettings& settings);

// The sound of each second against the programme's.
std::vector<SecondContrast> RecordingContrast(const RecordingEvidence& evidence,
                                              const SoundSummary& sound,
                                              const VerificationSettings& settings);

VerifiedSegments VerifyRecording(const std::vector<TimeSpan>& commercial,
                                 const RecordingEvidence& evidence,
                                 const VerificationSettings& settings);

}  // namespace tessaly::verification
