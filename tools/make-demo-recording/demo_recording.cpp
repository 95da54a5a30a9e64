// SPDX-License-Identifier: MIT
#include "tools/make-demo-recording/demo_recording.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace tessaly::tools {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kSilenceSeconds = 0.8;
constexpr double kStereoProgrammeSeconds = 190.0;
constexpr double kMonoProgrammeSeconds = 180.0;
// Spot lengths of one break: typical 15 to 30 second advertisements.
constexpr std::array<double, 5> kSpotSeconds = {30.0, 20.0, 30.0, 15.0, 20.0};

// Deterministic white noise in [-1, 1): a hash of the sample position.
double Noise(std::uint64_t seed, std::int64_t index) {
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// sin(k x) for k = 1, 2, ... by the recurrence
// sin(k x) = 2 cos(x) sin((k - 1) x) - sin((k - 2) x): two library calls per
// tone instead of one per harmonic.
class Harmonics {
 public:
  explicit Harmonics(double phase) : twiceCos_(2.0 * std::cos(phase)), current_(std::sin(phase)) {}
  double Next() {
    const double value = current_;
    const double following = twiceCos_ * current_ - previous_;
    previous_ = current_;
    current_ = following;
    return value;
  }

 private:
  double twiceCos_;
  double previous_ = 0.0;
  double current_;
};

// A plucked-string note with a few harmonics that fades within its slot.
double Note(double frequency, double secondsIntoNote, double noteSeconds) {
  const double decay = std::exp(-2.5 * secondsIntoNote / noteSeconds);
  double value = 0.0;
  Harmonics harmonics(kTwoPi * frequency * secondsIntoNote);
  for (int harmonic = 1; harmonic <= 4; ++harmonic) {
    value += harmonics.Next() / harmonic;
  }
  // Notes never fall silent: a sustain floor keeps the music continuous.
  return value * (0.35 + 0.65 * decay);
}

// base * 2^(steps / 12) for steps from -24 to 47, from a table built once.
double Semitones(double base, int steps) {
  static const std::array<double, 72> kRatios = [] {
    std::array<double, 72> ratios{};
    for (int i = 0; i < 72; ++i) {
      ratios[static_cast<std::size_t>(i)] = std::pow(2.0, (i - 24) / 12.0);
    }
    return ratios;
  }();
  return base * kRatios[static_cast<std::size_t>(std::clamp(steps, -24, 47) + 24)];
}

std::int16_t ToSample(double value) {
  const double scaled = std::round(value * 32767.0);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// Stereo programme: a chord progression in the middle, a melody panned left,
// a bass line panned right and a little ambience, so the channels are clearly
// related but different.
void StereoProgramme(int variant, double t, std::int64_t index, double& left, double& right) {
  static constexpr std::array<int, 8> kProgression = {0, 5, 7, 3, 0, 8, 5, 7};
  static constexpr std::array<int, 16> kMelody = {12, 14, 15, 19, 17, 15, 14, 12,
                                                  10, 12, 14, 15, 14, 12, 10, 7};
  const double root = 110.0 * (1.0 + 0.125 * (variant % 3));
  const double bar = 2.0;
  const auto barIndex = static_cast<std::size_t>(t / bar);
  const double inBar = t - static_cast<double>(barIndex) * bar;
  const int chord = kProgression[barIndex % kProgression.size()];
  const double pad = (std::sin(kTwoPi * Semitones(root, chord) * 2.0 * t) +
                      std::sin(kTwoPi * Semitones(root, chord + 4) * 2.0 * t) +
                      std::sin(kTwoPi * Semitones(root, chord + 7) * 2.0 * t)) /
                     3.0;
  const double step = 0.25;
  const auto stepIndex = static_cast<std::size_t>(t / step);
  const double inStep = t - static_cast<double>(stepIndex) * step;
  const double melody =
      Note(Semitones(root * 2.0, chord + kMelody[stepIndex % kMelody.size()]), inStep, step);
  const double bass = Note(Semitones(root / 2.0, chord), inBar, bar);
  const double ambience = 0.05 * Noise(11 + static_cast<std::uint64_t>(variant), index);
  left = 0.30 * pad + 0.22 * melody + 0.08 * bass + ambience;
  right = 0.30 * pad + 0.06 * melody + 0.30 * bass - ambience;
}

// Mono programme: a talking voice, a buzzing glottal tone shaped by two
// formants, with syllables that breathe but never drop to silence.
double MonoProgramme(int variant, double t) {
  // The pitch glides around its centre; the phase is its integral.
  const double centre = 130.0 + 10.0 * variant;
  const double glide = 25.0;
  const double glideRate = 0.7;
  const double pitch = centre + glide * std::sin(kTwoPi * glideRate * t);
  const double phase = kTwoPi * centre * t - glide / glideRate * std::cos(kTwoPi * glideRate * t);
  const double syllable =
      0.55 + 0.45 * std::sin(kTwoPi * 3.7 * t) * std::sin(kTwoPi * 0.9 * t + 1.0);
  const double formantOne = 500.0 + 200.0 * std::sin(kTwoPi * 1.3 * t);
  const double formantTwo = 1500.0 + 400.0 * std::sin(kTwoPi * 0.8 * t + 2.0);
  double voice = 0.0;
  Harmonics harmonics(phase);
  for (int harmonic = 1; harmonic <= 12; ++harmonic) {
    const double frequency = pitch * harmonic;
    const double offOne = (frequency - formantOne) / 250.0;
    const double offTwo = (frequency - formantTwo) / 350.0;
    const double weight =
        1.0 / (1.0 + offOne * offOne) + 0.5 / (1.0 + offTwo * offTwo) + 0.15 / harmonic;
    voice += weight * harmonics.Next();
  }
  return 0.22 * syllable * voice;
}

// A spot: a bright, loud jingle of its own key and tempo over a driving beat,
// wide stereo, and a "voice-over" band of noise in the middle.
void Spot(int variant, double t, std::int64_t index, double& left, double& right) {
  static constexpr std::array<int, 8> kJingle = {0, 4, 7, 12, 7, 4, 9, 7};
  const double key = Semitones(196.0, variant * 5 % 12);
  const double step = 0.15 + 0.03 * (variant % 4);
  const auto stepIndex = static_cast<std::size_t>(t / step);
  const double inStep = t - static_cast<double>(stepIndex) * step;
  const double frequency =
      Semitones(key, kJingle[(stepIndex + static_cast<std::size_t>(variant)) % kJingle.size()]);
  // A square-ish lead: odd harmonics.
  double lead = 0.0;
  Harmonics harmonics(kTwoPi * frequency * t);
  for (int harmonic = 1; harmonic <= 7; ++harmonic) {
    const double value = harmonics.Next();
    if (harmonic % 2 == 1) {
      lead += value / harmonic;
    }
  }
  const double beatPeriod = 0.5 - 0.04 * (variant % 3);
  const double inBeat = std::fmod(t, beatPeriod);
  const double kick = std::sin(kTwoPi * 60.0 * inBeat) * std::exp(-inBeat * 12.0);
  const double hiss = Noise(101 + static_cast<std::uint64_t>(variant), index);
  const double voiceOver = 0.12 * hiss * (0.6 + 0.4 * std::sin(kTwoPi * 4.1 * t));
  const double envelope = 0.8 + 0.2 * std::exp(-inStep * 8.0);
  left = 0.30 * lead * envelope + 0.30 * kick + voiceOver;
  right = 0.18 * lead * envelope + 0.30 * kick + voiceOver +
          0.15 * std::sin(kTwoPi * frequency * 1.5 * t);
}

}  // namespace

DemoRecording::DemoRecording(std::uint32_t sampleRate, int cycles) : sampleRate_(sampleRate) {
  int spotVariant = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    Append(DemoPartKind::kStereoProgramme, kStereoProgrammeSeconds, cycle);
    Append(DemoPartKind::kSilence, kSilenceSeconds, 0);
    for (const double spotSeconds : kSpotSeconds) {
      Append(DemoPartKind::kSpot, spotSeconds, spotVariant++);
      Append(DemoPartKind::kSilence, kSilenceSeconds, 0);
    }
    Append(DemoPartKind::kMonoProgramme, kMonoProgrammeSeconds, cycle);
  }
}

