// SPDX-License-Identifier: MIT
#include "analysis/mode10_buffer_analysis.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tessaly {
namespace {

// Blocks hold 10, 20 or 40 frames; room for the largest is kept from the start
// so that no block ever allocates while a stream runs.
constexpr std::size_t kLargestBlockFrames = 40;
// Room for four hours of per-second states before the list has to grow.
constexpr std::size_t kReservedSeconds = 4 * 3600;

// Seconds quieter than this tell nothing about the channels.
constexpr double kQuietSecondLevel = 120.0;
constexpr double kUncorrelatedBelow = 0.3;
// Half the width of the hysteresis band around the ratio centre.
constexpr double kRatioBand = 4.0;
constexpr double kDenominatorGuard = 1e-8;
// Event times are stamped 0.2 s earlier than the block count suggests,
// whatever the block length.
constexpr double kEventTimeLead = 0.2;

}  // namespace

void Mode10BufferAnalysis::LevelBlock::Add(double left, double right) {
  leftSum += left;
  rightSum += right;
  leftLevels.push_back(left);
}

void Mode10BufferAnalysis::LevelBlock::Clear() {
  leftLevels.clear();
  leftSum = 0.0;
  rightSum = 0.0;
}

Mode10BufferAnalysis::Mode10BufferAnalysis() : kernel_(Mode10KernelFor(DetectInstructionSet())) {
  mainBlock_.leftLevels.reserve(kLargestBlockFrames);
  shiftedBlock_.leftLevels.reserve(kLargestBlockFrames);
  channelStates_.reserve(kReservedSeconds);
}

void Mode10BufferAnalysis::Restart() {
  framesInSecond_ = 0;
  secondCorrelationSum_ = 0.0;
  secondLeftSum_ = 0.0;
  secondDiffSum_ = 0.0;
  channelState_ = kUndecided;
  channelStates_.clear();
  secondCount_ = 0;
  mainBlock_.Clear();
  shiftedBlock_.Clear();
  shiftCounter_ = 0;
  peakBlockLevel_ = 0.0;
  blockCount_ = 0;
  frameInProgress_ = Mode10FrameSums{};
}

std::int32_t Mode10BufferAnalysis::ChannelState() const {
  return channelState_;
}
const std::vector<std::int32_t>& Mode10BufferAnalysis::ChannelStates() const {
  return channelStates_;
}
std::vector<std::int32_t>& Mode10BufferAnalysis::ChannelStates() {
  return channelStates_;
}
std::int64_t Mode10BufferAnalysis::SecondCount() const {
  return secondCount_;
}
double Mode10BufferAnalysis::PeakBlockLevel() const {
  return peakBlockLevel_;
}
std::int64_t Mode10BufferAnalysis::BlockCount() const {
  return blockCount_;
}

void Mode10BufferAnalysis::UseInstructionSet(InstructionSet set) {
  kernel_ = Mode10KernelFor(set);
}

void Mode10BufferAnalysis::Feed(FrameSplitter& splitter, const void* samples,
                                std::int64_t byteCount, const AnalysisWindow& window,
                                const Mode10BlockSettings& settings,
                                const std::vector<ProfileEntry>& profiles,
                                std::vector<SilenceEvent>& events) {
  struct Pieces {
    Mode10BufferAnalysis& analysis;
    const AnalysisWindow& window;
    const Mode10BlockSettings& settings;
    const std::vector<ProfileEntry>& profiles;
    std::vector<SilenceEvent>& events;

    void Piece(DecimatedStereo from, std::int32_t first, std::int32_t count, bool completes) {
      analysis.AddSamples(from, first, count, completes, window, settings, profiles, events);
    }
    void WholeFrames(DecimatedStereo from, std::int64_t frames) {
      analysis.AnalyzeFrames(from, frames, window, settings, profiles, events);
    }
  };
  Pieces pieces{*this, window, settings, profiles, events};
  splitter.FeedPieces(samples, byteCount, pieces);
}

void Mode10BufferAnalysis::AnalyzeFrames(DecimatedStereo samples, std::int64_t count,
                                         const AnalysisWindow& window,
                                         const Mode10BlockSettings& settings,
                                         const std::vector<ProfileEntry>& profiles,
                                         std::vector<SilenceEvent>& events) {
  const std::int64_t n = window.Length();
  if (n <= 0) return;
  // The measures of a frame do not depend on the state, so a few frames are
  // measured together (their sums overlap) and then applied in order.
  constexpr std::int32_t kTogether = 6;
  std::array<Mode10FrameMeasures, kTogether> measures;
  for (std::int64_t first = 0; first < count; first += kTogether) {
    const auto frames = static_cast<std::int32_t>(std::min<std::int64_t>(kTogether, count - first));
    kernel_.measureFrames(samples.From(first * n), frames, window, measures.data());
    for (std::int32_t j = 0; j < frames; ++j)
      Apply(measures[static_cast<std::size_t>(j)], settings, profiles, events);
  }
}

