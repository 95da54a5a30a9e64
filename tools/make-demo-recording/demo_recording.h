// SPDX-License-Identifier: MIT
// A synthetic TV recording with a known commercial break: loud stereo
// programme, a break of several distinct stereo spots separated by short
// silences, then a mono programme stretch. Every sample is a pure function of
// its position, so the file is the same on every run and for every chunking.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tessaly::tools {

enum class DemoPartKind { kStereoProgramme, kMonoProgramme, kSpot, kSilence };

struct DemoPart {
  DemoPartKind kind;
  std::int64_t frames;  // stereo frames at the recording's rate
  int variant;          // which spot or scene, so parts of one kind differ
};

struct DemoBreak {
  double startSeconds;  // the middle of the silence that opens the break
  double endSeconds;    // the middle of the silence that closes it
  int spots;
};

class DemoRecording {
 public:
  // `cycles` repetitions of stereo programme, break and mono programme.
  DemoRecording(std::uint32_t sampleRate, int cycles);

  std::uint32_t SampleRate() const { return sampleRate_; }
  const std::vector<DemoPart>& Parts() const { return parts_; }
  std::int64_t TotalFrames() const;
  double TotalSeconds() const;
  std::vector<DemoBreak> Breaks() const;

  // Renders the whole recording as interleaved stereo, chunk by chunk.
  void Render(const std::function<void(std::span<const std::int16_t>)>& sink) const;

  // One part's frames [first, first + count) into `out` (2 * count samples).
  void RenderPart(const DemoPart& part, std::int64_t first, std::span<std::int16_t> out) const;

 private:
  void Append(DemoPartKind kind, double seconds, int variant);

  std::uint32_t sampleRate_;
  std::vector<DemoPart> parts_;
};

// A short description of the layout for people, one line per break.
std::string DescribeBreaks(const DemoRecording& recording);

}  // namespace tessaly::tools
