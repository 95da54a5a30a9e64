// SPDX-License-Identifier: MIT
#include "analyzer/CCutAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analyzer/configuration_file.h"
#include "analyzer/frame_geometry.h"
#include "analyzer/parameter_ids.h"
#include "analyzer/profiles.h"
#include "analyzer/start_offsets.h"
#include "detection/mode10/finish_pass.h"
#include "detection/mode11/finish_pass.h"

namespace tessaly {
namespace {

double ClampToDouble(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return static_cast<double>(std::clamp(value, low, high));
}

struct BlockGeometry {
  double frames;
  double shift;
  double seconds;
};
constexpr BlockGeometry kMode10Blocks{10.0, 5.0, 0.2};
constexpr BlockGeometry kMode11Blocks{2.0, 1.0, 0.02};

void SetBlocks(AnalyzerSettings& settings, const BlockGeometry& blocks) {
  settings.blockFrames = blocks.frames;
  settings.blockShift = blocks.shift;
  settings.blockSeconds = blocks.seconds;
}

// Mode 10's variant 4 weighs the segment score by this instead of a
// configured weight.
constexpr std::int32_t kWeightOfVariantFour = 5;

bool HasPreset(std::int32_t mode, Variant variant) {
  if (variant == Variant::kAlternativeRules || variant == Variant::kStandardRules) return true;
  return mode == 10 && variant == Variant::kAlternativeRulesWeightFive;
}

double LimitOfLengthClass(const AnalyzerSettings& settings) {
  return settings.lengthClass == 16 ? settings.config.lengthLimit16 : settings.config.lengthLimit15;
}

}  // namespace

CCutAnalyzer::CCutAnalyzer(platform::ModuleHandle module,
                           std::shared_ptr<const platform::Platform> platform)
    : module_(module), platform_(std::move(platform)) {
  LoadProfiles();
}

std::int32_t CCutAnalyzer::ProcessBuffer10(const void* samples, std::int64_t byteCount) {
  const Mode10BlockSettings blocks{settings_.blockFrames, settings_.blockShift,
                                   settings_.blockSeconds, settings_.ratioCentre};
  mode10_.Feed(splitter_, samples, byteCount, window_, blocks, profiles_, silenceEvents_);
  return kStatusOk;
}

std::int32_t CCutAnalyzer::ProcessBuffer11(const void* samples, std::int64_t byteCount) {
  splitter_.Feed(samples, byteCount,
                 [&](const std::int16_t* left, const std::int16_t* right, std::int32_t count) {
                   mode11_.AnalyzeFrames(left, right, count, window_, settings_.blockSeconds,
                                         profiles_, silenceEvents_);
                 });
  return kStatusOk;
}

std::int32_t CCutAnalyzer::Init(std::uint32_t sampleRate, std::int32_t channels,
                                std::int32_t bitsPerSample) {
  sampleRate_ = static_cast<double>(sampleRate);
  channels_ = channels;
  bitsPerSample_ = bitsPerSample;
  if (channels != 2 || bitsPerSample != 16) return kStatusInvalidArg;
  const auto geometry = FrameGeometryFor(sampleRate);
  if (!geometry) return kStatusInvalidArg;

  frameLength_ = geometry->frameLength;
  frameChannels_ = channels;
  // A repeated Init without Reset starts the carry afresh rather than reading
  // carried frames out of newly allocated arrays.
  window_.Build(frameLength_);
  splitter_.Allocate(frameLength_);
  return kStatusOk;
}

std::int32_t CCutAnalyzer::Reset() {
  // Each stream is analysed on its own: everything a stream measured, and the
  // scan state of its finish pass, starts afresh for the next one.
  silenceEvents_.clear();
  mode10_.Restart();
  mode11_.Restart();
  scan_ = ScanState{};
  splitter_.ClearCarry();
  if (frameChannels_ != 2 || bitsPerSample_ != 16) return kStatusInvalidArg;
  window_.Release();
  splitter_.Release();
  return kStatusOk;
}

void CCutAnalyzer::Finish10() {
  mode10::RunFinishPass(
      mode10_.ChannelStates(), mode10_.SecondCount(), silenceEvents_, mode10_.PeakBlockLevel(),
      profiles_, {settings_.stateSmoothingSpan, settings_.scoreWeight, settings_.rhythmRules},
      scan_, results_);
  ApplyResultTimeAdjustment();
}

void CCutAnalyzer::Finish11() {
  mode11::RunFinishPass(
      silenceEvents_, mode11_.FrameCount(), profiles_,
      {settings_.scoreWeight, settings_.segmentLengthLimit, settings_.overrideLimitActive,
       settings_.longPieceRule, settings_.lengthClass, settings_.blockSeconds},
      scan_, results_);
  ApplyResultTimeAdjustment();
}

void CCutAnalyzer::ApplyResultTimeAdjustment() {
  registryStartOffsetMs_ = ReadRegistryStartOffset(*platform_, registryStartOffsetMs_);
  AdjustResultTimes(results_, startOffsetSeconds_, registryStartOffsetMs_);
}

const std::vector<std::int32_t>& CCutAnalyzer::GetChannelStates() const {
  return mode10_.ChannelStates();
}

std::int32_t CCutAnalyzer::GetChannelState() const {
  return mode10_.ChannelState();
}

void CCutAnalyzer::LoadProfiles() {
  if (settings_.mode == 10) {
    profiles_ = BuiltInMode10Profiles();
  } else if (settings_.mode == 11) {
    if (!ReadConfigurationFile(*platform_, module_, profiles_, settings_.config)) {
      profiles_ = BuiltInMode11Profiles();
    }
  }
}

void CCutAnalyzer::ApplyModePresets(std::int32_t mode, Variant variant) {
  // The copies of the configured weights and limits happen before a profile
  // reload of the same call; a configuration file read by that reload takes
  // effect at the next call that copies them.
  if (mode == 10) {
    SetBlocks(settings_, kMode10Blocks);
    if (variant == Variant::kStandardRules) {
      settings_.rhythmRules = false;
      settings_.scoreWeight = settings_.config.scoreWeightA;
    } else if (variant == Variant::kAlternativeRules) {
      settings_.rhythmRules = true;
      settings_.scoreWeight = settings_.config.scoreWeightB;
    } else if (variant == Variant::kAlternativeRulesWeightFive) {
      settings_.rhythmRules = true;
      settings_.scoreWeight = kWeightOfVariantFour;
    }
  } else {
    SetBlocks(settings_, kMode11Blocks);
    settings_.rhythmRules = variant == Variant::kAlternativeRules;
    settings_.longPieceRule = variant == Variant::kAlternativeRules;
    settings_.segmentLengthLimit = LimitOfLengthClass(settings_);
    settings_.scoreWeight = settings_.config.scoreWeightA;
  }
}

std::int32_t CCutAnalyzer::SetParameter(std::int32_t id, std::uint32_t value) {
  switch (static_cast<ParameterId>(id)) {
    case ParameterId::kStateSmoothingSpan:
      settings_.stateSmoothingSpan = static_cast<std::int32_t>(std::clamp(value, 5u, 15u));
      break;
    case ParameterId::kStoredOnly2:
      settings_.storedOnly2 = ClampToDouble(value, 5, 15);
      break;
    case ParameterId::kBlockLength: {
      const double frames = value == 1 ? 40.0 : value == 3 ? 10.0 : 20.0;
      settings_.blockFrames = frames;
      settings_.blockSeconds = frames / 50;
      settings_.blockShift = static_cast<double>(static_cast<std::int32_t>(frames) / 2);
      break;
    }
    case ParameterId::kRatioCentre:
      settings_.ratioCentre = ClampToDouble(value, 10, 18);
      break;
    case ParameterId::kStoredOnly5:
      if (value <= 2) settings_.storedOnly5 = static_cast<std::int32_t>(value);
      break;
    case ParameterId::kStoredOnly6:
      settings_.storedOnly6 = ClampToDouble(value, 7, 12);
      break;
    case ParameterId::kVariant: {
      settings_.variant = static_cast<std::int32_t>(value);
      const auto variant = static_cast<Variant>(settings_.variant);
      if (HasPreset(settings_.mode, variant)) ApplyModePresets(settings_.mode, variant);
      break;
    }
    case ParameterId::kMode:
      if (value == 10 || value == 11) {
        const auto mode = static_cast<std::int32_t>(value);
        ApplyModePresets(mode, Variant::kStandardRules);
        settings_.mode = mode;
        LoadProfiles();
      }
      break;
    case ParameterId::kLengthClass:
      if (value == 16 || value == 15) {
        settings_.lengthClass = static_cast<std::int32_t>(value);
        settings_.segmentLengthLimit = LimitOfLengthClass(settings_);
      }
      break;
    case ParameterId::kLengthLimitOverride:
      if (value == 1) {
        settings_.segmentLengthLimit = settings_.config.lengthLimitOverride;
        settings_.overrideLimitActive = true;
      } else if (value == 0) {
        settings_.segmentLengthLimit = LimitOfLengthClass(settings_);
        settings_.overrideLimitActive = false;
      }
      break;
    case ParameterId::kFixedSeven:
    case ParameterId::kAnalysisEnabled:
    default:  // not settable here, or unknown
      break;
  }
  return kStatusOk;
}

std::int32_t CCutAnalyzer::GetParameter(std::int32_t id, std::int32_t* value) const {
  if (value == nullptr) return kStatusOk;
  const auto truncated = [](double x) { return static_cast<std::int32_t>(x); };
  switch (static_cast<ParameterId>(id)) {
    case ParameterId::kStateSmoothingSpan:
      *value = settings_.stateSmoothingSpan;
      break;
    case ParameterId::kStoredOnly2:
      *value = truncated(settings_.storedOnly2);
      break;
    case ParameterId::kBlockLength:
      *value = settings_.blockFrames == 40.0 ? 1 : settings_.blockFrames == 10.0 ? 3 : 2;
      break;
    case ParameterId::kRatioCentre:
      *value = truncated(settings_.ratioCentre);
      break;
    case ParameterId::kStoredOnly5:
      *value = settings_.storedOnly5;
      break;
    case ParameterId::kStoredOnly6:
      *value = truncated(settings_.storedOnly6);
      break;
    case ParameterId::kVariant:
      *value = settings_.variant;
      break;
    case ParameterId::kFixedSeven:
      *value = 7;
      break;
    case ParameterId::kMode:
      *value = settings_.mode;
      break;
    case ParameterId::kLengthClass:
      *value = settings_.lengthClass;
      break;
    case ParameterId::kLengthLimitOverride:  // not readable
    case ParameterId::kAnalysisEnabled:      // the host's
    default:                                 // unknown ids read 0
      *value = 0;
      break;
  }
  return kStatusOk;
}

std::int32_t CCutAnalyzer::GetResults(ResultList& first, ResultList& second) const {
  if (&first != &results_.programme) first = results_.programme;
  if (&second != &results_.commercial) second = results_.commercial;
  return results_.chosenProfile;
}

void CCutAnalyzer::SetStartOffset(double seconds) {
  startOffsetSeconds_ = seconds;
}

std::int32_t CCutAnalyzer::SetFileName(const char* name) {
  if (name == nullptr) return kStatusOk;
  return std::strlen(name) > kMaxFileNameLength ? kStatusFileNameTooLong : kStatusOk;
}

}  // namespace tessaly
