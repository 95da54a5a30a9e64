// SPDX-License-Identifier: MIT
#include "detection/mode10/segment_classification.h"

#include <cmath>

#include "detection/shared/record_lists.h"
#include "records/channel_state.h"

namespace tessaly::mode10 {
namespace {

constexpr double kShortPiece = 10.0;
constexpr double kLongestCommercial = 79.0;
constexpr double kLongestCommercialWithCues = 129.0;

ResultRecord Piece(double start, double end, std::int32_t kind) {
  return {start, end, std::abs(end - start), kind, 1};
}

bool MiddleIsStereo(const ResultRecord& piece, const std::vector<std::int32_t>& states) {
  const double middle = std::trunc((piece.start + piece.end) * 0.5);
  if (!(middle >= 0.0) || middle >= static_cast<double>(states.size())) return false;
  return states[static_cast<std::size_t>(middle)] == kStereo;
}

bool IsCommercial(const ResultRecord& piece, const ClassificationInputs& inputs) {
  const double length = piece.length;
  if (!inputs.useChannelCues) {
    const double shortest = inputs.rhythmRules ? 0.0 : kShortPiece;
    return !(length > kLongestCommercial) && !(length < shortest);
  }
  const double longest = inputs.rhythmRules ? kLongestCommercial : kLongestCommercialWithCues;
  if (length > longest) return false;
  if (length < kShortPiece) return MiddleIsStereo(piece, inputs.channelStates);
  return true;
}

}  // namespace

ResultList CutIntoPieces(const std::vector<double>& boundaries, std::int64_t secondCount) {
  const auto end = static_cast<double>(secondCount);
  ResultList pieces;
  const std::size_t n = boundaries.size();
  if (n < 3) {
    pieces.push_back(Piece(0.0, end, kPieceKind));
    return pieces;
  }
  if (boundaries[0] > 0.0) pieces.push_back(Piece(0.0, boundaries[0], kPieceKind));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (boundaries[i] > 0.0) pieces.push_back(Piece(boundaries[i], boundaries[i + 1], kPieceKind));
  }
  if (end > boundaries[n - 1] && boundaries[n - 1] > 0.0) {
    pieces.push_back(Piece(boundaries[n - 1], end, kPieceKind));
  }
  return pieces;
}

void CutOutNonStereoStretches(const ResultList& stateSegments, ResultList& pieces,
                              ResultList& programme) {
  for (const ResultRecord& stretch : stateSegments) {
    if (stretch.kind != kMono && stretch.kind != kUncorrelated) continue;
    // Index walk: a split inserts the remainder right after the piece, and the
    // walk reaches it next.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      ResultRecord& piece = pieces[i];
      if (stretch.start <= piece.start && piece.end <= stretch.end) {
        piece.kind = kInsideStretchKind;
        programme.push_back(piece);
      } else if (piece.start < stretch.start && stretch.end < piece.end) {
        const ResultRecord remainder{stretch.end, piece.end, piece.end - stretch.end,
                                     kAfterStretchKind, 1};
        piece.end = stretch.start;
        piece.length = stretch.start - piece.start;
        programme.push_back(stretch);
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, remainder);
      } else if (stretch.start <= piece.start && piece.start < stretch.end &&
                 stretch.end < piece.end) {
        programme.push_back({piece.start, stretch.end, stretch.end - piece.start, stretch.kind, 1});
        piece.start = stretch.end;
        piece.length = piece.end - stretch.end;
      } else if (piece.start < stretch.start && stretch.start < piece.end &&
                 piece.end <= stretch.end) {
        programme.push_back({stretch.start, piece.end, piece.end - stretch.start, stretch.kind, 1});
        piece.end = stretch.start;
        piece.length = stretch.start - piece.start;
      }
    }
  }
}

void ClassifySegments(const std::vector<double>& boundaries, const ClassificationInputs& inputs,
                      ResultList& programme, ResultList& commercial) {
  programme.clear();
  commercial.clear();
  const ResultList pieces = CutIntoPieces(boundaries, inputs.secondCount);

  if (pieces.size() == 1) {
    programme.push_back(pieces.front());
  } else {
    for (const ResultRecord& piece : pieces) {
      (IsCommercial(piece, inputs) ? commercial : programme).push_back(piece);
    }
  }
  detection::SortByStart(programme);
  if (!inputs.useChannelCues) return;

  ResultList work = std::move(commercial);
  commercial.clear();
  CutOutNonStereoStretches(inputs.stateSegments, work, programme);
  detection::SortByStart(programme);
  for (const ResultRecord& piece : work) {
    if (piece.kind != kInsideStretchKind && piece.start < piece.end && piece.start > 0.0) {
      commercial.push_back(piece);
    }
  }
}

}  // namespace tessaly::mode10
