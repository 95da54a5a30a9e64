// SPDX-License-Identifier: MIT
// Decodes ahead of the analysis: a thread of its own fills a few PCM buffers
// from a fixed pool while the consumer (the graph's streaming thread) takes
// them in order, so decoding and analysing an input overlap.
//
//   DecodeAhead ahead([&](std::span<std::int16_t> pcm) { return decoder.Read(pcm); }, 4800, 6);
//   while (ahead.Read(sample) > 0) { ... }   // on the consumer thread
//   ahead.Stop();                            // before touching the decoder again
//
// The consumer sees exactly the frames the fill function produced, in order.
// Memory stays at the pool: nothing is allocated once the thread runs. A side
// that had to wait is woken only once half the pool is ready (or free) again,
// not for every buffer, which keeps thread switches rare.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace tessaly::cut {

class DecodeAhead {
 public:
  // Fills the span with up to size() / 2 stereo frames; returns how many, 0
  // at the end of the stream. Runs on the decode-ahead thread only.
  using Fill = std::function<std::size_t(std::span<std::int16_t>)>;
  // Copies the frames of `from` to `to` for Read, on the consumer's thread,
  // so that whatever else needs to see them can while they pass through the
  // registers. Empty: a plain copy.
  using Copy = std::function<void(std::span<const std::int16_t> from, std::int16_t* to)>;

  // Starts the thread at once; each of the `bufferCount` buffers holds
  // `framesPerBuffer` stereo frames (both at least 1).
  DecodeAhead(Fill fill, std::size_t framesPerBuffer, std::size_t bufferCount, Copy copy = {});
  // Stops and joins the thread.
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // Consumer side: copies up to interleaved.size() / 2 frames and returns how
  // many, waiting for the decoder when nothing is ready; 0 at the end of the
  // stream (or after Stop), negative when the fill function threw.
  std::int64_t Read(std::span<std::int16_t> interleaved);

  // Tells the thread to stop, wakes a waiting Read and joins the thread;
  // afterwards the fill function is not called again and Read returns 0.
  // Idempotent; from the thread that owns this object, not from within the
  // fill function.
  void Stop();

  // What the fill function threw, if it did; read it after Stop.
  std::exception_ptr Failure() const;

 private:
  struct Buffer {
    std::vector<std::int16_t> interleaved;
    std::size_t frames = 0;
  };

  void Produce();
  // Producer side: blocks until a buffer is free; null when told to stop.
  Buffer* FreeBuffer();
  void Publish();
  void EndStream(std::exception_ptr failure);

  Fill fill_;
  Copy copy_;
  std::vector<Buffer> pool_;  // a ring: ready_ buffers from front_ hold audio

  mutable std::mutex mutex_;
  std::condition_variable published_;  // a buffer is ready, the stream ended, or Stop
  std::condition_variable freed_;      // a buffer is free again, or Stop
  const std::size_t batch_;            // buffers ready (or free) before a waiting side is woken
  std::size_t front_ = 0;
  std::size_t ready_ = 0;
  bool consumerWaiting_ = false;
  bool producerWaiting_ = false;
  bool ended_ = false;  // the producer will publish nothing more
  bool stopRequested_ = false;
  std::exception_ptr failure_;

  std::size_t readOffset_ = 0;  // frames of the front buffer already read; consumer only
  std::thread thread_;
};

}  // namespace tessaly::cut
