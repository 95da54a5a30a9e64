// SPDX-License-Identifier: MIT
// The analyzer: takes one stream of 16-bit stereo PCM buffer by buffer, keeps
// what it measures, and on Finish turns it into programme and commercial
// segments.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/analysis_window.h"
#include "analysis/frame_splitter.h"
#include "analysis/mode10_buffer_analysis.h"
#include "analysis/mode11_buffer_analysis.h"
#include "analyzer/ICutAnalyzer.h"
#include "analyzer/analyzer_settings.h"
#include "analyzer/parameter_ids.h"
#include "detection/shared/analysis_results.h"
#include "detection/shared/scan_state.h"
#include "platform/platform.h"

namespace tessaly {

class CCutAnalyzer final : public ICutAnalyzer {
 public:
  // `module` is the component whose directory holds the configuration file.
  explicit CCutAnalyzer(
      platform::ModuleHandle module,
      std::shared_ptr<const platform::Platform> platform = platform::NativePlatform());

  std::int32_t ProcessBuffer10(const void* samples, std::int64_t byteCount) override;
  std::int32_t ProcessBuffer11(const void* samples, std::int64_t byteCount) override;
  std::int32_t Init(std::uint32_t sampleRate, std::int32_t channels,
                    std::int32_t bitsPerSample) override;
  std::int32_t Reset() override;
  void Finish10() override;
  void Finish11() override;
  const std::vector<std::int32_t>& GetChannelStates() const override;
  std::int32_t GetChannelState() const override;
  std::int32_t SetParameter(std::int32_t id, std::uint32_t value) override;
  std::int32_t GetParameter(std::int32_t id, std::int32_t* value) const override;
  std::int32_t GetResults(ResultList& first, ResultList& second) const override;
  void SetStartOffset(double seconds) override;
  std::int32_t SetFileName(const char* name) override;

  // Read access to what the parameters and the configuration file made of
  // the settings and the profile table, and to the silence events a stream
  // kept (the benchmarks set memory against their number). The analysis
  // itself is seen through the interface above.
  const AnalyzerSettings& Settings() const { return settings_; }
  const std::vector<ProfileEntry>& Profiles() const { return profiles_; }
  const std::vector<SilenceEvent>& SilenceEvents() const { return silenceEvents_; }

 private:
  void LoadProfiles();
  void ApplyModePresets(std::int32_t mode, Variant variant);
  void ApplyResultTimeAdjustment();

  platform::ModuleHandle module_;
  std::shared_ptr<const platform::Platform> platform_;

  AnalyzerSettings settings_;
  std::vector<ProfileEntry> profiles_;
  double startOffsetSeconds_ = 0.0;
  std::uint32_t registryStartOffsetMs_ = 0;

  // Stream format of the last Init, also a failed one.
  double sampleRate_ = 48000.0;
  std::int32_t channels_ = 2;
  std::int32_t bitsPerSample_ = 16;
  // Geometry of the last successful Init.
  std::int32_t frameChannels_ = 2;
  std::int32_t frameLength_ = 0;

  AnalysisWindow window_;
  FrameSplitter splitter_;
  Mode10BufferAnalysis mode10_;
  Mode11BufferAnalysis mode11_;
  std::vector<SilenceEvent> silenceEvents_;

  ScanState scan_;
  AnalysisResults results_;
};

}  // namespace tessaly
