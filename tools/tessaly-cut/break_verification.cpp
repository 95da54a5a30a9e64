// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/break_verification.h"

#include <algorithm>

namespace tessaly::cut {
namespace {

Segment ToSegment(const verification::TimeSpan& span) {
  return {span.start, span.end, span.end - span.start};
}

std::vector<verification::TimeSpan> SortedSpans(const std::vector<Segment>& segments) {
  std::vector<verification::TimeSpan> spans;
  for (const Segment& segment : segments) {
    spans.push_back({segment.start, segment.end});
  }
  std::sort(spans.begin(), spans.end(),
            [](const auto& a, const auto& b) { return a.start < b.start; });
  return spans;
}

const char* ChangeName(verification::ChangeKind kind) {
  switch (kind) {
    case verification::ChangeKind::kDropped:
      return "dropped";
    case verification::ChangeKind::kAdded:
      return "added";
    case verification::ChangeKind::kMoved:
      break;
  }
  return "moved";
}

}  // namespace

BreakVerification::BreakVerification(std::uint32_t sampleRate,
                                     const std::vector<std::string>& without,
                                     std::unique_ptr<fingerprint::AudioFingerprinter> fingerprinter,
                                     bool bothModes)
    : evidence_(sampleRate),
      digest_(settings_.gaps),
      fingerprint_(std::move(fingerprinter)),
      bothModes_(bothModes) {
  for (const verification::CueRow& row : verification::kCues) {
    if (std::find(without.begin(), without.end(), row.name) != without.end()) {
      settings_.cues.SwitchOff(row.cue);
    }
  }
}

void BreakVerification::SetOtherMode(const std::vector<Segment>& commercial) {
  otherMode_ = SortedSpans(commercial);
}

fingerprint::Fingerprint BreakVerification::TakeFingerprint() {
  return fingerprint_ ? fingerprint_->Finish() : fingerprint::Fingerprint{};
}

const verification::BlockSummary& BreakVerification::Summary() {
  if (!summary_) {
    evidence_.Finish();
    Digest();
    summary_ = digest_.Finish();
  }
  return *summary_;
}

std::vector<double> BreakVerification::ClearItemEdgeTimes() {
  verification::RecordingEvidence evidence;
  evidence.blocks = Summary();
  return verification::ClearItemEdgeTimes(evidence, settings_);
}

void BreakVerification::Apply(AnalysisReport& report,
                              std::vector<verification::RecurringStretch> recurring,
                              std::size_t otherRecordings) {
  Summary();
  verification::RecordingEvidence evidence;
  evidence.recurring = std::move(recurring);
  evidence.otherRecordings = otherRecordings;
  evidence.blocks = std::move(*summary_);
  evidence.durationSeconds = report.durationSeconds;
  if (otherMode_ && WantsOtherMode()) {
    evidence.otherModes.push_back(*otherMode_);
  }
  const std::vector<verification::TimeSpan> commercial = SortedSpans(report.commercial);
  const verification::VerifiedSegments verified =
      verification::VerifyRecording(commercial, evidence, settings_);

  VerificationReport summary;
  summary.loudnessDb = evidence.blocks.loudnessDb;
  for (const verification::SegmentChange& change : verified.changes) {
    VerificationChange out;
    out.change = ChangeName(change.kind);
    if (change.kind != verification::ChangeKind::kAdded) {
      out.before = ToSegment(change.before);
    }
    if (change.kind != verification::ChangeKind::kDropped) {
      out.after = ToSegment(change.after);
    }
    out.reasons = change.reasons;
    out.matches = change.matches;
    summary.changes.push_back(std::move(out));
  }
  // Unchanged results keep the filter's own lists, bit for bit.
  if (!summary.changes.empty()) {
    report.commercial.clear();
    for (const auto& span : verified.commercial) {
      report.commercial.push_back(ToSegment(span));
    }
    report.programme.clear();
    for (const auto& span : verified.programme) {
      report.programme.push_back(ToSegment(span));
    }
  }
  report.verification = std::move(summary);
}

}  // namespace tessaly::cut
