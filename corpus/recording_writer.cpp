// SPDX-License-Identifier: MIT
#include "corpus/recording_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "corpus/part_renderer.h"
#include "tools/make-demo-recording/wav_writer.h"

namespace tessaly::corpus {
namespace {

std::int16_t ToPcm(double value) {
  return static_cast<std::int16_t>(
      std::lround(std::clamp(value, -1.0, 32767.0 / 32768.0) * 32768.0));
}

}  // namespace

bool WriteRecording(const RecordingPlan& plan, const std::string& directory, SpeechPool& speech,
                    std::string& error) {
  const std::string base = directory + "/" + plan.name;
  const std::uint16_t channels = plan.surround ? 6 : 2;
  tools::WavWriter wav(base + ".wav", plan.sampleRate, channels);
  if (!wav.IsOpen()) {
    error = "cannot create " + base + ".wav";
    return false;
  }
  PartRenderer renderer(plan.sampleRate, speech);
  const double gain = std::pow(10.0, plan.gainDb / 20.0);
  double time = 0.0;
  std::int64_t written = 0;
  std::vector<std::int16_t> pcm;
  for (const Part& part : plan.parts) {
    time += part.seconds;
    const auto end = static_cast<std::int64_t>(std::llround(time * plan.sampleRate));
    const auto frames = static_cast<std::size_t>(std::max<std::int64_t>(0, end - written));
    written += static_cast<std::int64_t>(frames);
    const Stems stems = renderer.Render(part, frames);
    pcm.assign(frames * channels, 0);
    for (std::size_t i = 0; i < frames; ++i) {
      const double dl = stems.dialogueLeft[i] * gain;
      const double dr = stems.dialogueRight[i] * gain;
      const double bl = stems.bedLeft[i] * gain;
      const double br = stems.bedRight[i] * gain;
      std::int16_t* out = &pcm[i * channels];
      if (!plan.surround) {
        out[0] = ToPcm(dl + bl);
        out[1] = ToPcm(dr + br);
        continue;
      }
      // Front left/right, centre, LFE, surround left/right: dialogue in the
      // centre (what differs between the two sides stays in front), the bed
      // spread to front and surround.
      const double centre = 0.5 * (dl + dr) * std::sqrt(2.0);
      out[0] = ToPcm(0.6 * bl + 0.5 * (dl - dr));
      out[1] = ToPcm(0.6 * br + 0.5 * (dr - dl));
      out[2] = ToPcm(centre);
      out[3] = ToPcm(0.0);
      out[4] = ToPcm(0.566 * bl);
      out[5] = ToPcm(0.566 * br);
    }
    wav.Write(pcm);
  }
  if (!wav.Finish()) {
    error = "cannot write " + base + ".wav";
    return false;
  }
  std::ofstream truth(base + ".truth.json", std::ios::trunc);
  truth << TruthJson(plan) << "\n";
  truth.close();
  if (truth.fail()) {
    error = "cannot write " + base + ".truth.json";
    return false;
  }
  return true;
}

}  // namespace tessaly::corpus
