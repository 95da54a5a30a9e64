// SPDX-License-Identifier: MIT
#include "tools/tessaly-cut/conversion_wording.h"

namespace tessaly::cut {
namespace {

bool IsPassedThrough(const AudioStreamInfo& info) {
  return !info.resampled && !info.downmixed && !info.monoDuplicated && !info.sampleFormatConverted;
}

// The steps of a conversion, in the order they happen, separated by commas.
std::string ConversionSteps(const AudioStreamInfo& info) {
  std::string steps;
  const auto add = [&steps](const std::string& step) {
    steps += (steps.empty() ? "" : ", ") + step;
  };
  if (info.sampleFormatConverted) {
    add("converted to 16-bit without dither");
  }
  if (info.downmixed) {
    add("downmixed to stereo at the programme's level (" + info.downmix +
        "; not normalised, clipped to 16 bits)");
  }
  if (info.monoDuplicated) {
    add("mono copied to both channels");
  }
  if (info.resampled) {
    add("resampled to " + std::to_string(info.deliveredRate) + " Hz");
  } else {
    add("kept at " + std::to_string(info.deliveredRate) + " Hz");
  }
  return steps;
}

}  // namespace

std::string DescribeConversion(const AudioStreamInfo& info) {
  const std::string input = std::to_string(info.inputRate) + " Hz " + info.inputLayout + " " +
                            info.inputSampleFormat + " (" + info.codecName + ")";
  if (IsPassedThrough(info)) {
    return input + ", passed to the filter bit-exact as 16-bit stereo at " +
           std::to_string(info.deliveredRate) + " Hz";
  }
  return input + ": " + ConversionSteps(info);
}

std::string ConversionNotice(const AudioStreamInfo& info) {
  std::string text;
  if (info.downmixed) {
    text = "downmixing " + info.inputLayout + " to stereo";
  } else if (info.monoDuplicated) {
    text = "playing mono audio on both channels";
  }
  if (info.resampled) {
    text += (text.empty() ? "resampling " : ", resampling ") + std::to_string(info.inputRate) +
            " Hz to " + std::to_string(info.deliveredRate) + " Hz";
  }
  return text;
}

}  // namespace tessaly::cut
