// SPDX-License-Identifier: MIT
#include "detection/mode11/candidate_scoring.h"

#include <cstddef>

#include "detection/shared/record_lists.h"

namespace tessaly::mode11 {
namespace {

using detection::IsMoved;
using detection::JoinTouching;
using detection::MoveRecord;
using detection::PieceCounting;
using detection::RemoveMoved;
using detection::SortByStart;

constexpr double kShortestProgramme = 30.0;
constexpr double kShortestLoneBlock = 15.0;
constexpr double kShortestBlock = 60.0;
constexpr double kLongestBlock = 720.0;
// A long block of many pieces is a whole break; its neighbours, when near
// and made of long pieces, are programme.
constexpr double kLongBlock = 300.0;
constexpr std::int32_t kLongBlockPieces = 8;
constexpr double kNeighbourReach = 960.0;
constexpr double kLongestAveragePiece = 35.0;
constexpr double kEdgeDistance = 180.0;
constexpr double kDampingLength = 1800.0;

double AveragePiece(const ResultRecord& record) {
  return record.length / record.pieceCount;
}

void CleanUpProgramme(ResultList& programme, ResultList& commercial) {
  if (programme.size() <= 2) return;
  JoinTouching(programme, PieceCounting::kCountPieces);
  for (ResultRecord& record : programme) {
    if (record.length < kShortestProgramme && record.start != 0.0) {
      MoveRecord(record, commercial, 1);
    }
  }
  RemoveMoved(programme);
}

void MoveLongBlockNeighbours(ResultList& commercial, ResultList& programme) {
  const std::size_t count = commercial.size();
  for (std::size_t p = 1; p + 1 < count; ++p) {
    const ResultRecord& block = commercial[p];
    if (!(block.length > kLongBlock && block.pieceCount >= kLongBlockPieces) || IsMoved(block))
      continue;
    ResultRecord& before = commercial[p - 1];
    if (block.start - before.end < kNeighbourReach && AveragePiece(before) > kLongestAveragePiece &&
        !IsMoved(before)) {
      MoveRecord(before, programme, before.pieceCount);
    }
    ResultRecord& after = commercial[p + 1];
    if (after.start - block.end < kNeighbourReach && AveragePiece(after) > kLongestAveragePiece &&
        !IsMoved(after)) {
      MoveRecord(after, programme, after.pieceCount);
    }
  }
}

void CleanUpCommercial(ResultList& commercial, ResultList& programme,
                       const ScoringSettings& settings) {
  if (commercial.size() > 2) {
    SortByStart(commercial);
    JoinTouching(commercial, PieceCounting::kCountPieces);
    if (!settings.overrideLimitActive) {
      for (ResultRecord& record : commercial) {
        if (record.length < kShortestBlock) MoveRecord(record, programme, record.pieceCount);
      }
      for (ResultRecord& record : commercial) {
        if (record.length > kLongestBlock && !IsMoved(record)) {
          MoveRecord(record, programme, record.pieceCount);
        }
      }
    }
    MoveLongBlockNeighbours(commercial, programme);
    RemoveMoved(commercial);
    SortByStart(programme);
    SortByStart(commercial);
  } else if (commercial.size() == 1) {
    if (commercial.front().length < kShortestLoneBlock) {
      programme.push_back(commercial.front());
      commercial.clear();
    }
    SortByStart(programme);
  }
}

void FinalPass(ResultList& programme, ResultList& commercial, double recordingLength,
               const ScoringSettings& settings) {
  if (programme.size() <= 2) return;
  if (settings.longPieceRule) {
    for (ResultRecord& record : commercial) {
      if (record.length < kLongBlock && AveragePiece(record) > kLongestAveragePiece &&
          (record.start > kEdgeDistance || recordingLength - record.start > kEdgeDistance)) {
        MoveRecord(record, programme, record.pieceCount);
      }
    }
  }
  RemoveMoved(commercial);
  SortByStart(programme);
  JoinTouching(programme, PieceCounting::kCountPieces);
  SortByStart(commercial);
}

}  // namespace

double ScoreCandidate(ResultList& programme, ResultList& commercial, std::int64_t secondCount,
                      bool denseBoundaries, const ScoringSettings& settings) {
  const double recordingLength = static_cast<double>(secondCount);
  CleanUpProgramme(programme, commercial);
  CleanUpCommercial(commercial, programme, settings);
  FinalPass(programme, commercial, recordingLength, settings);

  if (secondCount <= 0) return 0.0;
  double share = 0.0;
  for (const ResultRecord& record : commercial) share += record.length;
  if (share > 0.5 * recordingLength) {
    share = share * 0.01;
  } else if (share > 0.35 * recordingLength && recordingLength > kDampingLength) {
    share = share * 0.4;
  }
  share = share / recordingLength;
  if (settings.lengthClass == 16 && denseBoundaries) share = share - 1.0;
  return share;
}

}  // namespace tessaly::mode11
