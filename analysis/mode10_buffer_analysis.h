// SPDX-License-Identifier: MIT
// Per-frame work of mode 10: frame measures, the per-second channel state and
// the two level-block grids that raise silence events.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/analysis_window.h"
#include "analysis/frame_splitter.h"
#include "analysis/mode10_frame_measures.h"
#include "records/channel_state.h"
#include "records/profile_entry.h"
#include "records/silence_event.h"

namespace tessaly {

struct Mode10BlockSettings {
  double blockFrames = 10.0;
  double blockShift = 5.0;
  double blockSeconds = 0.2;
  double ratioCentre = 12.0;
};

class Mode10BufferAnalysis {
 public:
  Mode10BufferAnalysis();

  // Feeds one buffer of interleaved stereo input through `splitter` and
  // analyses each frame as it completes; a frame that the buffer leaves
  // incomplete is measured as far as it goes.
  void Feed(FrameSplitter& splitter, const void* samples, std::int64_t byteCount,
            const AnalysisWindow& window, const Mode10BlockSettings& settings,
            const std::vector<ProfileEntry>& profiles, std::vector<SilenceEvent>& events);
  // Analyses `count` whole frames of N = window.Length() samples one after
  // the other in `samples`, in order.
  void AnalyzeFrames(DecimatedStereo samples, std::int64_t count, const AnalysisWindow& window,
                     const Mode10BlockSettings& settings, const std::vector<ProfileEntry>& profiles,
                     std::vector<SilenceEvent>& events);
  // Adds samples first .. first + count - 1 to the frame in progress (first
  // == 0 begins a new one) and analyses it when they complete it.
  void AddSamples(DecimatedStereo samples, std::int32_t first, std::int32_t count, bool completes,
                  const AnalysisWindow& window, const Mode10BlockSettings& settings,
                  const std::vector<ProfileEntry>& profiles, std::vector<SilenceEvent>& events);

  // Measures frames with the kernel of `set` (one this processor supports)
  // instead of the fastest one; the results are the same.
  void UseInstructionSet(InstructionSet set);

  // Back to the state of a fresh analyzer, for the next stream.
  void Restart();

  std::int32_t ChannelState() const;
  const std::vector<std::int32_t>& ChannelStates() const;
  std::vector<std::int32_t>& ChannelStates();
  std::int64_t SecondCount() const;
  double PeakBlockLevel() const;
  std::int64_t BlockCount() const;

  static constexpr std::int32_t kFramesPerSecond = 50;

 private:
  // One grid of level blocks: the left levels of its frames and the running
  // sums of both channels' levels.
  struct LevelBlock {
    std::vector<double> leftLevels;
    double leftSum = 0.0;
    double rightSum = 0.0;

    void Add(double left, double right);
    void Clear();
  };

  void Apply(const Mode10FrameMeasures& m, const Mode10BlockSettings& settings,
             const std::vector<ProfileEntry>& profiles, std::vector<SilenceEvent>& events);
  void CloseSecond(double ratioCentre);
  void RaiseSilenceEvents(const LevelBlock& block, double eventTime,
                          const Mode10BlockSettings& settings,
                          const std::vector<ProfileEntry>& profiles,
                          std::vector<SilenceEvent>& events) const;

  // Per-second accumulator and channel state.
  std::int32_t framesInSecond_ = 0;
  double secondCorrelationSum_ = 0.0;
  double secondLeftSum_ = 0.0;
  double secondDiffSum_ = 0.0;
  std::int32_t channelState_ = kUndecided;
  std::vector<std::int32_t> channelStates_;
  std::int64_t secondCount_ = 0;

  // The main grid and the grid shifted by half a block.
  LevelBlock mainBlock_;
  LevelBlock shiftedBlock_;
  std::int32_t shiftCounter_ = 0;
  double peakBlockLevel_ = 0.0;
  std::int64_t blockCount_ = 0;

  Mode10FrameKernel kernel_;
  Mode10FrameSums frameInProgress_;
};

}  // namespace tessaly