void DemoRecording::Append(DemoPartKind kind, double seconds, int variant) {
  parts_.push_back({kind, std::llround(seconds * sampleRate_), variant});
}

std::int64_t DemoRecording::TotalFrames() const {
  std::int64_t total = 0;
  for (const DemoPart& part : parts_) {
    total += part.frames;
  }
  return total;
}

double DemoRecording::TotalSeconds() const {
  return static_cast<double>(TotalFrames()) / sampleRate_;
}

std::vector<DemoBreak> DemoRecording::Breaks() const {
  std::vector<DemoBreak> breaks;
  std::int64_t position = 0;
  bool inBreak = false;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const DemoPart& part = parts_[i];
    const double middle = (static_cast<double>(position) + part.frames / 2.0) / sampleRate_;
    if (part.kind == DemoPartKind::kSilence) {
      const bool spotFollows = i + 1 < parts_.size() && parts_[i + 1].kind == DemoPartKind::kSpot;
      if (!inBreak) {
        breaks.push_back({middle, middle, 0});
        inBreak = true;
      } else {
        breaks.back().endSeconds = middle;
      }
      inBreak = spotFollows;
    } else if (part.kind == DemoPartKind::kSpot) {
      ++breaks.back().spots;
    }
    position += part.frames;
  }
  return breaks;
}

