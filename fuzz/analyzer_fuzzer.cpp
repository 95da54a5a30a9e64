// SPDX-License-Identifier: MIT
// The analyzer in both modes on arbitrary bytes, cut into buffers of
// arbitrary lengths (odd, zero, negative), with synthetic runs of quiet and
// loud audio so that short inputs reach the finish passes' work, parameter
// changes between buffers, then finish and reset, twice.
//
// When no parameter changed in mid-stream the same audio also goes through a
// second analyzer as one buffer: the events and results must be identical to
// the last bit, however the stream was split. The analyzer ignores a trailing
// partial frame in each buffer, so the second one is given only the whole
// frames of each (a host that can cut frames joins them before the analyzer).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analyzer/CCutAnalyzer.h"
#include "fuzz/fuzz_checks.h"
#include "tests/support/fake_platform.h"

namespace {

using tessaly::CCutAnalyzer;

// Low rates are cheap per second of audio, which keeps every input short.
constexpr std::uint32_t kRates[] = {8000, 8000, 11025, 16000, 22050, 44100, 48000};
constexpr std::int32_t kParameterIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 103, 104, 0, 9, 1000};
constexpr std::uint32_t kParameterValues[] = {0, 1, 2, 3, 4, 5, 7, 10, 11, 12, 15, 16, 40, 100};
// Stereo frames per input, at most: 1.5 s at 8000 Hz, less at the
// higher rates, which keeps each input well under a millisecond.
constexpr std::int64_t kFrameBudget = 3 * 4000;

void Process(CCutAnalyzer& analyzer, const void* data, std::int64_t bytes) {
  std::int32_t mode = 0;
  analyzer.GetParameter(tessaly::ParameterNumber(tessaly::ParameterId::kMode), &mode);
  if (mode == 11) {
    analyzer.ProcessBuffer11(data, bytes);
  } else {
    analyzer.ProcessBuffer10(data, bytes);
  }
}

void FinishAndReset(CCutAnalyzer& analyzer) {
  std::int32_t mode = 0;
  analyzer.GetParameter(tessaly::ParameterNumber(tessaly::ParameterId::kMode), &mode);
  if (mode == 11) {
    analyzer.Finish11();
  } else {
    analyzer.Finish10();
  }
  analyzer.Reset();
}

// Fills `bytes` with copies of its first `period` bytes; kept out of the
// coverage instrumentation, which would otherwise cost more than the analysis.
__attribute__((no_sanitize("coverage"))) void Repeat(std::vector<std::uint8_t>& bytes,
                                                     std::size_t period) {
  for (std::size_t filled = period; filled < bytes.size();) {
    const std::size_t copy = std::min(filled, bytes.size() - filled);
    std::memcpy(bytes.data() + filled, bytes.data(), copy);
    filled += copy;
  }
}

