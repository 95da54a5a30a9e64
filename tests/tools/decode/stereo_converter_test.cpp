// SPDX-License-Identifier: MIT
#include "tools/decode/stereo_converter.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tessaly::cut {
namespace {

// A 16-bit frame whose samples count up from `first`, channel after channel.
FrameHandle CountingFrame(AVSampleFormat format, int channels, int rate, int samples,
                          std::int16_t first) {
  FrameHandle frame(av_frame_alloc());
  frame->format = format;
  frame->sample_rate = rate;
  av_channel_layout_default(&frame->ch_layout, channels);
  frame->nb_samples = samples;
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  auto* data = reinterpret_cast<std::int16_t*>(frame->extended_data[0]);
  for (int i = 0; i < samples * channels; ++i) data[i] = static_cast<std::int16_t>(first + i);
  return frame;
}

struct Case {
  const char* name;
  AVSampleFormat format;
  int channels;
};

// Audio accepted while earlier audio is still unread queues behind it: the
// earlier audio stays valid (it may live in the held frame or in a buffer
// that the new audio makes grow) and comes out first.
TEST(StereoConverterTest, AudioAcceptedBeforeTheLastWasReadQueuesBehindIt) {
  for (const Case& c : {Case{"stereo read from the frame", AV_SAMPLE_FMT_S16, 2},
                        Case{"mono copied to both channels", AV_SAMPLE_FMT_S16, 1}}) {
    // Taking all that is unread after every other frame, from the held frame
    // or from the queue, must leave the order as it was.
    for (const bool takeAll : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (takeAll ? ", taking all" : ""));
      StereoConverter converter;
      std::vector<std::int16_t> expected;
      std::vector<std::int16_t> out;
      std::int16_t next = 0;
      for (int frame = 0; frame < 6; ++frame) {
        auto decoded = CountingFrame(c.format, c.channels, 48000, 300, next);
        for (int i = 0; i < 300 * c.channels; ++i) {
          const auto value = static_cast<std::int16_t>(next + i);
          expected.push_back(value);
          if (c.channels == 1) expected.push_back(value);
        }
        next = static_cast<std::int16_t>(next + 300 * c.channels);
        converter.Accept(*decoded, 48000);
        // Read only part of what is there before the next frame comes.
        std::vector<std::int16_t> piece(2 * 170);
        piece.resize(2 * converter.TakeFrames(piece.data(), 170));
        out.insert(out.end(), piece.begin(), piece.end());
        if (takeAll && frame % 2 == 1) {
          converter.TakeAll(out);
          EXPECT_FALSE(converter.HasUnread());
        }
      }
      converter.Flush();
      if (takeAll) {
        converter.TakeAll(out);
      } else {
        std::vector<std::int16_t> rest(2 * 4096);
        while (converter.HasUnread()) {
          const std::size_t got = converter.TakeFrames(rest.data(), 4096);
          out.insert(out.end(), rest.begin(), rest.begin() + 2 * static_cast<std::ptrdiff_t>(got));
        }
      }
      EXPECT_EQ(out, expected);
    }
  }
}

}  // namespace
}  // namespace tessaly::cut