void DemoRecording::RenderPart(const DemoPart& part, std::int64_t first,
                               std::span<std::int16_t> out) const {
  const std::int64_t count = static_cast<std::int64_t>(out.size() / 2);
  for (std::int64_t n = 0; n < count; ++n) {
    const std::int64_t index = first + n;
    const double t = static_cast<double>(index) / sampleRate_;
    double left = 0.0;
    double right = 0.0;
    switch (part.kind) {
      case DemoPartKind::kStereoProgramme:
        StereoProgramme(part.variant, t, index, left, right);
        break;
      case DemoPartKind::kMonoProgramme:
        left = right = MonoProgramme(part.variant, t);
        break;
      case DemoPartKind::kSpot:
        Spot(part.variant, t, index, left, right);
        break;
      case DemoPartKind::kSilence:
        break;
    }
    out[static_cast<std::size_t>(2 * n)] = ToSample(left);
    out[static_cast<std::size_t>(2 * n + 1)] = ToSample(right);
  }
}

void DemoRecording::Render(const std::function<void(std::span<const std::int16_t>)>& sink) const {
  constexpr std::int64_t kChunkFrames = 4096;
  std::vector<std::int16_t> chunk(2 * kChunkFrames);
  for (const DemoPart& part : parts_) {
    for (std::int64_t first = 0; first < part.frames; first += kChunkFrames) {
      const std::int64_t count = std::min(kChunkFrames, part.frames - first);
      const std::span<std::int16_t> out(chunk.data(), static_cast<std::size_t>(2 * count));
      RenderPart(part, first, out);
      sink(out);
    }
  }
}

std::string DescribeBreaks(const DemoRecording& recording) {
  std::string text;
  char line[160];
  for (const DemoBreak& found : recording.Breaks()) {
    std::snprintf(line, sizeof line, "commercial break from %.1f s to %.1f s (%d spots)\n",
                  found.startSeconds, found.endSeconds, found.spots);
    text += line;
  }
  return text;
}

}  // namespace tessaly::tools
