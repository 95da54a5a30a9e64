// SPDX-License-Identifier: MIT
#include "detection/mode10/candidate_scoring.h"

#include "detection/shared/record_lists.h"

namespace tessaly::mode10 {
namespace {

constexpr double kShortProgramme = 50.0;
constexpr double kShortProgrammeWithCues = 30.0;
constexpr double kShortCommercial = 15.0;
constexpr double kPlausibleShare = 0.25;
constexpr std::int64_t kNeverPenalisedSeconds = 600;
constexpr double kPenalty = 0.001;

using detection::PieceCounting;

void HandShortProgrammeToCommercials(ResultList& programme, ResultList& commercial,
                                     bool useChannelCues) {
  // With channel cues the last programme stretch stays, however short.
  const std::size_t considered = useChannelCues ? programme.size() - 1 : programme.size();
  const double shortest = useChannelCues ? kShortProgrammeWithCues : kShortProgramme;
  for (std::size_t i = 0; i < considered; ++i) {
    ResultRecord& record = programme[i];
    if (record.length < shortest && record.start != 0.0) {
      detection::MoveRecord(record, commercial, 1);
    }
  }
  detection::RemoveMoved(programme);
}

}  // namespace

double ScoreCandidate(ResultList& programme, ResultList& commercial, bool useChannelCues,
                      std::int64_t secondCount) {
  if (programme.size() >= 2) {
    detection::JoinTouching(programme, PieceCounting::kKeepFlag);
    HandShortProgrammeToCommercials(programme, commercial, useChannelCues);
  }

  if (commercial.size() >= 2) {
    detection::SortByStart(commercial);
    detection::JoinTouching(commercial, PieceCounting::kKeepFlag);
    for (ResultRecord& record : commercial) {
      if (record.length < kShortCommercial) detection::MoveRecord(record, programme, 1);
    }
    detection::RemoveMoved(commercial);
    detection::SortByStart(programme);
  } else if (commercial.size() == 1) {
    if (commercial.front().length < kShortCommercial) {
      programme.push_back(commercial.front());
      commercial.clear();
    }
    detection::SortByStart(programme);
  }

  if (programme.size() >= 2) detection::JoinTouching(programme, PieceCounting::kKeepFlag);

  if (secondCount == 0) return 0.0;
  double sum = 0.0;
  for (const ResultRecord& record : commercial) sum += record.length;
  const auto n = static_cast<double>(secondCount);
  if (sum <= kPlausibleShare * n || secondCount <= kNeverPenalisedSeconds) return sum / n;
  return sum / n * kPenalty;
}

}  // namespace tessaly::mode10
