// SPDX-License-Identifier: MIT
#include "corpus/part_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "corpus/random_source.h"

namespace tessaly::corpus {
namespace {

double Amplitude(double db) {
  return std::pow(10.0, db / 20.0);
}

double QuietnessDb(Quietness quietness) {
  switch (quietness) {
    case Quietness::kMinus70:
      return -70.0;
    case Quietness::kMinus55:
      return -55.0;
    case Quietness::kMinus62:
      return -62.0;
    case Quietness::kDigitalZero:
      break;
  }
  return -400.0;
}

void Add(std::vector<float>& into, const std::vector<float>& from, double gain = 1.0) {
  for (std::size_t i = 0; i < into.size() && i < from.size(); ++i) {
    into[i] += static_cast<float>(from[i] * gain);
  }
}

}  // namespace

void NormaliseRms(std::vector<float>& samples, double rmsDb) {
  double sum = 0.0;
  std::size_t counted = 0;
  for (const float s : samples) {
    if (std::fabs(s) > 1e-4f) {
      sum += static_cast<double>(s) * s;
      ++counted;
    }
  }
  if (counted == 0) {
    return;
  }
  const double gain = Amplitude(rmsDb) / std::sqrt(sum / static_cast<double>(counted));
  for (float& s : samples) {
    s = static_cast<float>(s * gain);
  }
}

void PartRenderer::Noise(std::uint64_t seed, double rmsDb, std::vector<float>& out) {
  RandomSource random(seed);
  // White noise through a one-pole low-pass: a soft hiss like room tone.
  double state = 0.0;
  for (float& s : out) {
    state = 0.85 * state + 0.15 * (random.Unit() * 2.0 - 1.0);
    s = static_cast<float>(state);
  }
  double sum = 0.0;
  for (const float s : out) {
    sum += static_cast<double>(s) * s;
  }
  if (sum <= 0.0) {
    return;
  }
  const double gain = Amplitude(rmsDb) / std::sqrt(sum / static_cast<double>(out.size()));
  for (float& s : out) {
    s = static_cast<float>(s * gain);
  }
}

void PartRenderer::Speech(std::uint64_t seed, const std::vector<std::string>& voices, double rmsDb,
                          std::vector<float>& out) {
  RandomSource random(seed);
  const std::string& first = random.Pick(voices);
  const std::string& second = random.Pick(voices);
  std::size_t at = static_cast<std::size_t>(random.Uniform(0.0, 0.5) * sampleRate_);
  while (at < out.size()) {
    const std::vector<float>& sentence =
        speech_.Sentence(random.Chance(0.6) ? first : second, random.Next());
    if (sentence.empty()) {
      break;
    }
    for (std::size_t i = 0; i < sentence.size() && at + i < out.size(); ++i) {
      out[at + i] = sentence[i];
    }
    at += sentence.size() + static_cast<std::size_t>(random.Uniform(0.15, 0.7) * sampleRate_);
  }
  NormaliseRms(out, rmsDb);
}

void PartRenderer::Music(std::uint64_t seed, double rmsDb, std::vector<float>& left,
                         std::vector<float>& right) {
  RandomSource random(seed);
  const double rate = sampleRate_;
  const double beat = 60.0 / random.Uniform(80.0, 140.0);
  const double root = 110.0 * std::pow(2.0, random.Integer(0, 11) / 12.0);
  static const int kChords[][3] = {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {9, 12, 16}, {2, 5, 9}};
  const double pan = random.Uniform(0.2, 0.8);
  const std::size_t beatFrames = static_cast<std::size_t>(beat * rate);
  int chord = random.Integer(0, 4);
  RandomSource hiss = random.Fork(7);
  for (std::size_t start = 0; start < left.size(); start += beatFrames) {
    if (random.Chance(0.3)) {
      chord = random.Integer(0, 4);
    }
    const int octave = random.Integer(0, 1);
    for (int n = 0; n < 3; ++n) {
      const double frequency = root * std::pow(2.0, (kChords[chord][n] + 12 * octave) / 12.0);
      const double notePan = std::clamp(pan + (n - 1) * 0.25, 0.0, 1.0);
      for (std::size_t i = 0; i < beatFrames && start + i < left.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::exp(-3.0 * t / beat) * std::min(1.0, t * 200.0);
        const double phase = 2.0 * std::numbers::pi * frequency * t;
        const double v =
            envelope * (std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase));
        left[start + i] += static_cast<float>(v * (1.0 - notePan));
        right[start + i] += static_cast<float>(v * notePan);
      }
    }
    const double bass = root / 2.0 * std::pow(2.0, kChords[chord][0] / 12.0);
    for (std::size_t i = 0; i < beatFrames && start + i < left.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double v =
          0.8 * std::exp(-2.0 * t / beat) * std::sin(2.0 * std::numbers::pi * bass * t);
      const double tick = (i < beatFrames / 2 ? t : t - beat / 2);
      const double h = 0.3 * std::exp(-tick * 60.0) * (hiss.Unit() * 2.0 - 1.0);
      left[start + i] += static_cast<float>(v + h * 0.7);
      right[start + i] += static_cast<float>(v + h * 1.3);
    }
  }
  std::vector<float> both(left);
  Add(both, right);
  double sum = 0.0;
  for (const float s : both) {
    sum += static_cast<double>(s) * s;
  }
  if (sum > 0.0) {
    const double gain = Amplitude(rmsDb) / std::sqrt(sum / static_cast<double>(both.size()) / 4.0);
    for (std::size_t i = 0; i < left.size(); ++i) {
      left[i] = static_cast<float>(left[i] * gain);
      right[i] = static_cast<float>(right[i] * gain);
    }
  }
}

