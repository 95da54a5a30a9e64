// SPDX-License-Identifier: MIT
// --verify in tessaly-cut: measures the detection pass's evidence from the
// PCM on its way to the filter, then decides the breaks over the whole
// recording with the filter's segments as one cue among several.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/fingerprint/audio_fingerprinter.h"
#include "tools/fingerprint/fingerprint_format.h"
#include "tools/report/analysis_report.h"
#include "tools/verification/block_evidence.h"
#include "tools/verification/recording_verifier.h"

namespace tessaly::cut {

class BreakVerification {
 public:
  // `without` names cues to switch off (see verification::kCues).
  // With a `fingerprinter`, the audio's fingerprint is made beside the
  // pass, on threads of its own. With `bothModes`, the filter's segments in
  // its other mode are a cue too.
  BreakVerification(std::uint32_t sampleRate, const std::vector<std::string>& without,
                    std::unique_ptr<fingerprint::AudioFingerprinter> fingerprinter = nullptr,
                    bool bothModes = false);

  // Interleaved 16-bit stereo, as delivered to the filter.
  void Add(std::span<const std::int16_t> interleaved) {
    evidence_.Add(interleaved);
    Digest();
    if (fingerprint_) {
      fingerprint_->Add(interleaved);
    }
  }
  // The same for audio on its way to the filter: copies it to `to` and
  // measures it on the same pass.
  void Copy(std::span<const std::int16_t> interleaved, std::int16_t* to) {
    evidence_.Copy(interleaved, to);
    Digest();
    if (fingerprint_) {
      fingerprint_->Add(interleaved);
    }
  }

  // The fingerprint so far, once the audio has ended (empty without one).
  fingerprint::Fingerprint TakeFingerprint();

  // The clear item edges, once the audio has ended: where recurring
  // stretches are cut.
  std::vector<double> ClearItemEdgeTimes();

  // Whether the filter's segments in its other mode are wanted: asked for,
  // and the filter's findings a cue of this run.
  bool WantsOtherMode() const {
    return bothModes_ && settings_.cues.On(verification::Cue::kFilter);
  }
  // The filter's commercial segments in its other mode, on the same audio.
  void SetOtherMode(const std::vector<Segment>& commercial);

  // Replaces the report's segments by the verified ones and says what
  // changed; `recurring` are its stretches that air again elsewhere.
  // `otherRecordings`: how many other recordings they air in.
  void Apply(AnalysisReport& report, std::vector<verification::RecurringStretch> recurring = {},
             std::size_t otherRecordings = 0);

 private:
  // Hands the blocks measured so far on to the digest, so none pile up.
  void Digest() {
    for (const verification::BlockEvidence& block : evidence_.TakeBlocks()) {
      digest_.Add(block);
    }
  }

  // What the digest kept, once the audio has ended; made once, for the
  // clear item edges and the decision.
  const verification::BlockSummary& Summary();

  verification::EvidenceCollector evidence_;
  verification::VerificationSettings settings_;
  verification::BlockDigest digest_;
  std::optional<verification::BlockSummary> summary_;
  std::unique_ptr<fingerprint::AudioFingerprinter> fingerprint_;
  bool bothModes_;
  std::optional<std::vector<verification::TimeSpan>> otherMode_;
};

}  // namespace tessaly::cut
