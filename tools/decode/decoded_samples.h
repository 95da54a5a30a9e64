// SPDX-License-Identifier: MIT
// The samples of a decoded FFmpeg frame, whatever their format, read as
// doubles on the 16-bit scale (an s16 sample keeps its value, float samples
// are multiplied by 32768), a stretch of one channel at a time, for the
// stereo downmix. The format is looked at once per stretch rather than once
// per sample, so each stretch is one tight loop the compiler can vectorise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace tessaly::cut {

class DecodedSamples {
 public:
  // Nothing for a sample format it does not know. The frame must outlive
  // the view.
  static std::optional<DecodedSamples> Of(const AVFrame& frame);

  int Channels() const { return channels_; }
  std::size_t Frames() const { return frames_; }

  // Samples [first, first + count) of `channel` on the 16-bit scale, to `out`.
  void Read(int channel, std::size_t first, std::size_t count, double* out) const;

  // The samples of `channel` as they are, when the frame is planar float;
  // otherwise null.
  const float* PlanarFloats(int channel) const;

 private:
  DecodedSamples(const AVFrame& frame, AVSampleFormat packed);

  const AVFrame* frame_;
  AVSampleFormat packed_;
  bool planar_;
  int channels_;
  std::size_t frames_;
  std::size_t width_;
};

}  // namespace tessaly::cut