Stems PartRenderer::Render(const Part& part, std::size_t frames) {
  Stems stems(frames);
  RandomSource random(part.seed ^ 0xA5A5A5A5ull);
  switch (part.kind) {
    case PartKind::kGap:
    case PartKind::kPause: {
      if (part.quietness != Quietness::kDigitalZero) {
        const double db = QuietnessDb(part.quietness);
        Noise(random.Next(), db, stems.bedLeft);
        Noise(random.Next(), db, stems.bedRight);
      }
      return stems;
    }
    case PartKind::kBumper: {
      Music(random.Next(), -20.0, stems.bedLeft, stems.bedRight);
      break;
    }
    case PartKind::kSpot: {
      Music(random.Next(), -23.0, stems.bedLeft, stems.bedRight);
      Speech(random.Next(), SpeechPool::AnnouncerVoices(), -20.0, stems.dialogueLeft);
      stems.dialogueRight = stems.dialogueLeft;
      break;
    }
    case PartKind::kProgramme: {
      const auto& voices = SpeechPool::ProgrammeVoices();
      if (part.style == ProgrammeStyle::kMusic) {
        Music(random.Next(), -19.0, stems.bedLeft, stems.bedRight);
        break;
      }
      Speech(random.Next(), voices, -22.0, stems.dialogueLeft);
      if (part.channels == ChannelUse::kDualLanguage) {
        Speech(random.Next(), voices, -22.0, stems.dialogueRight);
      } else {
        stems.dialogueRight = stems.dialogueLeft;
      }
      switch (part.style) {
        case ProgrammeStyle::kDrama:
          Music(random.Next(), -34.0, stems.bedLeft, stems.bedRight);
          break;
        case ProgrammeStyle::kDocumentary:
          Noise(random.Next(), -44.0, stems.bedLeft);
          Noise(random.Next(), -44.0, stems.bedRight);
          break;
        case ProgrammeStyle::kRoomTone:
          Noise(random.Next(), -60.0, stems.bedLeft);
          Noise(random.Next(), -60.0, stems.bedRight);
          break;
        case ProgrammeStyle::kNews:
        case ProgrammeStyle::kMusic:
          Noise(random.Next(), -50.0, stems.bedLeft);
          Noise(random.Next(), -50.0, stems.bedRight);
          break;
      }
      break;
    }
  }
  if (part.channels == ChannelUse::kMono) {
    for (std::size_t i = 0; i < frames; ++i) {
      const float bed = 0.5f * (stems.bedLeft[i] + stems.bedRight[i]);
      stems.bedLeft[i] = stems.bedRight[i] = bed;
      stems.dialogueRight[i] = stems.dialogueLeft[i];
    }
  }
  // Short fades, and the part's own level.
  const double gain = Amplitude(part.gainDb);
  const std::size_t fade = std::min<std::size_t>(frames / 2, sampleRate_ / 100);
  for (std::vector<float>* stem :
       {&stems.dialogueLeft, &stems.dialogueRight, &stems.bedLeft, &stems.bedRight}) {
    for (std::size_t i = 0; i < frames; ++i) {
      double g = gain;
      if (i < fade) {
        g *= static_cast<double>(i) / fade;
      } else if (frames - i <= fade) {
        g *= static_cast<double>(frames - i) / fade;
      }
      (*stem)[i] = static_cast<float>((*stem)[i] * g);
    }
  }
  return stems;
}

}  // namespace tessaly::corpus
