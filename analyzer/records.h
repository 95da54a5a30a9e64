// The plain records that cross the analyzer's interface and pass between the
// steps of a detection pass, always by value.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaly {

// One detection profile: a silence test of a given leniency.
struct ProfileEntry {
  std::int32_t id = 0;
  double minSteadyFraction = 0.0;  // mode 10: share of steady frames a quiet block needs
  double steadyTolerance = 0.0;    // mode 10: distance from the block mean that is still steady
  double levelCeiling = 0.0;       // both modes: the levels must stay strictly below this

  friend bool operator==(const ProfileEntry&, const ProfileEntry&) = default;
};

// A quiet block (mode 10) or frame (mode 11) that passed one profile's test.
struct SilenceEvent {
  double timeSeconds = 0.0;
  std::int32_t profileId = 0;

  friend bool operator==(const SilenceEvent&, const SilenceEvent&) = default;
};

// One segment of a result list; `end` is exclusive.
struct ResultRecord {
  double start = 0.0;
  double end = 0.0;
  double length = 0.0;
  std::int32_t label = 0;
  std::int32_t flag = 0;

  friend bool operator==(const ResultRecord&, const ResultRecord&) = default;
};

using ResultList = std::vector<ResultRecord>;

// The outcome of one tried profile in a finish pass.
struct Candidate {
  ResultList programme;
  ResultList commercial;
  double totalScore = 0.0;
  double profile = 0.0;  // index of the profile, held as a double
  double rhythmRatio = 0.0;
};

// Per-second channel states of mode 10.
enum ChannelState : std::int32_t {
  kUndecided = -1,
  kMono = 0,
  kStereo = 1,
  kUncorrelated = 2,
};

}  // namespace tessaly