void Mode10BufferAnalysis::AddSamples(DecimatedStereo samples, std::int32_t first,
                                      std::int32_t count, bool completes,
                                      const AnalysisWindow& window,
                                      const Mode10BlockSettings& settings,
                                      const std::vector<ProfileEntry>& profiles,
                                      std::vector<SilenceEvent>& events) {
  const std::int32_t n = window.Length();
  if (n <= 0) return;
  if (first == 0) frameInProgress_ = Mode10FrameSums{};
  kernel_.addSamples(samples, first, count, window, frameInProgress_);
  if (completes) Apply(frameInProgress_.Measures(n), settings, profiles, events);
}

void Mode10BufferAnalysis::Apply(const Mode10FrameMeasures& m, const Mode10BlockSettings& settings,
                                 const std::vector<ProfileEntry>& profiles,
                                 std::vector<SilenceEvent>& events) {
  secondCorrelationSum_ += m.correlation;
  secondLeftSum_ += m.levelLeft;
  secondDiffSum_ += m.levelDiff;
  ++framesInSecond_;

  mainBlock_.Add(m.levelLeft, m.levelRight);

  // The shifted grid skips the first blockShift frames of a stream.
  if (shiftCounter_ + 1 > settings.blockShift) {
    shiftedBlock_.Add(m.levelLeft, m.levelRight);
    shiftCounter_ = 100;
  } else {
    ++shiftCounter_;
  }

  if (framesInSecond_ == kFramesPerSecond) CloseSecond(settings.ratioCentre);

  // A block closes once it holds blockFrames frames; "at least" rather than
  // "exactly", so that lowering blockFrames mid-stream cannot strand a block.
  if (static_cast<double>(mainBlock_.leftLevels.size()) >= settings.blockFrames) {
    const double meanLeft = mainBlock_.leftSum / settings.blockFrames;
    peakBlockLevel_ = std::max(peakBlockLevel_, meanLeft);
    const double eventTime =
        static_cast<double>(blockCount_ + 1) * settings.blockSeconds - kEventTimeLead;
    RaiseSilenceEvents(mainBlock_, eventTime, settings, profiles, events);
    mainBlock_.Clear();
  }

  if (static_cast<double>(shiftedBlock_.leftLevels.size()) >= settings.blockFrames) {
    const double eventTime =
        static_cast<double>(blockCount_ + 1) * settings.blockSeconds - kEventTimeLead;
    RaiseSilenceEvents(shiftedBlock_, eventTime, settings, profiles, events);
    ++blockCount_;
    shiftedBlock_.Clear();
  }
}

void Mode10BufferAnalysis::CloseSecond(double ratioCentre) {
  const double meanCorrelation = secondCorrelationSum_ / kFramesPerSecond;
  const double meanLeft = secondLeftSum_ / kFramesPerSecond;
  const double meanDiff = secondDiffSum_ / kFramesPerSecond;
  const double ratio = meanLeft / (meanDiff + kDenominatorGuard);
  ++secondCount_;

  if (meanLeft <= kQuietSecondLevel) {
    // Too quiet to judge: the state holds.
  } else if (meanCorrelation < kUncorrelatedBelow) {
    channelState_ = kUncorrelated;
  } else if (ratio < ratioCentre - kRatioBand) {
    channelState_ = kStereo;
  } else if (ratio >= ratioCentre + kRatioBand) {
    channelState_ = kMono;
  } else if (ratio > ratioCentre - kRatioBand) {
    // Inside the hysteresis band: the state holds.
  } else {
    // Exactly on the lower band edge.
    channelState_ = kMono;
  }
  channelStates_.push_back(channelState_);

  framesInSecond_ = 0;
  secondCorrelationSum_ = 0.0;
  secondLeftSum_ = 0.0;
  secondDiffSum_ = 0.0;
}

void Mode10BufferAnalysis::RaiseSilenceEvents(const LevelBlock& block, double eventTime,
                                              const Mode10BlockSettings& settings,
                                              const std::vector<ProfileEntry>& profiles,
                                              std::vector<SilenceEvent>& events) const {
  const double refLeft = block.leftSum / settings.blockFrames + kDenominatorGuard;
  const double refRight = block.rightSum / settings.blockFrames + kDenominatorGuard;
  for (const ProfileEntry& profile : profiles) {
    std::int32_t steady = 0;
    for (const double level : block.leftLevels) {
      if (std::abs(level - refLeft) < profile.steadyTolerance) ++steady;
    }
    if (steady / settings.blockFrames > profile.minSteadyFraction &&
        refLeft < profile.levelCeiling && refRight < profile.levelCeiling) {
      events.push_back({eventTime, profile.id});
    }
  }
}

}  // namespace tessaly