std::vector<std::uint8_t> SyntheticRun(FuzzedDataProvider& input, std::int64_t frames) {
  // A short pattern of stereo frames, repeated and scaled: digital silence,
  // near silence, a steady level or a loud stretch, mono or not.
  const auto scale = input.ConsumeIntegralInRange<int>(0, 15);
  const auto patternFrames = input.ConsumeIntegralInRange<std::int64_t>(1, 16);
  const bool mono = input.ConsumeBool();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames) * 4);
  for (std::int64_t i = 0; i < std::min(frames, patternFrames); ++i) {
    const auto left = static_cast<std::int16_t>(
        static_cast<std::int8_t>(input.ConsumeIntegral<std::uint8_t>()) * (1 << scale) / 2);
    const auto right = mono ? left
                            : static_cast<std::int16_t>(
                                  static_cast<std::int8_t>(input.ConsumeIntegral<std::uint8_t>()) *
                                  (1 << scale) / 2);
    std::memcpy(&bytes[static_cast<std::size_t>(i) * 4], &left, 2);
    std::memcpy(&bytes[static_cast<std::size_t>(i) * 4 + 2], &right, 2);
  }
  if (frames > patternFrames) Repeat(bytes, static_cast<std::size_t>(patternFrames) * 4);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  auto platform = tessaly::test::FakePlatform::Make().first;
  CCutAnalyzer analyzer(nullptr, platform);
  CCutAnalyzer whole(nullptr, platform);

  // Parameters before the stream go to both analyzers.
  const int presets = input.ConsumeIntegralInRange<int>(0, 3);
  for (int i = 0; i < presets; ++i) {
    const auto id = input.PickValueInArray(kParameterIds);
    const auto value = input.PickValueInArray(kParameterValues);
    analyzer.SetParameter(id, value);
    whole.SetParameter(id, value);
  }
  if (input.ConsumeBool()) {
    analyzer.SetParameter(tessaly::ParameterNumber(tessaly::ParameterId::kMode), 11);
    whole.SetParameter(tessaly::ParameterNumber(tessaly::ParameterId::kMode), 11);
  }
  const std::uint32_t rate = input.ConsumeIntegralInRange<int>(0, 15) == 0
                                 ? input.ConsumeIntegral<std::uint32_t>()
                                 : input.PickValueInArray(kRates);
  const std::int32_t status = analyzer.Init(rate, 2, 16);
  whole.Init(rate, 2, 16);

  std::vector<std::uint8_t> stream;  // every byte the analyzer was given, in order
  bool changedMidStream = false;
  std::int64_t frames = 0;
  while (input.remaining_bytes() > 0 && frames < kFrameBudget) {
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
      case 1:
      case 2: {
        // Bytes of the input as audio, in a buffer of any length.
        const auto length = input.ConsumeIntegralInRange<std::int64_t>(-8, 2048);
        auto bytes = input.ConsumeBytes<std::uint8_t>(
            static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
        const std::int64_t given = length < 0 ? length : static_cast<std::int64_t>(bytes.size());
        Process(analyzer, bytes.empty() ? nullptr : bytes.data(), given);
        const std::size_t wholeFrames = bytes.size() / 4;
        stream.insert(stream.end(), bytes.begin(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(wholeFrames * 4));
        frames += static_cast<std::int64_t>(wholeFrames);
        break;
      }
      case 3:
      case 4: {
        // A run of synthetic audio, fed in one or more buffers of whole frames.
        const auto runFrames = input.ConsumeIntegralInRange<std::int64_t>(1, kFrameBudget);
        const auto bytes = SyntheticRun(input, std::min(runFrames, kFrameBudget - frames));
        const auto length = input.ConsumeIntegralInRange<std::size_t>(1, bytes.size() + 1);
        const std::size_t piece = std::max<std::size_t>(4, length - length % 4);
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
          Process(analyzer, bytes.data() + at,
                  static_cast<std::int64_t>(std::min(piece, bytes.size() - at)));
        }
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        frames += static_cast<std::int64_t>(bytes.size()) / 4;
        break;
      }
      case 5:
        changedMidStream = true;
        analyzer.SetParameter(input.PickValueInArray(kParameterIds),
                              input.ConsumeBool() ? input.PickValueInArray(kParameterValues)
                                                  : input.ConsumeIntegral<std::uint32_t>());
        break;
      case 6: {
        std::int32_t value = 0;
        analyzer.GetParameter(input.PickValueInArray(kParameterIds), &value);
        // The offset moves the reported times, so the other analyzer gets it too.
        const double offset = input.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
        analyzer.SetStartOffset(offset);
        whole.SetStartOffset(offset);
        break;
      }
      case 7: {
        const auto name = input.ConsumeRandomLengthString(300);
        analyzer.SetFileName(name.c_str());
        break;
      }
    }
  }

  FinishAndReset(analyzer);
  tessaly::ResultList programme;
  tessaly::ResultList commercial;
  analyzer.GetResults(programme, commercial);
  tessaly::fuzz::CheckResultLists(programme, commercial);

  if (!changedMidStream) {
    // A trailing partial stereo frame is ignored either way.
    Process(whole, stream.empty() ? nullptr : stream.data(),
            static_cast<std::int64_t>(stream.size()));
    FinishAndReset(whole);
    tessaly::ResultList wholeProgramme;
    tessaly::ResultList wholeCommercial;
    const auto chosen = whole.GetResults(wholeProgramme, wholeCommercial);
    const auto chosenSplit = analyzer.GetResults(programme, commercial);
    tessaly::fuzz::Require(status != 0 || chosen == chosenSplit,
                           "chosen profile depends on the split");
    tessaly::fuzz::Require(tessaly::fuzz::SameBits(programme, wholeProgramme) &&
                               tessaly::fuzz::SameBits(commercial, wholeCommercial),
                           "results depend on how the stream was split");
  }

  // A second stream on the same analyzer, then a finish and reset with no stream at all.
  analyzer.Init(rate, 2, 16);
  const auto tail = input.ConsumeRemainingBytes<std::uint8_t>();
  Process(analyzer, tail.data(), static_cast<std::int64_t>(tail.size()));
  FinishAndReset(analyzer);
  FinishAndReset(analyzer);
  analyzer.GetResults(programme, commercial);
  return 0;
}
