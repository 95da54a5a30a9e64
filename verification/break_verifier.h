// Checks the filter's commercial segments against the evidence measured from
// the audio: each one must sit on a run of gaps with the rhythm of spots.
// A segment without that rhythm is dropped; one with it is moved onto the
// gaps that open and close the break; a break the filter missed is added only
// when its rhythm is long and clear; a break against the start or the end of
// the recording is carried to that edge when what lies between cannot be
// more than a spot.
#pragma once

#include <string>
#include <vector>

#include "verification/silence_gaps.h"
#include "verification/spot_chains.h"

namespace tessaly::verification {

struct TimeSpan {
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

// Which rules run (each can be switched off to see what it contributes) and
// how much evidence each needs.
struct VerificationRules {
  bool dropWithoutRhythm = true;
  bool snapToGaps = true;
  bool addMissedBreaks = true;
  bool extendToEdges = true;
  // A run of spots whose kind of silence the programme around it keeps
  // making is the rhythm of a programme's pauses (speech over its own bed or
  // room tone pauses every few seconds), not a break: a playout's silence
  // between spots is no part of programme sound.
  bool rejectProgrammePauses = true;
  double programmePausesPerMinute = 4.0;  // more than this is the programme's own
  double programmeAroundSeconds = 120.0;  // how much programme on each side is looked at
  int spotsToConfirm = 2;                 // spots in a run that confirms a filter segment
  int spotsToAdd = 4;                     // spots in a run that adds a break on its own
  SpotRhythm rhythm;
};

enum class ChangeKind { kDropped, kMoved, kAdded };

struct SegmentChange {
  ChangeKind kind = ChangeKind::kMoved;
  TimeSpan before;  // the filter's segment (empty for an added one)
  TimeSpan after;   // the verified segment (empty for a dropped one)
  std::vector<std::string> reasons;
};

struct VerifiedSegments {
  std::vector<TimeSpan> commercial;  // sorted, not overlapping
  std::vector<TimeSpan> programme;   // the rest of [0, duration]
  std::vector<SegmentChange> changes;
};

// Reason codes of the changes.
inline constexpr const char* kReasonNoSpotRhythm = "no-spot-rhythm";
inline constexpr const char* kReasonProgrammePauses = "rhythm-of-programme-pauses";
inline constexpr const char* kReasonSnappedToGaps = "snapped-to-spot-gaps";
inline constexpr const char* kReasonMissedBreak = "spot-rhythm-without-segment";
inline constexpr const char* kReasonRunsFromStart = "break-runs-from-start";
inline constexpr const char* kReasonRunsToEnd = "break-runs-to-end";

// Gaps of `chain`'s kind of silence per minute of the programme up to
// `aroundSeconds` before and after it: outside every chain in `chains` and
// inside [0, durationSeconds]. 0 when less than 10 s of programme is there.
double SameSilencePerMinute(const SpotChain& chain, const std::vector<SpotChain>& chains,
                            const std::vector<SilenceGap>& gaps, double durationSeconds,
                            double aroundSeconds, const SpotRhythm& rhythm);

VerifiedSegments VerifyBreaks(const std::vector<TimeSpan>& commercial,
                              const std::vector<SilenceGap>& gaps, double durationSeconds,
                              const VerificationRules& rules);

}  // namespace tessaly::verification
